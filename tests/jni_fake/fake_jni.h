// A JNI environment for tests that drive native libraries without a JVM.
//
// Serves the string functions and field functions the natives use; any other
// slot of the function table aborts with its index. Every take of string
// characters hands out a fresh copy and is counted; a release must pass back
// its own string and pointer.
#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

class FakeJni {
 public:
  FakeJni();
  ~FakeJni();
  FakeJni(const FakeJni&) = delete;
  FakeJni& operator=(const FakeJni&) = delete;

  JNIEnv* env() { return &env_; }

  // A Java string made from modified UTF-8 bytes.
  jstring NewString(const std::string& utf8);
  // The bytes of a string the native answered; "<null>" reads as a failure.
  static std::string Utf8(jstring str);

  int takes() const { return takes_; }
  int releases() const { return releases_; }
  // Takes that were never given back.
  int outstanding() const { return static_cast<int>(held_.size()); }
  // Releases that passed a string or pointer the take did not hand out.
  int mismatched_releases() const { return mismatched_; }
  // Whether any call reached the table while an error was pending.
  bool called_while_pending() const { return called_while_pending_; }
  bool exception_pending() const { return pending_; }
  void set_exception_pending(bool pending) { pending_ = pending; }

 private:
  struct Held {
    jstring str;
    const char* chars;
  };
  static FakeJni* Self(JNIEnv* env);
  void NoteCall();

  static const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy);
  static void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* chars);
  static jstring JNICALL NewStringUTF(JNIEnv* env, const char* utf);

  JNINativeInterface_ table_;
  JNIEnv env_;
  std::vector<std::unique_ptr<std::string>> strings_;
  std::vector<Held> held_;
  int takes_ = 0;
  int releases_ = 0;
  int mismatched_ = 0;
  bool pending_ = false;
  bool called_while_pending_ = false;
};
