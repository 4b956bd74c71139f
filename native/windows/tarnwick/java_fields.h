// Writes fields of the Java class tarnwick from a native.
#pragma once

#include <jni.h>

#include <cstdint>

namespace tarnwick {

// Writes fields of the class of the object a native was called on, one
// after the other in the order of the calls. The class is taken from the
// object at the first write; each field is looked up by name right before
// its write, and no identifier is kept beyond this writer.
//
// A lookup that finds no field ends the writing: what was written stays,
// every later write makes no JNI call and answers false, and the JVM's error
// stays pending. The native then releases its strings and answers null
// without a further JNI call, so that the Java caller receives that error.
class JavaFieldWriter {
 public:
  JavaFieldWriter(JNIEnv* env, jobject object) : env_(env), object_(object) {}
  JavaFieldWriter(const JavaFieldWriter&) = delete;
  JavaFieldWriter& operator=(const JavaFieldWriter&) = delete;

  // A static long field from a 32-bit system quantity (version numbers,
  // flags, handles), widened without sign: 0x80000000 reads as 2147483648.
  bool WriteStaticLong(const char* name, uint32_t value);
  // A static long field from a quantity that is 64-bit already.
  bool WriteStaticLong64(const char* name, int64_t value);
  // An instance String field of the object, the value a new string.
  bool WriteString(const char* name, const char* utf8);

  // Whether a lookup failed (or the JVM gave no class or string); the JVM's
  // error is then pending.
  bool failed() const { return failed_; }

 private:
  jclass Class();

  JNIEnv* env_;
  jobject object_;
  jclass class_ = nullptr;
  bool failed_ = false;
};

}  // namespace tarnwick
