// Numbers and texts of the registry and process natives.
#include "value_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace tarnwick;

// Digits accumulate modulo 2^32 instead of stopping at a limit: 4294967297 is 2^32 + 1 and reads
// as 1, and 10^20 - 1 keeps just its low 32 bits, 0x630FFFFF. A sign must touch its digits, so
// "+-3" and " - 3" both read as 0.
TEST(DecimalLikeAtol, ReadsAsTheCLibraryDoesModulo32Bits) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  for (const Case& c : {Case{"0", 0}, Case{"42", 42}, Case{"  \t\n+17", 17}, Case{"-1", 0xFFFFFFFFu},
                        Case{"-2147483648", 0x80000000u}, Case{"4294967295", 0xFFFFFFFFu},
                        Case{"4294967296", 0}, Case{"4294967297", 1}, Case{"99999999999999999999", 0x630FFFFFu},
                        Case{"12abc", 12}, Case{"abc", 0}, Case{"", 0}, Case{"-", 0}, Case{"+-3", 0},
                        Case{" - 3", 0}, Case{"\v\f\r8", 8}, Case{"0x10", 0}}) {
    EXPECT_EQ(c.value, DecimalLikeAtol(c.text)) << '"' << c.text << '"';
  }
  EXPECT_EQ(0u, DecimalLikeAtol(nullptr));
}

// 0xFFFFFF85 is 2^32 - 123, hence "-123".
TEST(FormatSigned32, TopBitSetReadsNegative) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{1, "1"}, Case{12849, "12849"}, Case{0x7FFFFFFFu, "2147483647"},
                        Case{0x80000000u, "-2147483648"}, Case{0xFFFFFFFFu, "-1"}, Case{0xFFFFFF85u, "-123"}}) {
    char text[kSigned32TextSize];
    // The fill leaves no zero byte in the buffer, so the comparison holds only if FormatSigned32
    // writes its own terminator.
    std::memset(text, '~', sizeof(text));
    FormatSigned32(c.value, text);
    EXPECT_STREQ(c.text, text);
  }
}

TEST(RegistryDataText, EndsAtTheFirstNulOrAtTheData) {
  struct Case {
    std::string data;
    std::string text;
  };
  // The explicit lengths keep the embedded NULs, which a plain literal would cut off. The 80 bytes
  // of 'x' hold no NUL, so the terminator has to be added behind them.
  for (const Case& c : {Case{std::string("abc\0", 4), "abc"}, Case{"abc", "abc"},
                        Case{std::string("one\0two\0\0", 9), "one"}, Case{std::string("\x01\0\0\0", 4), "\x01"},
                        Case{std::string("\0\x01", 2), ""}, Case{"", ""},
                        Case{std::string(80, 'x'), std::string(80, 'x')}}) {
    char text[kRegistryTextBytes + 1];
    std::memset(text, '~', sizeof(text));
    RegistryDataText(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size(), text);
    EXPECT_EQ(c.text, std::string(text)) << c.data.size();
  }
}

// The size passed is 81, so the cut must come from RegistryDataText itself and not from the
// caller.
TEST(RegistryDataText, NeverReadsMoreThanEightyBytes) {
  // The 81st byte is past the data that Windows wrote; it must not count.
  const std::string data = std::string(80, 'y') + "z";
  char text[kRegistryTextBytes + 1];
  RegistryDataText(reinterpret_cast<const unsigned char*>(data.data()), data.size(), text);
  EXPECT_EQ(std::string(80, 'y'), std::string(text));
}

// The first byte is the lowest: "12\0" is 0x31, 0x32, 0x00, and with the absent fourth byte taken
// as zero it gives 0x00003231. Empty data gives 0.
TEST(RegistryDataNumber, LittleEndianShortDataZeroFilled) {
  struct Case {
    std::string data;
    uint32_t value;
  };
  for (const Case& c : {Case{std::string("12\0", 3), 0x3231u}, Case{std::string("\x01\0\0\0", 4), 1},
                        Case{"\xFF\xFF\xFF\xFF", 0xFFFFFFFFu}, Case{"\x78\x56\x34\x12", 0x12345678u},
                        Case{"", 0}, Case{"\x05", 5}}) {
    EXPECT_EQ(c.value, RegistryDataNumber(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size()));
  }
}

}  // namespace
