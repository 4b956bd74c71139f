// GetPolicyUtente and SetPolicyUtente: rights and privileges of an account
// in the local security policy.
#include <windows.h>
#include <ntsecapi.h>

#include <jni.h>

#include <cstring>

#include "account_rights_text.h"
#include "jni_string.h"
#include "lsa_api.h"

namespace tarnwick {

LsaApi lsa_api = {
    &::LsaOpenPolicy,         &::LsaClose,           &::LsaEnumerateAccountRights,
    &::LsaAddAccountRights,   &::LsaRemoveAccountRights, &::LsaFreeMemory,
    &::LsaNtStatusToWinError, &::LookupAccountNameA, &::LookupAccountSidA,
};

namespace {

// POLICY_LOOKUP_NAMES | POLICY_CREATE_ACCOUNT.
constexpr ACCESS_MASK kPolicyAccess = 0x810;
constexpr DWORD kFirstSidBytes = 128;
constexpr DWORD kFirstDomainChars = 16;
constexpr DWORD kReverseLookupChars = 256;

// Points a counted string at a text, which is not copied; no text gives an
// empty string with no buffer. False when the text is too long to count.
bool MakeLsaString(LSA_UNICODE_STRING* string, const WCHAR* text) {
  string->Length = 0;
  string->MaximumLength = 0;
  string->Buffer = nullptr;
  if (text == nullptr) return true;
  uint16_t length = 0;
  uint16_t maximum_length = 0;
  if (!CountedStringLengths(wcslen(text), &length, &maximum_length)) return false;
  string->Length = length;
  string->MaximumLength = maximum_length;
  string->Buffer = const_cast<WCHAR*>(text);
  return true;
}

NTSTATUS OpenLocalPolicy(const WCHAR* system_name, ACCESS_MASK access, LSA_HANDLE* policy) {
  LSA_OBJECT_ATTRIBUTES attributes;
  std::memset(&attributes, 0, sizeof(attributes));
  LSA_UNICODE_STRING name;
  // An empty name stands for the local system, as no name does.
  if (system_name != nullptr) MakeLsaString(&name, system_name);
  return lsa_api.LsaOpenPolicy(system_name != nullptr ? &name : nullptr, &attributes, access, policy);
}

// A policy handle closed at scope end.
class PolicyHandle {
 public:
  PolicyHandle() = default;
  ~PolicyHandle() {
    if (handle_ != nullptr) lsa_api.LsaClose(handle_);
  }
  PolicyHandle(const PolicyHandle&) = delete;
  PolicyHandle& operator=(const PolicyHandle&) = delete;
  LSA_HANDLE* out() { return &handle_; }
  LSA_HANDLE get() const { return handle_; }

 private:
  LSA_HANDLE handle_ = nullptr;
};

// A block of the process heap, freed at scope end unless handed over.
class HeapBlock {
 public:
  explicit HeapBlock(DWORD bytes) : data_(HeapAlloc(GetProcessHeap(), 0, bytes)) {}
  ~HeapBlock() {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  void* get() const { return data_; }
  // Grows the block; on failure the old block stays held and is freed later.
  bool Resize(DWORD bytes) {
    void* larger = HeapReAlloc(GetProcessHeap(), 0, data_, bytes);
    if (larger == nullptr) return false;
    data_ = larger;
    return true;
  }
  void* Release() {
    void* data = data_;
    data_ = nullptr;
    return data;
  }

 private:
  void* data_;
};

// The SID of an account, on the process heap (the caller frees it with
// HeapFree), or null when the account cannot be found.
PSID GetAccountSidByName(const char* system_name, const char* account) {
  DWORD sid_size = kFirstSidBytes;
  DWORD domain_size = kFirstDomainChars;
  HeapBlock sid(sid_size);
  HeapBlock domain(domain_size);
  if (sid.get() == nullptr || domain.get() == nullptr) return nullptr;
  SID_NAME_USE use;
  if (lsa_api.LookupAccountNameA(system_name, account, sid.get(), &sid_size, static_cast<char*>(domain.get()),
                                 &domain_size, &use)) {
    return sid.Release();
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
  // The call stored the sizes it needs.
  if (!sid.Resize(sid_size) || !domain.Resize(domain_size)) return nullptr;
  if (lsa_api.LookupAccountNameA(system_name, account, sid.get(), &sid_size, static_cast<char*>(domain.get()),
                                 &domain_size, &use)) {
    return sid.Release();
  }
  return nullptr;
}

// A SID from GetAccountSidByName, freed at scope end.
class AccountSid {
 public:
  explicit AccountSid(PSID sid) : sid_(sid) {}
  ~AccountSid() {
    if (sid_ != nullptr) HeapFree(GetProcessHeap(), 0, sid_);
  }
  AccountSid(const AccountSid&) = delete;
  AccountSid& operator=(const AccountSid&) = delete;
  PSID get() const { return sid_; }

 private:
  PSID sid_;
};

// 0 the account holds the right (the whole name, case and all), 2 it does
// not, 1 its rights cannot be listed.
int AccountHasRight(LSA_HANDLE policy, PSID sid, const WCHAR* right) {
  LSA_UNICODE_STRING* rights = nullptr;
  ULONG count = 0;
  const NTSTATUS status = lsa_api.LsaEnumerateAccountRights(policy, sid, &rights, &count);
  int result = 2;
  if (status != 0) {
    // The system's answer for an account that holds no rights at all.
    result = lsa_api.LsaNtStatusToWinError(status) == ERROR_FILE_NOT_FOUND ? 2 : 1;
  } else {
    const auto* wanted = reinterpret_cast<const uint16_t*>(right);
    const std::size_t wanted_units = wcslen(right);
    for (ULONG i = 0; i < count; ++i) {
      if (RightNamesEqual(wanted, wanted_units, reinterpret_cast<const uint16_t*>(rights[i].Buffer),
                          rights[i].Length / 2)) {
        result = 0;
        break;
      }
    }
  }
  if (rights != nullptr) lsa_api.LsaFreeMemory(rights);
  return result;
}

// 0 done, 1 adding failed, 2 removing failed.
int SetAccountRight(LSA_HANDLE policy, PSID sid, const WCHAR* right, bool add) {
  LSA_UNICODE_STRING name;
  if (!MakeLsaString(&name, right)) return add ? 1 : 2;
  if (add) return lsa_api.LsaAddAccountRights(policy, sid, &name, 1) == 0 ? 0 : 1;
  return lsa_api.LsaRemoveAccountRights(policy, sid, FALSE, &name, 1) == 0 ? 0 : 2;
}

// The right's name in UTF-16 through the ANSI code page; false when it does
// not fit (a cut name would name another right).
bool WidenRight(const char* right, WCHAR (&wide)[kRightNameCapacity]) {
  wide[0] = L'\0';
  return MultiByteToWideChar(CP_ACP, 0, right, -1, wide, kRightNameCapacity) != 0;
}

void SetDigit(char* answer, int code) {
  answer[0] = static_cast<char>('0' + code);
  answer[1] = '\0';
}

void PolicyAnswer(const char* account, const char* right, char (&answer)[kRightsAnswerCapacity]) {
  WCHAR wide_right[kRightNameCapacity];
  char account_name[kAccountNameCapacity];
  if (!CopyAccountName(account, account_name)) {
    FormatAccountNotFoundText(account, false, answer, sizeof(answer));
    return;
  }
  if (!WidenRight(right, wide_right)) {
    SetDigit(answer, 1);
    return;
  }
  PolicyHandle policy;
  if (OpenLocalPolicy(L"", kPolicyAccess, policy.out()) != 0) {
    std::strcpy(answer, "OpenPolicy errore");
    return;
  }
  const AccountSid sid(GetAccountSidByName(nullptr, account_name));
  if (sid.get() == nullptr) {
    FormatAccountNotFoundText(account_name, false, answer, sizeof(answer));
    return;
  }
  // The name back from the SID; only a failure other than a SID without a
  // name stops here.
  char name[kReverseLookupChars];
  char domain[kReverseLookupChars];
  DWORD name_size = sizeof(name);
  DWORD domain_size = sizeof(domain);
  SID_NAME_USE use;
  if (!lsa_api.LookupAccountSidA(nullptr, sid.get(), name, &name_size, domain, &domain_size, &use)) {
    const DWORD error = GetLastError();
    if (error != ERROR_NONE_MAPPED) {
      FormatLookupAccountSidErrorText(error, answer, sizeof(answer));
      return;
    }
  }
  SetDigit(answer, AccountHasRight(policy.get(), sid.get(), wide_right));
}

void SetPolicyAnswer(const char* account, const char* right, RightAction action,
                     char (&answer)[kRightsAnswerCapacity]) {
  const bool add = action == RightAction::kAdd;
  char account_name[kAccountNameCapacity];
  if (!CopyAccountName(account, account_name)) {
    FormatAccountNotFoundText(account, true, answer, sizeof(answer));
    return;
  }
  PolicyHandle policy;
  if (OpenLocalPolicy(L"", kPolicyAccess, policy.out()) != 0) {
    std::strcpy(answer, "OpenPolicy errore");
    return;
  }
  const AccountSid sid(GetAccountSidByName(nullptr, account_name));
  if (sid.get() == nullptr) {
    FormatAccountNotFoundText(account_name, true, answer, sizeof(answer));
    return;
  }
  WCHAR wide_right[kRightNameCapacity];
  if (!WidenRight(right, wide_right)) {
    SetDigit(answer, add ? 1 : 2);
    return;
  }
  SetDigit(answer, SetAccountRight(policy.get(), sid.get(), wide_right, add));
}

}  // namespace
}  // namespace tarnwick

// A null account names no account; a null right or one too long for its
// buffer names no right and answers as a failed listing.
extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetPolicyUtente(JNIEnv* env, jobject,
                                                                                      jstring account, jstring right) {
  char answer[tarnwick::kRightsAnswerCapacity];
  {
    const JniUtfChars account_chars(env, account);
    if (account != nullptr && !account_chars) return nullptr;  // the JVM's error is pending
    const JniUtfChars right_chars(env, right);
    if (right != nullptr && !right_chars) return nullptr;
    if (!account_chars) {
      tarnwick::FormatAccountNotFoundText("", false, answer, sizeof(answer));
    } else if (!right_chars) {
      tarnwick::SetDigit(answer, 1);
    } else {
      tarnwick::PolicyAnswer(account_chars.get(), right_chars.get(), answer);
    }
  }
  return env->NewStringUTF(answer);
}

// A mode other than exactly "TRUE" or "FALSE" selects no action: nothing is
// opened or changed, and the answer is "1".
extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_SetPolicyUtente(JNIEnv* env, jobject,
                                                                                      jstring account, jstring right,
                                                                                      jstring mode) {
  char answer[tarnwick::kRightsAnswerCapacity];
  {
    const JniUtfChars account_chars(env, account);
    if (account != nullptr && !account_chars) return nullptr;
    const JniUtfChars right_chars(env, right);
    if (right != nullptr && !right_chars) return nullptr;
    const JniUtfChars mode_chars(env, mode);
    if (mode != nullptr && !mode_chars) return nullptr;
    const tarnwick::RightAction action =
        mode_chars ? tarnwick::ParseRightAction(mode_chars.get()) : tarnwick::RightAction::kNone;
    if (action == tarnwick::RightAction::kNone) {
      tarnwick::SetDigit(answer, 1);
    } else if (!account_chars) {
      tarnwick::FormatAccountNotFoundText("", true, answer, sizeof(answer));
    } else if (!right_chars) {
      tarnwick::SetDigit(answer, action == tarnwick::RightAction::kAdd ? 1 : 2);
    } else {
      tarnwick::SetPolicyAnswer(account_chars.get(), right_chars.get(), action, answer);
    }
  }
  return env->NewStringUTF(answer);
}
