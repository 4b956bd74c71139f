/*
 * Fills the start-up call table: most entries are direct imports, while the two netapi32 calls go
 * through wrappers that find the DLL and the entry on first use and keep the answer, even a null
 * one, for later calls.
 */
#include "startup_api.h"

#include "system_libraries.h"

namespace launcher {
namespace {

using NetUserGetInfoFn = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, DWORD, LPBYTE*);
using NetApiBufferFreeFn = DWORD(WINAPI*)(LPVOID);

HMODULE NetApi() {
  static HMODULE module = LoadSystemLibrary("netapi32.dll");
  return module;
}

DWORD WINAPI NetUserGetInfoFromSystem(LPCWSTR server, LPCWSTR user, DWORD level, LPBYTE* buffer) {
  static NetUserGetInfoFn entry = BindEntry<NetUserGetInfoFn>(NetApi(), "NetUserGetInfo");
  // A DLL that did not load also ends here, since BindEntry answers null for a null module.
  if (!entry) {
    *buffer = nullptr;
    return ERROR_PROC_NOT_FOUND;
  }
  return entry(server, user, level, buffer);
}

DWORD WINAPI NetApiBufferFreeFromSystem(LPVOID buffer) {
  static NetApiBufferFreeFn entry = BindEntry<NetApiBufferFreeFn>(NetApi(), "NetApiBufferFree");
  return entry ? entry(buffer) : ERROR_PROC_NOT_FOUND;
}

}  // namespace

StartupApi g_StartupApi = {
    GetWindowsDirectoryA, GetCurrentDirectoryA, GetLongPathNameA,         GetTempPathA,
    CreateFileA,          GetUserNameA,         GetVersionExA,            NetUserGetInfoFromSystem,
    NetApiBufferFreeFromSystem,
};

}  // namespace launcher
