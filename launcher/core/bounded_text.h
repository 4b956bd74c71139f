// Bounded text helpers: every write stays inside its field and says whether
// the text had to be cut, so that a caller can refuse instead of cutting.
#pragma once

#include <cstddef>

namespace launcher {

// printf-style formatting into out[capacity]; always NUL-terminated (when
// capacity > 0). Answers false when the text was cut to fit.
bool FormatText(char* out, std::size_t capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Appends printf-style text to the NUL-terminated text in out[capacity].
bool AppendText(char* out, std::size_t capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Copies src whole, or leaves out empty and answers false when it does not
// fit (for texts that select something and must not be cut).
bool CopyWhole(char* out, std::size_t capacity, const char* src);

// Copies as much of src as fits; answers false when it was cut.
bool CopyCut(char* out, std::size_t capacity, const char* src);

// Zeroes memory that held a secret in a way the compiler keeps.
void WipeSecret(void* data, std::size_t size);

}  // namespace launcher
