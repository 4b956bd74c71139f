/*
 * Checks the log texts against exact strings and the bounded copy and append functions at the
 * edges of their buffers. Where an overrun matters, the buffer is first filled with '#', so that a
 * byte written past the promised end shows up. The error and exit texts are compared whole, line
 * ends included.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bounded_text.h"
#include "log_text.h"

namespace launcher {
namespace {

TEST(LogPrefix, DayMonthTwoDigitYearThenTime) {
  const struct {
    LocalClock clock;
    const char* prefix;
  } cases[] = {
      {{2024, 10, 24, 13, 29, 36}, "24/10/24 13:29:36 "},
      {{2009, 1, 5, 3, 4, 5}, "05/01/09 03:04:05 "},
      {{2000, 12, 31, 23, 59, 59}, "31/12/00 23:59:59 "},
      {{2100, 2, 28, 0, 0, 0}, "28/02/00 00:00:00 "},
  };
  for (const auto& c : cases) {
    // Three bytes more than the prefix and its terminator need, which leaves room to watch for an
    // overrun.
    char out[kLogPrefixLength + 4];
    std::memset(out, '#', sizeof out);
    FormatLogPrefix(c.clock, out);
    EXPECT_EQ(std::string(c.prefix), out);
    EXPECT_EQ(kLogPrefixLength, std::strlen(out));
    // The terminator stands at index 18, so 19 is the first byte that must be untouched.
    EXPECT_EQ('#', out[kLogPrefixLength + 1]);
  }
}

TEST(ErrorText, CallNumberAndSystemMessage) {
  char out[1024];
  FormatErrorText("GetTempPath", 5, "Accesso negato.\r\n", out, sizeof out);
  EXPECT_STREQ("GetTempPath fallita con errore 5: Accesso negato.\r\n", out);
  FormatErrorText("CreateFile", 317, "", out, sizeof out);
  EXPECT_STREQ("CreateFile fallita con errore 317: ", out);
  // A null message has to read exactly like an empty one.
  FormatErrorText("CreateFile", 317, nullptr, out, sizeof out);
  EXPECT_STREQ("CreateFile fallita con errore 317: ", out);
}

TEST(ErrorText, CutAtItsBuffer) {
  char out[24];
  std::memset(out, '#', sizeof out);
  // A capacity of 20 leaves 19 characters and the terminator, although the array itself is larger.
  FormatErrorText("GetLongPathName", 2, "Impossibile trovare il file specificato.\r\n", out, 20);
  EXPECT_EQ(std::string("GetLongPathName fal"), out);
  EXPECT_EQ('#', out[20]);
}

TEST(ExitRecord, BlankBeforeLineEnd) {
  char out[64];
  FormatExitRecord(9, out, sizeof out);
  EXPECT_STREQ("Termine programma con valore = 9 \r\n", out);
  FormatExitRecord(10, out, sizeof out);
  EXPECT_STREQ("Termine programma con valore = 10 \r\n", out);
}

TEST(BoundedText, CopyWholeRefusesAndCopyCutCuts) {
  char field[8];
  std::memset(field, 'x', sizeof field);
  EXPECT_TRUE(CopyWhole(field, sizeof field, "1234567"));
  EXPECT_STREQ("1234567", field);
  // Eight characters need nine bytes. The refusal also empties the field, so the earlier value
  // does not linger.
  EXPECT_FALSE(CopyWhole(field, sizeof field, "12345678"));
  EXPECT_STREQ("", field);
  EXPECT_FALSE(CopyCut(field, sizeof field, "12345678"));
  EXPECT_STREQ("1234567", field);
  char text[10] = "abc";
  EXPECT_TRUE(AppendText(text, sizeof text, "%s", "def"));
  // Six of nine usable characters are taken, so only "123" is added and the result is false.
  EXPECT_FALSE(AppendText(text, sizeof text, "%d", 12345));
  EXPECT_STREQ("abcdef123", text);
  EXPECT_FALSE(AppendText(text, sizeof text, "%s", "more"));
  EXPECT_STREQ("abcdef123", text);
}

}  // namespace
}  // namespace launcher
