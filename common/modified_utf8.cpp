/*
 * Checks and repairs text against modified UTF-8 by walking it one sequence at a time. One
 * classifier decides how many bytes the next sequence takes and whether it can be copied, must be
 * replaced or must be re-encoded; the writer and the checker both advance by its answer, so they
 * agree on what is valid. It takes at least one byte each time, so both loops come to an end.
 */
#include "modified_utf8.h"

#include <cstring>

namespace modified_utf8 {
namespace {

enum class Kind { kInvalid, kPlain, kFourByte };

struct Sequence {
  std::size_t length;  // bytes taken: the whole character, or the invalid part
  Kind kind;
};

// The index is tested first, so a sequence cut off by the end of the text fails here without a
// read past it.
bool InRange(const unsigned char* p, std::size_t i, std::size_t length, unsigned char low, unsigned char high) {
  return i < length && p[i] >= low && p[i] <= high;
}

// The sequence that starts at p[i].
Sequence Next(const unsigned char* p, std::size_t i, std::size_t length) {
  const unsigned char lead = p[i];
  if (lead >= 0x01 && lead <= 0x7F) return {1, Kind::kPlain};
  // C0 80 is the one overlong form let through, since it stands for U+0000.
  if (lead == 0xC0) return InRange(p, i + 1, length, 0x80, 0x80) ? Sequence{2, Kind::kPlain} : Sequence{1, Kind::kInvalid};
  if (lead >= 0xC2 && lead <= 0xDF) {
    return InRange(p, i + 1, length, 0x80, 0xBF) ? Sequence{2, Kind::kPlain} : Sequence{1, Kind::kInvalid};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F would be overlong
    if (!InRange(p, i + 1, length, low, 0xBF)) return {1, Kind::kInvalid};
    // ED A0..BF are the surrogates, which modified UTF-8 writes as they are.
    if (!InRange(p, i + 2, length, 0x80, 0xBF)) return {2, Kind::kInvalid};
    return {3, Kind::kPlain};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // F0 80..8F would be overlong
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // past U+10FFFF
    if (!InRange(p, i + 1, length, low, high)) return {1, Kind::kInvalid};
    if (!InRange(p, i + 2, length, 0x80, 0xBF)) return {2, Kind::kInvalid};
    if (!InRange(p, i + 3, length, 0x80, 0xBF)) return {3, Kind::kInvalid};
    return {4, Kind::kFourByte};
  }
  return {1, Kind::kInvalid};  // zero, continuation bytes, C1, F5..FF
}

void PutThreeBytes(unsigned code, char* out) {
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

std::size_t MakeValid(const char* text, std::size_t length, char* out, std::size_t capacity) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t written = 0;
  for (std::size_t i = 0; i < length;) {
    const Sequence s = Next(p, i, length);
    // Bytes this sequence takes in the output: at most three for each input byte, which is the
    // bound ValidCapacity rests on.
    const std::size_t size = s.kind == Kind::kInvalid ? 3 : s.kind == Kind::kFourByte ? 6 : s.length;
    // ValidCapacity never runs short; this only guards a wrong capacity.
    if (written + size + 1 > capacity) break;
    if (s.kind == Kind::kInvalid) {
      std::memcpy(out + written, kReplacement, 3);
    } else if (s.kind == Kind::kFourByte) {
      const unsigned code = ((p[i] & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                            (p[i + 3] & 0x3Fu);
      // For F0 9F 98 80 code is 0x1F600 and above is 0xF600, which gives the halves 0xD83D and
      // 0xDE00.
      const unsigned above = code - 0x10000;
      PutThreeBytes(0xD800 + (above >> 10), out + written);
      PutThreeBytes(0xDC00 + (above & 0x3FF), out + written + 3);
    } else {
      std::memcpy(out + written, text + i, s.length);
    }
    written += size;
    i += s.length;
  }
  // The check in the loop kept one byte free for this NUL, which the returned count leaves out.
  if (capacity > 0) out[written] = '\0';
  return written;
}

bool IsValid(const char* text, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    const Sequence s = Next(p, i, length);
    if (s.kind == Kind::kInvalid || s.kind == Kind::kFourByte) return false;
    i += s.length;
  }
  return true;
}

}  // namespace modified_utf8
