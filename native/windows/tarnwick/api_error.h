// The text of the last failed Win32 call of this thread.
#pragma once

#include <windows.h>

#include <cstddef>

namespace tarnwick {

// Answers the thread's last-error code and writes "<operation> failed with
// error <code>: <system message>" into destination, cut to capacity. Call it
// right after the failed call, before anything else can change the code.
DWORD FormatApiError(const char* operation, char* destination, std::size_t capacity);

}  // namespace tarnwick
