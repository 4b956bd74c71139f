// The Win32 calls of the password check that tests replace (Wine stubs the
// network logon and its NTLM needs a domain service).
#pragma once

#include <windows.h>
#include <lm.h>

namespace tarnwick {

struct PasswordCheckApi {
  BOOL(WINAPI* LogonUserA)(LPCSTR, LPCSTR, LPCSTR, DWORD, DWORD, PHANDLE);
  BOOL(WINAPI* CloseHandle)(HANDLE);
  BOOL(WINAPI* GetVersionExA)(LPOSVERSIONINFOA);
  // The security library and its entry points; a fake library hands out fakes.
  HMODULE(WINAPI* LoadLibraryA)(LPCSTR);
  FARPROC(WINAPI* GetProcAddress)(HMODULE, LPCSTR);
  BOOL(WINAPI* FreeLibrary)(HMODULE);
  NET_API_STATUS(WINAPI* NetUserModalsGet)(LPCWSTR, DWORD, LPBYTE*);
  NET_API_STATUS(WINAPI* NetApiBufferFree)(LPVOID);
  BOOL(WINAPI* GetTokenInformation)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
  // Gives the token blocks back to the process heap (a test looks at them
  // as they go).
  BOOL(WINAPI* HeapFree)(HANDLE, DWORD, LPVOID);
};
PasswordCheckApi& PasswordCheck();

}  // namespace tarnwick
