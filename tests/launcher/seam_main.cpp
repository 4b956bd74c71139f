// installer_seam_test.exe: installer.exe built from the same sources, whose
// entry first swaps system calls of start-up for fakes named in the
// environment variable INSTALLER_SEAM_FAKES (comma-separated), to reach the
// failures that Wine does not produce. installer.exe has no such entry.
//
// Each fake answers as the Windows documentation of its function says the
// real one does: GetWindowsDirectoryA, GetCurrentDirectoryA, GetTempPathA
// and GetLongPathNameA answer 0 on failure with the last error set, and
// GetTempPathA answers the size it needs, buffer untouched, when the buffer
// is too small; CreateFileA answers INVALID_HANDLE_VALUE with the error;
// GetUserNameA answers FALSE with the error; GetVersionExA fills the record
// its size field names; NetUserGetInfo answers NERR_Success and a buffer
// that NetApiBufferFree releases.
#include <windows.h>
#include <lm.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "startup.h"
#include "startup_api.h"

namespace {

using launcher::g_StartupApi;

launcher::StartupApi g_real;

// Directories whose probe file cannot be created, without trailing
// backslashes.
std::string g_refused_probe_dirs[3];
std::string g_real_temp_path;
DWORD g_privilege_level = USER_PRIV_ADMIN;
USER_INFO_1 g_user_info;
wchar_t g_user_info_name[64] = L"FAKE";

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

UINT WINAPI WindowsDirectoryFails(LPSTR, UINT) {
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

DWORD WINAPI CurrentDirectoryFails(DWORD, LPSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

DWORD WINAPI TempPathFails(DWORD, LPSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}

// A buffer too small: the answer is the size needed, the buffer untouched.
DWORD WINAPI TempPathTooLong(DWORD, LPSTR) { return 1500; }

DWORD WINAPI LongTempPathFails(LPCSTR short_path, LPSTR long_path, DWORD size) {
  if (_stricmp(short_path, g_real_temp_path.c_str()) == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return g_real.get_long_path_name(short_path, long_path, size);
}

HANDLE WINAPI ProbeFileRefused(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templ) {
  const char* probe = std::strstr(name, "\\prova.txt");
  if (probe && probe[10] == '\0') {
    std::string dir = WithoutTrailingSlashes(std::string(name, probe));
    for (const std::string& refused : g_refused_probe_dirs) {
      if (!refused.empty() && _stricmp(dir.c_str(), refused.c_str()) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  return g_real.create_file(name, access, share, security, disposition, flags, templ);
}

BOOL WINAPI UserNameFails(LPSTR, LPDWORD) {
  SetLastError(ERROR_NO_SUCH_LOGON_SESSION);
  return FALSE;
}

// Windows XP Home Edition with service pack 3, as its version query reports.
BOOL WINAPI VersionXpHome(LPOSVERSIONINFOA info) {
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(info->szCSDVersion, "Service Pack 3");
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = VER_SUITE_PERSONAL | VER_SUITE_SINGLEUSERTS;
    ex->wProductType = VER_NT_WORKSTATION;
  }
  return TRUE;
}

DWORD WINAPI UserInfoWithLevel(LPCWSTR, LPCWSTR, DWORD level, LPBYTE* buffer) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  std::memset(&g_user_info, 0, sizeof g_user_info);
  g_user_info.usri1_name = g_user_info_name;
  g_user_info.usri1_priv = g_privilege_level;
  *buffer = reinterpret_cast<LPBYTE>(&g_user_info);
  return NERR_Success;
}

DWORD WINAPI FreeUserInfo(LPVOID buffer) {
  return buffer == &g_user_info ? NERR_Success : ERROR_INVALID_PARAMETER;
}

std::string RealLongPath(const char* short_path) {
  char long_path[MAX_PATH] = {};
  g_real.get_long_path_name(short_path, long_path, sizeof long_path);
  return WithoutTrailingSlashes(long_path);
}

bool InstallFake(const std::string& name) {
  char buffer[MAX_PATH] = {};
  if (name == "windows_directory_fails") {
    g_StartupApi.get_windows_directory = WindowsDirectoryFails;
  } else if (name == "current_directory_fails") {
    g_StartupApi.get_current_directory = CurrentDirectoryFails;
  } else if (name == "temp_path_fails") {
    g_StartupApi.get_temp_path = TempPathFails;
  } else if (name == "temp_path_too_long") {
    g_StartupApi.get_temp_path = TempPathTooLong;
  } else if (name == "long_temp_path_fails") {
    g_real.get_temp_path(sizeof buffer, buffer);
    g_real_temp_path = buffer;
    g_StartupApi.get_long_path_name = LongTempPathFails;
  } else if (name == "probe_fails_windows") {
    g_real.get_windows_directory(buffer, sizeof buffer);
    g_refused_probe_dirs[0] = WithoutTrailingSlashes(buffer);
    g_StartupApi.create_file = ProbeFileRefused;
  } else if (name == "probe_fails_current") {
    g_real.get_current_directory(sizeof buffer, buffer);
    g_refused_probe_dirs[1] = RealLongPath(buffer);
    g_StartupApi.create_file = ProbeFileRefused;
  } else if (name == "probe_fails_temp") {
    g_real.get_temp_path(sizeof buffer, buffer);
    g_refused_probe_dirs[2] = RealLongPath(buffer);
    g_StartupApi.create_file = ProbeFileRefused;
  } else if (name == "user_name_fails") {
    g_StartupApi.get_user_name = UserNameFails;
  } else if (name == "xp_home") {
    g_StartupApi.get_version_ex = VersionXpHome;
  } else if (name == "user_plain" || name == "user_guest" || name == "user_other_level") {
    g_privilege_level = name == "user_plain" ? USER_PRIV_USER : name == "user_guest" ? USER_PRIV_GUEST : 7;
    g_StartupApi.net_user_get_info = UserInfoWithLevel;
    g_StartupApi.net_api_buffer_free = FreeUserInfo;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_real = g_StartupApi;
  char fakes[1024] = {};
  GetEnvironmentVariableA("INSTALLER_SEAM_FAKES", fakes, sizeof fakes);
  std::string list = fakes;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(start, comma - start);
    if (!name.empty() && !InstallFake(name)) {
      std::fprintf(stderr, "installer_seam_test: unknown fake '%s'\n", name.c_str());
      return 99;
    }
    start = comma + 1;
  }
  return launcher::LauncherMain(instance);
}
