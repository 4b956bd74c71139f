// Natives of tarnwick.dll, bound by name from the copy beside the test as
// the JVM binds them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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
