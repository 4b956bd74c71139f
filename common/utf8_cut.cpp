#include "utf8_cut.h"

#include <cstring>

namespace utf8cut {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the character a lead byte opens; 1 for a byte that opens none.
std::size_t SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::size_t BoundaryLength(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // The lead byte of the last character lies at most three bytes back.
  std::size_t start = length;
  while (start > 0 && length - start < 3 && IsContinuation(bytes[start - 1])) --start;
  std::size_t kept = length;
  if (start > 0) {
    const std::size_t lead = start - 1;
    const std::size_t wanted = SequenceLength(bytes[lead]);
    if (wanted > 1 && length - lead < wanted) kept = lead;
  }
  // A character beyond U+FFFF is two halves of three bytes each; the first
  // half alone is no character either.
  if (kept >= 3 && bytes[kept - 3] == 0xED && (bytes[kept - 2] & 0xF0) == 0xA0 && IsContinuation(bytes[kept - 1])) {
    kept -= 3;
  }
  return kept;
}

void DropSplitCharacter(char* text) { text[BoundaryLength(text, std::strlen(text))] = '\0'; }

}  // namespace utf8cut
