// The text that FormatApiError makes from a code and the system's message.
#include "api_error_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using tarnwick::FormatApiErrorText;

// Both operation and message may be null and then count as empty, while the fixed words between
// them stay.
struct TextCase {
  const char* operation;
  int32_t code;
  const char* message;
  const char* text;
};

TEST(FormatApiErrorText, FillsTheFormatWithTheMessageAsGiven) {
  const TextCase cases[] = {
      {"MoveFile", 2, "The system cannot find the file specified.\r\n",
       "MoveFile failed with error 2: The system cannot find the file specified.\r\n"},
      {"Errore Process32First", 18, "There are no more files.\r\n",
       "Errore Process32First failed with error 18: There are no more files.\r\n"},
      // Codes with the top bit set print as signed numbers.
      {"CoCreateInstance", static_cast<int32_t>(0x80070005u), "x", "CoCreateInstance failed with error -2147024891: x"},
      {"Op", INT32_MIN, "", "Op failed with error -2147483648: "},
      {"Op", INT32_MAX, "", "Op failed with error 2147483647: "},
      {"Op", 0, "  blanks kept  \r\n\r\n", "Op failed with error 0:   blanks kept  \r\n\r\n"},
      // No message from the system: the text keeps its shape.
      {"Op", 1234, nullptr, "Op failed with error 1234: "},
      {nullptr, 5, "m", " failed with error 5: m"},
  };
  for (const TextCase& c : cases) {
    char buffer[512];
    // The filler makes a missing terminator visible as stray letters after the text.
    std::memset(buffer, 'X', sizeof(buffer));
    FormatApiErrorText(c.operation, c.code, c.message, buffer, sizeof(buffer));
    EXPECT_STREQ(c.text, buffer) << c.code;
  }
}

// The full text has 74 characters: 30 up to the blank after the colon and 44 of message. Capacity
// 75 is the smallest that holds it all, 74 loses the final newline, and 31 keeps exactly the part
// before the message.
TEST(FormatApiErrorText, LongTextsKeepAPrefixAndTheirTerminator) {
  const std::string full = "MoveFile failed with error 2: The system cannot find the file specified.\r\n";
  for (const std::size_t capacity : {full.size() + 2, full.size() + 1, full.size(), full.size() - 1, std::size_t{31},
                                     std::size_t{30}, std::size_t{10}, std::size_t{2}, std::size_t{1}}) {
    // Larger than the largest capacity tried, 76, so there are bytes behind the limit to check.
    char buffer[128];
    std::memset(buffer, '~', sizeof(buffer));
    FormatApiErrorText("MoveFile", 2, "The system cannot find the file specified.\r\n", buffer, capacity);
    // One byte goes to the terminator. Capacity is at least 1 here, so the subtraction cannot
    // wrap.
    const std::size_t kept = std::min(full.size(), capacity - 1);
    EXPECT_EQ(full.substr(0, kept), std::string(buffer)) << "capacity " << capacity;
    // Nothing is written past the buffer.
    for (std::size_t i = capacity; i < sizeof(buffer); ++i) ASSERT_EQ('~', buffer[i]) << "capacity " << capacity;
  }
}

// With capacity 0 there is no room even for a terminator, so the buffer must stay untouched.
TEST(FormatApiErrorText, NothingIsWrittenIntoAnEmptyBuffer) {
  // The array has no terminator of its own, hence the comparison by length below.
  char buffer[4] = {'~', '~', '~', '~'};
  FormatApiErrorText("MoveFile", 2, "message", buffer, 0);
  EXPECT_EQ(0, std::memcmp(buffer, "~~~~", 4));
}

}  // namespace
