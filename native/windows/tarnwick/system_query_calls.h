// The Win32 calls of the system-query natives whose answers Wine cannot give
// as Windows does (directories longer than Wine's, the disk figures of a
// given disk, the parent and child facts of a process snapshot), and the
// open and close of the file that IsLocked tries, so that a test can count
// them. Filled with the real functions; a test swaps single entries for
// fakes or counting wrappers before it calls a native.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

namespace tarnwick {

struct SystemQueryCalls {
  UINT(WINAPI* get_system_directory)(LPSTR, UINT);
  UINT(WINAPI* get_windows_directory)(LPSTR, UINT);
  BOOL(WINAPI* get_disk_free_space_ex)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  HANDLE(WINAPI* create_toolhelp32_snapshot)(DWORD, DWORD);
  BOOL(WINAPI* process32_first)(HANDLE, LPPROCESSENTRY32);
  BOOL(WINAPI* process32_next)(HANDLE, LPPROCESSENTRY32);
  // Closes what create_toolhelp32_snapshot gave.
  BOOL(WINAPI* close_snapshot)(HANDLE);
  HANDLE(WINAPI* create_file)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  // Closes what create_file gave.
  BOOL(WINAPI* close_file)(HANDLE);
};

extern SystemQueryCalls g_system_query_calls;

}  // namespace tarnwick
