// The Windows version query of tarnwick.dll and the system calls of the
// version and edition natives.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tarnwick {

// The calls of the version natives, filled with the system's own functions.
// A test under Wine swaps single entries for fakes that answer what a given
// Windows answers, before any other thread starts.
struct VersionApi {
  BOOL(WINAPI* GetVersionExA)(LPOSVERSIONINFOA);
  HMODULE(WINAPI* GetModuleHandleA)(LPCSTR);
  FARPROC(WINAPI* GetProcAddress)(HMODULE, LPCSTR);
  void(WINAPI* GetSystemInfo)(LPSYSTEM_INFO);
  int(WINAPI* GetSystemMetrics)(int);
  LONG(WINAPI* RegOpenKeyExA)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
  LONG(WINAPI* RegQueryValueExA)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* RegCloseKey)(HKEY);
};
VersionApi& VersionCalls();

// The plain version record, then on the NT family the extended one for the
// product type. Answers 0 on success, 1 when a query fails; the product type
// is written only on the NT family. csd has room for 128 bytes.
int32_t QueryOsVersion(uint32_t* major, uint32_t* minor, char* csd, uint32_t* build, uint32_t* platform,
                       uint32_t* product_type);

}  // namespace tarnwick
