// Where installer.exe takes its DLLs from. An elevated installer is often
// started from a downloads folder, where a planted DLL named like one of its
// imports would run with administrator rights: the search is restricted to
// the system folder, and the DLLs that Windows does not always take from
// there are loaded by full path.
#pragma once

#include <windows.h>

namespace launcher {

// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) where Windows has it.
void RestrictDllSearch();

// Loads name from the system folder (GetSystemDirectoryA) by full path,
// once per process; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

// GetProcAddress cast to the entry's type; null when the entry is missing.
template <typename Function>
Function BindEntry(HMODULE module, const char* entry) {
  if (!module) return nullptr;
  FARPROC address = GetProcAddress(module, entry);
  Function function;
  static_assert(sizeof function == sizeof address, "entry points are plain pointers");
  __builtin_memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace launcher
