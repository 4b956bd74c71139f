// The Win32 calls of the kit's Windows file layer. Wine makes no reparse
// points, so a test build swaps single entries (a fake answers what Windows
// answers and sets the last error as Windows does); by default they are the
// real functions.
#pragma once

#include <windows.h>

namespace zipkit {

struct Win32FileApi {
  DWORD(WINAPI* get_file_attributes)(LPCSTR);
  HANDLE(WINAPI* create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* create_directory)(LPCSTR, LPSECURITY_ATTRIBUTES);
  BOOL(WINAPI* delete_file)(LPCSTR);
};

extern Win32FileApi g_Win32FileApi;

}  // namespace zipkit
