// Calls nativeMethod of tarnwick.dll once, as the JVM would, through the
// test-side JNI environment.
//
//   native_method_probe.exe text HEX   the text as hex bytes, "-" for empty
//   native_method_probe.exe null       a null text
//   native_method_probe.exe refused    the JVM gives no characters
//
// Exit 0 when the native returned having given back what it took and made
// no call while an error was pending; 1 otherwise; 2 on bad use; 3 when the
// native did not return in time (a box nobody closed).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fake_jni.h"

namespace {

using NativeMethod = void(JNICALL*)(JNIEnv*, jobject, jstring);

DWORD WINAPI Watchdog(LPVOID) {
  Sleep(60000);
  std::printf("native_method_probe: nativeMethod did not return\n");
  std::fflush(stdout);
  ExitProcess(3);
}

std::string FromHex(const char* hex) {
  std::string out;
  if (std::strcmp(hex, "-") == 0) return out;
  for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    unsigned v = 0;
    std::sscanf(hex + i, "%2x", &v);
    out.push_back(static_cast<char>(v));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "text" && argc == 3) || ((mode == "null" || mode == "refused") && argc == 2))) {
    std::fprintf(stderr, "usage: native_method_probe.exe text HEX | null | refused\n");
    return 2;
  }
  HMODULE module = LoadLibraryA("tarnwick.dll");
  auto native = module != nullptr ? reinterpret_cast<NativeMethod>(reinterpret_cast<void*>(
                                        GetProcAddress(module, "Java_quorvane_vx_utils_tarnwick_nativeMethod")))
                                  : nullptr;
  if (native == nullptr) {
    std::printf("native_method_probe: cannot bind nativeMethod\n");
    return 1;
  }
  HANDLE watchdog = CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
  if (watchdog != nullptr) CloseHandle(watchdog);

  FakeJni jni;
  if (mode == "refused") jni.FailStringTakes();
  jstring text = mode == "null" ? nullptr : jni.NewString(mode == "text" ? FromHex(argv[2]) : "x");
  native(jni.env(), jni.object(), text);

  const int expected_takes = mode == "text" ? 1 : 0;
  int status = 0;
  if (jni.takes() != expected_takes || jni.releases() != expected_takes || jni.outstanding() != 0 ||
      jni.mismatched_releases() != 0) {
    std::printf("native_method_probe: %d takes, %d releases, %d outstanding, %d mismatched\n", jni.takes(),
                jni.releases(), jni.outstanding(), jni.mismatched_releases());
    status = 1;
  }
  if (jni.called_while_pending()) {
    std::printf("native_method_probe: a JNI call was made while an error was pending\n");
    status = 1;
  }
  if (mode == "text" && jni.field_writes().size() + jni.answers().size() != 0) {
    std::printf("native_method_probe: nativeMethod wrote a field or made a string\n");
    status = 1;
  }
  return status;
}
