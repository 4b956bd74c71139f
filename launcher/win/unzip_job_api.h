// The system calls of the resource writer that a test must answer in ways
// Wine cannot: a drive with less room than the resource, a failing
// free-space query. It holds the real functions; a test build swaps single
// entries before the writer runs.
#pragma once

#include <windows.h>

namespace launcher {

struct UnzipJobApi {
  BOOL(WINAPI* get_disk_free_space_ex)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
};

extern UnzipJobApi g_UnzipJobApi;

}  // namespace launcher
