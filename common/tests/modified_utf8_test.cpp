#include "modified_utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string Valid(const std::string& bytes) {
  std::vector<char> out(modified_utf8::ValidCapacity(bytes.size()), 'x');
  const size_t n = modified_utf8::MakeValid(bytes.data(), bytes.size(), out.data(), out.size());
  EXPECT_EQ('\0', out[n]);
  return std::string(out.data(), n);
}

TEST(ModifiedUtf8, EachInvalidSequenceBecomesOneReplacement) {
  struct Case {
    std::string bytes;
    std::string valid;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA8\xE2\x82\xAC", "\xC3\xA8\xE2\x82\xAC"},
      {"\xC0\x80", "\xC0\x80"},                      // U+0000 as the JVM writes it
      {"\xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\xBD\xED\xB8\x80"},
      {"\xED\xB8\x80", "\xED\xB8\x80"},              // a lone surrogate is a Java char
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},  // four-byte UTF-8: its surrogate pair
      {"\xC0\xAF", kFffd + kFffd},                   // overlong "/"
      {"\xC1\xBF", kFffd + kFffd},
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},       // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},  // overlong four-byte form
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
      {"a\x80" "b", "a" + kFffd + "b"},
      {"x\xC3", "x" + kFffd},
      {"\xE4\xB8z", kFffd + "z"},                    // a cut sequence is one replacement
      {"\xF0\x9F\x98", kFffd},
      {"\xF8\x88\x80\x80\x80", kFffd + kFffd + kFffd + kFffd + kFffd},
      {std::string("a\0b", 3), "a" + kFffd + "b"},
      {"\xFF\xFE", kFffd + kFffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string valid = Valid(c.bytes);
    EXPECT_EQ(c.valid, valid);
    EXPECT_TRUE(modified_utf8::IsValid(valid.data(), valid.size()));
    EXPECT_EQ(c.bytes == c.valid, modified_utf8::IsValid(c.bytes.data(), c.bytes.size()));
  }
}

TEST(ModifiedUtf8, TheCapacityIsNeverPassed) {
  const std::string stray(40, '\x80');
  EXPECT_EQ(120u, Valid(stray).size());
  // A short buffer gets what fits, whole replacements only, and the terminator.
  char small[8];
  EXPECT_EQ(6u, modified_utf8::MakeValid(stray.data(), stray.size(), small, sizeof small));
  EXPECT_EQ(kFffd + kFffd, std::string(small));
}

}  // namespace
