// Exports of _bitprobe64.dll beyond the probe: a class and a variable that
// nothing uses, under the names the compiler gives them.
#pragma once

#ifdef BITPROBE_BUILDING_DLL
#define BITPROBE_API __declspec(dllexport)
#else
#define BITPROBE_API __declspec(dllimport)
#endif

class BITPROBE_API C_bitprobe {
 public:
  C_bitprobe& operator=(const C_bitprobe&);
};

extern BITPROBE_API int n_bitprobe;

// 1 on 64-bit Windows (this 32-bit process runs under WOW64), 0 on 32-bit
// Windows, 2 when the system's answer decides neither.
extern "C" int Is64Bit();
