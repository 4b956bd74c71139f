// The system-query natives: names and directories of the machine, files,
// windows and processes. Strings are taken in an inner scope, so that they
// are released before the answer is made.
#include <windows.h>
#include <tlhelp32.h>

#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "api_error.h"
#include "java_fields.h"
#include "jni_string.h"
#include "system_query_calls.h"
#include "value_text.h"

namespace tarnwick {

// The entries are filled by position, so their order must follow the members of SystemQueryCalls.
// CloseHandle stands twice because snapshots and files are closed through separate entries, and
// replacing one leaves the other alone.
SystemQueryCalls g_system_query_calls = {
    &GetSystemDirectoryA, &GetWindowsDirectoryA, &GetDiskFreeSpaceExA, &CreateToolhelp32Snapshot, &Process32First, &Process32Next, &CloseHandle,
    &CreateFileA, &CloseHandle,
};

}  // namespace tarnwick

namespace {

using tarnwick::g_system_query_calls;

constexpr char kError[] = "errore";
constexpr char kDone[] = "OK";
// Names, directories and numbers.
constexpr DWORD kNameSize = 80;
// FormatApiError texts.
constexpr std::size_t kErrorTextSize = 512;
constexpr std::size_t kCommandLineSize = 1024;

// Answers a name that a Win32 call put into an 80-byte buffer, or "errore".
template <typename Fill>
jstring NameAnswer(JNIEnv* env, Fill fill) {
  // The buffer starts uninitialised, so fill may answer true only after it has left a
  // zero-terminated text there; on false the content is never read.
  char name[kNameSize];
  if (!fill(name)) return env->NewStringUTF(kError);
  return env->NewStringUTF(name);
}

// A memory block of the C library, freed when the scope ends.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

// Answers "OK" once the version was read, even when a field was missing: that case is told through
// field_missing, and PathWithFields then drops the answer. Version 10.0.19041.1 arrives as MS
// 0x000A0000 and LS 0x4A610001, whose high and low words give 10, 0, 19041 and 1.
const char* ReadFileVersion(JNIEnv* env, jobject self, const char* path, bool* field_missing) {
  const DWORD size = GetFileVersionInfoSizeA(path, nullptr);
  if (size == 0) return kError;
  // VerQueryValueA sets fixed to an address inside this block, so the block has to outlive the
  // field writes below.
  const std::unique_ptr<void, FreeBlock> block(std::malloc(size));
  if (!block || !GetFileVersionInfoA(path, 0, size, block.get())) return kError;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.get(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return kError;
  }
  tarnwick::JavaFieldWriter fields(env, self);
  // The chain stops at the first write that fails, so no further field is tried while the JVM's
  // error is pending.
  if (!fields.WriteStaticLong("dwMajorVersion", HIWORD(fixed->dwFileVersionMS)) ||
      !fields.WriteStaticLong("dwMinorVersion", LOWORD(fixed->dwFileVersionMS)) ||
      !fields.WriteStaticLong("dwBuildNumber", HIWORD(fixed->dwFileVersionLS)) ||
      !fields.WriteStaticLong("dwRevision", LOWORD(fixed->dwFileVersionLS))) {
    *field_missing = true;
  }
  return kDone;
}

// The sizes go through the 64-bit writer because a disk easily passes 4 GiB, which 32 bits cannot
// hold. The first figure is what the caller may use and can be smaller than the total free space
// when quotas apply.
const char* ReadDiskFreeSpace(JNIEnv* env, jobject self, const char* directory, bool* field_missing) {
  ULARGE_INTEGER free_to_caller, total, total_free;
  if (!g_system_query_calls.get_disk_free_space_ex(directory, &free_to_caller, &total, &total_free)) return kError;
  tarnwick::JavaFieldWriter fields(env, self);
  if (!fields.WriteStaticLong64("FreeBytesAvailable", static_cast<int64_t>(free_to_caller.QuadPart)) ||
      !fields.WriteStaticLong64("TotalNumberOfBytes", static_cast<int64_t>(total.QuadPart)) ||
      !fields.WriteStaticLong64("TotalNumberOfFreeBytes", static_cast<int64_t>(total_free.QuadPart))) {
    *field_missing = true;
  }
  return kDone;
}

// Natives of one path that write fields: null when a field was missing (the
// JVM's error is then pending), else "OK" or "errore".
template <typename Work>
jstring PathWithFields(JNIEnv* env, jobject self, jstring path, Work work) {
  const char* answer;
  {
    const JniUtfChars chars(env, path);
    if (path != nullptr && !chars) return nullptr;
    bool field_missing = false;
    // A null path never reaches work; it is answered "errore" with no field written.
    answer = chars ? work(env, self, chars.get(), &field_missing) : kError;
    // This has to come before NewStringUTF, which must not be called while a JVM error is pending.
    if (field_missing) return nullptr;
  }
  return env->NewStringUTF(answer);
}

// A snapshot handle, closed through the call table.
class Snapshot {
 public:
  Snapshot() : handle_(g_system_query_calls.create_toolhelp32_snapshot(TH32CS_SNAPPROCESS, 0)) {}
  ~Snapshot() {
    // FindChild forms its error texts while the snapshot is still alive, so this close cannot
    // replace the last error they report.
    if (valid()) g_system_query_calls.close_snapshot(handle_);
  }
  // A copy would close the same handle a second time.
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  // CreateToolhelp32Snapshot reports failure with INVALID_HANDLE_VALUE, not null; both are
  // refused, so neither is walked or closed.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Fills `answer` with the first child of `parent` in the snapshot's order,
// "0" when there is none, or a FormatApiError text.
void FindChild(uint32_t parent, char (&answer)[kErrorTextSize]) {
  // Set in advance, this answer stands when the walk ends without a match; the error paths and a
  // found child overwrite it.
  std::strcpy(answer, "0");
  const Snapshot snapshot;
  if (!snapshot.valid()) {
    tarnwick::FormatApiError("Errore CreateToolhelp32Snapshot", answer, sizeof(answer));
    return;
  }
  PROCESSENTRY32 entry;
  std::memset(&entry, 0, sizeof(entry));
  // Process32First fails unless dwSize holds the record's size beforehand, and the memset above
  // would wipe it if it came later.
  entry.dwSize = sizeof(PROCESSENTRY32);
  // Nine 4-byte members and a 260-byte name make 36 + 260 = 296. The figure holds for a 32-bit
  // ANSI build; 64-bit pointers or the wide-character record change the size and stop the
  // compilation here.
  static_assert(sizeof(PROCESSENTRY32) == 296, "the record of the ANSI walk");
  if (!g_system_query_calls.process32_first(snapshot.get(), &entry)) {
    tarnwick::FormatApiError("Errore Process32First", answer, sizeof(answer));
    return;
  }
  do {
    // Only direct children count, and the walk stops at the first one, so further children of the
    // same parent are not reported.
    if (entry.th32ParentProcessID == parent) {
      std::snprintf(answer, kNameSize, "%li", static_cast<long>(entry.th32ProcessID));
      return;
    }
  } while (g_system_query_calls.process32_next(snapshot.get(), &entry));
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetUserName(JNIEnv* env, jobject) {
  return NameAnswer(env, [](char* name) {
    // The size goes in as the buffer's capacity, terminating zero included, so 79 characters fit.
    // A longer name makes the call itself return FALSE, which is why no length test follows as it
    // does for the directories.
    DWORD size = kNameSize;
    return GetUserNameA(name, &size) != FALSE;
  });
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetComputerName(JNIEnv* env, jobject) {
  return NameAnswer(env, [](char* name) {
    DWORD size = kNameSize;
    return GetComputerNameA(name, &size) != FALSE;
  });
}

// A path of 80 bytes or more is refused, not cut: the call then answers the
// size it needs.
extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetSystemDirectory(JNIEnv* env, jobject) {
  return NameAnswer(env, [](char* name) {
    const UINT length = g_system_query_calls.get_system_directory(name, kNameSize);
    // On success the length excludes the terminating zero, so 79 is the largest accepted. A path
    // of 80 characters makes the call return 81 and is refused, as is the 0 of a failed call.
    return length != 0 && length < kNameSize;
  });
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetWindowsDirectory(JNIEnv* env, jobject) {
  return NameAnswer(env, [](char* name) {
    const UINT length = g_system_query_calls.get_windows_directory(name, kNameSize);
    // The same rule as for the system directory: "C:\Windows" returns 10 and passes, while 0 or a
    // needed size above 80 gives "errore".
    return length != 0 && length < kNameSize;
  });
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_IsLocked(JNIEnv* env, jobject, jstring path) {
  // The answer is "SI" unless the open succeeds, so a null path, a missing file and a denied
  // access all count as locked, not just a file that another process holds. OPEN_EXISTING keeps
  // the test from creating the file.
  bool locked = true;
  {
    const JniUtfChars chars(env, path);
    if (path != nullptr && !chars) return nullptr;
    if (chars) {
      // Nothing is written: the handle only shows that writing would be allowed.
      HANDLE file = g_system_query_calls.create_file(chars.get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        // Closed at once, so that the probe itself does not get in the way of a later open.
        g_system_query_calls.close_file(file);
        locked = false;
      }
    }
  }
  return env->NewStringUTF(locked ? "SI" : "NO");
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_FindWindow(JNIEnv* env, jobject,
                                                                                jstring class_name, jstring title) {
  bool found = false;
  {
    const JniUtfChars class_chars(env, class_name);
    if (class_name != nullptr && !class_chars) return nullptr;
    const JniUtfChars title_chars(env, title);
    if (title != nullptr && !title_chars) return nullptr;
    // Both strings must be given. A null class or title is answered "NO" without a search,
    // although FindWindowA would take a null as a wildcard; only the empty title is turned into
    // one.
    if (class_chars && title_chars) {
      // The empty title matches any title.
      const char* wanted_title = title_chars.get()[0] == '\0' ? nullptr : title_chars.get();
      found = FindWindowA(class_chars.get(), wanted_title) != nullptr;
    }
  }
  return env->NewStringUTF(found ? "SI" : "NO");
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFileVersion(JNIEnv* env, jobject self,
                                                                                    jstring path) {
  return PathWithFields(env, self, path, ReadFileVersion);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(JNIEnv* env, jobject self,
                                                                                      jstring directory) {
  return PathWithFields(env, self, directory, ReadDiskFreeSpace);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_Rename(JNIEnv* env, jobject, jstring from,
                                                                            jstring to) {
  char answer[kErrorTextSize];
  std::memset(answer, 0, sizeof(answer));
  {
    const JniUtfChars from_chars(env, from);
    if (from != nullptr && !from_chars) return nullptr;
    const JniUtfChars to_chars(env, to);
    if (to != nullptr && !to_chars) return nullptr;
    if (!from_chars || !to_chars) {
      // No path to move: told as the system tells a bad argument.
      SetLastError(ERROR_INVALID_PARAMETER);
      tarnwick::FormatApiError("MoveFile", answer, sizeof(answer));
    } else if (MoveFileA(from_chars.get(), to_chars.get())) {
      std::strcpy(answer, kDone);
    } else {
      // Formed inside the scope, before the strings are released, so that the release cannot
      // disturb the last error of MoveFileA.
      tarnwick::FormatApiError("MoveFile", answer, sizeof(answer));
    }
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetCurrentProcessID(JNIEnv* env, jobject) {
  char answer[kNameSize];
  std::snprintf(answer, sizeof(answer), "%li", static_cast<long>(GetCurrentProcessId()));
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetCurrentCommandLine(JNIEnv* env, jobject) {
  // A longer command line is answered by its first 1023 characters.
  char answer[kCommandLineSize];
  const char* line = GetCommandLineA();
  // The line is passed as an argument of "%s", not as the format, so percent signs in it are
  // copied as they stand.
  std::snprintf(answer, sizeof(answer), "%s", line != nullptr ? line : "");
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetProcessChild(JNIEnv* env, jobject,
                                                                                     jstring process_id) {
  char answer[kErrorTextSize];
  {
    const JniUtfChars chars(env, process_id);
    if (process_id != nullptr && !chars) return nullptr;
    if (!chars) {
      // No system call has failed here, so the last error is set by hand right before the text is
      // formed from it.
      SetLastError(ERROR_INVALID_PARAMETER);
      tarnwick::FormatApiError("GetProcessChild", answer, sizeof(answer));
    } else {
      // FindChild fills the answer on each of its paths, which the uninitialised buffer relies on.
      FindChild(tarnwick::DecimalLikeAtol(chars.get()), answer);
    }
  }
  return env->NewStringUTF(answer);
}
