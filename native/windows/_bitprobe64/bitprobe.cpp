// _bitprobe64.dll: the exported class and variable, and the entry function.
// The probe itself is in probe.cpp.
#include "bitprobe.h"

#include <windows.h>

C_bitprobe& C_bitprobe::operator=(const C_bitprobe&) { return *this; }

int n_bitprobe = 0;

// The library keeps no state, so no notification has work to do.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
