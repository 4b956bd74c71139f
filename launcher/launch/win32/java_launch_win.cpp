/*
 * Starts the Java program, waits for it and turns its exit code into log records and, on failure,
 * an Exit command. LaunchJava builds the executable and parameter texts, enters the work directory
 * and hands over to RunProcess, which joins them into one command line and creates the process.
 * Both log the command only in its masked form. Each failure in LaunchJava posts Exit before it
 * returns false, so the caller needs no Exit of its own.
 */
#include "java_launch_win.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "steps.h"

namespace launch {
namespace {

constexpr size_t kLogBufferSize = 1024;

// Sole owner of a process or thread handle, closed on every return path. Copying is deleted
// because two owners would close the same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

void PostExit(HWND window) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(kIdmExit, 0), 0); }

// Waits for the process without a time limit, and meanwhile serves the
// messages that other threads and programs send to this thread's windows:
// a program that broadcasts with SendMessage waits for every top-level
// window, ours included. Posted messages stay in the queue until the end.
void WaitServingSentMessages(HANDLE process) {
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means the process ended and WAIT_OBJECT_0 + 1 means a sent
    // message is pending. The QS_SENDMESSAGE mask keeps posted messages from waking the wait,
    // which would otherwise spin on them.
    const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0 + 1) {
      // Peeking delivers every pending sent message; nothing is removed.
      MSG message;
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      continue;
    }
    // A wait that cannot watch the queue still waits for the program.
    if (woken == WAIT_FAILED) WaitForSingleObject(process, INFINITE);
    return;
  }
}

}  // namespace

void Record(const LogHooks& log, const char* format, ...) {
  char text[kLogBufferSize];
  va_list args;
  va_start(args, format);
  // The result is the length the whole text needs, so a value of 1024 or more means that it was
  // cut.
  const int n = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (n < 0) return;
  const size_t formatLength = std::strlen(format);
  // The line end is looked for in the format, because a cut text has already lost its own.
  const bool endsLine = formatLength >= 2 && std::strcmp(format + formatLength - 2, "\r\n") == 0;
  // CR and LF go to bytes 1021 and 1022; byte 1023 keeps the terminator.
  if (static_cast<size_t>(n) >= sizeof(text) && endsLine) std::memcpy(text + sizeof(text) - 3, "\r\n", 2);
  log.record(text);
}

uint32_t RunProcess(const char* executable, const ParameterText& parameters, bool noWait, const LogHooks& log) {
  CommandLine line;
  if (!BuildCommandLine(executable, parameters, line)) {
    Record(log, "Errore: linea di comando di %u caratteri per %s, oltre i %u ammessi\r\n",
           static_cast<unsigned>(std::strlen(executable) + 1 + parameters.length), executable,
           static_cast<unsigned>(kCommandLineSize - 1));
    // The same answer as for a program that cannot be started, so callers handle both as a failed
    // launch.
    return 1;
  }
  // The mask can be longer than the password it replaces, hence the extra room.
  char shown[kCommandLineSize + sizeof(kPasswordMask)];
  MaskedForm(line.text, line.length, line.password, shown, sizeof(shown));
  log.record("Comando lanciato:\r\n");
  log.record(shown);
  log.record("\r\n");

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info;
  std::memset(&info, 0, sizeof(info));
  // Without an application name Windows takes the program from the start of the command line, so a
  // path with blanks has to be quoted there. The null directory makes the child start in the
  // current one, which LaunchJava has set.
  if (!CreateProcessA(nullptr, line.text, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 1;
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  if (!noWait) WaitServingSentMessages(process.get());
  DWORD code = 1;
  if (!GetExitCodeProcess(process.get(), &code)) code = 1;
  return code;
}

bool LaunchJava(const char* workDir, const char* javaProgram, const LaunchSettings& settings, HWND mainWindow,
                const LogHooks& log) {
  ParameterText parameters;
  char executable[kExecutableTextSize];
  if (!BuildExecutableText(workDir, javaProgram, executable)) {
    Record(log, "Errore: percorso di %s nella directory %s non utilizzabile\r\n", javaProgram, workDir);
    PostExit(mainWindow);
    return false;
  }
  // This limit is wider than that of the whole command line: parameters of 600 characters pass
  // here and are refused in RunProcess.
  if (!BuildParameterText(settings, parameters)) {
    Record(log, "Errore nel lancio di %s: parametri oltre i %u caratteri ammessi\r\n", executable,
           static_cast<unsigned>(kParameterTextSize - 1));
    PostExit(mainWindow);
    return false;
  }
  // A relative class path only names the unpacked setup.jar from there.
  if (!SetCurrentDirectoryA(workDir)) {
    char error[1024];
    // The error text is taken before anything else can change the thread's last error.
    log.errorText(CallName(StepCall::kSetCurrentDirectory), error, sizeof(error));
    Record(log, "%s \r\n", error);
    PostExit(mainWindow);
    return false;
  }
  const uint32_t code = RunProcess(executable, parameters, false, log);
  char shown[kParameterTextSize + sizeof(kPasswordMask)];
  MaskedForm(parameters.text, parameters.length, parameters.password, shown, sizeof(shown));
  if (code != 0) {
    Record(log, "Errore nel lancio di %s con parametri:%s\r\n", executable, shown);
    // Printed as signed, so an exit code of 0xFFFFFFFF reads -1.
    Record(log, "Errore ritornato: %d\r\n", static_cast<int>(code));
    PostExit(mainWindow);
    return false;
  }
  Record(log, "Lancio di %s con parametri %s riuscito.\r\n", executable, shown);
  return true;
}

}  // namespace launch
