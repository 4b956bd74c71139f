/*
 * Writes the log records and ends the process with a last one. LogText and LogFormat pass their
 * text to WriteLog with g_szLogPath, while callers without a log directory name a path themselves.
 * WriteLog opens, appends and closes the file for each record under one process-wide lock, so no
 * handle stays open between records. When the file cannot be opened, the record goes to standard
 * output instead.
 */
#include "launcher_log.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bounded_text.h"
#include "launcher_globals.h"
#include "log_text.h"

namespace launcher {

const char kFallbackLogPath[] = "c:\\windows\\installer.log";

namespace {

// Records of the UI thread and the extraction worker never interleave. A
// Win32 critical section, made before WinMain runs, keeps the thread library
// (and its Vista-only imports) out of the program.
class LogLock {
 public:
  LogLock() { InitializeCriticalSection(&section_); }
  ~LogLock() { DeleteCriticalSection(&section_); }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;
  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

LogLock g_log_lock;

class LogLockGuard {
 public:
  LogLockGuard() { g_log_lock.Enter(); }
  ~LogLockGuard() { g_log_lock.Leave(); }
  LogLockGuard(const LogLockGuard&) = delete;
  LogLockGuard& operator=(const LogLockGuard&) = delete;
};

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

int WriteLog(const char* text, std::size_t length, const char* path) {
  // Declared before the file handle, so it is destroyed after it: the file is closed before the
  // lock is released. In the other order a second thread could try to open the file while this one
  // still holds it with share mode 0, and fail.
  LogLockGuard guard;
  FileHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file.valid()) {
    char line[kLogTextCapacity];
    FormatText(line, sizeof line, "Impossibile scrivere file di log %s\r\n", path);
    WriteStandardOutput(line, std::strlen(line));
    WriteStandardOutput(text, length);
    return 1;
  }
  SetFilePointer(file.get(), 0, nullptr, FILE_END);
  SYSTEMTIME now;
  GetLocalTime(&now);
  char prefix[kLogPrefixLength + 1];
  FormatLogPrefix({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, prefix);
  DWORD written = 0;
  WriteFile(file.get(), prefix, static_cast<DWORD>(kLogPrefixLength), &written, nullptr);
  // The answer depends on this write alone; the result of the prefix write is not looked at. A
  // short write counts as a failure too.
  BOOL ok = WriteFile(file.get(), text, static_cast<DWORD>(length), &written, nullptr);
  return (ok && written == length) ? 0 : 2;
}

unsigned long FormatLastError(const char* call_name, char* out, std::size_t capacity) {
  // Must stay the first call, since a later system call may replace the thread's last error.
  DWORD error = GetLastError();
  char* message = nullptr;
  // The system allocates the message and stores its address in the pointer, hence the cast and the
  // LocalFree below. On failure the pointer stays null and an empty message is used.
  // IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are given.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&message), 0,
                 nullptr);
  FormatErrorText(call_name, error, message ? message : "", out, capacity);
  if (message) LocalFree(message);
  return error;
}

void ExitWithLog(int code) {
  char record[64];
  FormatExitRecord(code, record, sizeof record);
  WriteLog(record, std::strlen(record), g_szLogPath);
  std::exit(code);
}

void WriteStandardOutput(const char* text, std::size_t length) {
  // Text already buffered must go out before the mode changes, or it would be written under binary
  // mode as well.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

void LogText(const char* text) { WriteLog(text, std::strlen(text), g_szLogPath); }

void LogFormat(const char* format, ...) {
  char text[kLogTextCapacity];
  std::va_list args;
  va_start(args, format);
  int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A text that is too long gives a count of 1024 or more and is kept cut; a negative count is a
  // formatting error and leaves an empty record.
  if (written < 0) text[0] = '\0';
  LogText(text);
}

}  // namespace launcher
