// A stand-in for the Java runtime's javaw.exe: it records how it was started
// and ends with the exit code it is told, so that a test can check the
// launcher's command line and current directory without a Java runtime.
//
// STANDIN_RECORD_FILE names the record file (default: standin-record.txt
// beside this program); STANDIN_EXIT_CODE gives the exit code (default 0);
// STANDIN_SLEEP_MS keeps it running that long before it ends.
// STANDIN_BROADCAST=fontchange or environment makes it broadcast
// WM_FONTCHANGE, or WM_SETTINGCHANGE with "Environment", with SendMessageA
// to every top-level window before it ends, as a setup program does; the
// record then gets "broadcast: <ms>" with the time the broadcast took. A
// broadcast that has not returned after STANDIN_BROADCAST_LIMIT_MS (default
// 60000) records "broadcast: hung" and ends the program with exit code 99.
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

// The record of this run, kept for the broadcast's lines.
char g_record_path[MAX_PATH];
bool g_have_record = false;

void AppendRecord(const char* line) {
  if (!g_have_record) return;
  FILE* f = std::fopen(g_record_path, "ab");
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", line);
  std::fclose(f);
}

HANDLE g_broadcast_done = nullptr;
DWORD g_broadcast_limit = 60000;

DWORD WINAPI BroadcastWatch(void*) {
  if (WaitForSingleObject(g_broadcast_done, g_broadcast_limit) == WAIT_OBJECT_0) return 0;
  AppendRecord("broadcast: hung");
  ExitProcess(99);
}

// A broadcast as a setup program makes it: it waits for every top-level
// window of the machine.
void Broadcast(const char* kind) {
  const bool environment = std::strcmp(kind, "environment") == 0;
  if (!environment && std::strcmp(kind, "fontchange") != 0) return;
  const int limit = NumberFromEnvironment("STANDIN_BROADCAST_LIMIT_MS");
  if (limit > 0) g_broadcast_limit = static_cast<DWORD>(limit);
  g_broadcast_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE watch = g_broadcast_done != nullptr ? CreateThread(nullptr, 0, &BroadcastWatch, nullptr, 0, nullptr) : nullptr;
  const DWORD start = GetTickCount();
  if (environment) {
    SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"));
  } else {
    SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  }
  char line[64];
  std::snprintf(line, sizeof(line), "broadcast: %lu", static_cast<unsigned long>(GetTickCount() - start));
  if (g_broadcast_done != nullptr) SetEvent(g_broadcast_done);
  AppendRecord(line);
  if (watch != nullptr) {
    WaitForSingleObject(watch, INFINITE);
    CloseHandle(watch);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof(directory), directory);
  if (RecordPath(path)) {
    std::memcpy(g_record_path, path, sizeof(path));
    g_have_record = true;
    File record(path);
    if (record.get()) {
      std::fprintf(record.get(), "command line: %s\n", GetCommandLineA());
      std::fprintf(record.get(), "current directory: %s\n", directory);
      for (int i = 0; i < __argc; ++i) std::fprintf(record.get(), "argv[%d]: %s\n", i, __argv[i]);
    }
  }
  char broadcast[32];
  const DWORD n = GetEnvironmentVariableA("STANDIN_BROADCAST", broadcast, sizeof(broadcast));
  if (n > 0 && n < sizeof(broadcast)) Broadcast(broadcast);
  const int sleep = NumberFromEnvironment("STANDIN_SLEEP_MS");
  if (sleep > 0) Sleep(static_cast<DWORD>(sleep));
  return NumberFromEnvironment("STANDIN_EXIT_CODE");
}
