// Scoped access to the characters of Java strings.
#pragma once

#include <jni.h>

// Takes the modified UTF-8 characters of a Java string and gives them back
// when the scope ends. A null string is never handed to the JVM: get() is
// then null, as it is when the JVM could not give the characters.
class JniUtfChars {
 public:
  JniUtfChars(JNIEnv* env, jstring str)
      : env_(env), str_(str), chars_(str != nullptr ? env->GetStringUTFChars(str, nullptr) : nullptr) {}
  ~JniUtfChars() {
    if (chars_ != nullptr) env_->ReleaseStringUTFChars(str_, chars_);
  }
  JniUtfChars(const JniUtfChars&) = delete;
  JniUtfChars& operator=(const JniUtfChars&) = delete;

  const char* get() const { return chars_; }
  explicit operator bool() const { return chars_ != nullptr; }

 private:
  JNIEnv* env_;
  jstring str_;
  const char* chars_;
};

// Takes the UTF-16 units of a Java string and gives them back when the
// scope ends, with their count. The units are not NUL-terminated. A null
// string is never handed to the JVM: get() is then null, as it is when the
// JVM could not give the characters.
class JniStringChars {
 public:
  JniStringChars(JNIEnv* env, jstring str)
      : env_(env), str_(str), chars_(str != nullptr ? env->GetStringChars(str, nullptr) : nullptr),
        length_(chars_ != nullptr ? env->GetStringLength(str) : 0) {}
  ~JniStringChars() {
    if (chars_ != nullptr) env_->ReleaseStringChars(str_, chars_);
  }
  JniStringChars(const JniStringChars&) = delete;
  JniStringChars& operator=(const JniStringChars&) = delete;

  const jchar* get() const { return chars_; }
  jsize length() const { return length_; }
  explicit operator bool() const { return chars_ != nullptr; }

 private:
  JNIEnv* env_;
  jstring str_;
  const jchar* chars_;
  jsize length_;
};
