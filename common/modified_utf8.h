// Modified UTF-8, the form in which the JVM hands Java strings to natives
// and takes them back with NewStringUTF: characters of one to three bytes,
// U+0000 as C0 80, characters past U+FFFF as two three-byte surrogates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace modified_utf8 {

// U+FFFD, which stands for each invalid sequence.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
// What MakeValid may write for `length` bytes, terminator included: every
// byte can become a replacement.
constexpr std::size_t ValidCapacity(std::size_t length) { return 3 * length + 1; }

// Writes text[0, length) to out as valid modified UTF-8 and a NUL, and
// answers the bytes written. Each invalid sequence (a stray continuation
// byte, a lead byte without its continuations, an overlong form, a zero
// byte) becomes one U+FFFD, taking the longest start of a valid sequence
// as one; a four-byte UTF-8 character becomes its surrogate pair. Valid
// text is copied unchanged. `capacity` must be ValidCapacity(length).
std::size_t MakeValid(const char* text, std::size_t length, char* out, std::size_t capacity);

// Whether text[0, length) is valid modified UTF-8 as MakeValid writes it.
bool IsValid(const char* text, std::size_t length);

}  // namespace modified_utf8
