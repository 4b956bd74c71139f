// Drives the scrambler natives of one built library without a JVM, for the
// checks that compare the builds with each other.
//
//   scramble_tool LIBRARY crypt HEX...    one transport form per text
//   scramble_tool LIBRARY decrypt FORM... the hex bytes of each text
//
// Texts travel as hex so that any bytes pass a command line (also Wine's).
#include <cstdio>
#include <cstring>
#include <string>

#include "fake_jni.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Native = jstring(JNICALL*)(JNIEnv*, jobject, jstring);

void* Symbol(const char* library, const char* name) {
#ifdef _WIN32
  HMODULE module = LoadLibraryA(library);
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? dlsym(handle, name) : nullptr;
#endif
}

std::string FromHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    unsigned v = 0;
    std::sscanf(hex + i, "%2x", &v);
    out.push_back(static_cast<char>(v));
  }
  return out;
}

std::string ToHex(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof(pair), "%02x", c);
    out += pair;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "crypt") != 0 && std::strcmp(argv[2], "decrypt") != 0)) {
    std::fprintf(stderr, "usage: scramble_tool LIBRARY crypt HEX... | decrypt FORM...\n");
    return 2;
  }
  const bool crypt = std::strcmp(argv[2], "crypt") == 0;
  auto native = reinterpret_cast<Native>(
      Symbol(argv[1], crypt ? "Java_quorvane_vx_utils_tarnwick_CryptPwd" : "Java_quorvane_vx_utils_tarnwick_DeCryptPwd"));
  if (native == nullptr) {
    std::fprintf(stderr, "scramble_tool: cannot bind the native in %s\n", argv[1]);
    return 2;
  }
  FakeJni jni;
  for (int i = 3; i < argc; ++i) {
    // An empty text is passed as "-" so that the argument survives every shell.
    const char* arg = std::strcmp(argv[i], "-") == 0 ? "" : argv[i];
    jstring in = jni.NewString(crypt ? FromHex(arg) : std::string(arg));
    jstring out = native(jni.env(), nullptr, in);
    if (out == nullptr) {
      std::fprintf(stderr, "scramble_tool: the native answered null\n");
      return 1;
    }
    const std::string answer = FakeJni::Utf8(out);
    std::printf("%s\n", crypt ? answer.c_str() : (answer.empty() ? "-" : ToHex(answer).c_str()));
  }
  if (jni.outstanding() != 0 || jni.mismatched_releases() != 0) {
    std::fprintf(stderr, "scramble_tool: strings not released in pairs\n");
    return 1;
  }
  return 0;
}
