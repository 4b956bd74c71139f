// The Win32 calls of the registry natives. Filled with the real functions; a
// test swaps entries, to count the keys opened against the keys closed on
// every path or to make a call fail as Windows can.
#pragma once

#include <windows.h>

namespace tarnwick {

struct RegistryCalls {
  LONG(WINAPI* open_key_ex)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
  LONG(WINAPI* create_key_ex)(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
  LONG(WINAPI* query_value_ex)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* set_value_ex)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
  // Closes what open_key_ex and create_key_ex gave.
  LONG(WINAPI* close_key)(HKEY);
};

extern RegistryCalls g_registry_calls;

}  // namespace tarnwick
