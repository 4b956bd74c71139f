#include "scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using scrambler::kBlockSize;

// Pad bytes drawn from a fixed sequence: value i*37+11 for the i-th draw
// after each seed.
struct FixedPad {
  int next = 0;
  int seeds = 0;
  scrambler::PadSource source() {
    return {[](void* c) { auto* p = static_cast<FixedPad*>(c); p->next = 0; ++p->seeds; },
            [](void* c) { auto* p = static_cast<FixedPad*>(c); return p->next++ * 37 + 11 + 0x300; },
            this};
  }
};

std::string Scramble(const std::string& text, scrambler::PadSource pad) {
  scrambler::TransportText out;
  std::memset(out, 'x', sizeof(out));
  scrambler::Scramble(text.data(), static_cast<uint32_t>(text.size()), pad, out);
  return std::string(out, strnlen(out, sizeof(out)));
}

std::string Scramble(const std::string& text) {
  FixedPad pad;
  return Scramble(text, pad.source());
}

std::string Unscramble(const std::string& form) {
  scrambler::PlainText out;
  std::memset(out, 'x', sizeof(out));
  scrambler::Unscramble(form.c_str(), out);
  EXPECT_NE(nullptr, std::memchr(out, 0, sizeof(out)));
  return out;
}

std::vector<unsigned char> Block(const std::string& form) {
  std::vector<unsigned char> block;
  for (size_t i = 0; i + 1 < form.size(); i += 2) block.push_back(std::stoi(form.substr(i, 2), nullptr, 16));
  return block;
}

// ASCII bytes 1..127: every byte is a character, so any cut is whole.
std::string Text(size_t len, unsigned seed) {
  std::string s;
  for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(1 + (seed * 131 + i * 29) % 127));
  return s;
}

// Modified UTF-8 of exactly `len` bytes: ASCII, "\u00E8", "\u4E2D", U+0000
// as C0 80 and the surrogate pair of U+1F600, mixed by the seed.
std::string Characters(size_t len, unsigned seed) {
  static const char* const kCharacters[] = {"\xC3\xA8", "\xE4\xB8\xAD", "\xC0\x80", "\xED\xA0\xBD\xED\xB8\x80"};
  std::string s;
  for (size_t i = 0; s.size() < len; ++i) {
    const std::string c = kCharacters[(seed + i) % 4];
    if ((seed * 7 + i) % 3 != 0 && s.size() + c.size() <= len) {
      s += c;
    } else {
      s.push_back(static_cast<char>('!' + (seed + i * 13) % 90));
    }
  }
  return s;
}

TEST(Scrambler, KeyIsEighteenPrintableCharacters) {
  ASSERT_EQ(18u, std::strlen(scrambler::crmess));
  for (const char* c = scrambler::crmess; *c; ++c) EXPECT_TRUE(*c >= 0x20 && *c <= 0x7E);
}

// The block, byte by byte, from the closed forms of the two walks: text byte
// j meets key byte j mod 18 and block byte s + (j mod (64 - s)).
TEST(Scrambler, BlockLayoutWithFixedPad) {
  for (uint32_t len : {0u, 1u, 2u, 17u, 18u, 19u, 31u, 32u, 33u, 34u, 45u, 60u, 61u}) {
    SCOPED_TRACE(len);
    const std::string text = Text(len, len);
    FixedPad pad;
    const std::string form = Scramble(text, pad.source());
    ASSERT_EQ(128u, form.size());
    ASSERT_EQ(std::string::npos, form.find_first_not_of("0123456789ABCDEF"));
    EXPECT_EQ(1, pad.seeds);

    const std::vector<unsigned char> block = Block(form);
    const uint32_t s = len + 2;
    for (uint32_t i = s; i < kBlockSize; ++i) {
      EXPECT_EQ(static_cast<unsigned char>(((i - s) * 37 + 11) & 0xFF), block[i]) << "pad byte " << i;
    }
    const uint32_t m = len < 33 ? len : 33;
    for (uint32_t j = 0; j < m; ++j) {
      const unsigned char expected = static_cast<unsigned char>(text[j]) ^
                                     static_cast<unsigned char>(scrambler::crmess[j % 18]) ^ block[s + j % (64 - s)];
      EXPECT_EQ(expected, block[j + 1]) << "text byte " << j;
    }
    for (uint32_t i = m + 1; i < s; ++i) EXPECT_EQ(0, block[i]) << "zero byte " << i;
    EXPECT_EQ(static_cast<unsigned char>(len ^ block[1]), block[0]);
  }
}

TEST(Scrambler, EmptyTextWithZeroPadIsAllZeroDigits) {
  scrambler::PadSource zero{[](void*) {}, [](void*) { return 0x100; }, nullptr};
  EXPECT_EQ(std::string(128, '0'), Scramble("", zero));
  const std::string form = Scramble("");
  EXPECT_EQ("0000", form.substr(0, 4));
  EXPECT_EQ("", Unscramble(form));
}

TEST(Scrambler, TextsUpToThirtyThreeBytesComeBack) {
  for (uint32_t len = 0; len <= 33; ++len) {
    for (unsigned seed : {1u, 7u, 200u}) {
      const std::string text = Text(len, seed);
      EXPECT_EQ(text, Unscramble(Scramble(text))) << "length " << len;
    }
  }
  for (uint32_t len = 0; len <= 33; ++len) {
    for (unsigned seed : {0u, 1u, 2u, 3u}) {
      const std::string text = Characters(len, seed);
      EXPECT_EQ(text, Unscramble(Scramble(text))) << "length " << len << " seed " << seed;
    }
  }
}

// A text longer than 33 bytes keeps the whole characters within them; the
// passes scramble zeros in place of the rest, and the header still carries
// the full length.
TEST(Scrambler, LongerTextsAreCutBetweenCharacters) {
  const std::string e_grave = "\xC3\xA8";
  const std::string zhong = "\xE4\xB8\xAD";
  const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600
  auto times = [](const std::string& c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += c;
    return s;
  };
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {times(e_grave, 17), times(e_grave, 16)},
      {"a" + times(zhong, 11), "a" + times(zhong, 10)},
      {std::string(30, 'p') + pair, std::string(30, 'p')},  // the high half would fit, the pair does not
      {std::string(27, 'p') + pair + "x", std::string(27, 'p') + pair},
      {std::string(32, 'p') + e_grave, std::string(32, 'p')},
      {std::string(33, 'p') + e_grave, std::string(33, 'p')},
      {times(zhong, 11) + "abc", times(zhong, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string form = Scramble(c.text);
    EXPECT_EQ(c.kept, Unscramble(form));
    std::string zeroed = c.kept;
    zeroed.resize(c.text.size(), '\0');
    EXPECT_EQ(Scramble(zeroed), form);
  }
}

// A form that this scrambler did not make can restore bytes that are no
// modified UTF-8; each invalid sequence comes back as U+FFFD.
TEST(Scrambler, RestoredBytesAreMadeValid) {
  struct Case {
    std::string restored;
    std::string text;
  };
  const Case cases[] = {
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
      {"a\xE0\x80\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"pw\xC3", "pw\xEF\xBF\xBD"},
      {"\xE4\xB8", "\xEF\xBF\xBD"},
      {"pass\xC3\xA8\xE2\x82\xAC", "pass\xC3\xA8\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restored);
    // Texts of up to 33 bytes are scrambled byte for byte, whatever they hold.
    EXPECT_EQ(c.text, Unscramble(Scramble(c.restored)));
  }
  // 33 restored bytes that are all invalid: the longest answer there is.
  EXPECT_EQ(modified_utf8::ValidCapacity(33) - 1, Unscramble(Scramble(std::string(33, '\x80'))).size());
}

TEST(Scrambler, LongerAsciiTextsComeBackAsTheirFirstThirtyThreeBytes) {
  for (uint32_t len : {34u, 50u, 61u, 62u, 63u, 64u, 100u, 255u, 256u, 300u, 1000u}) {
    const std::string text = Text(len, len);
    const std::string form = Scramble(text);
    ASSERT_EQ(128u, form.size()) << len;
    EXPECT_EQ(text.substr(0, 33), Unscramble(form)) << len;
  }
  // Beyond 61 bytes the block is the one of the first 61 bytes.
  const std::string text = Text(300, 3);
  EXPECT_EQ(Scramble(text.substr(0, 61)), Scramble(text));
}

TEST(Scrambler, RuntimePadIsFixedWithinOneSecond) {
  const std::string text = "segreto";
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    const std::string a = Scramble(text, scrambler::RuntimePadSource());
    const std::string b = Scramble(text, scrambler::RuntimePadSource());
    if (std::time(nullptr) != before) continue;  // crossed a second: try again
    EXPECT_EQ(a, b);
    EXPECT_EQ(text, Unscramble(a));
    return;
  }
  FAIL() << "never stayed within one second";
}

TEST(Scrambler, DecodingOddEmptyShortAndLowercaseForms) {
  const std::string form = Scramble("abc");
  std::string lower = form;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  EXPECT_EQ("abc", Unscramble(lower));
  EXPECT_EQ("", Unscramble(form.substr(0, 127)));
  EXPECT_EQ("", Unscramble(""));
  EXPECT_EQ("", Unscramble(std::string(128, '0')));
  // A short form reads as if the missing bytes were zero.
  const std::string shortened = form.substr(0, 40);
  EXPECT_EQ(Unscramble(shortened + std::string(88, '0')), Unscramble(shortened));
}

TEST(Scrambler, FormsBeyondTheBlockDecodeToEmpty) {
  EXPECT_EQ("", Unscramble(Scramble("abc") + "00"));
  EXPECT_EQ("", Unscramble(std::string(4000, 'F')));
  // Headers 62..255: byte 0 XOR byte 1.
  for (int n : {62, 63, 64, 200, 255}) {
    std::string form = Scramble(Text(20, 5));
    const unsigned char b1 = static_cast<unsigned char>(std::stoi(form.substr(2, 2), nullptr, 16));
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02X", (n ^ b1) & 0xFF);
    form.replace(0, 2, hex);
    EXPECT_EQ("", Unscramble(form)) << n;
  }
  // Header 61 is the largest the block carries.
  EXPECT_EQ(Text(61, 9).substr(0, 33), Unscramble(Scramble(Text(61, 9))));
}

TEST(Scrambler, NonDigitsRepeatTheDigitBefore) {
  // "G" at the start counts as 0, "z" after "7" as 7.
  unsigned char out[8] = {};
  uint32_t count = 99;
  EXPECT_EQ(1, HexToAsc("G17zA-", out, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(0x01, out[0]);
  EXPECT_EQ(0x77, out[1]);
  EXPECT_EQ(0xAA, out[2]);
  EXPECT_EQ(0, out[3]);
}

struct HexCase {
  const char* hex;
  int answer;
  uint32_t count;
  std::vector<unsigned char> bytes;
};

TEST(Scrambler, HexToAscCases) {
  const HexCase cases[] = {
      {"", 1, 0, {}},
      {"00", 1, 1, {0x00}},
      {"0aFf", 1, 2, {0x0A, 0xFF}},
      {"abcdef", 1, 3, {0xAB, 0xCD, 0xEF}},
      {"ABC", 0, 1234, {}},  // odd: count untouched, nothing written
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.hex);
    unsigned char out[8];
    std::memset(out, 0xEE, sizeof(out));
    uint32_t count = 1234;
    EXPECT_EQ(c.answer, HexToAsc(c.hex, out, &count));
    EXPECT_EQ(c.count, count);
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(c.bytes[i], out[i]);
    EXPECT_EQ(c.answer ? 0x00 : 0xEE, out[c.bytes.size()]);
  }
  uint32_t needed = 0;
  EXPECT_EQ(0, HexToAsc("A1B2C3", nullptr, &needed));
  EXPECT_EQ(3u, needed);
  needed = 77;
  EXPECT_EQ(0, HexToAsc("A1B", nullptr, &needed));
  EXPECT_EQ(77u, needed);
}

TEST(Scrambler, AscToHexCases) {
  const unsigned char bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x5A};
  char out[16];
  std::memset(out, 'x', sizeof(out));
  uint32_t len = 5;
  EXPECT_EQ(1, AscToHex(bytes, out, &len));
  EXPECT_STREQ("007F80FF5A", out);
  EXPECT_EQ(5u, len);

  std::memset(out, 'x', sizeof(out));
  len = 0;
  EXPECT_EQ(0, AscToHex(bytes, out, &len));
  EXPECT_STREQ("", out);
  EXPECT_EQ(0u, len);

  len = 5;
  EXPECT_EQ(0, AscToHex(bytes, nullptr, &len));
  EXPECT_EQ(11u, len);
  len = 0;
  EXPECT_EQ(0, AscToHex(bytes, nullptr, &len));
  EXPECT_EQ(0u, len);
}

}  // namespace
