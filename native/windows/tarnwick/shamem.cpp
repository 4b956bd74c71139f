// ShaMemCreate ... ShaMemFree: one text in a named file mapping backed by
// the paging file. ShaMemCreate keeps its handle open and hands it to Java
// through the static field hid; the handle natives work on that handle.
//
// Inputs that do not fit are refused with "6", a code no Windows call of
// these natives answers: a null string, a value of size bytes or more (no
// zero byte would end it), a size larger than the view's committed part, and
// a mapping text longer than a read answer holds or not ended within that
// part. Nothing is cut.
#include <windows.h>

#include <jni.h>

#include <cstdint>
#include <cstring>

#include "java_fields.h"
#include "jni_string.h"
#include "shamem_core.h"

namespace {

using shamem::kAnswerSize;

constexpr char kOk[] = "0";
constexpr char kRefused[] = "6";
constexpr DWORD kViewAccess = FILE_MAP_READ | FILE_MAP_WRITE;

// The handle that Java keeps in a long: its low 32 bits.
HANDLE HandleOf(jlong value) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

// The bytes of the view at base that may be touched: its committed pages
// from the start. A mapping that another process made with SEC_RESERVE has
// reserved pages too, and touching one of them is an access violation.
std::size_t CommittedLength(const char* base) {
  std::size_t length = 0;
  MEMORY_BASIC_INFORMATION info;
  while (VirtualQuery(base + length, &info, sizeof(info)) == sizeof(info) && info.AllocationBase == base &&
         info.State == MEM_COMMIT && info.RegionSize > 0) {
    length += info.RegionSize;
  }
  return length;
}

// A whole view of a mapping, unmapped when the scope ends unless Unmap ran.
class View {
 public:
  explicit View(HANDLE mapping) : base_(static_cast<char*>(MapViewOfFile(mapping, kViewAccess, 0, 0, 0))) {
    if (base_ != nullptr) length_ = CommittedLength(base_);
  }
  ~View() {
    if (base_ != nullptr) UnmapViewOfFile(base_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  bool mapped() const { return base_ != nullptr; }
  char* base() const { return base_; }
  // The bytes of the view that may be touched; 0 when unknown.
  std::size_t length() const { return length_; }
  bool Unmap() {
    char* base = base_;
    base_ = nullptr;
    return UnmapViewOfFile(base) != FALSE;
  }

 private:
  char* base_;
  std::size_t length_ = 0;
};

// A mapping handle that this call opened, closed when the scope ends.
class Mapping {
 public:
  explicit Mapping(HANDLE handle) : handle_(handle) {}
  ~Mapping() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  HANDLE get() const { return handle_; }
  // Hands the handle over to the caller; it stays open.
  HANDLE Keep() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Zeroes `size` bytes of the view and stores the value. The codes are those
// of the calling native for a failed view and a failed unmapping.
const char* StoreText(HANDLE mapping, uint32_t size, const char* value, const char* view_failed,
                      const char* unmap_failed) {
  View view(mapping);
  if (!view.mapped()) return view_failed;
  if (size > view.length()) return kRefused;  // the zeroing would pass the view's end
  shamem::StoreText(view.base(), size, value, std::strlen(value));
  return view.Unmap() ? kOk : unmap_failed;
}

// Forms "0" and the mapping's text in `answer`, or a code.
void ReadText(HANDLE mapping, char (&answer)[kAnswerSize], const char* view_failed, const char* unmap_failed) {
  View view(mapping);
  const char* code;
  if (!view.mapped()) {
    code = view_failed;
  } else {
    const bool formed = shamem::FormReadAnswer(view.base(), view.length(), answer);
    if (!view.Unmap()) {
      code = unmap_failed;  // the text is dropped
    } else if (formed) {
      return;
    } else {
      code = kRefused;
    }
  }
  std::strcpy(answer, code);
}

bool ValueFits(const char* value, uint32_t size) {
  return value != nullptr && shamem::ValueFits(std::strlen(value), size);
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemCreate(JNIEnv* env, jobject self,
                                                                                  jstring name, jlong size,
                                                                                  jstring value) {
  const uint32_t bytes = static_cast<uint32_t>(size);
  const char* answer;
  {
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;  // the JVM's error is pending
    const JniUtfChars value_chars(env, value);
    if (value != nullptr && !value_chars) return nullptr;
    // A null name would make a mapping that nobody can find.
    if (!name_chars || !ValueFits(value_chars.get(), bytes)) {
      answer = kRefused;
    } else {
      Mapping mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name_chars.get()));
      const DWORD error = GetLastError();
      if (mapping.get() == nullptr) {
        answer = "1";
      } else if (error == ERROR_ALREADY_EXISTS) {
        answer = "4";  // the existing mapping and its text stay as they are
      } else {
        answer = StoreText(mapping.get(), bytes, value_chars.get(), "2", "3");
        if (std::strcmp(answer, kOk) == 0) {
          tarnwick::JavaFieldWriter fields(env, self);
          // A missing hid closes the handle, and the new mapping with it.
          if (!fields.WriteStaticLong("hid", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mapping.get())))) {
            return nullptr;
          }
          mapping.Keep();
        }
      }
    }
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemRead(JNIEnv* env, jobject, jstring name,
                                                                                jlong) {
  char answer[kAnswerSize];
  {
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;
    if (!name_chars) {
      std::strcpy(answer, kRefused);
    } else {
      const Mapping mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name_chars.get()));
      if (mapping.get() == nullptr) {
        std::strcpy(answer, "4");
      } else {
        ReadText(mapping.get(), answer, "7", "8");
      }
    }
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemWrite(JNIEnv* env, jobject, jstring name,
                                                                                 jlong size, jstring value) {
  const uint32_t bytes = static_cast<uint32_t>(size);
  const char* answer;
  {
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;
    const JniUtfChars value_chars(env, value);
    if (value != nullptr && !value_chars) return nullptr;
    if (!name_chars || !ValueFits(value_chars.get(), bytes)) {
      answer = kRefused;
    } else {
      const Mapping mapping(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name_chars.get()));
      answer = mapping.get() == nullptr ? "1" : StoreText(mapping.get(), bytes, value_chars.get(), "2", "3");
    }
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemGet(JNIEnv* env, jobject, jlong handle,
                                                                               jstring, jlong) {
  char answer[kAnswerSize];
  ReadText(HandleOf(handle), answer, "7", "8");
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemSet(JNIEnv* env, jobject, jlong handle,
                                                                               jstring, jlong size, jstring value) {
  const uint32_t bytes = static_cast<uint32_t>(size);
  const char* answer;
  {
    const JniUtfChars value_chars(env, value);
    if (value != nullptr && !value_chars) return nullptr;
    answer = ValueFits(value_chars.get(), bytes) ? StoreText(HandleOf(handle), bytes, value_chars.get(), "7", "8")
                                                 : kRefused;
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ShaMemFree(JNIEnv* env, jobject, jlong handle) {
  return env->NewStringUTF(CloseHandle(HandleOf(handle)) ? "0" : "1");
}
