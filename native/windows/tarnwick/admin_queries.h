// The network-management user calls of the administrator natives.
#pragma once

#include <windows.h>
#include <lm.h>

namespace tarnwick {

// Filled with netapi32's own functions. Wine answers NetUserEnum at level 1
// with an error and treats an empty server name as a remote one, so a test
// under Wine swaps these entries for fakes that answer as Windows does,
// before any other thread starts.
struct NetUserApi {
  NET_API_STATUS(WINAPI* NetUserGetInfo)(LPCWSTR, LPCWSTR, DWORD, LPBYTE*);
  NET_API_STATUS(WINAPI* NetUserEnum)(LPCWSTR, DWORD, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, PDWORD);
  NET_API_STATUS(WINAPI* NetApiBufferFree)(LPVOID);
};
NetUserApi& NetUserCalls();

}  // namespace tarnwick
