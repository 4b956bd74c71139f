// A JNI environment for tests that drive native libraries without a JVM.
//
// A hand-written function table serves the string and field functions that
// the natives use; any other slot aborts with its index. Every take of string
// characters hands out a fresh copy and is counted; a release must pass back
// its own string and pointer, with the release function of its kind.
//
// The object a native is called on is object(), an instance of one class
// that declares the fields of the class tarnwick; tests may declare more
// fields or take one out, whose lookup then answers null and leaves
// NoSuchFieldError pending, as the JVM does. Field writes are recorded in
// order. Any call other than a release made while an error is pending is
// recorded, since the JNI allows only those.
#pragma once

#include <jni.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeJni {
 public:
  // One write of a field, as the native made it.
  struct FieldWrite {
    std::string name;
    bool is_static;
    jlong long_value;          // a static long field
    std::string string_value;  // an instance String field
    bool string_is_null;
  };

  FakeJni();
  ~FakeJni();
  FakeJni(const FakeJni&) = delete;
  FakeJni& operator=(const FakeJni&) = delete;

  JNIEnv* env() { return &env_; }
  // The object on which a native is called, and its class.
  jobject object();
  jclass object_class();

  // A Java string made from modified UTF-8 bytes.
  jstring NewString(const std::string& utf8);
  // The bytes of a string the native answered; "<null>" reads as a failure.
  static std::string Utf8(jstring str);

  // Fields of the object's class, beyond those of the class tarnwick.
  void DeclareField(const std::string& name, const std::string& signature, bool is_static);
  // Takes a field out of the class: its lookup finds nothing.
  void RemoveField(const std::string& name);
  // From now on GetStringUTFChars and GetStringChars give no characters and
  // leave OutOfMemoryError pending, as when the JVM cannot make the copy.
  void FailStringTakes() { fail_takes_ = true; }

  const std::vector<FieldWrite>& field_writes() const { return field_writes_; }
  // Every field lookup as "name sig", in order, found or not.
  const std::vector<std::string>& field_lookups() const { return field_lookups_; }
  // The string answers the native made with NewStringUTF, in order.
  const std::vector<std::string>& answers() const { return answers_; }
  // How many answers NewStringUTF got that are not valid modified UTF-8
  // (the JVM builds a String from them that equals nothing it was meant to).
  int invalid_answers() const { return invalid_answers_; }
  // How many takes were outstanding when NewStringUTF made this string: an
  // answer is made only after every string taken has been released.
  int held_when_made(jstring str) const;

  int takes() const { return takes_; }
  int releases() const { return releases_; }
  // Takes that were never given back.
  int outstanding() const { return static_cast<int>(held_.size()); }
  // Releases that passed a string or pointer the take did not hand out, or
  // used the release function of the other kind.
  int mismatched_releases() const { return mismatched_; }
  // Whether any call but a release reached the table while an error was pending.
  bool called_while_pending() const { return called_while_pending_; }
  bool exception_pending() const { return !pending_.empty(); }
  // The class name of the pending error ("java/lang/NoSuchFieldError"), or "".
  const std::string& pending_error() const { return pending_; }
  void set_exception_pending(bool pending) { pending_ = pending ? "java/lang/Error" : ""; }

 private:
  enum class Kind { kUtf8, kUtf16 };
  struct Held {
    jstring str;
    const void* chars;
    std::size_t bytes;
    Kind kind;
  };
  struct Field {
    std::string name;
    std::string signature;
    bool is_static;
    bool removed;
  };
  static FakeJni* Self(JNIEnv* env);
  void NoteCall();
  const std::string& StringOf(jstring str, const char* function) const;
  const Field& FieldOf(jfieldID id, bool is_static, const char* function) const;
  void CheckClass(jclass cls, const char* function) const;
  void CheckObject(jobject obj, const char* function) const;
  jfieldID Lookup(jclass cls, const char* name, const char* sig, bool is_static, const char* function);
  void Release(jstring str, const void* chars, Kind kind);

  static const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy);
  static void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* chars);
  static const jchar* JNICALL GetStringChars(JNIEnv* env, jstring str, jboolean* is_copy);
  static void JNICALL ReleaseStringChars(JNIEnv* env, jstring str, const jchar* chars);
  static jsize JNICALL GetStringLength(JNIEnv* env, jstring str);
  static jstring JNICALL NewStringUTF(JNIEnv* env, const char* utf);
  static jclass JNICALL GetObjectClass(JNIEnv* env, jobject obj);
  static jfieldID JNICALL GetStaticFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig);
  static void JNICALL SetStaticLongField(JNIEnv* env, jclass cls, jfieldID id, jlong value);
  static jfieldID JNICALL GetFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig);
  static void JNICALL SetObjectField(JNIEnv* env, jobject obj, jfieldID id, jobject value);

  JNINativeInterface_ table_;
  JNIEnv env_;
  // Distinct addresses that stand for the object and its class.
  char object_tag_ = 'o';
  char class_tag_ = 'c';
  std::vector<std::unique_ptr<std::string>> strings_;
  std::vector<std::pair<jstring, int>> made_;  // NewStringUTF results, with the takes then held
  std::deque<Field> fields_;  // a deque keeps the addresses handed out as field IDs
  std::vector<Held> held_;
  std::vector<FieldWrite> field_writes_;
  std::vector<std::string> field_lookups_;
  std::vector<std::string> answers_;
  int invalid_answers_ = 0;
  int takes_ = 0;
  int releases_ = 0;
  int mismatched_ = 0;
  bool fail_takes_ = false;
  std::string pending_;
  bool called_while_pending_ = false;
};

// The UTF-16 units of modified UTF-8 bytes, as the JVM holds the string.
// Bytes that form no character read as U+FFFD each.
std::u16string FakeJniUtf16(const std::string& utf8);
