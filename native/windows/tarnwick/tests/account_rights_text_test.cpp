/*
 * Checks the pure text and length rules behind the account-rights answers with plain buffers,
 * without JNI or a policy handle. Each test calls its helpers directly and shares no state with
 * the others, so their order does not matter. The cases sit on the limits: the longest input that
 * still fits, the first that does not, and near misses of an exact match. Buffers are filled with
 * a marker where an untouched or overrun byte would otherwise go unnoticed.
 */
#include "account_rights_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(AccountRightsText, AccountNamesUpTo255BytesAreCopiedLongerOnesRefused) {
  char copy[tarnwick::kAccountNameCapacity];
  const std::string fits(255, 'a');
  ASSERT_TRUE(tarnwick::CopyAccountName(fits.c_str(), copy));
  EXPECT_EQ(fits, copy);
  ASSERT_TRUE(tarnwick::CopyAccountName("", copy));
  EXPECT_STREQ("", copy);

  // The call before left an empty string here; without the fill, a refusal that wrote nothing
  // would pass too.
  std::memset(copy, '~', sizeof(copy));
  const std::string too_long(256, 'b');
  EXPECT_FALSE(tarnwick::CopyAccountName(too_long.c_str(), copy));
  EXPECT_STREQ("", copy);  // nothing of a cut name is left for a lookup
}

TEST(AccountRightsText, OnlyTheExactModesSelectAnAction) {
  EXPECT_EQ(tarnwick::RightAction::kAdd, tarnwick::ParseRightAction("TRUE"));
  EXPECT_EQ(tarnwick::RightAction::kRemove, tarnwick::ParseRightAction("FALSE"));
  for (const char* other : {"true", "True", "FALSE ", " TRUE", "TRUEX", "", "1", "SI"}) {
    EXPECT_EQ(tarnwick::RightAction::kNone, tarnwick::ParseRightAction(other)) << other;
  }
}

TEST(AccountRightsText, AccountNotFoundTexts) {
  char text[tarnwick::kRightsAnswerCapacity];
  tarnwick::FormatAccountNotFoundText("mario.rossi", false, text, sizeof(text));
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente mario.rossi", text);
  // The flag adds just the closing full stop, which tells the answer of a set from that of a get.
  tarnwick::FormatAccountNotFoundText("mario.rossi", true, text, sizeof(text));
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente mario.rossi.", text);

  // A name longer than the answer is cut with the text, within the buffer.
  char small[50];
  std::memset(small, '~', sizeof(small));
  // The size counts the NUL: 46 leaves 45 bytes of text, 43 for the fixed part and two for the
  // name.
  tarnwick::FormatAccountNotFoundText("abcdefghij", true, small, 46);
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente ab", small);
  for (std::size_t i = 46; i < sizeof(small); ++i) ASSERT_EQ('~', small[i]) << i;

  // A cut inside a character of the name leaves that character out whole.
  tarnwick::FormatAccountNotFoundText("a\xC3\xA8\xC3\xA8", false, small, 47);
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente a\xC3\xA8", small);
  // Three bytes are left for the name, one and a half of these two-byte characters, so the half is
  // dropped. Below, two bytes cannot hold a three-byte character and nothing of the name remains.
  tarnwick::FormatAccountNotFoundText("\xC3\xA8\xC3\xA8", true, small, 47);
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente \xC3\xA8", small);
  tarnwick::FormatAccountNotFoundText("\xE4\xB8\xAD", true, small, 46);
  EXPECT_STREQ("Errore nel reperimento del SID dell'utente ", small);
}

TEST(AccountRightsText, LookupAccountSidErrorIsUnsignedAndEndsInALineFeed) {
  char text[tarnwick::kRightsAnswerCapacity];
  tarnwick::FormatLookupAccountSidErrorText(1789, text, sizeof(text));
  EXPECT_STREQ("LookupAccountSid Error 1789\n", text);
  // With the top bit set, a signed format would print -1073741823.
  tarnwick::FormatLookupAccountSidErrorText(0xC0000001u, text, sizeof(text));
  EXPECT_STREQ("LookupAccountSid Error 3221225473\n", text);
}

TEST(AccountRightsText, RightNamesAreEqualOnlyWholeAndInTheSameCase) {
  const std::u16string wanted = u"SeServiceLogonRight";
  struct Case {
    std::u16string listed;
    bool equal;
  };
  for (const Case& c : {Case{u"SeServiceLogonRight", true}, Case{u"seservicelogonright", false},
                        Case{u"SeServiceLogonRightX", false}, Case{u"SeServiceLogon", false}, Case{u"", false}}) {
    EXPECT_EQ(c.equal, tarnwick::RightNamesEqual(reinterpret_cast<const uint16_t*>(wanted.data()), wanted.size(),
                                                 reinterpret_cast<const uint16_t*>(c.listed.data()), c.listed.size()));
  }
  // Counted strings need not end in NUL: the listed length alone counts.
  const std::u16string longer = u"SeServiceLogonRightAndMore";
  // Only the first 19 units of the longer text are passed as its length, so what follows them must
  // not be read as part of the name.
  EXPECT_TRUE(tarnwick::RightNamesEqual(reinterpret_cast<const uint16_t*>(wanted.data()), wanted.size(),
                                        reinterpret_cast<const uint16_t*>(longer.data()), wanted.size()));
}

TEST(AccountRightsText, CountedStringLengthsInBytes) {
  uint16_t length = 1;
  uint16_t maximum = 1;
  ASSERT_TRUE(tarnwick::CountedStringLengths(0, &length, &maximum));
  EXPECT_EQ(0, length);
  EXPECT_EQ(2, maximum);
  ASSERT_TRUE(tarnwick::CountedStringLengths(19, &length, &maximum));
  EXPECT_EQ(38, length);
  EXPECT_EQ(40, maximum);
  // The maximum adds two bytes for a terminator: 32766 units give 65532 and 65534. One unit more
  // would need 65536, which 16 bits cannot hold.
  ASSERT_TRUE(tarnwick::CountedStringLengths(0x7FFE, &length, &maximum));
  EXPECT_EQ(0xFFFC, length);
  EXPECT_EQ(0xFFFE, maximum);
  EXPECT_FALSE(tarnwick::CountedStringLengths(0x7FFF, &length, &maximum));
}

}  // namespace
