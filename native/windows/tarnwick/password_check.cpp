// TestaPassword: whether a user name and a password open a Windows account.
// A network logon first; when its failure gives no verdict, an NTLM
// handshake that this process plays on both sides.
#define SECURITY_WIN32
#include <windows.h>
#include <lm.h>
#include <security.h>
#include <sspi.h>

#include <jni.h>

#include <cstdio>
#include <cstring>

#include "jni_string.h"
#include "password_api.h"
#include "shell_text.h"

namespace tarnwick {

// The table is built on the first call and handed out by reference, so an entry replaced through
// it is seen by later calls.
PasswordCheckApi& PasswordCheck() {
  static PasswordCheckApi api = {&::LogonUserA,   &::CloseHandle,      &::GetVersionExA,
                                 &::LoadLibraryA, &::GetProcAddress,   &::FreeLibrary,
                                 &::NetUserModalsGet, &::NetApiBufferFree, &::GetTokenInformation,
                                 &::HeapFree};
  return api;
}

namespace {

// The entry points of the security library for one handshake. Each
// handshake binds its own table, so that two handshakes on two threads
// cannot empty it under each other.
struct SspiEntryPoints {
  ACCEPT_SECURITY_CONTEXT_FN AcceptSecurityContext;
  ACQUIRE_CREDENTIALS_HANDLE_FN_A AcquireCredentialsHandleA;
  COMPLETE_AUTH_TOKEN_FN CompleteAuthToken;  // may be missing
  DELETE_SECURITY_CONTEXT_FN DeleteSecurityContext;
  FREE_CONTEXT_BUFFER_FN FreeContextBuffer;
  FREE_CREDENTIALS_HANDLE_FN FreeCredentialsHandle;
  INITIALIZE_SECURITY_CONTEXT_FN_A InitializeSecurityContextA;
  QUERY_SECURITY_PACKAGE_INFO_FN_A QuerySecurityPackageInfoA;
  QUERY_SECURITY_CONTEXT_TOKEN_FN QuerySecurityContextToken;
};

// One side's progress. The two has_ flags tell the Handshake destructor which handles to release,
// and initialized tells the step functions whether this is the first call. The struct must be
// zeroed before use.
struct SspiSideState {
  BOOL initialized;
  BOOL has_credentials;
  BOOL has_context;
  CredHandle credentials;
  CtxtHandle context;
};

// A writable array, because the ANSI security functions take the package name as a non-const
// pointer.
char kNtlm[] = "NTLM";

// Answers 0 when the logon succeeds, otherwise the code that LogonFailureCode makes of the system
// error. LogonUserA takes the user before the domain, the reverse of the order here.
int TryLogonUser(const char* domain, const char* user, const char* password) {
  HANDLE token = nullptr;
  if (PasswordCheck().LogonUserA(user, domain, password, LOGON32_LOGON_NETWORK, LOGON32_PROVIDER_DEFAULT, &token)) {
    // Only the verdict matters, so the token is closed at once.
    PasswordCheck().CloseHandle(token);
    return 0;
  }
  // Read directly after the failed call, since another system call could replace the error code.
  return LogonFailureCode(GetLastError());
}

// The pointers lead into the module, so they are cleared once it is released and cannot be called
// by mistake afterwards. Serves both a failed load and the end of a handshake.
void UnloadSecurityLibrary(HMODULE module, SspiEntryPoints& entries) {
  if (module != nullptr) PasswordCheck().FreeLibrary(module);
  std::memset(&entries, 0, sizeof(entries));
}

// Answers the module with its required functions bound, or nullptr with the table zeroed and no
// library held. The caller owns the module and gives it back through UnloadSecurityLibrary.
HMODULE LoadSecurityLibrary(SspiEntryPoints& entries) {
  std::memset(&entries, 0, sizeof(entries));
  const PasswordCheckApi& api = PasswordCheck();
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);  // 148
  if (!api.GetVersionExA(&version)) return nullptr;
  // NT 4.0 offers these functions in security.dll; other versions, such as 5.1, load secur32.dll.
  const bool nt4 = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 4 &&
                   version.dwMinorVersion == 0;
  HMODULE module = api.LoadLibraryA(nt4 ? "security.dll" : "secur32.dll");
  if (module == nullptr) return nullptr;

  // The untyped slot lets one loop fill function pointers of different types.
  struct Binding {
    const char* name;
    void* slot;
    bool required;
  };
  const Binding bindings[] = {
      {"AcceptSecurityContext", &entries.AcceptSecurityContext, true},
      {"AcquireCredentialsHandleA", &entries.AcquireCredentialsHandleA, true},
      {"CompleteAuthToken", &entries.CompleteAuthToken, false},
      {"DeleteSecurityContext", &entries.DeleteSecurityContext, true},
      {"FreeContextBuffer", &entries.FreeContextBuffer, true},
      {"FreeCredentialsHandle", &entries.FreeCredentialsHandle, true},
      {"InitializeSecurityContextA", &entries.InitializeSecurityContextA, true},
      {"QuerySecurityPackageInfoA", &entries.QuerySecurityPackageInfoA, true},
      {"QuerySecurityContextToken", &entries.QuerySecurityContextToken, true},
  };
  for (const Binding& b : bindings) {
    FARPROC entry = api.GetProcAddress(module, b.name);
    // A missing required function undoes the whole load. A missing optional one is stored as null,
    // which CompleteIfNeeded tests for.
    if (entry == nullptr && b.required) {
      UnloadSecurityLibrary(module, entries);
      return nullptr;
    }
    // Copies the pointer's bytes, so no cast to each slot's own function type is needed.
    std::memcpy(b.slot, &entry, sizeof(entry));
  }
  return module;
}

// Completes the token when the package asks for it; false on failure.
bool CompleteIfNeeded(const SspiEntryPoints& entries, SECURITY_STATUS status, SspiSideState& side,
                      SecBufferDesc& output) {
  // Only these two statuses ask for completion; with others the token is ready as it stands. The
  // side's context must exist by now, because completion works on it.
  if (status != SEC_I_COMPLETE_NEEDED && status != SEC_I_COMPLETE_AND_CONTINUE) return true;
  if (entries.CompleteAuthToken == nullptr) {
    std::fprintf(stderr, "CompleteAuthToken not supported.\n");
    return false;
  }
  status = entries.CompleteAuthToken(&side.context, &output);
  if (status < 0) {
    std::fprintf(stderr, "CompleteAuthToken failed with %08lX\n", static_cast<unsigned long>(status));
    return false;
  }
  return true;
}

// The first step of either side takes the NTLM credentials of its direction.
bool AcquireCredentials(const SspiEntryPoints& entries, unsigned long direction, void* identity, SspiSideState& side,
                        TimeStamp& expiry) {
  const SECURITY_STATUS status = entries.AcquireCredentialsHandleA(nullptr, kNtlm, direction, nullptr, identity,
                                                                   nullptr, nullptr, &side.credentials, &expiry);
  // Security errors are negative, while informational statuses such as SEC_I_CONTINUE_NEEDED are
  // positive and count as progress. The same test is used in both step functions.
  if (status < 0) {
    std::fprintf(stderr, "AcquireCredentialsHandle failed with %08lX\n", static_cast<unsigned long>(status));
    return false;
  }
  // Set only after success, so that the destructor frees only credentials that were really handed
  // out.
  side.has_credentials = TRUE;
  return true;
}

// Makes the client's next message from the server's last one. On entry output_length is the room
// in output, on success the size of the message. The identity is used only by the first step,
// which acquires the credentials; later steps go on with the handles kept in side.
bool SspiClientStep(const SspiEntryPoints& entries, SspiSideState& side, SEC_WINNT_AUTH_IDENTITY_A& identity,
                    BYTE* input, DWORD input_length, BYTE* output, DWORD& output_length) {
  TimeStamp expiry;
  if (!side.initialized && !AcquireCredentials(entries, SECPKG_CRED_OUTBOUND, &identity, side, expiry)) return false;
  // cbBuffer goes in as the capacity and comes back as the number of bytes the package wrote.
  SecBuffer out_buffer = {output_length, SECBUFFER_TOKEN, output};
  SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buffer};
  SecBuffer in_buffer = {input_length, SECBUFFER_TOKEN, input};
  SecBufferDesc in_desc = {SECBUFFER_VERSION, 1, &in_buffer};
  unsigned long attributes = 0;
  // The first call has no context to continue and no server message to read, so both are passed as
  // null. The second passes both, and the context is updated in place.
  const SECURITY_STATUS status = entries.InitializeSecurityContextA(
      &side.credentials, side.initialized ? &side.context : nullptr, nullptr, 0, 0, SECURITY_NATIVE_DREP,
      side.initialized ? &in_desc : nullptr, 0, &side.context, &out_desc, &attributes, &expiry);
  if (status < 0) {
    std::fprintf(stderr, "InitializeSecurityContext failed with %08lX\n", static_cast<unsigned long>(status));
    return false;
  }
  // Set before completion is tried: if that fails, the context exists already and must still be
  // deleted.
  side.has_context = TRUE;
  if (!CompleteIfNeeded(entries, status, side, out_desc)) return false;
  // Read after completion, which works on the same buffer descriptor.
  output_length = out_buffer.cbBuffer;
  side.initialized = TRUE;
  return true;
}

// The counterpart of SspiClientStep, with the same rules for lengths and flags. It has input even
// on its first call, since the client speaks first, and its inbound credentials need no identity:
// they are those of the process itself.
bool SspiServerStep(const SspiEntryPoints& entries, SspiSideState& side, BYTE* input, DWORD input_length,
                    BYTE* output, DWORD& output_length) {
  TimeStamp expiry;
  if (!side.initialized && !AcquireCredentials(entries, SECPKG_CRED_INBOUND, nullptr, side, expiry)) return false;
  SecBuffer out_buffer = {output_length, SECBUFFER_TOKEN, output};
  SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, &out_buffer};
  SecBuffer in_buffer = {input_length, SECBUFFER_TOKEN, input};
  SecBufferDesc in_desc = {SECBUFFER_VERSION, 1, &in_buffer};
  unsigned long attributes = 0;
  const SECURITY_STATUS status =
      entries.AcceptSecurityContext(&side.credentials, side.initialized ? &side.context : nullptr, &in_desc, 0,
                                    SECURITY_NATIVE_DREP, &side.context, &out_desc, &attributes, &expiry);
  if (status < 0) {
    std::fprintf(stderr, "AcceptSecurityContext failed with %08lX\n", static_cast<unsigned long>(status));
    return false;
  }
  side.has_context = TRUE;
  if (!CompleteIfNeeded(entries, status, side, out_desc)) return false;
  output_length = out_buffer.cbBuffer;
  side.initialized = TRUE;
  return true;
}

// Builds the SID of an account of this machine: the SID of its account domain with rid added as
// the last part. The caller frees the result with LocalFree; nullptr means that the domain could
// not be read or memory ran out.
PSID BuildGuestSid(DWORD rid) {
  const PasswordCheckApi& api = PasswordCheck();
  USER_MODALS_INFO_2* modals = nullptr;
  const NET_API_STATUS status = api.NetUserModalsGet(nullptr, 2, reinterpret_cast<LPBYTE*>(&modals));
  if (status != NERR_Success) {
    std::printf("NetUserModalsGet failed with error code : [%lu]\n", static_cast<unsigned long>(status));
    SetLastError(status);
    return nullptr;
  }
  PSID domain = modals->usrmod2_domain_id;
  // A machine domain such as S-1-5-21-a-b-c has 4 sub-authorities, so the new SID gets 5: the 4
  // are copied to indexes 0 to 3 and rid goes to index 4.
  const UCHAR n = *GetSidSubAuthorityCount(domain);
  PSID sid = LocalAlloc(LPTR, GetSidLengthRequired(static_cast<UCHAR>(n + 1)));
  if (sid != nullptr && InitializeSid(sid, GetSidIdentifierAuthority(domain), static_cast<BYTE>(n + 1))) {
    for (UCHAR i = 0; i < n; ++i) *GetSidSubAuthority(sid, i) = *GetSidSubAuthority(domain, i);
    *GetSidSubAuthority(sid, n) = rid;
  }
  // Freed only now, because domain points into this buffer.
  api.NetApiBufferFree(modals);
  return sid;
}

// Asks twice: first without a buffer to learn the size, then with a block of that size. The caller
// frees the block with LocalFree.
void* GetTokenUserInfo(HANDLE token, TOKEN_INFORMATION_CLASS info_class, DWORD& size) {
  const PasswordCheckApi& api = PasswordCheck();
  size = 0;
  // The first call is expected to fail with ERROR_INSUFFICIENT_BUFFER, having set size; another
  // error ends the query.
  if (!api.GetTokenInformation(token, info_class, nullptr, 0, &size) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    std::printf("GetTokenInformation failed with %lu\n", static_cast<unsigned long>(GetLastError()));
    return nullptr;
  }
  void* info = LocalAlloc(LPTR, size);
  if (info == nullptr) {
    std::printf("LocalAlloc failed with %lu\n", static_cast<unsigned long>(GetLastError()));
    return nullptr;
  }
  if (!api.GetTokenInformation(token, info_class, info, size, &size)) {
    std::printf("GetTokenInformation failed with %lu\n", static_cast<unsigned long>(GetLastError()));
    LocalFree(info);
    return nullptr;
  }
  return info;
}

// Compares the token's user with the built-in Guest account by SID, which holds even where that
// account was renamed.
bool IsGuestToken(HANDLE token) {
  PSID guest = BuildGuestSid(DOMAIN_USER_RID_GUEST);
  if (guest == nullptr) return false;
  bool is_guest = false;
  DWORD size = 0;
  auto* info = static_cast<TOKEN_USER*>(GetTokenUserInfo(token, TokenUser, size));
  if (info != nullptr) {
    // User.Sid points into the info block, so the comparison must come before the block is freed.
    is_guest = EqualSid(guest, info->User.Sid) != FALSE;
    LocalFree(info);
  }
  LocalFree(guest);
  return is_guest;
}

// A token block from the process heap, wiped before it goes back: the
// authenticate message is made from the password.
class TokenBlock {
 public:
  TokenBlock() = default;
  ~TokenBlock() {
    if (data_ != nullptr) {
      // SecureZeroMemory is used because a plain memset just before the free could be optimized
      // away. The whole allocated size is wiped, however short the last message was.
      SecureZeroMemory(data_, size_);
      PasswordCheck().HeapFree(GetProcessHeap(), 0, data_);
    }
  }
  TokenBlock(const TokenBlock&) = delete;
  TokenBlock& operator=(const TokenBlock&) = delete;
  // Call it once per block: a second call would overwrite the pointer to the first allocation. The
  // size is kept for the wipe.
  bool Allocate(DWORD size) {
    size_ = size;
    data_ = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    return data_ != nullptr;
  }
  BYTE* get() const { return data_; }

 private:
  DWORD size_ = 0;
  BYTE* data_ = nullptr;
};

// The handshake's resources, given back in this order on every exit.
struct Handshake {
  SspiEntryPoints entries;
  SspiSideState client;
  SspiSideState server;
  HMODULE module = nullptr;
  ~Handshake() {
    // Each context goes before the credentials it was made with, and the library last, because
    // these functions live in it.
    if (client.has_context) entries.DeleteSecurityContext(&client.context);
    if (client.has_credentials) entries.FreeCredentialsHandle(&client.credentials);
    if (server.has_context) entries.DeleteSecurityContext(&server.context);
    if (server.has_credentials) entries.FreeCredentialsHandle(&server.credentials);
    if (module != nullptr) UnloadSecurityLibrary(module, entries);
  }
};

// Plays client and server in one process: the client proves knowledge of the password, the server
// has Windows check the proof. True means that the exchange succeeded and its token was not found
// to be Guest's.
bool ValidateBySspiHandshake(const char* domain, const char* user, const char* password) {
  // Destroyed in reverse: the contexts, the credentials and the library
  // first, then the client block, then the server block.
  TokenBlock server_block;
  TokenBlock client_block;
  Handshake handshake;
  // Both sides are zeroed before the first return below, since the destructor reads their flags on
  // that path too.
  std::memset(&handshake.client, 0, sizeof(handshake.client));
  std::memset(&handshake.server, 0, sizeof(handshake.server));
  handshake.module = LoadSecurityLibrary(handshake.entries);
  if (handshake.module == nullptr) return false;
  const SspiEntryPoints& entries = handshake.entries;

  SecPkgInfoA* package = nullptr;
  if (entries.QuerySecurityPackageInfoA(kNtlm, &package) < 0 || package == nullptr) return false;
  // The largest token that NTLM produces; it sizes both blocks. It is copied out because the
  // package record is released on the next line.
  const DWORD max_token = package->cbMaxToken;
  entries.FreeContextBuffer(package);

  if (!client_block.Allocate(max_token) || !server_block.Allocate(max_token)) return false;

  SEC_WINNT_AUTH_IDENTITY_A identity;
  // The identity only borrows the three strings, which must outlive the client's first step.
  // Lengths are in characters without the terminator, and the ANSI flag marks them as char
  // strings.
  std::memset(&identity, 0, sizeof(identity));
  identity.User = reinterpret_cast<unsigned char*>(const_cast<char*>(user));
  identity.UserLength = static_cast<unsigned long>(std::strlen(user));
  identity.Domain = reinterpret_cast<unsigned char*>(const_cast<char*>(domain));
  identity.DomainLength = static_cast<unsigned long>(std::strlen(domain));
  identity.Password = reinterpret_cast<unsigned char*>(const_cast<char*>(password));
  identity.PasswordLength = static_cast<unsigned long>(std::strlen(password));
  identity.Flags = SEC_WINNT_AUTH_IDENTITY_ANSI;

  // Four steps, no more: the negotiate, challenge and authenticate
  // messages and the server's verdict.
  DWORD client_length = max_token;
  // The client's negotiate message goes into client_block, and the server's challenge to it into
  // server_block.
  if (!SspiClientStep(entries, handshake.client, identity, nullptr, 0, client_block.get(), client_length)) return false;
  DWORD server_length = max_token;
  if (!SspiServerStep(entries, handshake.server, client_block.get(), client_length, server_block.get(), server_length))
    return false;
  // The length was overwritten with the size of the negotiate message. Left at, say, 40, it would
  // tell the package that the authenticate message has only 40 bytes of room.
  client_length = max_token;
  // Answers the challenge. client_block can be reused, as the server has already read the
  // negotiate message.
  if (!SspiClientStep(entries, handshake.client, identity, server_block.get(), server_length, client_block.get(),
                      client_length))
    return false;
  const DWORD last_client_length = client_length;
  server_length = max_token;
  // The password is judged here: a wrong one makes AcceptSecurityContext fail, and with it this
  // step.
  if (!SspiServerStep(entries, handshake.server, client_block.get(), last_client_length, server_block.get(),
                      server_length))
    return false;

  bool valid = true;
  HANDLE token = nullptr;
  if (entries.QuerySecurityContextToken(&handshake.server.context, &token) == SEC_E_OK) {
    // Windows may admit an unknown user as Guest when that account is enabled, so a completed
    // handshake alone does not prove the password.
    if (IsGuestToken(token)) valid = false;
    PasswordCheck().CloseHandle(token);
  }
  return valid;
}

}  // namespace
}  // namespace tarnwick

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_TestaPassword(JNIEnv* env, jobject, jstring,
                                                                                    jstring user, jstring password) {
  // The answer when either string is null: neither stage runs.
  char answer[2] = "1";
  {
    // The domain is not read: both stages run with the empty domain.
    const JniUtfChars user_chars(env, user);
    if (!user_chars && user != nullptr) return nullptr;  // the JVM's error is pending
    // Without user characters a null goes in instead of the password, so the password is not
    // fetched for nothing.
    const JniUtfChars password_chars(env, user_chars ? password : nullptr);
    if (!password_chars && user_chars && password != nullptr) return nullptr;
    if (user_chars && password_chars) {
      int code = tarnwick::TryLogonUser("", user_chars.get(), password_chars.get());
      // Only code 1 leads to the handshake, which turns it into 0 or leaves it at 1. Other codes
      // from the logon are final.
      if (code == 1) code = tarnwick::ValidateBySspiHandshake("", user_chars.get(), password_chars.get()) ? 0 : 1;
      // There is room for one digit and the terminator, so codes must stay within 0 to 9; 0 means
      // accepted.
      answer[0] = static_cast<char>('0' + code);
    }
  }
  return env->NewStringUTF(answer);
}
