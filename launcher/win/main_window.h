// The hidden main window of installer.exe and its About box.
#pragma once

#include <windows.h>

namespace launcher {

void RegisterMainWindowClass(HINSTANCE instance);
// Creates the window, stores it for the steps and posts the first ID_GO;
// answers 1, or 0 when the window cannot be created.
int CreateMainWindow(HINSTANCE instance, int show_command);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace launcher
