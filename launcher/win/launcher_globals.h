// Process-wide state of installer.exe, set during start-up and read by the
// steps that follow (work directory, Java command line, extraction).
#pragma once

#include <windows.h>

#include "options.h"
#include "os_name.h"
#include "proxy_option.h"

namespace launcher {

constexpr int kPathCapacity = 1024;  // 1023 characters

extern char g_szWindowsDir[MAX_PATH];
extern char g_szCurrentDirShort[kPathCapacity - 1];
extern char g_szCurrentDirLong[kPathCapacity - 1];
extern char g_szTempDirShort[kPathCapacity - 1];  // ends in a backslash
extern char g_szTempDirLong[kPathCapacity - 1];   // the work directory is made in it
extern char g_szLogPath[kPathCapacity];           // empty until a log directory is chosen
extern char g_szProgramDir[kPathCapacity];
extern LauncherOptions g_Options;  // log level, repository, proxy value, help flag
extern char g_szJavaProgram[MAX_PATH];  // "javaw.exe"
extern char g_szOsName[kOsNameCapacity];
extern int g_IsHomeEdition;
extern int g_IsW2000Server;
extern int g_IsW2003Server;
extern OsVersionFacts g_OsVersionFacts;
extern char g_szUserName[256];
extern DWORD g_dwUserNameSize;
extern char g_szParentProcess[MAX_PATH];
extern PROXY_SPEC g_ProxySpec;
extern char g_szWindowTitle[100];
extern char g_szWindowClass[100];
extern HINSTANCE g_hInstance;

// Banner version of the log.
extern const char kBannerVersion[];

}  // namespace launcher
