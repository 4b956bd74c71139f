// The system calls of start-up whose failures Wine cannot produce go
// through this table: a failing directory query, a failing probe file, the
// account database's privilege levels, an old Windows version. It holds the
// real functions; a test build swaps single entries before start-up runs.
#pragma once

#include <windows.h>

namespace launcher {


struct StartupApi {
  UINT(WINAPI* get_windows_directory)(LPSTR, UINT);
  DWORD(WINAPI* get_current_directory)(DWORD, LPSTR);
  DWORD(WINAPI* get_long_path_name)(LPCSTR, LPSTR, DWORD);
  DWORD(WINAPI* get_temp_path)(DWORD, LPSTR);
  // The log-directory probe and the test for c:\xphome.txt.
  HANDLE(WINAPI* create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* get_user_name)(LPSTR, LPDWORD);
  BOOL(WINAPI* get_version_ex)(LPOSVERSIONINFOA);
  // netapi32, loaded from the system folder on first use.
  DWORD(WINAPI* net_user_get_info)(LPCWSTR, LPCWSTR, DWORD, LPBYTE*);
  DWORD(WINAPI* net_api_buffer_free)(LPVOID);
};

extern StartupApi g_StartupApi;

}  // namespace launcher
