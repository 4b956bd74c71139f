// Entry function of tarnwick.dll, called after the run-time library started.
#include <windows.h>

// The library keeps no state, so no notification has work to do.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
