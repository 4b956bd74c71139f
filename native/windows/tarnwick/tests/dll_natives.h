// Natives of tarnwick.dll, bound by name from the copy beside the test as
// the JVM binds them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_jni.h"

class TarnwickDll {
 public:
  TarnwickDll() : module_(LoadLibraryA("tarnwick.dll")) {}
  ~TarnwickDll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  TarnwickDll(const TarnwickDll&) = delete;
  TarnwickDll& operator=(const TarnwickDll&) = delete;

  // The native Java_quorvane_vx_utils_tarnwick_<method>, or null.
  template <typename Native>
  Native Bind(const char* method) const {
    if (module_ == nullptr) return nullptr;
    const std::string name = std::string("Java_quorvane_vx_utils_tarnwick_") + method;
    return reinterpret_cast<Native>(reinterpret_cast<void*>(GetProcAddress(module_, name.c_str())));
  }

 private:
  HMODULE module_;
};

// The JNI rules every native keeps, checked after each test: every string
// taken is released against its own string, and no call but a release is
// made while an error is pending.
inline void ExpectStringsGivenBack(const FakeJni& jni) {
  EXPECT_EQ(0, jni.outstanding());
  EXPECT_EQ(0, jni.mismatched_releases());
  EXPECT_EQ(jni.takes(), jni.releases());
  EXPECT_FALSE(jni.called_while_pending());
}

// The text of an answer, which must have been made after every string taken
// was released.
inline std::string AnswerText(const FakeJni& jni, jstring answer) {
  if (answer == nullptr) return "<null>";
  EXPECT_EQ(0, jni.held_when_made(answer));
  return FakeJni::Utf8(answer);
}

// The path of this test program.
inline std::string ThisProgram() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof(path));
  return path;
}

// Runs this program again with the arguments after its name and answers its
// exit code, or -1 when it could not be started or did not end in a minute.
inline int RunThisProgram(const std::string& arguments) {
  const std::string line = "\"" + ThisProgram() + "\" " + arguments;
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code)) {
    TerminateProcess(process.hProcess, 1);
    code = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
