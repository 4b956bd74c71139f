// TestaPassword under Wine, whose LogonUserA is a stub and whose NTLM needs
// a domain service: the network logon, the security library and the Guest
// lookups are fakes that answer as Windows does.
#define SECURITY_WIN32
#include <windows.h>
#include <lm.h>
#include <security.h>
#include <sspi.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "password_api.h"

// Declared with C linkage and the JVM's naming scheme, so that the test calls the very function
// that Java binds to.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_TestaPassword(JNIEnv*, jobject, jstring, jstring, jstring);

namespace {

const char kUser[] = "mario";
const char kPassword[] = "Segreto!1";
// These handles are made-up numbers that no system call receives; the fakes just compare or record
// them. They differ so that a test can tell which one was closed.
const HMODULE kLibrary = reinterpret_cast<HMODULE>(0x5EC00000);
const HANDLE kLogonToken = reinterpret_cast<HANDLE>(0x1234);
const HANDLE kContextToken = reinterpret_cast<HANDLE>(0x5678);
const DWORD kMaxToken = 2888;  // what NTLM reports on Windows

// The machine's account domain S-1-5-21-1-2-3, and its accounts' SIDs.
std::vector<BYTE> DomainSid(DWORD rid) {
  // A rid of 0 gives the domain's own SID with four subauthorities; any other rid is appended as a
  // fifth. DomainSid(1001) is S-1-5-21-1-2-3-1001, 28 bytes long, and DomainSid(0) is 24 bytes.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  const BYTE count = rid != 0 ? 5 : 4;
  AllocateAndInitializeSid(&nt, count, 21, 1, 2, 3, rid, 0, 0, 0, &sid);
  // The bytes are copied out before FreeSid, so callers own a plain vector and have nothing to
  // release.
  std::vector<BYTE> bytes(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + GetLengthSid(sid));
  FreeSid(sid);
  return bytes;
}

// What the fakes answer and what they saw.
struct World {
  // LogonUserA: TRUE, or FALSE with this last error (its documentation: the
  // reason of a failed logon is the thread's last error).
  bool logon_succeeds = false;
  // With this default the logon gives no verdict, so a fresh World goes on to the handshake. The
  // other defaults then let kPassword through with the answer "0".
  DWORD logon_error = ERROR_CALL_NOT_IMPLEMENTED;
  std::vector<std::string> logon_domains;
  std::vector<DWORD> logon_types;
  // Handles passed to CloseHandle, in order; compared as a whole list, so a missing, extra or
  // second close shows.
  std::vector<HANDLE> closed;
  // The security library.
  DWORD platform = VER_PLATFORM_WIN32_NT, major = 6, minor = 1;
  std::string library;
  std::set<std::string> missing_entries;
  int frees = 0;
  // The handshake.
  std::string right_password = kPassword;
  // Makes the first client step ask for CompleteAuthToken before the exchange goes on.
  bool needs_completion = false;
  bool has_token = true;
  DWORD token_rid = 1001;  // the account the server side sees
  bool modals_fail = false;
  // Bookkeeping of the handles.
  int credentials = 0, contexts = 0;  // outstanding
  // Package records handed out and not yet freed; like the two counts above, it must be back at 0
  // after a call.
  int package_infos = 0;
  int steps = 0;
  std::string identity_user, identity_password, identity_domain;
  unsigned long identity_flags = 0;
  std::vector<unsigned long> uses;
  int modals_outstanding = 0;
};
// The fakes are plain function pointers without a context argument, so they reach the running
// test's World through this pointer. It is set in SetUp and null outside a test.
World* w = nullptr;

BOOL WINAPI FakeLogonUser(LPCSTR user, LPCSTR domain, LPCSTR password, DWORD type, DWORD provider, PHANDLE token) {
  w->logon_domains.push_back(domain);
  // Type and provider are packed in one number: a network logon (3) with the default provider (0)
  // is recorded as 30.
  w->logon_types.push_back(type * 10 + provider);
  (void)user;
  (void)password;
  if (w->logon_succeeds) {
    *token = kLogonToken;
    return TRUE;
  }
  // The native reads its reason from the thread's last error, so nothing may overwrite it between
  // here and the return.
  SetLastError(w->logon_error);
  return FALSE;
}
BOOL WINAPI FakeCloseHandle(HANDLE h) {
  w->closed.push_back(h);
  return TRUE;
}
BOOL WINAPI FakeGetVersionEx(LPOSVERSIONINFOA info) {
  // Windows requires the caller to fill in the structure's size first; a native that forgets it
  // fails here as it would there.
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwPlatformId = w->platform;
  info->dwMajorVersion = w->major;
  info->dwMinorVersion = w->minor;
  return TRUE;
}
HMODULE WINAPI FakeLoadLibrary(LPCSTR name) {
  w->library = name;
  return kLibrary;
}
BOOL WINAPI FakeFreeLibrary(HMODULE module) {
  if (module == kLibrary) ++w->frees;
  return TRUE;
}

// The security package, as NTLM answers: the negotiate message, the
// challenge, the authenticate message, and the verdict
// (SEC_E_LOGON_DENIED for a wrong password).
SECURITY_STATUS WINAPI FakeQueryPackage(SEC_CHAR* name, PSecPkgInfoA* info) {
  if (lstrcmpA(name, "NTLM") != 0) return SEC_E_SECPKG_NOT_FOUND;
  auto* record = new SecPkgInfoA();
  // The caller learns its buffer size from this record, and Emit insists on exactly that size.
  record->cbMaxToken = kMaxToken;
  *info = record;
  ++w->package_infos;
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeFreeContextBuffer(void* buffer) {
  delete static_cast<SecPkgInfoA*>(buffer);
  --w->package_infos;
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeAcquire(SEC_CHAR*, SEC_CHAR* package, unsigned long use, void*, void* data,
                                   SEC_GET_KEY_FN, void*, PCredHandle credentials, PTimeStamp) {
  if (lstrcmpA(package, "NTLM") != 0) return SEC_E_SECPKG_NOT_FOUND;
  w->uses.push_back(use);
  // The identity is recorded when one is passed, so an acquire without one leaves the last
  // recorded values alone.
  if (data != nullptr) {
    auto* id = static_cast<SEC_WINNT_AUTH_IDENTITY_A*>(data);
    // Copied by the stated length and not up to a terminator, so a wrong length field shows up in
    // the comparison with the user name.
    w->identity_user.assign(reinterpret_cast<char*>(id->User), id->UserLength);
    w->identity_password.assign(reinterpret_cast<char*>(id->Password), id->PasswordLength);
    w->identity_domain.assign(reinterpret_cast<char*>(id->Domain), id->DomainLength);
    w->identity_flags = id->Flags;
  }
  credentials->dwLower = use;
  ++w->credentials;
  return SEC_E_OK;
}
bool TokenIs(PSecBufferDesc desc, const char* text) {
  // Both type and exact length must match. A caller that passes on the buffer's capacity instead
  // of the length written by the other side is refused.
  return desc != nullptr && desc->cBuffers == 1 && desc->pBuffers[0].BufferType == SECBUFFER_TOKEN &&
         desc->pBuffers[0].cbBuffer == static_cast<unsigned long>(lstrlenA(text)) &&
         memcmp(desc->pBuffers[0].pvBuffer, text, desc->pBuffers[0].cbBuffer) == 0;
}
SECURITY_STATUS Emit(PSecBufferDesc out, const std::string& text) {
  // On entry cbBuffer is the room offered, on return the bytes written: 2888 becomes 3 for "NEG".
  // The caller therefore has to set the full size again before a buffer is reused for output.
  if (out->pBuffers[0].cbBuffer != kMaxToken) return SEC_E_INSUFFICIENT_MEMORY;
  memcpy(out->pBuffers[0].pvBuffer, text.data(), text.size());
  out->pBuffers[0].cbBuffer = static_cast<unsigned long>(text.size());
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeInitialize(PCredHandle, PCtxtHandle context, SEC_CHAR*, unsigned long, unsigned long,
                                      unsigned long drep, PSecBufferDesc input, unsigned long, PCtxtHandle new_context,
                                      PSecBufferDesc output, unsigned long*, PTimeStamp) {
  ++w->steps;
  if (drep != SECURITY_NATIVE_DREP) return SEC_E_INVALID_TOKEN;
  // A null context marks the first client step, which takes no input; later steps must bring the
  // server's challenge.
  if (context == nullptr) {
    if (input != nullptr) return SEC_E_INVALID_TOKEN;
    ++w->contexts;
    // 1 marks the client's context and 2 the server's, which lets FakeQueryToken refuse the wrong
    // one.
    new_context->dwLower = 1;
    if (Emit(output, "NEG") != SEC_E_OK) return SEC_E_INSUFFICIENT_MEMORY;
    // Both codes mean that another step follows; the first also requires a completion call before
    // the token is sent.
    return w->needs_completion ? SEC_I_COMPLETE_AND_CONTINUE : SEC_I_CONTINUE_NEEDED;
  }
  if (!TokenIs(input, "CHAL")) return SEC_E_INVALID_TOKEN;
  // The message carries the password that FakeAcquire recorded, so the server's verdict depends on
  // what the native put into the identity. SEC_E_OK ends the client's side.
  return Emit(output, "AUTH:" + w->identity_password);
}
SECURITY_STATUS WINAPI FakeAccept(PCredHandle, PCtxtHandle context, PSecBufferDesc input, unsigned long,
                                  unsigned long drep, PCtxtHandle new_context, PSecBufferDesc output, unsigned long*,
                                  PTimeStamp) {
  ++w->steps;
  if (drep != SECURITY_NATIVE_DREP) return SEC_E_INVALID_TOKEN;
  if (context == nullptr) {
    if (!TokenIs(input, "NEG")) return SEC_E_INVALID_TOKEN;
    ++w->contexts;
    new_context->dwLower = 2;
    if (Emit(output, "CHAL") != SEC_E_OK) return SEC_E_INSUFFICIENT_MEMORY;
    return SEC_I_CONTINUE_NEEDED;
  }
  // The password "sbagliata" arrives as "AUTH:sbagliata", which differs from "AUTH:Segreto!1" and
  // is denied.
  if (!TokenIs(input, ("AUTH:" + w->right_password).c_str())) return SEC_E_LOGON_DENIED;
  // The accepting step has nothing more to send, so it reports an empty token.
  output->pBuffers[0].cbBuffer = 0;
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeComplete(PCtxtHandle, PSecBufferDesc) { return SEC_E_OK; }
SECURITY_STATUS WINAPI FakeDeleteContext(PCtxtHandle) {
  --w->contexts;
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeFreeCredentials(PCredHandle) {
  --w->credentials;
  return SEC_E_OK;
}
SECURITY_STATUS WINAPI FakeQueryToken(PCtxtHandle context, HANDLE* token) {
  // The account is known to the server's side, so asking with the client's context is an error.
  if (context->dwLower != 2) return SEC_E_INVALID_HANDLE;
  if (!w->has_token) return SEC_E_UNSUPPORTED_FUNCTION;
  *token = kContextToken;
  return SEC_E_OK;
}
FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
  // A name in missing_entries is treated like an export that the library lacks, which lets a test
  // remove one function at a time.
  if (module != kLibrary || w->missing_entries.count(name) != 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  struct Entry {
    const char* name;
    // Held as void* because the functions have different signatures; each is cast back to FARPROC
    // when it is handed out.
    void* function;
  };
  const Entry entries[] = {
      {"AcceptSecurityContext", reinterpret_cast<void*>(&FakeAccept)},
      {"AcquireCredentialsHandleA", reinterpret_cast<void*>(&FakeAcquire)},
      {"CompleteAuthToken", reinterpret_cast<void*>(&FakeComplete)},
      {"DeleteSecurityContext", reinterpret_cast<void*>(&FakeDeleteContext)},
      {"FreeContextBuffer", reinterpret_cast<void*>(&FakeFreeContextBuffer)},
      {"FreeCredentialsHandle", reinterpret_cast<void*>(&FakeFreeCredentials)},
      {"InitializeSecurityContextA", reinterpret_cast<void*>(&FakeInitialize)},
      {"QuerySecurityPackageInfoA", reinterpret_cast<void*>(&FakeQueryPackage)},
      {"QuerySecurityContextToken", reinterpret_cast<void*>(&FakeQueryToken)},
  };
  for (const Entry& e : entries) {
    if (lstrcmpA(e.name, name) == 0) return reinterpret_cast<FARPROC>(e.function);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

// The account domain of the machine; a workstation that cannot read it
// answers an error such as ERROR_ACCESS_DENIED.
NET_API_STATUS WINAPI FakeModalsGet(LPCWSTR server, DWORD level, LPBYTE* out) {
  // A null server means the local machine, and level 2 is the one that carries the account
  // domain's SID.
  if (server != nullptr || level != 2) return ERROR_INVALID_LEVEL;
  if (w->modals_fail) return ERROR_ACCESS_DENIED;
  const std::vector<BYTE> domain = DomainSid(0);
  // Structure and SID share one block, with the SID right behind the structure, so a single buffer
  // free releases both. LPTR zeroes the rest.
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, sizeof(USER_MODALS_INFO_2) + domain.size()));
  auto* info = reinterpret_cast<USER_MODALS_INFO_2*>(block);
  memcpy(block + sizeof(USER_MODALS_INFO_2), domain.data(), domain.size());
  info->usrmod2_domain_id = block + sizeof(USER_MODALS_INFO_2);
  *out = block;
  ++w->modals_outstanding;
  return NERR_Success;
}
NET_API_STATUS WINAPI FakeBufferFree(LPVOID block) {
  LocalFree(block);
  --w->modals_outstanding;
  return NERR_Success;
}
// The size query fails with ERROR_INSUFFICIENT_BUFFER, as on Windows.
BOOL WINAPI FakeTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS info_class, LPVOID out, DWORD size,
                                 PDWORD needed) {
  // A query on any token but the context's fails, so the Guest check has to use the token that the
  // handshake produced.
  if (token != kContextToken || info_class != TokenUser) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE> sid = DomainSid(w->token_rid);
  *needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  // The needed size is written before this check, so a first call with size 0 learns how much to
  // allocate and a second call gets the data.
  if (size < *needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(out);
  memcpy(static_cast<BYTE*>(out) + sizeof(TOKEN_USER), sid.data(), sid.size());
  // The SID pointer leads into the caller's own buffer and is valid no longer than that buffer.
  user->User.Sid = static_cast<BYTE*>(out) + sizeof(TOKEN_USER);
  user->User.Attributes = 0;
  return TRUE;
}

class TestaPassword : public ::testing::Test {
 protected:
  void SetUp() override {
    // PasswordCheck() gives access to the live call table, so the real entries must be saved
    // before they are replaced.
    saved_ = tarnwick::PasswordCheck();
    w = &world_;
    // The entries are given by position and must follow the order of the table's members. HeapFree
    // stays the real one.
    tarnwick::PasswordCheck() = {&FakeLogonUser,    &FakeCloseHandle, &FakeGetVersionEx,
                                 &FakeLoadLibrary,  &FakeGetProcAddress, &FakeFreeLibrary,
                                 &FakeModalsGet,    &FakeBufferFree,  &FakeTokenInformation,
                                 &::HeapFree};
  }
  void TearDown() override {
    // Without this a later user of the table would call fakes whose World is gone.
    tarnwick::PasswordCheck() = saved_;
    w = nullptr;
  }
  // Each call gets its own environment, so the take and release counts belong to that one call.
  std::string Call(const char* domain, const char* user, const char* password) {
    FakeJni jni;
    const std::string answer = FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_TestaPassword(
        jni.env(), jni.object(), jni.NewString(domain), jni.NewString(user), jni.NewString(password)));
    EXPECT_EQ(2, jni.takes());  // the domain is not read
    EXPECT_EQ(0, jni.outstanding());
    EXPECT_EQ(0, jni.mismatched_releases());
    return answer;
  }
  // Everything the handshake took is given back.
  void ExpectHandshakeCleanedUp() {
    EXPECT_EQ(0, world_.credentials);
    EXPECT_EQ(0, world_.contexts);
    EXPECT_EQ(0, world_.package_infos);
    EXPECT_EQ(0, world_.modals_outstanding);
    // Exactly 1 catches a library left loaded as well as one freed twice. It also means that
    // world_ must be reset between two calls checked this way.
    EXPECT_EQ(1, world_.frees);
  }
  tarnwick::PasswordCheckApi saved_;
  World world_;
};

TEST_F(TestaPassword, TheNetworkLogonDecidesWhereItsErrorIsKnown) {
  struct Case {
    bool succeeds;
    DWORD error;
    const char* answer;
  };
  const Case cases[] = {
      {true, 0, "0"},
      {false, ERROR_LOGON_FAILURE, "5"},
      {false, ERROR_PASSWORD_EXPIRED, "6"},
      {false, ERROR_ACCOUNT_DISABLED, "3"},
      {false, ERROR_LOGON_TYPE_NOT_GRANTED, "0"},  // the password is right, the network right missing
      {false, ERROR_PASSWORD_MUST_CHANGE, "7"},
      {false, ERROR_ACCOUNT_LOCKED_OUT, "2"},
  };
  for (const Case& c : cases) {
    // The lists below are compared whole, so what the previous case recorded must go first.
    world_ = World();
    world_.logon_succeeds = c.succeeds;
    world_.logon_error = c.error;
    // Whatever the first argument holds, the logon gets the empty domain.
    EXPECT_EQ(c.answer, Call("DOMINIO", kUser, kPassword)) << c.error;
    EXPECT_EQ(std::vector<std::string>{""}, world_.logon_domains);
    EXPECT_EQ(std::vector<DWORD>{LOGON32_LOGON_NETWORK * 10 + LOGON32_PROVIDER_DEFAULT}, world_.logon_types);
    // An empty name shows that no library was loaded, so the logon's verdict was final.
    EXPECT_EQ("", world_.library) << "the handshake ran";
    // A failed logon gives no token, and the native must then close nothing.
    EXPECT_EQ(c.succeeds ? std::vector<HANDLE>{kLogonToken} : std::vector<HANDLE>{}, world_.closed);
  }
}

// In the Guest row the password is accepted, yet the token's SID is the account domain's plus the
// Guest rid, so the answer is "1". The last two rows use the same rid but withhold the token or
// the domain; the Guest test cannot be made, and the accepted handshake gives "0".
TEST_F(TestaPassword, AnUnknownLogonErrorLeadsToTheHandshake) {
  struct Case {
    const char* name;
    const char* password;
    bool needs_completion;
    bool has_token;
    DWORD token_rid;
    bool modals_fail;
    const char* answer;
  };
  const Case cases[] = {
      {"right password", kPassword, false, true, 1001, false, "0"},
      {"wrong password", "sbagliata", false, true, 1001, false, "1"},
      {"the Guest account", kPassword, false, true, DOMAIN_USER_RID_GUEST, false, "1"},
      {"completion asked for", kPassword, true, true, 1001, false, "0"},
      {"no token from the context", kPassword, false, false, DOMAIN_USER_RID_GUEST, false, "0"},
      {"no account domain", kPassword, false, true, DOMAIN_USER_RID_GUEST, true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_ = World();
    world_.needs_completion = c.needs_completion;
    world_.has_token = c.has_token;
    world_.token_rid = c.token_rid;
    world_.modals_fail = c.modals_fail;
    EXPECT_EQ(c.answer, Call("DOMINIO", kUser, c.password));
    EXPECT_EQ("secur32.dll", world_.library);
    // Client "NEG", server "CHAL", client "AUTH:" and the server's verdict. A wrong password takes
    // four steps too, since it is refused at the last.
    EXPECT_EQ(4, world_.steps);
    EXPECT_EQ(kUser, world_.identity_user);
    EXPECT_EQ(c.password, world_.identity_password);
    EXPECT_EQ("", world_.identity_domain);
    EXPECT_EQ(static_cast<unsigned long>(SEC_WINNT_AUTH_IDENTITY_ANSI), world_.identity_flags);
    EXPECT_EQ((std::vector<unsigned long>{SECPKG_CRED_OUTBOUND, SECPKG_CRED_INBOUND}), world_.uses);
    // A context token exists where the password was accepted and the context yields one; it must
    // be closed once, and in the other rows nothing is closed.
    EXPECT_EQ(c.has_token && std::string(c.password) == kPassword ? std::vector<HANDLE>{kContextToken}
                                                                   : std::vector<HANDLE>{},
              world_.closed);
    ExpectHandshakeCleanedUp();
  }
}

TEST_F(TestaPassword, TheSecurityLibraryByWindowsVersion) {
  struct Case {
    DWORD platform, major, minor;
    const char* library;
  };
  // Platform, major and minor must all match for security.dll: NT 4.0 gets it, while NT 4.1 and
  // the non-NT platform with version 4.0 get secur32.dll.
  for (const Case& c : {Case{VER_PLATFORM_WIN32_NT, 4, 0, "security.dll"}, Case{VER_PLATFORM_WIN32_NT, 5, 1, "secur32.dll"},
                        Case{VER_PLATFORM_WIN32_WINDOWS, 4, 0, "secur32.dll"}, Case{VER_PLATFORM_WIN32_NT, 4, 1, "secur32.dll"}}) {
    world_ = World();
    world_.platform = c.platform;
    world_.major = c.major;
    world_.minor = c.minor;
    EXPECT_EQ("0", Call("", kUser, kPassword));
    EXPECT_EQ(c.library, world_.library);
    ExpectHandshakeCleanedUp();
  }
}

TEST_F(TestaPassword, MissingEntryPoints) {
  // CompleteAuthToken may be missing until a step asks for it.
  world_.missing_entries = {"CompleteAuthToken"};
  // No step asks for completion here, so the missing entry does no harm.
  EXPECT_EQ("0", Call("", kUser, kPassword));
  ExpectHandshakeCleanedUp();
  world_ = World();
  world_.missing_entries = {"CompleteAuthToken"};
  world_.needs_completion = true;
  // The first client step now asks for a completion that cannot be made, so the check ends with
  // "1" and still has to give back what it took.
  EXPECT_EQ("1", Call("", kUser, kPassword));
  ExpectHandshakeCleanedUp();
  // Without any other one the handshake does not start, and the library is freed.
  for (const char* name : {"AcceptSecurityContext", "AcquireCredentialsHandleA", "DeleteSecurityContext",
                           "FreeContextBuffer", "FreeCredentialsHandle", "InitializeSecurityContextA",
                           "QuerySecurityPackageInfoA", "QuerySecurityContextToken"}) {
    world_ = World();
    world_.missing_entries = {name};
    EXPECT_EQ("1", Call("", kUser, kPassword)) << name;
    // No step ran, which shows that the entries are checked before the exchange begins and not
    // when each is first needed.
    EXPECT_EQ(0, world_.steps) << name;
    EXPECT_EQ(1, world_.frees) << name;
  }
}

TEST_F(TestaPassword, NullOrUntakenStrings) {
  // The first round has a null user, the second a null password with a valid user; either one
  // alone must give "1".
  for (int which = 0; which < 2; ++which) {
    FakeJni jni;
    jstring user = which == 0 ? nullptr : jni.NewString(kUser);
    jstring password = which == 1 ? nullptr : jni.NewString(kPassword);
    EXPECT_EQ("1", FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_TestaPassword(jni.env(), jni.object(), nullptr,
                                                                               user, password)));
    // In either round one string is valid, and if its characters were taken they must have been
    // given back.
    EXPECT_EQ(0, jni.outstanding());
  }
  // world_ is not reset between the rounds, so the empty list covers both: no logon was tried.
  EXPECT_TRUE(world_.logon_domains.empty());
  FakeJni jni;
  jni.FailStringTakes();
  // Unlike a null argument, a refused take leaves a JVM error pending, so the native returns null
  // instead of making the string "1".
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_TestaPassword(jni.env(), jni.object(), nullptr,
                                                                    jni.NewString(kUser), jni.NewString(kPassword)));
  EXPECT_FALSE(jni.called_while_pending());
  EXPECT_TRUE(world_.logon_domains.empty());
}

}  // namespace
