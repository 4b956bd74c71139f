// The probe's one system question, replaceable by a test: Wine's 32-bit
// prefix gives only the answer of 32-bit Windows. Null, as in the library,
// means the system's own GetSystemWow64DirectoryA.
#pragma once

#include <windows.h>

namespace bitprobe {

using Wow64DirectoryFn = UINT(WINAPI*)(LPSTR, UINT);
extern Wow64DirectoryFn wow64_directory;

}  // namespace bitprobe
