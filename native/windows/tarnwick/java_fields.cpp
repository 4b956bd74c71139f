/*
 * Each write takes the cached class, looks up the field, then stores the value; the first failure
 * sets a flag that stops later writes before they reach JNI.
 */
#include "java_fields.h"

namespace tarnwick {

// Tests failed_ as well as class_, because a failed field lookup leaves a valid class behind that
// must no longer be used.
jclass JavaFieldWriter::Class() {
  if (class_ == nullptr && !failed_) {
    class_ = env_->GetObjectClass(object_);
    if (class_ == nullptr) failed_ = true;
  }
  return failed_ ? nullptr : class_;
}

bool JavaFieldWriter::WriteStaticLong(const char* name, uint32_t value) {
  return WriteStaticLong64(name, static_cast<int64_t>(value));
}

bool JavaFieldWriter::WriteStaticLong64(const char* name, int64_t value) {
  jclass cls = Class();
  if (cls == nullptr) return false;
  jfieldID field = env_->GetStaticFieldID(cls, name, "J");
  if (field == nullptr) {
    failed_ = true;
    return false;
  }
  env_->SetStaticLongField(cls, field, static_cast<jlong>(value));
  return true;
}

bool JavaFieldWriter::WriteString(const char* name, const char* utf8) {
  jclass cls = Class();
  if (cls == nullptr) return false;
  jfieldID field = env_->GetFieldID(cls, name, "Ljava/lang/String;");
  if (field == nullptr) {
    failed_ = true;
    return false;
  }
  // Created only after the field is found, since NewStringUTF must not run while a lookup error is
  // pending.
  jstring value = env_->NewStringUTF(utf8);
  if (value == nullptr) {  // the JVM's OutOfMemoryError is pending
    failed_ = true;
    return false;
  }
  env_->SetObjectField(object_, field, value);
  return true;
}

}  // namespace tarnwick
