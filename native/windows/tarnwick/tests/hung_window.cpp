// A program with a top-level window whose thread stops serving messages:
// it creates the window, serves its queue once, sets the named event that
// its caller waits for and then blocks for the given time without looking
// at its queue again, as a hung program does.
//   tarnwick_hung_window.exe EVENT-NAME MILLISECONDS
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const HWND window = CreateWindowExA(0, "STATIC", "tarnwick hung window", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (ready == nullptr) return 1;
  SetEvent(ready);
  CloseHandle(ready);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  DestroyWindow(window);
  return 0;
}
