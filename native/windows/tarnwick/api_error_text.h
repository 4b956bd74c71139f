// The text of a failed system call, as the natives hand it to Java.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Writes "<operation> failed with error <code>: <message>" into destination,
// the code as a signed decimal number and the message exactly as given (the
// system's line break included). A text longer than the buffer keeps its
// first capacity - 1 bytes; the text always ends in NUL, and nothing is
// written when capacity is 0. Null texts read as empty.
void FormatApiErrorText(const char* operation, int32_t code, const char* message, char* destination,
                        std::size_t capacity);

}  // namespace tarnwick
