// TestaPassword's handshake against Wine's own NTLM package (secur32 asks
// winbind's ntlm_auth for every message). Only the network logon is a fake:
// Wine's LogonUserA gives no verdict, so it answers an error outside the
// logon table, as Windows does when no logon server answers. The security
// library is the real one; the two step calls pass through recorders that
// forward every argument and answer unchanged. The process is no domain
// member and no winbind service runs, so the server side refuses the
// authenticate message: the handshake runs all four steps and answers "1".
#define SECURITY_WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <security.h>
#include <sspi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "password_api.h"

extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_TestaPassword(JNIEnv*, jobject, jstring, jstring, jstring);

namespace {

const char kUser[] = "qvnobody7";
const char kPassword[] = "Pw7-kx9Zq!";

// One step as the security library answered it.
struct Step {
  char side;  // 'C' client, 'S' server
  SECURITY_STATUS status;
  unsigned long output_length;
  int message_type;  // of the NTLMSSP message written, 0 for none
};

struct Observed {
  std::vector<Step> steps;
  std::vector<SIZE_T> freed_sizes;
  std::vector<bool> freed_zeroed;
  INITIALIZE_SECURITY_CONTEXT_FN_A initialize = nullptr;
  ACCEPT_SECURITY_CONTEXT_FN accept = nullptr;
  std::vector<HMODULE> loaded, freed;
};
Observed* seen = nullptr;

int MessageType(const SecBufferDesc* output) {
  if (output == nullptr || output->cBuffers != 1) return 0;
  const SecBuffer& token = output->pBuffers[0];
  if (token.cbBuffer < 12 || std::memcmp(token.pvBuffer, "NTLMSSP\0", 8) != 0) return 0;
  DWORD type = 0;
  std::memcpy(&type, static_cast<const BYTE*>(token.pvBuffer) + 8, sizeof(type));
  return static_cast<int>(type);
}

SECURITY_STATUS WINAPI RecordInitialize(PCredHandle credentials, PCtxtHandle context, SEC_CHAR* target,
                                        unsigned long requirements, unsigned long reserved1, unsigned long drep,
                                        PSecBufferDesc input, unsigned long reserved2, PCtxtHandle new_context,
                                        PSecBufferDesc output, unsigned long* attributes, PTimeStamp expiry) {
  const SECURITY_STATUS status = seen->initialize(credentials, context, target, requirements, reserved1, drep, input,
                                                  reserved2, new_context, output, attributes, expiry);
  seen->steps.push_back({'C', status, output->pBuffers[0].cbBuffer, status < 0 ? 0 : MessageType(output)});
  return status;
}

SECURITY_STATUS WINAPI RecordAccept(PCredHandle credentials, PCtxtHandle context, PSecBufferDesc input,
                                    unsigned long requirements, unsigned long drep, PCtxtHandle new_context,
                                    PSecBufferDesc output, unsigned long* attributes, PTimeStamp expiry) {
  const SECURITY_STATUS status =
      seen->accept(credentials, context, input, requirements, drep, new_context, output, attributes, expiry);
  seen->steps.push_back({'S', status, output->pBuffers[0].cbBuffer, status < 0 ? 0 : MessageType(output)});
  return status;
}

FARPROC WINAPI RecordingGetProcAddress(HMODULE module, LPCSTR name) {
  FARPROC entry = ::GetProcAddress(module, name);
  if (entry == nullptr) return nullptr;
  if (std::strcmp(name, "InitializeSecurityContextA") == 0) {
    seen->initialize = reinterpret_cast<INITIALIZE_SECURITY_CONTEXT_FN_A>(reinterpret_cast<void*>(entry));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordInitialize));
  }
  if (std::strcmp(name, "AcceptSecurityContext") == 0) {
    seen->accept = reinterpret_cast<ACCEPT_SECURITY_CONTEXT_FN>(reinterpret_cast<void*>(entry));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordAccept));
  }
  return entry;
}

HMODULE WINAPI RecordingLoadLibrary(LPCSTR name) {
  const HMODULE module = ::LoadLibraryA(name);
  seen->loaded.push_back(module);
  return module;
}

BOOL WINAPI RecordingFreeLibrary(HMODULE module) {
  seen->freed.push_back(module);
  return ::FreeLibrary(module);
}

// Looks at each token block as it goes back to the heap.
BOOL WINAPI InspectingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  const SIZE_T size = HeapSize(heap, 0, block);
  bool zeroed = size != static_cast<SIZE_T>(-1);
  for (SIZE_T i = 0; zeroed && i < size; ++i) zeroed = static_cast<const BYTE*>(block)[i] == 0;
  seen->freed_sizes.push_back(size);
  seen->freed_zeroed.push_back(zeroed);
  return ::HeapFree(heap, flags, block);
}

// The network logon that gives no verdict: no logon server answered.
BOOL WINAPI NoLogonServer(LPCSTR, LPCSTR, LPCSTR, DWORD, DWORD, PHANDLE) {
  SetLastError(ERROR_NO_LOGON_SERVERS);
  return FALSE;
}

// What the process writes to its standard output and error streams while
// it runs `work`.
template <typename Work>
std::string CaptureOutput(Work work) {
  char dir[MAX_PATH];
  char path[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  GetTempFileNameA(dir, "pwt", 0, path);
  const int file = _open(path, _O_RDWR | _O_BINARY | _O_TRUNC);
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = _dup(1);
  const int saved_err = _dup(2);
  _dup2(file, 1);
  _dup2(file, 2);
  work();
  std::fflush(stdout);
  std::fflush(stderr);
  _dup2(saved_out, 1);
  _dup2(saved_err, 2);
  _close(saved_out);
  _close(saved_err);
  std::string text;
  _lseek(file, 0, SEEK_SET);
  char buffer[512];
  for (int n; (n = _read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  _close(file);
  DeleteFileA(path);
  return text;
}

unsigned long NtlmMaxToken() {
  SecPkgInfoA* info = nullptr;
  char package[] = "NTLM";
  if (QuerySecurityPackageInfoA(package, &info) != SEC_E_OK || info == nullptr) return 0;
  const unsigned long max_token = info->cbMaxToken;
  FreeContextBuffer(info);
  return max_token;
}

TEST(TestaPasswordNtlm, WinesHandshakeRunsFourStepsAndRefusesUnknownCredentials) {
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Z:\\usr\\bin\\ntlm_auth"))
      << "winbind's ntlm_auth is missing: Wine's NTLM cannot run";
  const unsigned long max_token = NtlmMaxToken();
  ASSERT_NE(0u, max_token);

  Observed observed;
  seen = &observed;
  const tarnwick::PasswordCheckApi saved = tarnwick::PasswordCheck();
  tarnwick::PasswordCheck().LogonUserA = &NoLogonServer;
  tarnwick::PasswordCheck().LoadLibraryA = &RecordingLoadLibrary;
  tarnwick::PasswordCheck().GetProcAddress = &RecordingGetProcAddress;
  tarnwick::PasswordCheck().FreeLibrary = &RecordingFreeLibrary;
  tarnwick::PasswordCheck().HeapFree = &InspectingHeapFree;

  FakeJni jni;
  std::string answer;
  const std::string output = CaptureOutput([&] {
    answer = FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_TestaPassword(
        jni.env(), jni.object(), jni.NewString(""), jni.NewString(kUser), jni.NewString(kPassword)));
  });
  tarnwick::PasswordCheck() = saved;
  seen = nullptr;

  EXPECT_EQ("1", answer);
  EXPECT_EQ(0, jni.outstanding());

  // The security library is Wine's own, and the call gives it back.
  ASSERT_EQ(1u, observed.loaded.size());
  EXPECT_EQ(GetModuleHandleA("secur32.dll"), observed.loaded[0]);
  EXPECT_EQ(observed.loaded, observed.freed);

  // Negotiate, challenge, authenticate, and the server's refusal.
  ASSERT_EQ(4u, observed.steps.size()) << output;
  const Step& negotiate = observed.steps[0];
  const Step& challenge = observed.steps[1];
  const Step& authenticate = observed.steps[2];
  const Step& verdict = observed.steps[3];
  EXPECT_EQ('C', negotiate.side);
  EXPECT_EQ(SEC_I_CONTINUE_NEEDED, negotiate.status);
  EXPECT_EQ(1, negotiate.message_type);
  EXPECT_EQ('S', challenge.side);
  EXPECT_EQ(SEC_I_CONTINUE_NEEDED, challenge.status);
  EXPECT_EQ(2, challenge.message_type);
  EXPECT_EQ('C', authenticate.side);
  EXPECT_GE(authenticate.status, 0);
  EXPECT_EQ(3, authenticate.message_type);
  EXPECT_EQ('S', verdict.side);
  EXPECT_LT(verdict.status, 0);

  // The one diagnostic is the refusal's, and it names neither the account
  // nor its password.
  char expected[64];
  std::snprintf(expected, sizeof expected, "AcceptSecurityContext failed with %08lX\n",
                static_cast<unsigned long>(verdict.status));
  EXPECT_EQ(expected, output);
  EXPECT_EQ(std::string::npos, output.find(kUser));
  EXPECT_EQ(std::string::npos, output.find(kPassword));

  // Both token blocks, the authenticate message made from the password
  // among them, are wiped before they go back to the heap.
  ASSERT_EQ(2u, observed.freed_sizes.size());
  for (size_t i = 0; i < observed.freed_sizes.size(); ++i) {
    EXPECT_EQ(static_cast<SIZE_T>(max_token), observed.freed_sizes[i]) << i;
    EXPECT_TRUE(observed.freed_zeroed[i]) << "token block " << i << " was freed unwiped";
  }
}

}  // namespace
