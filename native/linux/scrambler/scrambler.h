// Password scrambler: a short text <-> 128 uppercase hex digits.
//
// The 64-byte block: byte 0 is the header (length XOR byte 1), bytes 1..m the
// text after a key pass and a pad pass, zeros up to byte L+1, then the random
// pad up to byte 63. The pad travels in the block, so only the key is needed
// to read it back. Every build carries the same key (`crmess`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "modified_utf8.h"

#if defined(SCRAMBLER_EXPORT_PLAIN) && !defined(_WIN32)
#define SCRAMBLER_API __attribute__((visibility("default")))
#else
#define SCRAMBLER_API
#endif

extern "C" {
// Hex text -> bytes. A null `out` stores the needed size (len/2) in `*count`
// and answers 0. A non-null `out` must hold strlen(hex)/2 + 1 bytes.
SCRAMBLER_API int HexToAsc(const char* hex, unsigned char* out, uint32_t* count);
// Bytes -> hex text. A null `out` replaces a non-zero `*len` by 2*len+1 and
// answers 0. A non-null `out` must hold 2 * *len + 1 characters.
SCRAMBLER_API int AscToHex(const unsigned char* in, char* out, uint32_t* len);
}

namespace scrambler {

extern const char crmess[19];  // the key: 18 printable characters and a NUL
extern const char tab[17];     // "0123456789ABCDEF"

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kTransportDigits = 2 * kBlockSize;
// The pad starts at byte L+2 and needs at least one byte inside the block.
constexpr uint32_t kMaxBlockText = kBlockSize - 3;  // 61
// Both passes cover at most this many text bytes (block bytes 1..33); longer
// texts come back as the whole characters within their first 33 bytes.
constexpr uint32_t kMaxScrambledText = 33;

// Where the pad bytes come from. The natives use srand(time(0)) / rand();
// tests inject fixed sequences.
struct PadSource {
  void (*seed)(void* ctx);
  int (*draw)(void* ctx);
  void* ctx;
};
PadSource RuntimePadSource();

using TransportText = char[kTransportDigits + 1];
// Room for the restored bytes once each invalid sequence is U+FFFD.
using PlainText = char[modified_utf8::ValidCapacity(kMaxScrambledText)];

// Scrambles `len` bytes of `text` into 128 digits of `tab` and a NUL.
// Texts longer than 61 bytes are scrambled as their first 61 bytes, so the
// pad never starts past the block. Of a text longer than 33 bytes the
// passes keep the whole characters within the first 33 and scramble zeros
// in place of the rest, so every decoder stops where the characters end.
void Scramble(const char* text, uint32_t len, const PadSource& pad, TransportText& out);

// Reads back the text of a transport form (NUL-terminated) as valid
// modified UTF-8: a form that another writer made, or a damaged one, can
// restore any bytes, and each invalid sequence among them becomes U+FFFD.
// Odd lengths, forms of more than 128 digits and headers above 61 decode
// to "".
void Unscramble(const char* transport, PlainText& out);

}  // namespace scrambler
