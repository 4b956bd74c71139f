/*
 * Checks how a command line is split into arguments, where its tail starts and how passwords in it
 * are masked. Most tests walk a table of inputs and expected results, and a failing row usually
 * prints its input. The splitting test also ties the two splitters together: they must agree on
 * the number of arguments, and each character must be traceable to its place in the line, which
 * masking of the raw line builds on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace launcher {
namespace {

using Args = std::vector<std::string>;

// Before a quote, two backslashes give one and an odd one makes the quote literal; elsewhere they
// stay as written. In the program name a backslash is plain, so "C:\dir\"x ends at the second
// quote and x becomes the next argument. An empty line still gives one empty argument.
TEST(SplitCommandLine, WindowsRules) {
  const struct {
    const char* line;
    Args args;
  } cases[] = {
      {"installer.exe", {"installer.exe"}},
      {"\"C:\\Program Files\\installer.exe\"", {"C:\\Program Files\\installer.exe"}},
      {"\"C:\\dir\\\"x --help", {"C:\\dir\\", "x", "--help"}},
      {"a.exe  --help \t --proxy=h:1  ", {"a.exe", "--help", "--proxy=h:1"}},
      {"a.exe \"--repository=C:\\my tree\"", {"a.exe", "--repository=C:\\my tree"}},
      {"a.exe --repository=\"C:\\my tree\"", {"a.exe", "--repository=C:\\my tree"}},
      {"a.exe a\\\\\\b c\\\\\"d e\"", {"a.exe", "a\\\\\\b", "c\\d e"}},
      {"a.exe a\\\"b \\\\\\\"c", {"a.exe", "a\"b", "\\\"c"}},
      {"a.exe \"a\"\"b\" \"\"", {"a.exe", "a\"b", ""}},
      {"a.exe \"unterminated arg", {"a.exe", "unterminated arg"}},
      {"", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.args, SplitCommandLine(c.line)) << c.line;
    // Each character comes from a character of the line that is the same
    // (a quote from its quote, a backslash from a backslash).
    const std::vector<SourcedArgument> sourced = SplitCommandLineSourced(c.line);
    ASSERT_EQ(c.args.size(), sourced.size()) << c.line;
    const std::string line = c.line;
    for (const SourcedArgument& arg : sourced) {
      // Has to hold before the loop, which indexes sources by positions in text.
      ASSERT_EQ(arg.text.size(), arg.sources.size()) << c.line;
      for (std::size_t i = 0; i < arg.text.size(); ++i) {
        ASSERT_LT(arg.sources[i], line.size());
        EXPECT_EQ(arg.text[i], line[arg.sources[i]]) << c.line << " argument " << arg.text << " character " << i;
        // Strictly rising sources mean that no character of the line is used twice or out of
        // order.
        if (i > 0) EXPECT_LT(arg.sources[i - 1], arg.sources[i]) << c.line;
      }
    }
  }
}

TEST(CommandLineTail, AfterProgramNameAndBlanks) {
  // "installer.exe" has 13 characters and one blank follows, so the tail starts at 14.
  EXPECT_EQ(14u, CommandLineTailOffset("installer.exe --help"));
  EXPECT_EQ("", CommandLineTail("installer.exe"));
  EXPECT_EQ("--help", CommandLineTail("installer.exe   --help"));
  // The tail is raw text: its quotes and its last blank are kept, and a tab separates as a blank
  // does.
  EXPECT_EQ("\"--proxy=a b\" x ", CommandLineTail("\"C:\\a b\\installer.exe\"\t\"--proxy=a b\" x "));
}

// The mask has the same width for every password, an empty one included. In
// "--proxy=u:--proxy=v:pw@h" the second password lies inside the first, so a single mask remains.
TEST(MaskProxyPassword, OnlyThePasswordBecomesEightAsterisks) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"--proxy=mario:segreto@proxy.local:8080", "--proxy=mario:********@proxy.local:8080"},
      {"--proxy=mario:x@h:1", "--proxy=mario:********@h:1"},
      {"--proxy=mario:@h:1", "--proxy=mario:********@h:1"},
      {"--proxy=proxy.local:8080", "--proxy=proxy.local:8080"},
      {"--proxy=mario@h:1", "--proxy=mario@h:1"},
      {"--proxy=u:p:q@h:1", "--proxy=u:********@h:1"},
      {"--proxy=u:p@q@h:1", "--proxy=u:********@q@h:1"},
      {"xx--proxy=u:pw@h:1", "xx--proxy=u:********@h:1"},
      {"--loglevel=debug --proxy=u:pw@h:1 --help", "--loglevel=debug --proxy=u:********@h:1 --help"},
      {"\"--proxy=u:p w@h:1\" --proxy=v:zz@k:2", "\"--proxy=u:********@h:1\" --proxy=v:********@k:2"},
      {"--proxy=h:1 x:pw@y", "--proxy=h:********@y"},
      {"--proxy=u:--proxy=v:pw@h", "--proxy=u:********@h"},
      {"--help", "--help"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.masked, MaskProxyPassword(c.text)) << c.text;
}

// Spans are half-open, so {2, 4} replaces "cd". They may arrive unsorted, as the row with {6, 8}
// before {1, 2} shows.
TEST(MaskSpans, MergedSpansBecomeEightAsterisksEach) {
  const struct {
    std::vector<TextSpan> spans;
    const char* masked;
  } cases[] = {
      {{}, "abcdefghij"},
      {{{2, 4}}, "ab********efghij"},
      {{{3, 3}}, "abc********defghij"},  // an empty password still shows as masked
      {{{6, 8}, {1, 2}}, "a********cdef********ij"},
      {{{1, 5}, {3, 7}}, "a********hij"},  // overlapping
      {{{1, 3}, {3, 5}}, "a********fghij"},  // touching
      {{{2, 9}, {4, 5}}, "ab********j"},  // contained
      {{{8, 40}}, "abcdefgh********"},  // cut to the text
  };
  for (const auto& c : cases) EXPECT_EQ(c.masked, MaskSpans("abcdefghij", c.spans));
}

}  // namespace
}  // namespace launcher
