// The account-rights natives under Wine: on fakes of the local policy for
// what Wine cannot do (it keeps no rights: every account lists none, and
// adding or removing one succeeds without effect), and through
// tarnwick.dll on the prefix's own accounts.
//
// The fakes answer as Windows documents these functions: LsaEnumerateAccountRights
// fails with STATUS_OBJECT_NAME_NOT_FOUND for an account that holds no rights
// (which LsaNtStatusToWinError turns into ERROR_FILE_NOT_FOUND), and hands
// out a list freed with LsaFreeMemory; LsaAddAccountRights refuses an unknown
// right with STATUS_NO_SUCH_PRIVILEGE; LookupAccountNameA fails with
// ERROR_NONE_MAPPED for an unknown name and, when its buffers are too small,
// with ERROR_INSUFFICIENT_BUFFER after storing the sizes it needs;
// LookupAccountSidA fails with ERROR_NONE_MAPPED for a SID without a name.
#include <windows.h>
#include <ntsecapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "lsa_api.h"

extern "C" {
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetPolicyUtente(JNIEnv*, jobject, jstring, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_SetPolicyUtente(JNIEnv*, jobject, jstring, jstring, jstring);
}

namespace {

using GetPolicy = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jstring);
using SetPolicy = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jstring, jstring);

constexpr NTSTATUS kObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kNoSuchPrivilege = static_cast<NTSTATUS>(0xC0000060);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kInsufficientResources = static_cast<NTSTATUS>(0xC000009A);

struct Account {
  std::string domain;
  // The SID's one sub-authority; the SID itself is S-1-5-21-<id>.
  DWORD id;
  DWORD reverse_lookup_error = 0;  // LookupAccountSidA fails with it
};

// The local policy the fakes serve.
struct Policy {
  std::map<std::string, Account> accounts;  // by name, compared as given
  std::map<DWORD, std::set<std::u16string>> rights;
  NTSTATUS open_status = 0;
  NTSTATUS enumerate_status = 0;  // a failure of its own, when not 0
  NTSTATUS change_status = 0;
  int open_handles = 0;
  int lists_out = 0;
  int name_lookups = 0;
  std::vector<std::string> calls;
  ACCESS_MASK access = 0;
  bool system_name_given = false;
  USHORT system_name_length = 0xFFFF;
  USHORT system_name_maximum = 0xFFFF;
};

Policy* policy = nullptr;
int policy_handle_tag = 0;

DWORD IdOf(PSID sid) { return *GetSidSubAuthority(sid, 1); }

std::u16string Text(const LSA_UNICODE_STRING& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.Buffer), s.Length / 2);
}

NTSTATUS NTAPI FakeOpen(PLSA_UNICODE_STRING system, PLSA_OBJECT_ATTRIBUTES attributes, ACCESS_MASK access,
                        PLSA_HANDLE handle) {
  policy->calls.push_back("open");
  policy->access = access;
  policy->system_name_given = system != nullptr && system->Buffer != nullptr;
  if (system != nullptr) {
    policy->system_name_length = system->Length;
    policy->system_name_maximum = system->MaximumLength;
  }
  const LSA_OBJECT_ATTRIBUTES zero{};
  if (std::memcmp(attributes, &zero, sizeof(zero)) != 0) return static_cast<NTSTATUS>(0xC000000D);
  if (policy->open_status != 0) return policy->open_status;
  ++policy->open_handles;
  *handle = &policy_handle_tag;
  return 0;
}

NTSTATUS NTAPI FakeClose(LSA_HANDLE handle) {
  policy->calls.push_back("close");
  if (handle != &policy_handle_tag) return static_cast<NTSTATUS>(0xC0000008);
  --policy->open_handles;
  return 0;
}

NTSTATUS NTAPI FakeEnumerate(LSA_HANDLE, PSID sid, PLSA_UNICODE_STRING* list, PULONG count) {
  policy->calls.push_back("enumerate");
  *list = nullptr;
  *count = 0;
  if (policy->enumerate_status != 0) return policy->enumerate_status;
  const std::set<std::u16string>& held = policy->rights[IdOf(sid)];
  if (held.empty()) return kObjectNameNotFound;
  // One block: the counted strings, then their texts without terminators.
  std::size_t bytes = held.size() * sizeof(LSA_UNICODE_STRING);
  for (const std::u16string& r : held) bytes += r.size() * 2;
  auto* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes));
  auto* strings = reinterpret_cast<LSA_UNICODE_STRING*>(block);
  char* text = block + held.size() * sizeof(LSA_UNICODE_STRING);
  ULONG i = 0;
  for (const std::u16string& r : held) {
    std::memcpy(text, r.data(), r.size() * 2);
    strings[i].Buffer = reinterpret_cast<PWSTR>(text);
    strings[i].Length = static_cast<USHORT>(r.size() * 2);
    strings[i].MaximumLength = strings[i].Length;
    text += r.size() * 2;
    ++i;
  }
  *list = strings;
  *count = i;
  ++policy->lists_out;
  return 0;
}

NTSTATUS NTAPI FakeFree(PVOID block) {
  --policy->lists_out;
  HeapFree(GetProcessHeap(), 0, block);
  return 0;
}

bool KnownRight(const std::u16string& right) {
  return right == u"SeServiceLogonRight" || right == u"SeBatchLogonRight" || right == u"SeBackupPrivilege";
}

NTSTATUS NTAPI FakeAdd(LSA_HANDLE, PSID sid, PLSA_UNICODE_STRING rights, ULONG count) {
  policy->calls.push_back("add " + std::to_string(count));
  if (policy->change_status != 0) return policy->change_status;
  for (ULONG i = 0; i < count; ++i) {
    if (!KnownRight(Text(rights[i]))) return kNoSuchPrivilege;
  }
  for (ULONG i = 0; i < count; ++i) policy->rights[IdOf(sid)].insert(Text(rights[i]));
  return 0;
}

NTSTATUS NTAPI FakeRemove(LSA_HANDLE, PSID sid, BOOLEAN all, PLSA_UNICODE_STRING rights, ULONG count) {
  policy->calls.push_back("remove " + std::to_string(count) + (all ? " all" : ""));
  if (policy->change_status != 0) return policy->change_status;
  for (ULONG i = 0; i < count; ++i) policy->rights[IdOf(sid)].erase(Text(rights[i]));
  return 0;
}

BOOL WINAPI FakeLookupName(LPCSTR system, LPCSTR name, PSID sid, LPDWORD sid_size, LPSTR domain, LPDWORD domain_size,
                           PSID_NAME_USE use) {
  ++policy->name_lookups;
  policy->calls.push_back(std::string("lookup ") + name);
  const auto found = policy->accounts.find(name);
  if (system != nullptr || found == policy->accounts.end()) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const DWORD sid_needed = GetSidLengthRequired(2);
  const DWORD domain_needed = static_cast<DWORD>(found->second.domain.size() + 1);
  if (*sid_size < sid_needed || *domain_size < domain_needed) {
    *sid_size = sid_needed;
    *domain_size = domain_needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  InitializeSid(sid, &nt, 2);
  *GetSidSubAuthority(sid, 0) = 21;
  *GetSidSubAuthority(sid, 1) = found->second.id;
  std::memcpy(domain, found->second.domain.c_str(), domain_needed);
  *sid_size = sid_needed;
  *domain_size = domain_needed - 1;
  *use = SidTypeUser;
  return TRUE;
}

BOOL WINAPI FakeLookupSid(LPCSTR, PSID sid, LPSTR name, LPDWORD name_size, LPSTR domain, LPDWORD domain_size,
                          PSID_NAME_USE use) {
  policy->calls.push_back("reverse");
  for (const auto& [account_name, account] : policy->accounts) {
    if (account.id != IdOf(sid)) continue;
    if (account.reverse_lookup_error != 0) {
      SetLastError(account.reverse_lookup_error);
      return FALSE;
    }
    if (*name_size <= account_name.size() || *domain_size <= account.domain.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::strcpy(name, account_name.c_str());
    std::strcpy(domain, account.domain.c_str());
    *use = SidTypeUser;
    return TRUE;
  }
  SetLastError(ERROR_NONE_MAPPED);
  return FALSE;
}

class NativeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(0, jni_.outstanding());
    EXPECT_EQ(0, jni_.mismatched_releases());
    EXPECT_EQ(jni_.takes(), jni_.releases());
    EXPECT_FALSE(jni_.called_while_pending());
    EXPECT_EQ(0, jni_.invalid_answers());
  }
  jstring Str(const char* text) { return text != nullptr ? jni_.NewString(text) : nullptr; }
  std::string Answer(jstring answer) {
    EXPECT_EQ(0, jni_.held_when_made(answer));
    return FakeJni::Utf8(answer);
  }
  std::string Get(GetPolicy native, const char* account, const char* right) {
    return Answer(native(jni_.env(), jni_.object(), Str(account), Str(right)));
  }
  std::string Set(SetPolicy native, const char* account, const char* right, const char* mode) {
    return Answer(native(jni_.env(), jni_.object(), Str(account), Str(right), Str(mode)));
  }
  FakeJni jni_;
};

// The natives linked into this program, on the fake policy.
class FakeRights : public NativeTest {
 protected:
  void SetUp() override {
    policy = &policy_;
    saved_ = tarnwick::lsa_api;
    tarnwick::lsa_api.LsaOpenPolicy = &FakeOpen;
    tarnwick::lsa_api.LsaClose = &FakeClose;
    tarnwick::lsa_api.LsaEnumerateAccountRights = &FakeEnumerate;
    tarnwick::lsa_api.LsaAddAccountRights = &FakeAdd;
    tarnwick::lsa_api.LsaRemoveAccountRights = &FakeRemove;
    tarnwick::lsa_api.LsaFreeMemory = &FakeFree;
    tarnwick::lsa_api.LookupAccountNameA = &FakeLookupName;
    tarnwick::lsa_api.LookupAccountSidA = &FakeLookupSid;
    // LsaNtStatusToWinError stays the system's.
    policy_.accounts["mario"] = {"UFFICIO", 1001};
    policy_.accounts["servizio"] = {"UFFICIO", 1002};
    policy_.rights[1001] = {u"SeBatchLogonRight", u"SeServiceLogonRight"};
  }
  void TearDown() override {
    tarnwick::lsa_api = saved_;
    policy = nullptr;
    EXPECT_EQ(0, policy_.open_handles);
    EXPECT_EQ(0, policy_.lists_out);
    NativeTest::TearDown();
  }
  std::string Get(const char* account, const char* right) {
    return NativeTest::Get(&Java_quorvane_vx_utils_tarnwick_GetPolicyUtente, account, right);
  }
  std::string Set(const char* account, const char* right, const char* mode) {
    return NativeTest::Set(&Java_quorvane_vx_utils_tarnwick_SetPolicyUtente, account, right, mode);
  }

  Policy policy_;
  tarnwick::LsaApi saved_;
};

TEST_F(FakeRights, HoldsOnlyTheWholeRightInItsOwnCase) {
  struct Case {
    const char* account;
    const char* right;
    const char* answer;
  };
  for (const Case& c : {Case{"mario", "SeServiceLogonRight", "0"}, Case{"mario", "SeBatchLogonRight", "0"},
                        Case{"mario", "seservicelogonright", "2"}, Case{"mario", "SeServiceLogon", "2"},
                        Case{"mario", "SeServiceLogonRightX", "2"}, Case{"mario", "SeBackupPrivilege", "2"},
                        Case{"servizio", "SeServiceLogonRight", "2"}}) {  // no rights at all
    EXPECT_EQ(c.answer, Get(c.account, c.right)) << c.account << " " << c.right;
  }
  EXPECT_EQ(static_cast<ACCESS_MASK>(0x810), policy_.access);
  // An empty system name: the local system.
  EXPECT_TRUE(policy_.system_name_given);
  EXPECT_EQ(0, policy_.system_name_length);
  EXPECT_EQ(2, policy_.system_name_maximum);
}

TEST_F(FakeRights, GrantThenWithdraw) {
  EXPECT_EQ("2", Get("servizio", "SeServiceLogonRight"));
  EXPECT_EQ("0", Set("servizio", "SeServiceLogonRight", "TRUE"));
  EXPECT_EQ("0", Get("servizio", "SeServiceLogonRight"));
  EXPECT_EQ("0", Set("servizio", "SeServiceLogonRight", "FALSE"));
  EXPECT_EQ("2", Get("servizio", "SeServiceLogonRight"));
  int adds = 0;
  int removes = 0;
  for (const std::string& call : policy_.calls) {
    adds += call == "add 1";
    removes += call == "remove 1";  // one right, not all of them
  }
  EXPECT_EQ(1, adds);
  EXPECT_EQ(1, removes);
}

TEST_F(FakeRights, FailedChangesAnswerByTheirAction) {
  EXPECT_EQ("1", Set("mario", "SeNoSuchRight", "TRUE"));
  policy_.change_status = kAccessDenied;
  EXPECT_EQ("1", Set("mario", "SeServiceLogonRight", "TRUE"));
  EXPECT_EQ("2", Set("mario", "SeServiceLogonRight", "FALSE"));
  EXPECT_EQ("0", Get("mario", "SeServiceLogonRight"));
}

TEST_F(FakeRights, ModesOtherThanExactlyTrueOrFalseDoNothing) {
  for (const char* mode : {"true", "False", "", "TRUE ", "SI"}) {
    EXPECT_EQ("1", Set("servizio", "SeServiceLogonRight", mode)) << mode;
  }
  EXPECT_EQ("1", Set("servizio", "SeServiceLogonRight", nullptr));
  EXPECT_TRUE(policy_.calls.empty());
}

TEST_F(FakeRights, UnknownAccountsAnswerTheSidText) {
  EXPECT_EQ("Errore nel reperimento del SID dell'utente nessuno", Get("nessuno", "SeServiceLogonRight"));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente nessuno.", Set("nessuno", "SeServiceLogonRight", "TRUE"));
  // The names are compared as given by the system; its other case is another name here.
  EXPECT_EQ("Errore nel reperimento del SID dell'utente MARIO", Get("MARIO", "SeServiceLogonRight"));
  for (const std::string& call : policy_.calls) {
    EXPECT_TRUE(call.compare(0, 3, "add") != 0 && call != "enumerate") << call;
  }
}

TEST_F(FakeRights, ADomainLongerThanFifteenCharactersNeedsTheSecondLookup) {
  policy_.accounts["lontano"] = {"DOMINIO-MOLTO-LUNGO", 1003};
  policy_.rights[1003] = {u"SeServiceLogonRight"};
  EXPECT_EQ("0", Get("lontano", "SeServiceLogonRight"));
  EXPECT_EQ(2, policy_.name_lookups);
  EXPECT_EQ("0", Set("lontano", "SeBackupPrivilege", "TRUE"));
  EXPECT_EQ(4, policy_.name_lookups);
}

TEST_F(FakeRights, TheReverseLookup) {
  policy_.accounts["senzanome"] = {"UFFICIO", 1004, ERROR_NONE_MAPPED};
  policy_.rights[1004] = {u"SeServiceLogonRight"};
  EXPECT_EQ("0", Get("senzanome", "SeServiceLogonRight"));  // a SID without a name goes on
  policy_.accounts["remoto"] = {"UFFICIO", 1005, ERROR_TRUSTED_RELATIONSHIP_FAILURE};
  policy_.rights[1005] = {u"SeServiceLogonRight"};
  EXPECT_EQ("LookupAccountSid Error 1789\n", Get("remoto", "SeServiceLogonRight"));
  // Setting makes no reverse lookup.
  policy_.calls.clear();
  EXPECT_EQ("0", Set("remoto", "SeBackupPrivilege", "TRUE"));
  EXPECT_EQ((std::vector<std::string>{"open", "lookup remoto", "add 1", "close"}), policy_.calls);
}

TEST_F(FakeRights, PolicyAndListingFailures) {
  policy_.enumerate_status = kInsufficientResources;
  EXPECT_EQ("1", Get("mario", "SeServiceLogonRight"));
  policy_.enumerate_status = 0;
  policy_.name_lookups = 0;
  policy_.open_status = kAccessDenied;
  EXPECT_EQ("OpenPolicy errore", Get("mario", "SeServiceLogonRight"));
  EXPECT_EQ("OpenPolicy errore", Set("mario", "SeServiceLogonRight", "TRUE"));
  EXPECT_EQ(0, policy_.name_lookups);
}

TEST_F(FakeRights, NamesThatDoNotFitAreRefusedNotCut) {
  // Cut to 255 bytes, this name would be that of another account.
  const std::string fits(255, 'a');
  const std::string too_long = fits + "b";
  policy_.accounts[fits] = {"UFFICIO", 1006};
  policy_.rights[1006] = {u"SeServiceLogonRight"};
  EXPECT_EQ("0", Get(fits.c_str(), "SeServiceLogonRight"));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente " + too_long, Get(too_long.c_str(), "SeServiceLogonRight"));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente " + too_long + ".",
            Set(too_long.c_str(), "SeServiceLogonRight", "FALSE"));
  const std::string long_right(257, 'R');
  EXPECT_EQ("1", Get("mario", long_right.c_str()));
  EXPECT_EQ("1", Set("mario", long_right.c_str(), "TRUE"));
  EXPECT_EQ("2", Set("mario", long_right.c_str(), "FALSE"));
  int changes = 0;
  for (const std::string& call : policy_.calls) changes += call.compare(0, 3, "add") == 0 || call.compare(0, 6, "remove") == 0;
  EXPECT_EQ(0, changes);
  // Only the name that fits was looked up, and the account of the two sets,
  // which widen the right after the lookup.
  EXPECT_EQ(3, policy_.name_lookups);
}

TEST_F(FakeRights, TheEchoOfALongNameIsCutBeforeASplitCharacter) {
  // 43 bytes of text before the name, 511 in the answer: 468 bytes of the
  // name fit, an even count, so a name of "è"s after one ASCII byte has the
  // cut fall inside its last character.
  const std::string prefix = "Errore nel reperimento del SID dell'utente ";
  std::string e_graves;
  for (int i = 0; i < 300; ++i) e_graves += "\xC3\xA8";
  struct Case {
    std::string account;
    std::string kept;  // of the account, in the answer
  };
  const Case cases[] = {
      {e_graves, e_graves.substr(0, 468)},
      {"a" + e_graves, "a" + e_graves.substr(0, 466)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefix + c.kept, Get(c.account.c_str(), "SeServiceLogonRight"));
    EXPECT_EQ(prefix + c.kept, Set(c.account.c_str(), "SeServiceLogonRight", "TRUE"));
  }
  EXPECT_EQ(0, policy_.name_lookups);
}

TEST_F(FakeRights, NullStringsAndARefusedTake) {
  EXPECT_EQ("Errore nel reperimento del SID dell'utente ", Get(nullptr, "SeServiceLogonRight"));
  EXPECT_EQ("1", Get("mario", nullptr));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente .", Set(nullptr, "SeServiceLogonRight", "TRUE"));
  EXPECT_EQ("2", Set("mario", nullptr, "FALSE"));
  EXPECT_TRUE(policy_.calls.empty());

  const jstring account = jni_.NewString("mario");
  const jstring right = jni_.NewString("SeServiceLogonRight");
  const jstring mode = jni_.NewString("TRUE");
  jni_.FailStringTakes();
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_GetPolicyUtente(jni_.env(), jni_.object(), account, right));
  jni_.set_exception_pending(false);
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_SetPolicyUtente(jni_.env(), jni_.object(), account, right, mode));
  jni_.set_exception_pending(false);
  EXPECT_TRUE(policy_.calls.empty());
}

// tarnwick.dll itself, on the accounts of the Wine prefix.
class RealRights : public NativeTest {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("tarnwick.dll");
    ASSERT_NE(nullptr, module_);
    get_ = reinterpret_cast<GetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(module_, "Java_quorvane_vx_utils_tarnwick_GetPolicyUtente")));
    set_ = reinterpret_cast<SetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(module_, "Java_quorvane_vx_utils_tarnwick_SetPolicyUtente")));
    ASSERT_NE(nullptr, get_);
    ASSERT_NE(nullptr, set_);
    DWORD size = sizeof(user_);
    ASSERT_TRUE(GetUserNameA(user_, &size));
  }
  void TearDown() override {
    NativeTest::TearDown();
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  GetPolicy get_ = nullptr;
  SetPolicy set_ = nullptr;
  char user_[256];
};

TEST_F(RealRights, AnAccountWithoutRightsAndAnUnknownAccount) {
  // Wine lists no rights for any account, as Windows does for an account
  // that holds none.
  EXPECT_EQ("2", Get(get_, user_, "SeServiceLogonRight"));
  EXPECT_EQ("2", Get(get_, "Administrators", "SeTcbPrivilege"));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente tarnwick_nessuno", Get(get_, "tarnwick_nessuno", "SeServiceLogonRight"));
  EXPECT_EQ("Errore nel reperimento del SID dell'utente tarnwick_nessuno.",
            Set(set_, "tarnwick_nessuno", "SeServiceLogonRight", "TRUE"));
  EXPECT_EQ("1", Set(set_, user_, "SeServiceLogonRight", "MAYBE"));
}

TEST_F(RealRights, GrantAndWithdrawAreAccepted) {
  // Wine accepts both without keeping the right, so that the round trip is
  // left to the fakes; withdrawn at the end, as on Windows it would be.
  EXPECT_EQ("0", Set(set_, user_, "SeBatchLogonRight", "TRUE"));
  EXPECT_EQ("0", Set(set_, user_, "SeBatchLogonRight", "FALSE"));
}

}  // namespace
