// Cutting texts that hold the modified UTF-8 bytes of Java strings, so that
// a cut never leaves part of a character behind. Portable: used by the
// Windows and the Linux libraries alike.
#pragma once

#include <cstddef>

namespace utf8cut {

// The length of the longest start of the first `length` bytes of `text`
// that ends on a character boundary: a character whose bytes the cut at
// `length` would split is left out whole. Bytes that form no character are
// counted as single bytes.
std::size_t BoundaryLength(const char* text, std::size_t length);

// Ends the NUL-terminated text before a character that its last bytes leave
// unfinished, as a cut to a field (snprintf, for one) can leave it.
void DropSplitCharacter(char* text);

}  // namespace utf8cut
