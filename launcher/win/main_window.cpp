/*
 * Creates the launcher's main window and handles its messages. RegisterMainWindowClass has to run
 * before CreateMainWindow, and both need g_szWindowClass filled. CreateMainWindow posts ID_GO to
 * the new window; once the message loop runs, MainWndProc hands that command and the two
 * end-of-unzip commands to StepsOnCommand. Destroying the window posts the quit message that ends
 * the loop.
 */
#include "main_window.h"

#include "launcher_globals.h"
#include "resource.h"
#include "step_commands.h"
#include "unzip_job.h"

namespace launcher {

void RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = MainWndProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_INSTALLER));
  window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  // A system colour given as a class brush must be raised by one, so that colour 0 differs from a
  // null brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszMenuName = MAKEINTRESOURCEA(IDC_INSTALLER);
  window_class.lpszClassName = g_szWindowClass;
  window_class.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_INSTALLER));
  RegisterClassExA(&window_class);
}

int CreateMainWindow(HINSTANCE instance, int show_command) {
  // Set before the window exists, because MainWndProc takes its strings and the About box from
  // this instance.
  g_hInstance = instance;
  HWND window = CreateWindowExA(0, g_szWindowClass, g_szWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
  if (!window) return 0;
  ShowWindow(window, show_command);
  UpdateWindow(window);
  // The window is stored here and in the steps before ID_GO is posted, so the first step finds
  // both set. The post only queues the command; nothing runs until the message loop fetches it.
  g_UnzipJob.hwndMain = window;  // the worker posts its completion command here
  StepsAttachMainWindow(window);
  PostMessageA(window, WM_COMMAND, ID_GO, 0);
  return 1;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      int command = LOWORD(wparam);
      switch (command) {
        case IDM_ABOUT:
          DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_ABOUTBOX), window, AboutDlgProc, 0);
          return 0;
        case IDM_EXIT:
          DestroyWindow(window);
          return 0;
        case ID_GO:
        case ID_END_UNZIP_VM:
        case ID_END_UNZIP_SETUP:
          StepsOnCommand(window, command);
          return 0;
        default:
          return DefWindowProcA(window, message, wparam, lparam);
      }
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also clears the update region; without it Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      char hello[100] = {};
      LoadStringA(g_hInstance, IDS_HELLO, hello, sizeof hello);
      DrawTextA(dc, hello, -1, &client, DT_CENTER);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      // The 0 travels in WM_QUIT's wParam and becomes the result of the message loop.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // TRUE lets Windows set the focus to the dialog's first control.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace launcher
