// Starting the Java setup program (step 4): the Win32 half of the Java
// launch, on the portable texts of java_command.h.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "java_command.h"

namespace launch {

// What the launch needs from the launcher's log: one record per call, and
// the error text of the last failed call (taken first thing).
struct LogHooks {
  void (*record)(const char* text);
  void (*errorText)(const char* callName, char* out, size_t capacity);
};

// Formats one record into the 1024-byte log buffer and hands it to the log.
// A text that does not fit is cut, but keeps its line end when it had one.
void Record(const LogHooks& log, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Runs "<executable> <parameters>" and answers its exit code, 1 when it
// cannot be started or the command line does not fit its 511 characters
// (refused with a record, never cut). The command line is logged with the
// password masked. With `noWait` it answers the code that the system
// reports at once (259 while the program runs). While it waits, messages
// sent to the calling thread's windows are served; posted ones stay queued.
uint32_t RunProcess(const char* executable, const ParameterText& parameters, bool noWait, const LogHooks& log);

// The Java launch: javaw.exe of <workDir>\jre\bin with the options'
// properties, in the work directory, waited for. Answers true when the
// program ended with 0; otherwise the failure is recorded and IDM_EXIT is
// posted to `mainWindow`.
bool LaunchJava(const char* workDir, const char* javaProgram, const LaunchSettings& settings, HWND mainWindow,
                const LogHooks& log);

}  // namespace launch
