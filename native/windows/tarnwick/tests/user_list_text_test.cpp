// The administrator list answer and its error texts.
#include "user_list_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using tarnwick::UserListText;

std::string Finish(const UserListText& list) {
  char answer[tarnwick::kUserListCapacity];
  std::memset(answer, '~', sizeof(answer));
  list.Finish(answer);
  return answer;
}

TEST(UserListText, CountThenEveryNameWithItsSemicolon) {
  UserListText list;
  EXPECT_EQ("00Nessun utente con permessi di administrator trovato.", Finish(list));
  ASSERT_TRUE(list.Add("Administrator"));
  EXPECT_EQ("01Administrator;", Finish(list));
  ASSERT_TRUE(list.Add("backup"));
  EXPECT_EQ("02Administrator;backup;", Finish(list));
}

TEST(UserListText, ANameThatDoesNotFitIsLeftOutWhole) {
  // 12 names of 39 bytes with their ";" take 480 bytes; the 13th does not fit.
  UserListText list;
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::string(37, 'a' + i) + (i < 10 ? "0" : "1") + std::to_string(i % 10);
    ASSERT_TRUE(list.Add(name.c_str())) << i;
    expected += name + ";";
  }
  const std::string thirteenth(39, 'z');
  EXPECT_FALSE(list.Add(thirteenth.c_str()));
  // A short name still fits after a long one was left out: 2 + 480 + 29 = 511.
  const std::string short_name(28, 'y');
  EXPECT_TRUE(list.Add(short_name.c_str()));
  EXPECT_FALSE(list.Add(""));
  expected += short_name + ";";
  const std::string answer = Finish(list);
  EXPECT_EQ("13" + expected, answer);
  EXPECT_EQ(511u, answer.size());
  EXPECT_EQ(13, list.count());
}

TEST(UserListText, AHundredNamesTakeThreeDigits) {
  UserListText list;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    const std::string name = std::to_string(i % 10) + "x";
    ASSERT_TRUE(list.Add(name.c_str())) << i;
    expected += name + ";";
  }
  EXPECT_EQ("100" + expected, Finish(list));
}

TEST(UserListText, TheThirdDigitCountsAgainstTheLimit) {
  // 99 names that take 507 bytes: "99" and the list make 509 characters.
  UserListText list;
  for (int i = 0; i < 96; ++i) ASSERT_TRUE(list.Add("abcd"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.Add("abcdefgh"));
  // A 100th name of one byte would fit beside two digits (511), not beside three (512).
  EXPECT_FALSE(list.Add("z"));
  EXPECT_EQ(99, list.count());
  const std::string answer = Finish(list);
  EXPECT_EQ(509u, answer.size());
  EXPECT_EQ("99abcd;", answer.substr(0, 7));
  EXPECT_EQ("abcdefgh;", answer.substr(answer.size() - 9));
}

TEST(UserListText, EnumerationErrors) {
  char answer[tarnwick::kUserListCapacity];
  tarnwick::FormatEnumError("00", 124, answer);
  EXPECT_STREQ("00Errore di sistema nella funzione NetUserEnum: 124\r\n", answer);
  tarnwick::FormatEnumError("2", 2351, answer);
  EXPECT_STREQ("2Errore di sistema nella funzione NetUserEnum: 2351\r\n", answer);
  tarnwick::FormatEnumError("2", 0xFFFFFFFFu, answer);
  EXPECT_STREQ("2Errore di sistema nella funzione NetUserEnum: -1\r\n", answer);
}

}  // namespace
