/*
 * Tests cutting modified UTF-8 text at a byte count without leaving part of a character. A table
 * of single cuts fixes the edge cases, a sweep over each length of a mixed text checks the general
 * rules, and a last test covers the variant that shortens a NUL-terminated buffer in place.
 */
#include "utf8_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Cut, ACutInsideACharacterLeavesItOutWhole) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t cut;
    std::size_t expected;
  };
  const std::string e_grave = "\xC3\xA8";            // è, two bytes
  const std::string han = "\xE4\xB8\xAD";            // 中, three bytes
  const std::string nul = "\xC0\x80";                // U+0000 in modified UTF-8
  const std::string surrogates = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 in two halves
  // Cutting "a" plus the pair at 6 leaves two of the second half's three bytes: that half goes,
  // which gives 4, then the first half goes as well, which gives 1.
  const Case cases[] = {
      {"ASCII", "abcdef", 4, 4},
      {"nothing", "abc", 0, 0},
      {"after a whole two-byte character", "a" + e_grave + "b", 3, 3},
      {"after the lead byte", "a" + e_grave, 2, 1},
      {"only a lead byte", e_grave, 1, 0},
      {"three bytes, one kept", "x" + han, 2, 1},
      {"three bytes, two kept", "x" + han, 3, 1},
      {"three bytes, all kept", "x" + han + "y", 4, 4},
      {"modified UTF-8 zero, split", "a" + nul, 2, 1},
      {"between the halves of a pair", "a" + surrogates, 4, 1},
      {"inside the second half", "a" + surrogates, 6, 1},
      {"after the whole pair", "a" + surrogates, 7, 7},
      {"a stray continuation byte stays", "a\x80\x80", 3, 3},
      {"more continuation bytes than a character has", "\xC3\x80\x80\x80\x80", 5, 5},
      {"a byte that opens nothing", "a\xFF", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, utf8cut::BoundaryLength(c.text.data(), c.cut)) << c.what;
  }
}

TEST(Utf8Cut, EveryCutOfALongTextEndsOnABoundary) {
  // è and 中 alternating after one ASCII byte, cut at every length.
  std::string text = "a";
  // Ten characters of two bytes and ten of three make the text 51 bytes long.
  for (int i = 0; i < 20; ++i) text += i % 2 == 0 ? "\xC3\xA8" : "\xE4\xB8\xAD";
  std::size_t previous = 0;
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const std::size_t kept = utf8cut::BoundaryLength(text.data(), cut);
    ASSERT_LE(kept, cut);
    EXPECT_GE(kept + 2, cut) << cut;  // at most a character's first bytes go
    // A longer cut may not keep less than a shorter one did.
    EXPECT_GE(kept, previous);
    // The byte after what is kept starts a character, or nothing is left.
    if (kept < text.size()) EXPECT_NE(0x80, static_cast<unsigned char>(text[kept]) & 0xC0) << cut;
    previous = kept;
  }
  EXPECT_EQ(text.size(), utf8cut::BoundaryLength(text.data(), text.size()));
}

TEST(Utf8Cut, DropSplitCharacterEndsTheTextBeforeIt) {
  // An array rather than a pointer to the literal, because the call writes a NUL into it; the lone
  // C3 at the end is the unfinished character.
  char cut[] = "utente \xC3\xA8\xC3";
  utf8cut::DropSplitCharacter(cut);
  EXPECT_STREQ("utente \xC3\xA8", cut);
  char whole[] = "utente \xC3\xA8";
  utf8cut::DropSplitCharacter(whole);
  EXPECT_STREQ("utente \xC3\xA8", whole);
  char empty[] = "";
  utf8cut::DropSplitCharacter(empty);
  EXPECT_STREQ("", empty);
}

}  // namespace
