// Is64Bit: asks the probe library _bitprobe64.dll whether Windows is 64-bit.
// The probe imports GetSystemWow64DirectoryA, which this library must not:
// on a Windows without it only the probe fails to load.
#include <windows.h>

#include <jni.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kProbeFile[] = "_bitprobe64.dll";

// The probe's full path, in the folder of this library itself: a bare name
// would be searched for in the current directory and the PATH as well,
// where anyone may have left a library of that name. False when the path
// does not fit; a cut path could name another file.
bool ProbePath(char (&path)[MAX_PATH]) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ProbePath), &self)) {
    return false;
  }
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  char* slash = std::strrchr(path, '\\');
  char* other = std::strrchr(path, '/');
  if (other != nullptr && (slash == nullptr || other > slash)) slash = other;
  if (slash == nullptr) return false;
  const std::size_t folder = static_cast<std::size_t>(slash - path) + 1;
  if (folder + sizeof(kProbeFile) > MAX_PATH) return false;
  std::memcpy(path + folder, kProbeFile, sizeof(kProbeFile));
  return true;
}

// A loaded library, freed when it goes.
class Library {
 public:
  explicit Library(const char* path) : module_(LoadLibraryA(path)) {}
  ~Library() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

using ProbeFn = int (*)();

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_Is64Bit(JNIEnv* env, jobject) {
  char answer[512] = "Impossibile caricare _bitprobe64.dll.";
  char path[MAX_PATH];
  if (ProbePath(path)) {
    // The library is freed before the answer is made, on every path.
    const Library probe(path);
    if (probe.get() != nullptr) {
      auto is_64bit = reinterpret_cast<ProbeFn>(reinterpret_cast<void*>(GetProcAddress(probe.get(), "Is64Bit")));
      if (is_64bit == nullptr) {
        std::snprintf(answer, sizeof(answer), "%s", "Non trovata entry point Is64Bit() in  _bitprobe64.dll.");
      } else {
        std::snprintf(answer, sizeof(answer), "%d", is_64bit());
      }
    }
  }
  return env->NewStringUTF(answer);
}
