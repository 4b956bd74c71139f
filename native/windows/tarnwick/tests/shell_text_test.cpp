/*
 * Checks the text helpers of shell_text.h on fixed inputs, with no shared state between tests. The
 * two narrowing functions differ in what they do with a character above 0xFF: NarrowToLowBytes
 * keeps its low byte, NarrowLatin1 refuses the text. Both answer false and leave an empty string
 * when the text and its NUL do not fit.
 */
#include "shell_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(NarrowToLowBytes, KeepsTheLowByteOfEachUnitUpToAZeroLowByte) {
  struct Case {
    std::u16string units;
    std::string narrow;
  };
  // The fourth text needs its explicit length of 5: built from the bare literal it would end at
  // the NUL and never test the cut.
  const Case cases[] = {
      {u"C:\\a.lnk", "C:\\a.lnk"},
      {u"\u00e9t\u00e9", "\xe9t\xe9"},  // é reaches the shell as 0xE9
      {u"\u0141odz", "Aodz"},            // Ł (U+0141) as "A"
      {std::u16string(u"ab\0cd", 5), "ab"},
      {u"ab\u0100cd", "ab"},  // U+0100 has a zero low byte
      {u"\u0200", ""},
      {u"", ""},
  };
  for (const Case& c : cases) {
    char out[16];
    // The fill makes untouched bytes visible: for "Aodz" the loop below wants bytes 4 to 15 all
    // zero, not just the terminator.
    std::memset(out, '~', sizeof(out));
    ASSERT_TRUE(tarnwick::NarrowToLowBytes(reinterpret_cast<const uint16_t*>(c.units.data()), c.units.size(), out,
                                           sizeof(out)));
    EXPECT_EQ(c.narrow, std::string(out));
    for (std::size_t i = c.narrow.size(); i < sizeof(out); ++i) ASSERT_EQ('\0', out[i]) << i;
  }
}

TEST(NarrowToLowBytes, RefusesATextThatDoesNotFitInsteadOfCuttingIt) {
  const std::u16string fits(511, u'x');
  const std::u16string too_long(512, u'x');
  // One byte more than the 512 passed as size; out[512] is a guard that shows a write past the
  // end.
  static char out[513];
  ASSERT_TRUE(tarnwick::NarrowToLowBytes(reinterpret_cast<const uint16_t*>(fits.data()), fits.size(), out, 512));
  EXPECT_EQ(511u, std::strlen(out));
  out[512] = '~';
  EXPECT_FALSE(tarnwick::NarrowToLowBytes(reinterpret_cast<const uint16_t*>(too_long.data()), too_long.size(), out, 512));
  EXPECT_EQ('\0', out[0]);
  EXPECT_EQ('~', out[512]);
  // What follows a zero low byte does not count.
  std::u16string cut_early = u"ab" + std::u16string(1, u'\0') + std::u16string(600, u'x');
  // 603 units go in, but the third ends the text, so the size check must count only the 2 before
  // it.
  EXPECT_TRUE(tarnwick::NarrowToLowBytes(reinterpret_cast<const uint16_t*>(cut_early.data()), cut_early.size(), out, 512));
  EXPECT_STREQ("ab", out);
}

TEST(NarrowLatin1, OneBytePerCharacterOrRefused) {
  char out[8];
  EXPECT_TRUE(tarnwick::NarrowLatin1(reinterpret_cast<const uint16_t*>(u"C:\\\u00e8"), out, sizeof(out)));
  EXPECT_STREQ("C:\\\xe8", out);
  EXPECT_FALSE(tarnwick::NarrowLatin1(reinterpret_cast<const uint16_t*>(u"C:\\\u0141"), out, sizeof(out)));
  EXPECT_STREQ("", out);
  // No length is passed, so the input must end in a NUL. Seven characters and the NUL just fill
  // the 8 bytes; eight do not fit.
  EXPECT_TRUE(tarnwick::NarrowLatin1(reinterpret_cast<const uint16_t*>(u"1234567"), out, sizeof(out)));
  EXPECT_FALSE(tarnwick::NarrowLatin1(reinterpret_cast<const uint16_t*>(u"12345678"), out, sizeof(out)));
  EXPECT_STREQ("", out);
}

TEST(AutomationFailureTexts, NameTheMemberAndTheCodes) {
  char out[200];
  tarnwick::FormatNameLookupFailure("CreateShortcut", 0x80020006u, out, sizeof(out));
  EXPECT_STREQ("IDispatch::GetIDsOfNames(\"CreateShortcut\") failed w/err 0x80020006", out);
  tarnwick::FormatInvokeFailure("Save", 0x7, 0x80070003u, out, sizeof(out));
  EXPECT_STREQ("IDispatch::Invoke(\"Save\"=00000007) failed w/err 0x80070003", out);
  // The member id is printed as 32 unsigned bits, so -3 becomes fffffffd.
  tarnwick::FormatInvokeFailure("TargetPath", -3, 0x1u, out, sizeof(out));
  EXPECT_STREQ("IDispatch::Invoke(\"TargetPath\"=fffffffd) failed w/err 0x00000001", out);
}

TEST(LogonFailureCode, MapsTheLastErrorsOfAFailedLogon) {
  struct Case {
    uint32_t last_error;
    int code;
  };
  // Codes outside the mapping, 0 included, give 1. As 1385 gives 0, a 0 answer is a mapped result
  // and not a sign that nothing matched.
  for (const Case& c : {Case{1326, 5}, Case{1330, 6}, Case{1331, 3}, Case{1385, 0}, Case{1907, 7}, Case{1909, 2},
                        Case{120, 1}, Case{0, 1}, Case{5, 1}, Case{1327, 1}}) {
    EXPECT_EQ(c.code, tarnwick::LogonFailureCode(c.last_error)) << c.last_error;
  }
}

}  // namespace
