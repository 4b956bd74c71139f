// Entry of installer.exe.
#include <windows.h>

#include "startup.h"

// The command line and show mode are not passed on.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return launcher::LauncherMain(instance); }
