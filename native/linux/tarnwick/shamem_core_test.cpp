/*
 * Exercises the portable helpers on plain memory and errno values, with no System V segment or JVM
 * involved. Most tests walk a table of inputs and expected answers, and label a failure with the
 * input concerned. Output variables and buffers start with a marker value, so that a write that
 * should not happen, or one that is missing, shows up.
 */
#include "shamem_core.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace shamem;

TEST(ParseKey, AcceptsPlainDecimalNumbersInRange) {
  const struct {
    const char* text;
    int32_t key;
  } cases[] = {
      {"1", 1}, {"123456", 123456}, {"007", 7}, {"-5", -5}, {"+7", 7},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) {
    int32_t key = 0;
    EXPECT_TRUE(ParseKey(c.text, &key)) << c.text;
    EXPECT_EQ(c.key, key) << c.text;
  }
}

TEST(ParseKey, RefusesEverythingElseAndLeavesTheKey) {
  // The last two rows fail on their eleven digits: 00000000001 has the value 1 and would pass the
  // range check. The two before them are one step outside the int32_t range on either side.
  const char* const cases[] = {
      "", "0", "-0", "+0", "000", "+", "-", " 1", "1 ", "\t1", "12a", "abc", "1.5", "0x10", "--1",
      "2147483648", "-2147483649", "99999999999", "00000000001",
  };
  for (const char* text : cases) {
    // Neither 0 nor a value from the table, so a partly parsed number stored in key would be
    // noticed.
    int32_t key = 4242;
    EXPECT_FALSE(ParseKey(text, &key)) << '"' << text << '"';
    EXPECT_EQ(4242, key) << text;
  }
  int32_t key = 4242;
  EXPECT_FALSE(ParseKey(nullptr, &key));
}

TEST(ResultCodes, ErrorNumbersOfLookupsAndRemovals) {
  // EPERM separates the two functions: a lookup treats it as unknown and gives "7", a removal
  // gives "5". The rows after it are numbers the table lacks, where the fallbacks are "7" and "1".
  const struct {
    int err;
    const char* lookup;
    const char* removal;
  } cases[] = {
      {EINVAL, "1", "1"}, {EEXIST, "2", "2"}, {ENOSPC, "3", "3"}, {ENOENT, "4", "4"},
      {EACCES, "5", "5"}, {ENOMEM, "6", "6"}, {EPERM, "7", "5"},  {EFAULT, "7", "1"},
      {EIDRM, "7", "1"},  {0, "7", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.lookup, CodeForLookupErrno(c.err)) << c.err;
    EXPECT_STREQ(c.removal, CodeForFreeErrno(c.err)) << c.err;
  }
}

TEST(Sizes, LowThirtyTwoBitsOnI386AndTheWholeValueOnX8664) {
  // 4294967306: bit 32 plus 10, so keeping the low 32 bits leaves 10.
  const int64_t big = (int64_t{1} << 32) + 10;
  EXPECT_EQ(10u, SizeForWidth(big, 32));
  EXPECT_EQ(static_cast<uint64_t>(big), SizeForWidth(big, 64));
  EXPECT_EQ(0xFFFFFFFFu, SizeForWidth(-1, 32));
  EXPECT_EQ(UINT64_MAX, SizeForWidth(-1, 64));
  // Only bit 63 is set in INT64_MIN, so its low 32 bits are all zero.
  EXPECT_EQ(0u, SizeForWidth(INT64_MIN, 32));
  EXPECT_EQ(uint64_t{1} << 63, SizeForWidth(INT64_MIN, 64));
  EXPECT_EQ(static_cast<size_t>(big), SizeForThisBuild(big));  // this host is x86-64
}

TEST(Sizes, AValueNeedsRoomForItsNul) {
  EXPECT_TRUE(ValueFits(0, 1));
  EXPECT_TRUE(ValueFits(9, 10));
  EXPECT_FALSE(ValueFits(10, 10));
  EXPECT_FALSE(ValueFits(0, 0));
}

TEST(StoreText, ZeroesExactlyTheSizeAndCopiesTheNul) {
  char segment[32];
  std::memset(segment, 'X', sizeof(segment));
  StoreText(segment, 32, "a much longer text than", 23);
  // The second store clears indexes 0 to 9 only. The 23 bytes of the first text reach index 22, so
  // indexes 11 to 22 must still hold its last 12 characters.
  StoreText(segment, 10, "abc", 3);
  EXPECT_STREQ("abc", segment);
  for (int i = 4; i < 10; ++i) EXPECT_EQ('\0', segment[i]) << i;
  // Past the zeroed size the earlier text stays.
  EXPECT_EQ(std::string("er text than"), std::string(segment + 11, 12));
}

// A segment of exactly `len` bytes on the heap, so that ASan sees any read
// past its end.
std::unique_ptr<char[]> Segment(const std::string& bytes) {
  std::unique_ptr<char[]> seg(new char[bytes.size()]);
  std::memcpy(seg.get(), bytes.data(), bytes.size());
  return seg;
}

TEST(FormReadAnswer, AnswersZeroAndTheText) {
  const std::string fits(kMaxText, 'b');
  const struct {
    // Built with explicit lengths, because a plain literal would end at its first NUL and lose the
    // bytes after it.
    std::string segment;
    std::string answer;
  } cases[] = {
      {std::string("hello\0\0\0", 8), "0hello"},
      {std::string("\0junk", 5), "0"},
      {std::string("x\0", 2), "0x"},
      {fits + '\0', "0" + fits},               // 510 bytes: the longest that fits
      {fits + std::string(100, '\0'), "0" + fits},
  };
  for (const auto& c : cases) {
    char answer[kAnswerSize];
    std::memset(answer, 'Z', sizeof(answer));
    auto seg = Segment(c.segment);
    EXPECT_TRUE(FormReadAnswer(seg.get(), c.segment.size(), answer));
    EXPECT_EQ(c.answer, std::string(answer)) << c.segment.size();
  }
}

TEST(FormReadAnswer, RefusesTextsThatDoNotFitOrHaveNoEnd) {
  const struct {
    const char* what;
    // The 511-byte row does have a NUL, but at index 511, while the search window covers indexes 0
    // to 510.
    std::string segment;
  } cases[] = {
      {"empty segment", std::string()},
      {"no NUL in a small segment", std::string(8, 'a')},
      {"511 bytes", std::string(kMaxText + 1, 'a') + '\0'},
      {"no NUL in a large segment", std::string(4096, 'a')},
  };
  for (const auto& c : cases) {
    char answer[kAnswerSize];
    std::memset(answer, 'Z', sizeof(answer));
    auto seg = Segment(c.segment);
    EXPECT_FALSE(FormReadAnswer(seg.get(), c.segment.size(), answer)) << c.what;
    EXPECT_STREQ("1", answer) << c.what;
  }
}

TEST(FormReadAnswer, LooksOnlyWithinTheSegmentLength) {
  // A NUL just past the given length must not be found.
  const std::string bytes = std::string(8, 'a') + '\0';
  char answer[kAnswerSize];
  EXPECT_FALSE(FormReadAnswer(bytes.data(), 8, answer));
}

}  // namespace
