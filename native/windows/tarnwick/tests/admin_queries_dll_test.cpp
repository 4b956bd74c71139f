// The administrator natives under Wine. Wine answers NetUserEnum at level 1
// with ERROR_INVALID_LEVEL and takes an empty server name for a remote one,
// so most cases swap the netapi32 calls for fakes that answer as Windows
// does (Windows documentation of NetUserEnum and NetUserGetInfo: a null
// server names the local computer, an unknown computer answers
// NERR_InvalidComputer; Wine's netapi32 access test, which also passes on
// Windows, expects NERR_UserNotFound for an unknown account). The fake
// hands out a batch of at most batch_size entries and ERROR_MORE_DATA while
// more remain, as Windows does for a small preferred length.
#include <windows.h>
#include <lm.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "admin_queries.h"
#include "fake_jni.h"

// Calls the three administrator natives through a fake JNI environment and checks the answer text,
// the account calls made and the return of what was borrowed. UseFakes copies a scripted machine
// into the global m and points the shared call table at the fakes, so it has to run before the
// native. The fakes answer from m and log into it, and the tests read those logs afterwards. The
// wrappers in the fixture run ExpectClean after each native call. The fixture saves the table
// before a test and restores it after, so a test without UseFakes reaches the system's own
// functions.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetUserInfo(JNIEnv*, jobject, jstring, jstring);
// The answer opens with a two-digit count, then each name followed by a semicolon, as in
// "02Administrator;backup;". With nothing to list, or after a failure, the count is "00" and a
// message follows.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetListAdministrators(JNIEnv*, jobject);
// The answer is "1" for a member, "0" for anyone else, and "2" followed by the error text when the
// enumeration fails.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_IsUserAMemberOfAdministrators(JNIEnv*, jobject, jstring);

namespace {

// Privilege and flags are independent: WS01$ has administrator privilege but is no normal account,
// so the list must leave it out.
struct Account {
  std::wstring name;
  DWORD priv;
  DWORD flags;  // UF_NORMAL_ACCOUNT, UF_WORKSTATION_TRUST_ACCOUNT, UF_ACCOUNTDISABLE
};

// The computer the fakes answer for.
struct FakeMachine {
  // Enumeration follows this order, and the resume handle is an index into the accounts that pass
  // the filter.
  std::vector<Account> accounts;
  // The default exceeds the number of accounts in these tests, so they arrive in one batch. It
  // must stay above 0, or the resume handle would never advance.
  DWORD batch_size = 100;
  int fail_batch = -1;          // the batch that fails, counted from 0
  NET_API_STATUS fail_status = ERROR_ACCESS_DENIED;
  // Makes the failing call hand out a block as well, so that ExpectClean notices a native that
  // skips the release on its error path.
  bool fail_with_buffer = false;
  // The resume handle then stands still and the status stays ERROR_MORE_DATA while accounts match,
  // so a caller looping on the status alone would not end.
  bool empty_batches = false;   // every batch reads no entries
  NET_API_STATUS get_info_status = NERR_Success;  // forced failure of NetUserGetInfo

  // One line per call. The size of this log also gives the fake the number of the current batch.
  std::vector<std::string> enum_calls;
  std::vector<std::wstring> get_info_calls;  // "server|name"
  // Must be empty once a native has returned. UseFakes overwrites the set, so it has to be checked
  // before the next case starts.
  std::set<void*> buffers;  // handed out, not yet freed
  int frees = 0;
};
// Global because the fakes have the system's signatures, which leave no parameter for a context.
FakeMachine m;

// Four of the five pass the normal-account filter, which gives four batches at size 1 and two at
// size 2. The disabled "backup" comes last, so finding it takes the whole enumeration.
const Account kDomainAccounts[] = {
    {L"Administrator", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT},
    {L"guest", USER_PRIV_GUEST, UF_NORMAL_ACCOUNT | UF_ACCOUNTDISABLE},
    {L"WS01$", USER_PRIV_ADMIN, UF_WORKSTATION_TRUST_ACCOUNT},
    {L"mario", USER_PRIV_USER, UF_NORMAL_ACCOUNT},
    {L"backup", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT | UF_ACCOUNTDISABLE},
};

// One block holding the records and their names, as netapi32 allocates it.
LPBYTE NewBuffer(const std::vector<const Account*>& entries) {
  // The extra byte keeps the block from being zero-sized when there are no entries.
  std::size_t size = entries.size() * sizeof(USER_INFO_1) + 1;
  // Each name needs room for its terminator: "mario" takes 6 characters, 12 bytes.
  for (const Account* a : entries) size += (a->name.size() + 1) * sizeof(WCHAR);
  // The parentheses zero the block, so record fields not set below read as null or 0.
  BYTE* block = new BYTE[size]();
  auto* records = reinterpret_cast<USER_INFO_1*>(block);
  auto* names = reinterpret_cast<WCHAR*>(block + entries.size() * sizeof(USER_INFO_1));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lstrcpyW(names, entries[i]->name.c_str());
    records[i].usri1_name = names;
    records[i].usri1_priv = entries[i]->priv;
    records[i].usri1_flags = entries[i]->flags;
    // Steps over the terminator too, so that the next name does not overwrite it.
    names += entries[i]->name.size() + 1;
  }
  // FakeNetApiBufferFree accepts only addresses noted here.
  m.buffers.insert(block);
  return block;
}

NET_API_STATUS WINAPI FakeNetUserEnum(LPCWSTR server, DWORD level, DWORD filter, LPBYTE* buffer, DWORD max_length,
                                      LPDWORD read, LPDWORD total, PDWORD resume) {
  // Taken before this call is logged, so the first batch is number 0.
  const int batch = static_cast<int>(m.enum_calls.size());
  // The resume value is logged as the caller passed it, before it is advanced below.
  m.enum_calls.push_back(std::string(server == nullptr ? "local" : "remote") + " level " + std::to_string(level) +
                         " filter " + std::to_string(filter) + " max " + std::to_string(max_length) +
                         " resume " + std::to_string(*resume));
  *buffer = nullptr;
  *read = 0;
  // A failing batch leaves the resume handle and the total untouched.
  if (batch == m.fail_batch) {
    if (m.fail_with_buffer) *buffer = NewBuffer({});
    return m.fail_status;
  }
  std::vector<const Account*> matching;
  for (const Account& a : m.accounts) {
    // Any filter other than FILTER_NORMAL_ACCOUNT lets all accounts through, so a native asking
    // with the wrong filter would be given WS01$.
    if ((filter != FILTER_NORMAL_ACCOUNT) || (a.flags & UF_NORMAL_ACCOUNT)) matching.push_back(&a);
  }
  *total = static_cast<DWORD>(matching.size());
  std::vector<const Account*> entries;
  if (!m.empty_batches) {
    // With four matches, batch size 2 and resume 2, this takes indexes 2 and 3. Resume then
    // becomes 4 and the status is NERR_Success.
    for (DWORD i = *resume; i < matching.size() && entries.size() < m.batch_size; ++i) entries.push_back(matching[i]);
  }
  *buffer = NewBuffer(entries);
  *read = static_cast<DWORD>(entries.size());
  *resume += *read;
  return *resume < matching.size() ? ERROR_MORE_DATA : NERR_Success;
}

NET_API_STATUS WINAPI FakeNetUserGetInfo(LPCWSTR server, LPCWSTR name, DWORD level, LPBYTE* buffer) {
  // The marker keeps a null server apart from an empty one, which Wine would take for a remote
  // computer.
  m.get_info_calls.push_back(std::wstring(server == nullptr ? L"<null>" : server) + L"|" + name);
  EXPECT_EQ(1u, level);
  *buffer = nullptr;
  // The forced status comes before the server and the name are looked at.
  if (m.get_info_status != NERR_Success) return m.get_info_status;
  // Case is ignored, so \\srv01 is known; the two backslashes are part of the name.
  if (server != nullptr && lstrcmpiW(server, L"\\\\SRV01") != 0) return NERR_InvalidComputer;
  for (const Account& a : m.accounts) {
    // The lookup ignores case as well, which is why ADMINISTRATOR finds the account
    // "Administrator".
    if (lstrcmpiW(a.name.c_str(), name) == 0) {
      *buffer = NewBuffer({&a});
      return NERR_Success;
    }
  }
  // The buffer is still null here, so a failed lookup leaves the caller nothing to free.
  return NERR_UserNotFound;
}

NET_API_STATUS WINAPI FakeNetApiBufferFree(LPVOID buffer) {
  // Counts rejected calls too, so a surplus free also shows in the total.
  ++m.frees;
  // Erasing the address makes a second free of the same block fail here, and a null pointer fails
  // as well. The early return keeps such a pointer away from delete.
  if (m.buffers.erase(buffer) != 1) {
    ADD_FAILURE() << "freed a buffer that was not handed out";
    return ERROR_INVALID_PARAMETER;
  }
  delete[] static_cast<BYTE*>(buffer);
  return NERR_Success;
}

class AdminQueries : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = tarnwick::NetUserCalls(); }
  void TearDown() override { tarnwick::NetUserCalls() = saved_; }
  static void UseFakes(const FakeMachine& machine) {
    // Replaces the whole machine, so logs, counters and the batch number start afresh for each
    // case.
    m = machine;
    tarnwick::NetUserApi& api = tarnwick::NetUserCalls();
    api.NetUserEnum = &FakeNetUserEnum;
    api.NetUserGetInfo = &FakeNetUserGetInfo;
    api.NetApiBufferFree = &FakeNetApiBufferFree;
  }
  // Returns a new machine each time, so a case can change its copy without touching the next.
  static FakeMachine Domain() {
    FakeMachine machine;
    machine.accounts.assign(std::begin(kDomainAccounts), std::end(kDomainAccounts));
    return machine;
  }
  // Checks what every native call must leave behind.
  static void ExpectClean(const FakeJni& jni, jstring answer) {
    EXPECT_TRUE(m.buffers.empty()) << m.buffers.size() << " buffers not freed";
    EXPECT_EQ(jni.takes(), jni.releases());
    EXPECT_EQ(0, jni.outstanding());
    EXPECT_EQ(0, jni.mismatched_releases());
    // The answer must be made after the strings taken from the JVM are given back.
    EXPECT_EQ(0, jni.held_when_made(answer));
    EXPECT_TRUE(jni.field_writes().empty());
  }
  static std::string GetUserInfo(const char* user, const char* server) {
    FakeJni jni;
    jstring answer = Java_quorvane_vx_utils_tarnwick_GetUserInfo(jni.env(), jni.object(),
                                                                 user ? jni.NewString(user) : nullptr,
                                                                 server ? jni.NewString(server) : nullptr);
    // Runs while m still holds the records of this call.
    ExpectClean(jni, answer);
    // A null string is not handed to the JVM, and then neither is the other.
    EXPECT_EQ(user && server ? 2 : 0, jni.takes());
    return FakeJni::Utf8(answer);
  }
  static std::string ListAdministrators() {
    FakeJni jni;
    jstring answer = Java_quorvane_vx_utils_tarnwick_GetListAdministrators(jni.env(), jni.object());
    ExpectClean(jni, answer);
    return FakeJni::Utf8(answer);
  }
  static std::string IsMember(const char* user) {
    FakeJni jni;
    jstring answer = Java_quorvane_vx_utils_tarnwick_IsUserAMemberOfAdministrators(
        jni.env(), jni.object(), user ? jni.NewString(user) : nullptr);
    ExpectClean(jni, answer);
    return FakeJni::Utf8(answer);
  }

  tarnwick::NetUserApi saved_;
};

// Each answer is checked together with the name that reached the system, since "NO" alone would
// not show whether the right account was asked for.
TEST_F(AdminQueries, GetUserInfoAsksForTheNameInCapitals) {
  struct Case {
    const char* user;
    const char* server;
    NET_API_STATUS forced;
    const char* answer;
    std::wstring asked;  // "server|name"; empty when nothing was asked
  };
  const Case cases[] = {
      {"Administrator", "", NERR_Success, "SI", L"<null>|ADMINISTRATOR"},
      {"backup", "", NERR_Success, "SI", L"<null>|BACKUP"},  // disabled, still an administrator
      {"mario", "", NERR_Success, "NO", L"<null>|MARIO"},
      {"guest", "", NERR_Success, "NO", L"<null>|GUEST"},
      {"nobody", "", NERR_Success, "NO", L"<null>|NOBODY"},
      {"Administrator", "\\\\srv01", NERR_Success, "SI", L"\\\\srv01|ADMINISTRATOR"},
      {"Administrator", "\\\\nosuchhost", NERR_Success, "NO", L"\\\\nosuchhost|ADMINISTRATOR"},
      {"Administrator", "", ERROR_ACCESS_DENIED, "NO", L"<null>|ADMINISTRATOR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    FakeMachine machine = Domain();
    machine.get_info_status = c.forced;
    UseFakes(machine);
    EXPECT_EQ(c.answer, GetUserInfo(c.user, c.server));
    // Stops the test when nothing was asked, because the next line reads the first entry.
    ASSERT_EQ(1u, m.get_info_calls.size());
    EXPECT_TRUE(c.asked == m.get_info_calls[0]);
  }

  // Only a to z change; the other bytes are widened through the ANSI code page.
  UseFakes(Domain());
  // The two bytes after the 1 lie outside a to z and must arrive as the code page widens them.
  // Computing the expected name with the same code page keeps the check independent of which one
  // is active.
  EXPECT_EQ("NO", GetUserInfo("ma-rio_1\xC3\xA8", ""));
  // The name has 10 bytes, so with the terminator it fits easily.
  WCHAR expected[32];
  ASSERT_NE(0, MultiByteToWideChar(CP_ACP, 0, "MA-RIO_1\xC3\xA8", -1, expected, 32));
  ASSERT_EQ(1u, m.get_info_calls.size());
  EXPECT_TRUE(std::wstring(L"<null>|") + expected == m.get_info_calls[0]);
}

// A name may have 50 bytes and a server 255. A longer one is refused rather than cut, since a cut
// name could belong to another account.
TEST_F(AdminQueries, GetUserInfoRefusesNamesThatDoNotFit) {
  const std::string name50(50, 'a'), name51(51, 'a');
  // The limit includes the two backslashes: 2 + 253 = 255 passes and 2 + 254 = 256 does not.
  const std::string server255 = "\\\\" + std::string(253, 's'), server256 = "\\\\" + std::string(254, 's');
  struct Case {
    const char* user;
    const char* server;
    // Refused and unknown names both answer "NO"; only the number of lookups tells them apart.
    std::size_t lookups;
  };
  const Case cases[] = {
      {name50.c_str(), "", 1}, {name51.c_str(), "", 0},      {"a", server255.c_str(), 1},
      {"a", server256.c_str(), 0}, {nullptr, "", 0},         {"Administrator", nullptr, 0},
  };
  for (const Case& c : cases) {
    UseFakes(Domain());
    EXPECT_EQ("NO", GetUserInfo(c.user, c.server));
    EXPECT_EQ(c.lookups, m.get_info_calls.size()) << (c.user ? std::strlen(c.user) : 0) << " "
                                                  << (c.server ? std::strlen(c.server) : 0);
  }
  UseFakes(Domain());
  // Both strings at their limit together must arrive whole, the user in capitals and the server
  // unchanged.
  GetUserInfo(name50.c_str(), server255.c_str());
  ASSERT_EQ(1u, m.get_info_calls.size());
  EXPECT_EQ(std::wstring(server255.begin(), server255.end()) + L"|" + std::wstring(50, L'A'), m.get_info_calls[0]);
}

// UseFakes is not called, so these lookups go to Wine's netapi32.
TEST_F(AdminQueries, GetUserInfoOnWineItself) {
  EXPECT_EQ("NO", GetUserInfo("tarnwick_no_such_account", ""));
  EXPECT_EQ("NO", GetUserInfo("Administrator", "\\\\tarnwick-no-such-host"));
}

TEST_F(AdminQueries, ListsTheNormalAccountsOfAdministratorPrivilege) {
  struct Case {
    const char* name;
    std::vector<Account> accounts;
    DWORD batch_size;
    bool empty_batches;
    std::string answer;
    // Also the number of frees expected, because each successful batch hands out a block, even one
    // without entries.
    std::size_t batches;
  };
  const std::vector<Account> domain(std::begin(kDomainAccounts), std::end(kDomainAccounts));
  const std::vector<Account> one = {{L"mario", USER_PRIV_USER, UF_NORMAL_ACCOUNT},
                                    {L"Admin", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT}};
  // Each account fails one condition: mario lacks the privilege and WS01$ is no normal account.
  const std::vector<Account> none = {{L"mario", USER_PRIV_USER, UF_NORMAL_ACCOUNT},
                                     {L"WS01$", USER_PRIV_ADMIN, UF_WORKSTATION_TRUST_ACCOUNT}};
  // A name of 39 bytes fits; one of 40 is left out whole.
  const std::vector<Account> long_names = {{std::wstring(39, L'x'), USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT},
                                           {std::wstring(40, L'y'), USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT}};
  // The batch size must not change the answer, only the number of calls. A name too long to narrow
  // is missing from the count as well: of the two long names one is listed, under "01".
  const Case cases[] = {
      {"one batch", domain, 100, false, "02Administrator;backup;", 1},
      {"a batch per account", domain, 1, false, "02Administrator;backup;", 4},
      {"two per batch", domain, 2, false, "02Administrator;backup;", 2},
      {"one administrator", one, 100, false, "01Admin;", 1},
      {"no administrator", none, 100, false, "00Nessun utente con permessi di administrator trovato.", 1},
      {"an empty first batch", domain, 100, true, "00Nessun utente con permessi di administrator trovato.", 1},
      {"names too long to narrow", long_names, 100, false, "01" + std::string(39, 'x') + ";", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.accounts = c.accounts;
    machine.batch_size = c.batch_size;
    machine.empty_batches = c.empty_batches;
    UseFakes(machine);
    EXPECT_EQ(c.answer, ListAdministrators());
    ASSERT_EQ(c.batches, m.enum_calls.size());
    // A null server, level 1, FILTER_NORMAL_ACCOUNT, which is 2, MAX_PREFERRED_LENGTH, which is
    // 4294967295, and a resume handle starting at 0.
    EXPECT_EQ("local level 1 filter 2 max 4294967295 resume 0", m.enum_calls[0]);
    EXPECT_EQ(static_cast<int>(c.batches), m.frees);
  }
}

// Names gathered before the failure are dropped. When batch 2 fails, Administrator has already
// been read in batch 0, yet the answer is "00" with the status alone.
TEST_F(AdminQueries, AFailingBatchEndsTheListWithItsStatus) {
  struct Case {
    int fail_batch;
    NET_API_STATUS status;
    bool with_buffer;
    std::string answer;
  };
  const Case cases[] = {
      {0, ERROR_ACCESS_DENIED, false, "00Errore di sistema nella funzione NetUserEnum: 5\r\n"},
      {0, NERR_InvalidComputer, true, "00Errore di sistema nella funzione NetUserEnum: 2351\r\n"},
      {2, ERROR_NOT_ENOUGH_MEMORY, true, "00Errore di sistema nella funzione NetUserEnum: 8\r\n"},
  };
  for (const Case& c : cases) {
    FakeMachine machine = Domain();
    // One account per batch gives four batches, so batch 2 is reached.
    machine.batch_size = 1;
    machine.fail_batch = c.fail_batch;
    machine.fail_status = c.status;
    machine.fail_with_buffer = c.with_buffer;
    UseFakes(machine);
    EXPECT_EQ(c.answer, ListAdministrators());
    // No call follows the failing one: a failure in batch 2 means three calls.
    EXPECT_EQ(static_cast<std::size_t>(c.fail_batch + 1), m.enum_calls.size());
  }
}

// The resume handle goes back to the system as it left it.
TEST_F(AdminQueries, BatchesFollowTheResumeHandle) {
  FakeMachine machine = Domain();
  machine.batch_size = 2;
  UseFakes(machine);
  ListAdministrators();
  // The first batch moves the handle from 0 to 2 and the second brings it to 4, the number of
  // matches, so there is no third call.
  EXPECT_EQ((std::vector<std::string>{"local level 1 filter 2 max 4294967295 resume 0",
                                      "local level 1 filter 2 max 4294967295 resume 2"}),
            m.enum_calls);
}

TEST_F(AdminQueries, ListOnWineItself) {
  // Wine has no level 1 enumeration: only the shape of the error answer is ours.
  const std::string answer = ListAdministrators();
  const std::string head = "00Errore di sistema nella funzione NetUserEnum: ";
  // Requires at least one digit between the head and the line end, and guards the substrings
  // below.
  ASSERT_GT(answer.size(), head.size() + 2);
  EXPECT_EQ(head, answer.substr(0, head.size()));
  EXPECT_EQ("\r\n", answer.substr(answer.size() - 2));
  // A leading 0 would mean that success was reported as an error.
  EXPECT_NE("0", answer.substr(head.size(), 1));
}

TEST_F(AdminQueries, MembershipComparesTheNameExactly) {
  const std::string long_name(51, 'A');
  struct Case {
    const char* user;
    DWORD batch_size;
    std::string answer;
    std::size_t batches;
  };
  // Case and a trailing blank count, unlike in GetUserInfo, whose lookup ignores case. A name of
  // 51 bytes still costs one enumeration, while a null one answers "0" without any call.
  const Case cases[] = {
      {"Administrator", 100, "1", 1},
      {"Administrator", 1, "1", 1},  // found in the first batch: no further batch
      {"backup", 1, "1", 4},         // disabled accounts count
      {"administrator", 100, "0", 1},
      {"Administrator ", 100, "0", 1},
      {"mario", 100, "0", 1},
      {"WS01$", 100, "0", 1},        // not a normal account
      {"", 100, "0", 1},
      {long_name.c_str(), 100, "0", 1},
      {nullptr, 100, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user ? c.user : "<null>");
    FakeMachine machine = Domain();
    machine.batch_size = c.batch_size;
    UseFakes(machine);
    EXPECT_EQ(c.answer, IsMember(c.user));
    EXPECT_EQ(c.batches, m.enum_calls.size());
  }
}

// The system's best fit narrows "\u03A9mega" to "Omega"; such a name must
// neither be listed nor match the account it is not. "\u00C1min" has its
// own byte in the ANSI code pages of Western Windows (1252 here).
TEST_F(AdminQueries, NamesWithoutAnExactAnsiFormAreLeftOutWhole) {
  ASSERT_EQ(1252u, GetACP()) << "the cases below are written for the Western ANSI code page";
  FakeMachine machine;
  machine.accounts = {{L"\u03A9mega", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT},
                      {L"\u00C1min", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT},
                      {L"\u0141ukasz", USER_PRIV_ADMIN, UF_NORMAL_ACCOUNT}};  // "Lukasz" by best fit
  UseFakes(machine);
  // The byte C1 is the code page's own form of the accented capital. The two names left out are
  // not counted either.
  EXPECT_EQ("01\xC1min;", ListAdministrators());
  struct Case {
    const char* user;
    const char* answer;
  };
  // "?mega" covers the default character that narrowing can put in place of a letter, and "Amin"
  // the same name without its accent.
  for (const Case& c : {Case{"Omega", "0"}, Case{"?mega", "0"}, Case{"Lukasz", "0"}, Case{"\xC1min", "1"},
                        Case{"Amin", "0"}}) {
    UseFakes(machine);
    EXPECT_EQ(c.answer, IsMember(c.user)) << c.user;
  }
  // Only such names: none is listed.
  machine.accounts.erase(machine.accounts.begin() + 1);
  UseFakes(machine);
  // Names that are left out do not count as administrators found, so the answer is the one for an
  // empty list.
  EXPECT_EQ("00Nessun utente con permessi di administrator trovato.", ListAdministrators());
}

TEST_F(AdminQueries, MembershipReportsAFailingEnumeration) {
  // "backup" sits in the fourth batch, so a failure in the first or the second comes before it can
  // be found.
  for (int fail_batch : {0, 1}) {
    FakeMachine machine = Domain();
    machine.batch_size = 1;
    machine.fail_batch = fail_batch;
    machine.fail_status = NERR_InvalidComputer;
    machine.fail_with_buffer = true;
    UseFakes(machine);
    EXPECT_EQ("2Errore di sistema nella funzione NetUserEnum: 2351\r\n", IsMember("backup"));
    // A name that cannot name an account still reports the failure.
    UseFakes(machine);
    // UseFakes has run again because the batch number comes from the call log. The temporary
    // string lives until the native has returned.
    EXPECT_EQ("2Errore di sistema nella funzione NetUserEnum: 2351\r\n", IsMember(std::string(51, 'b').c_str()));
  }
  FakeMachine machine = Domain();
  // An enumeration that succeeds without entries means "not a member", not a failure.
  machine.empty_batches = true;
  UseFakes(machine);
  EXPECT_EQ("0", IsMember("Administrator"));
}

TEST_F(AdminQueries, StringsTheJvmCannotGive) {
  UseFakes(Domain());
  FakeJni user_info;
  // Set before the call, so the first string the native asks for already fails.
  user_info.FailStringTakes();
  // Called directly because the wrappers expect an answer, and here there must be none: the native
  // returns null and leaves the error to the JVM.
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_GetUserInfo(user_info.env(), user_info.object(),
                                                                   user_info.NewString("a"), user_info.NewString("")));
  FakeJni member;
  member.FailStringTakes();
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_IsUserAMemberOfAdministrators(member.env(), member.object(),
                                                                                     member.NewString("a")));
  for (const FakeJni* jni : {&user_info, &member}) {
    EXPECT_EQ("java/lang/OutOfMemoryError", jni->pending_error());
    EXPECT_TRUE(jni->answers().empty());
    // While an error is pending, JNI permits only a few calls such as releases, so the native has
    // to return at once.
    EXPECT_FALSE(jni->called_while_pending());
  }
  // UseFakes ran once for both natives, so these logs cover both: neither went on to the system
  // without its string.
  EXPECT_TRUE(m.get_info_calls.empty());
  EXPECT_TRUE(m.enum_calls.empty());
}

}  // namespace
