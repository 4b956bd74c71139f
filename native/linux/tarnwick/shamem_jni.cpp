// System V and JNI half of the shared-memory natives. Each native takes its
// strings in an inner scope, so they are given back before the answer is
// made; a failed field lookup returns null at once with the JVM's error
// pending.
#include "shamem_jni.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "jni_string.h"
#include "shamem_core.h"

namespace shamem_jni {

namespace {

using namespace shamem;

// Owner only, like the default security of the Windows named mappings.
constexpr int kMode = 0600;

// A segment attached for the length of one call.
class Attachment {
 public:
  explicit Attachment(int id) : base_(shmat(id, nullptr, 0)) {
    if (base_ == reinterpret_cast<void*>(-1)) {
      base_ = nullptr;
      return;
    }
    shmid_ds info;
    if (shmctl(id, IPC_STAT, &info) == 0) length_ = info.shm_segsz;
  }
  ~Attachment() {
    if (base_ != nullptr) shmdt(base_);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  bool attached() const { return base_ != nullptr; }
  char* base() const { return static_cast<char*>(base_); }
  // The segment's size; 0 when it could not be learnt, so nothing is touched.
  size_t length() const { return length_; }
  // Detaches now; false when shmdt failed.
  bool Detach() {
    void* base = base_;
    base_ = nullptr;
    return shmdt(base) == 0;
  }

 private:
  void* base_;
  size_t length_ = 0;
};

// shmget of an existing segment; answers the id or -1 with `*code` set.
int Lookup(const char* key_text, size_t size, const char** code) {
  int32_t key;
  if (!ParseKey(key_text, &key)) {
    *code = kInvalid;
    return -1;
  }
  const int id = shmget(key, size, kMode);
  if (id < 0) *code = CodeForLookupErrno(errno);
  return id;
}

// Zeroes `size` bytes of the attached segment and stores the value.
const char* StoreAndDetach(Attachment& segment, size_t size, const char* value) {
  if (!segment.attached()) return kAttachFailed;
  if (size > segment.length()) return kInvalid;  // resized under us, or unknown
  StoreText(segment.base(), size, value, std::strlen(value));
  return segment.Detach() ? kOk : kDetachFailed;
}

const char* WriteSegment(const char* key_text, jlong size, const char* value) {
  const size_t bytes = SizeForThisBuild(size);
  if (value == nullptr || !ValueFits(std::strlen(value), bytes)) return kInvalid;
  const char* code = kOk;
  const int id = Lookup(key_text, bytes, &code);
  if (id < 0) return code;
  Attachment segment(id);
  return StoreAndDetach(segment, bytes, value);
}

void ReadSegment(const char* key_text, jlong size, char (&answer)[kAnswerSize]) {
  const char* code = kOk;
  const int id = Lookup(key_text, SizeForThisBuild(size), &code);
  if (id >= 0) {
    Attachment segment(id);
    if (!segment.attached()) {
      code = kAttachFailed;
    } else {
      const bool formed = FormReadAnswer(segment.base(), segment.length(), answer);
      if (!segment.Detach()) {
        code = kDetachFailed;  // the text is dropped
      } else if (formed) {
        return;
      } else {
        code = kInvalid;
      }
    }
  }
  std::memcpy(answer, code, 2);
}

// Makes the segment and stores the value; answers its id, or -1 with `*code`
// set and nothing left behind.
int CreateSegment(const char* key_text, jlong size, const char* value, const char** code) {
  const size_t bytes = SizeForThisBuild(size);
  int32_t key;
  if (!ParseKey(key_text, &key) || value == nullptr || !ValueFits(std::strlen(value), bytes)) {
    *code = kInvalid;
    return -1;
  }
  const int id = shmget(key, bytes, IPC_CREAT | IPC_EXCL | kMode);
  if (id < 0) {
    *code = CodeForLookupErrno(errno);
    return -1;
  }
  Attachment segment(id);
  *code = StoreAndDetach(segment, bytes, value);
  if (*code != kOk) {
    shmctl(id, IPC_RMID, nullptr);
    return -1;
  }
  return id;
}

}  // namespace

jstring Create(JNIEnv* env, jobject self, jstring key, jlong size, jstring value) {
  jclass cls = env->GetObjectClass(self);
  if (cls == nullptr) return nullptr;
  const char* code = kOk;
  {
    JniUtfChars key_chars(env, key);
    if (key != nullptr && !key_chars) return nullptr;
    JniUtfChars value_chars(env, value);
    if (value != nullptr && !value_chars) return nullptr;
    const int id = CreateSegment(key_chars.get(), size, value_chars.get(), &code);
    if (id >= 0) {
      jfieldID hid = env->GetStaticFieldID(cls, "hid", "J");
      if (hid == nullptr) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;  // NoSuchFieldError pending for the caller
      }
      env->SetStaticLongField(cls, hid, static_cast<jlong>(id));
    }
  }
  return env->NewStringUTF(code);
}

jstring Read(JNIEnv* env, jobject, jstring key, jlong size) {
  char answer[kAnswerSize];
  {
    JniUtfChars key_chars(env, key);
    if (key != nullptr && !key_chars) return nullptr;
    ReadSegment(key_chars.get(), size, answer);
  }
  return env->NewStringUTF(answer);
}

jstring Write(JNIEnv* env, jobject, jstring key, jlong size, jstring value) {
  const char* code;
  {
    JniUtfChars key_chars(env, key);
    if (key != nullptr && !key_chars) return nullptr;
    JniUtfChars value_chars(env, value);
    if (value != nullptr && !value_chars) return nullptr;
    code = WriteSegment(key_chars.get(), size, value_chars.get());
  }
  return env->NewStringUTF(code);
}

jstring GetHandle(JNIEnv* env, jobject self, jstring key, jlong size) {
  jclass cls = env->GetObjectClass(self);
  if (cls == nullptr) return nullptr;
  const char* code = kOk;
  {
    JniUtfChars key_chars(env, key);
    if (key != nullptr && !key_chars) return nullptr;
    const int id = Lookup(key_chars.get(), SizeForThisBuild(size), &code);
    if (id >= 0) {
      Attachment segment(id);
      if (!segment.attached()) {
        code = kAttachFailed;
      } else if (!segment.Detach()) {
        code = kDetachFailed;
      } else {
        jfieldID hidtmp = env->GetStaticFieldID(cls, "hidtmp", "J");
        if (hidtmp == nullptr) return nullptr;  // NoSuchFieldError pending
        env->SetStaticLongField(cls, hidtmp, static_cast<jlong>(id));
      }
    }
  }
  return env->NewStringUTF(code);
}

jstring Get(JNIEnv* env, jobject self, jlong, jstring key, jlong size) {
  return Read(env, self, key, size);
}

jstring Set(JNIEnv* env, jobject self, jlong, jstring key, jlong size, jstring value) {
  return Write(env, self, key, size, value);
}

jstring Free(JNIEnv* env, jobject, jlong handle) {
  const int id = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(handle)));
  const char* code = shmctl(id, IPC_RMID, nullptr) == 0 ? kOk : CodeForFreeErrno(errno);
  return env->NewStringUTF(code);
}

}  // namespace shamem_jni
