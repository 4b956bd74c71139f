/*
 * Feeds made-up accounts to lxb::BuildUserList through its callback, so the results don't depend
 * on the machine's user database. List wraps one run: it sets up the source, copies the returned
 * text into a string and frees it. The tests then compare that string and the count.
 */
#include "user_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Account {
  std::string name;
  uid_t uid;
  const char* home;  // null: missing
  const char* shell;
};

// Hands out the accounts in order as passwd entries.
struct AccountSource {
  std::vector<Account> accounts;
  std::size_t next = 0;
  // One entry is reused for every account, so what a caller reads through the pointer changes with
  // the next call.
  passwd entry{};
  static const passwd* Next(void* context) {
    auto* self = static_cast<AccountSource*>(context);
    if (self->next == self->accounts.size()) return nullptr;
    Account& a = self->accounts[self->next++];
    self->entry = passwd{};
    // Points into the stored account's own string, so the vector must not change during the walk.
    self->entry.pw_name = a.name.data();
    self->entry.pw_uid = a.uid;
    self->entry.pw_dir = const_cast<char*>(a.home);
    self->entry.pw_shell = const_cast<char*>(a.shell);
    return &self->entry;
  }
};

std::string List(const std::vector<Account>& accounts, int all, int* count) {
  AccountSource source{accounts};
  char* text = lxb::BuildUserList(all, count, &AccountSource::Next, &source);
  EXPECT_NE(nullptr, text);
  // A std::string can't be built from a null pointer, so a failed build becomes a visible marker.
  std::string result = text != nullptr ? text : "<null>";
  std::free(text);
  return result;
}

// Apart from alice and bob, each account breaks just one rule of the ordinary selection. The shell
// must match exactly: "blank" fails by a trailing space, "usrbash" by its path.
const std::vector<Account> kMixed = {
    {"root", 0, "/root", "/bin/bash"},
    {"alice", 1000, "/home/alice", "/bin/bash"},
    {"slash", 1001, "/", "/bin/bash"},
    {"emptyhome", 1002, "", "/bin/bash"},
    {"nohome", 1003, nullptr, "/bin/bash"},
    {"zsh", 1004, "/home/zsh", "/usr/bin/zsh"},
    {"blank", 1005, "/home/blank", "/bin/bash "},
    {"nologin", 1006, "/home/nologin", "/usr/sbin/nologin"},
    {"noshell", 1007, "/home/noshell", nullptr},
    {"usrbash", 1008, "/home/usrbash", "/usr/bin/bash"},
    {"bob", 1009, "/home/bob", "/bin/bash"},
};

TEST(UserList, OrdinaryUsersOnly) {
  // Starts at -1 so that a count which was never stored can't pass for a result.
  int count = -1;
  EXPECT_EQ("alice;bob;", List(kMixed, 0, &count));
  EXPECT_EQ(2, count);
}

TEST(UserList, AllAccountsInDatabaseOrder) {
  int count = -1;
  EXPECT_EQ("root;alice;slash;emptyhome;nohome;zsh;blank;nologin;noshell;usrbash;bob;", List(kMixed, 1, &count));
  EXPECT_EQ(11, count);
  // Any non-zero flag selects every account.
  EXPECT_EQ(List(kMixed, 1, &count), List(kMixed, -5, &count));
}

TEST(UserList, NothingSelected) {
  int count = -1;
  EXPECT_EQ("", List({kMixed[0], kMixed[2]}, 0, &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ("", List({}, 1, &count));
  EXPECT_EQ(0, count);
}

// The 3000 names are 45 to 48 bytes long and give a text of 145890 bytes with their separators, so
// the buffer has to grow at each step.
TEST(UserList, NoLimitOnNamesOrLength) {
  std::vector<Account> many;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "user" + std::to_string(i) + std::string(40, 'n');
    many.push_back({name, static_cast<uid_t>(2000 + i), "/home/x", "/bin/bash"});
    expected += name + ";";
  }
  int count = 0;
  EXPECT_EQ(expected, List(many, 0, &count));
  EXPECT_EQ(3000, count);
}

TEST(UserList, CountPointerMayBeNull) { EXPECT_EQ("alice;bob;", List(kMixed, 0, nullptr)); }

}  // namespace
