// A stand-in for the Java runtime's javaw.exe: it records how it was started
// and ends with the exit code it is told, so that a test can check the
// launcher's command line and current directory without a Java runtime.
//
// STANDIN_RECORD_FILE names the record file (default: standin-record.txt
// beside this program); STANDIN_EXIT_CODE gives the exit code (default 0);
// STANDIN_SLEEP_MS keeps it running that long before it ends.
// The record holds the raw command line, the current directory and the
// arguments as the C runtime split them, one per line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class File {
 public:
  explicit File(const char* path) : f_(std::fopen(path, "wb")) {}
  ~File() {
    if (f_) std::fclose(f_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* get() const { return f_; }

 private:
  FILE* f_;
};

bool RecordPath(char (&out)[MAX_PATH]) {
  DWORD n = GetEnvironmentVariableA("STANDIN_RECORD_FILE", out, sizeof(out));
  if (n > 0 && n < sizeof(out)) return true;
  n = GetModuleFileNameA(nullptr, out, sizeof(out));
  if (n == 0 || n >= sizeof(out)) return false;
  char* slash = std::strrchr(out, '\\');
  const char name[] = "standin-record.txt";
  const size_t dirLength = slash ? static_cast<size_t>(slash - out + 1) : 0;
  if (dirLength + sizeof(name) > sizeof(out)) return false;
  std::memcpy(out + dirLength, name, sizeof(name));
  return true;
}

int NumberFromEnvironment(const char* name) {
  char text[32];
  const DWORD n = GetEnvironmentVariableA(name, text, sizeof(text));
  if (n == 0 || n >= sizeof(text)) return 0;
  return std::atoi(text);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof(directory), directory);
  if (RecordPath(path)) {
    File record(path);
    if (record.get()) {
      std::fprintf(record.get(), "command line: %s\n", GetCommandLineA());
      std::fprintf(record.get(), "current directory: %s\n", directory);
      for (int i = 0; i < __argc; ++i) std::fprintf(record.get(), "argv[%d]: %s\n", i, __argv[i]);
    }
  }
  const int sleep = NumberFromEnvironment("STANDIN_SLEEP_MS");
  if (sleep > 0) Sleep(static_cast<DWORD>(sleep));
  return NumberFromEnvironment("STANDIN_EXIT_CODE");
}
