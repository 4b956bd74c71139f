// Test-run helper: holds Wine's desktop open for the whole test run.
//
// Wine starts its desktop process (explorer.exe) when a process first makes a
// window, and ends it soon after the last window user is gone. Started by a
// test, it inherits that test's output pipe, and ctest then waits for the
// pipe until the test times out. This program, started by the test command
// before ctest with its output away from every test, makes a window, says
// "ready" and serves its messages (broadcasts return at once) until the run
// ends the Wine server.
#include <windows.h>

#include <cstdio>

int main() {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) {
    std::printf("no window: %lu\n", GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
