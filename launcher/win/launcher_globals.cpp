/*
 * Defines the launcher's shared state; the plain arrays and numbers start zeroed, and an empty
 * g_szLogPath means that no log directory has been chosen yet.
 */
#include "launcher_globals.h"

namespace launcher {

char g_szWindowsDir[MAX_PATH];
char g_szCurrentDirShort[kPathCapacity - 1];
char g_szCurrentDirLong[kPathCapacity - 1];
char g_szTempDirShort[kPathCapacity - 1];
char g_szTempDirLong[kPathCapacity - 1];
char g_szLogPath[kPathCapacity];
char g_szProgramDir[kPathCapacity];
LauncherOptions g_Options;
char g_szJavaProgram[MAX_PATH];
char g_szOsName[kOsNameCapacity];
int g_IsHomeEdition;
int g_IsW2000Server;
int g_IsW2003Server;
OsVersionFacts g_OsVersionFacts;
char g_szUserName[256];
// Passed in as the size of g_szUserName; the name query may overwrite it.
DWORD g_dwUserNameSize = 256;
char g_szParentProcess[MAX_PATH];
PROXY_SPEC g_ProxySpec;
char g_szWindowTitle[100];
char g_szWindowClass[100];
HINSTANCE g_hInstance;

const char kBannerVersion[] = "01006";

}  // namespace launcher
