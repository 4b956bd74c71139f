// Start-up of installer.exe: log directory, environment records, options,
// gates, parent process, proxy, then the hidden main window and its loop.
#pragma once

#include <windows.h>

#include <cstddef>

namespace launcher {

// Everything WinMain does; answers the process exit code.
int LauncherMain(HINSTANCE instance);

int ProbeWritableDir(const char* directory);
int GetParentDir(const char* path, char* out, std::size_t capacity);
bool FileExists(const char* path, char* error_text /* 1024 bytes */);
int GetUserPrivilegeClass(const char* user_name, const char* server_name);
int GetParentProcessName(char* out /* MAX_PATH */);

}  // namespace launcher
