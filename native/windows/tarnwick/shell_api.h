// The Win32 calls of the shell, folder and font natives that tests replace.
//
// Each table starts with the system's functions; a test under Wine swaps
// single entries for fakes before it calls a native, and puts them back.
#pragma once

#include <windows.h>

namespace tarnwick {

struct ShellAutomationApi {
  HRESULT(WINAPI* CLSIDFromProgID)(LPCOLESTR, LPCLSID);
  HRESULT(WINAPI* CoCreateInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
  // The failure box and the end of the process. Tests that call the natives
  // in their own process swap them, so that a box they do not expect fails
  // the test instead of ending it with exit code 0.
  int(WINAPI* MessageBoxA)(HWND, LPCSTR, LPCSTR, UINT);
  void(WINAPI* ExitProcess)(UINT);
};
ShellAutomationApi& ShellAutomation();

struct ShellFolderApi {
  HMODULE(WINAPI* LoadLibraryA)(LPCSTR);
  FARPROC(WINAPI* GetProcAddress)(HMODULE, LPCSTR);
  BOOL(WINAPI* FreeLibrary)(HMODULE);
};
ShellFolderApi& ShellFolders();

// The version query of InstallaFont is QueryOsVersion, through VersionCalls().
struct FontApi {
  int(WINAPI* AddFontResourceA)(LPCSTR);
  LONG(WINAPI* RegCreateKeyExA)(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
  LONG(WINAPI* RegSetValueExA)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
  LONG(WINAPI* RegCloseKey)(HKEY);
  LRESULT(WINAPI* SendMessageTimeoutA)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
};
FontApi& Fonts();

// How long the font broadcast waits for each top-level window that still
// answers; windows whose thread has stopped serving messages are skipped.
constexpr UINT kFontBroadcastTimeoutMs = 5000;

}  // namespace tarnwick
