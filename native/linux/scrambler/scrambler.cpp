#include "scrambler.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "scrambler_key.h"
#include "utf8_cut.h"

namespace scrambler {

const char crmess[19] = {SCRAMBLER_KEY_BYTES, 0};
const char tab[17] = "0123456789ABCDEF";

static_assert(sizeof(crmess) == 19, "the key must be 18 characters");

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Key walk: index k restarts at 0 when the next key byte is the NUL.
class KeyWalk {
 public:
  unsigned char Next() {
    unsigned char b = static_cast<unsigned char>(crmess[k_]);
    ++k_;
    if (crmess[k_] == '\0') k_ = 0;
    return b;
  }

 private:
  uint32_t k_ = 0;
};

// Pad walk: index t runs from `start` to 63 and wraps back to `start`.
class PadWalk {
 public:
  explicit PadWalk(uint32_t start) : start_(start), t_(start) {}
  uint32_t Next() {
    uint32_t t = t_;
    ++t_;
    if (t_ >= kBlockSize) t_ = start_;
    return t;
  }

 private:
  uint32_t start_;
  uint32_t t_;
};

void SeedFromClock(void*) { std::srand(static_cast<unsigned>(std::time(nullptr))); }
int DrawRand(void*) { return std::rand(); }

}  // namespace

PadSource RuntimePadSource() { return PadSource{SeedFromClock, DrawRand, nullptr}; }

void Scramble(const char* text, uint32_t len, const PadSource& pad, TransportText& out) {
  unsigned char block[kBlockSize] = {};
  std::memset(out, 0, sizeof(out));
  if (len > kMaxBlockText) len = kMaxBlockText;
  const uint32_t pad_start = len + 2;
  const uint32_t m = len < kMaxScrambledText ? len : kMaxScrambledText;

  pad.seed(pad.ctx);
  for (uint32_t i = pad_start; i < kBlockSize; ++i) {
    block[i] = static_cast<unsigned char>(pad.draw(pad.ctx) & 0xFF);
  }
  // A text cut to m bytes keeps its whole characters; past them the passes
  // scramble zeros. A text that fits is scrambled as it is.
  const uint32_t kept = len > m ? static_cast<uint32_t>(utf8cut::BoundaryLength(text, m)) : m;
  KeyWalk key;
  for (uint32_t j = 0; j < m; ++j) {
    const unsigned char byte = j < kept ? static_cast<unsigned char>(text[j]) : 0;
    block[j + 1] = byte ^ key.Next();
  }
  PadWalk walk(pad_start);
  for (uint32_t j = 0; j < m; ++j) block[j + 1] ^= block[walk.Next()];
  block[0] = static_cast<unsigned char>((len & 0xFF) ^ block[1]);

  uint32_t n = kBlockSize;
  AscToHex(block, out, &n);
}

void Unscramble(const char* transport, PlainText& out) {
  std::memset(out, 0, sizeof(out));
  // The block plus the terminating byte that HexToAsc writes.
  unsigned char block[kBlockSize + 1] = {};
  if (std::strlen(transport) > kTransportDigits) return;
  uint32_t count = 0;
  HexToAsc(transport, block, &count);

  const uint32_t n = block[0] ^ block[1];
  if (n > kMaxBlockText) return;
  const uint32_t m = n < kMaxScrambledText ? n : kMaxScrambledText;
  PadWalk walk(n + 2);
  for (uint32_t i = 1; i <= m; ++i) block[i] ^= block[walk.Next()];
  KeyWalk key;
  for (uint32_t i = 1; i <= m; ++i) block[i] ^= key.Next();
  // The text runs up to its first zero byte.
  const char* restored = reinterpret_cast<const char*>(block + 1);
  modified_utf8::MakeValid(restored, strnlen(restored, m), out, sizeof(out));
}

}  // namespace scrambler

extern "C" int HexToAsc(const char* hex, unsigned char* out, uint32_t* count) {
  const size_t len = std::strlen(hex);
  if (len % 2 != 0) return 0;
  if (out == nullptr) {
    *count = static_cast<uint32_t>(len / 2);
    return 0;
  }
  int last = 0;  // a non-digit repeats the digit before it
  auto nibble = [&last](char c) {
    int v = scrambler::HexValue(c);
    if (v >= 0) last = v;
    return last;
  };
  size_t written = 0;
  for (size_t i = 0; i < len; i += 2) {
    int hi = nibble(hex[i]);
    int lo = nibble(hex[i + 1]);
    out[written++] = static_cast<unsigned char>((hi << 4) | lo);
  }
  out[written] = 0;
  *count = static_cast<uint32_t>(written);
  return 1;
}

extern "C" int AscToHex(const unsigned char* in, char* out, uint32_t* len) {
  int result = *len == 0 ? 0 : 1;
  if (out == nullptr) {
    if (*len != 0) *len = 2 * *len + 1;
    return 0;
  }
  uint32_t o = 0;
  for (uint32_t i = 0; i < *len; ++i) {
    out[o++] = scrambler::tab[in[i] >> 4];
    out[o++] = scrambler::tab[in[i] & 0x0F];
  }
  out[o] = '\0';
  return result;
}
