// installer.log: one record per call, appended and closed again.
#pragma once

#include <cstddef>

namespace launcher {

// Where records go before a log directory is chosen.
extern const char kFallbackLogPath[];

// Appends "dd/mm/yy hh:mm:ss " and the text (length bytes, written as they
// are) to the file at path. Answers 0 written, 1 the file cannot be opened
// (the path and the text then go to standard output), 2 the text cannot be
// written. Records of the threads of this process are serialised, so that
// one thread's open never meets another's.
int WriteLog(const char* text, std::size_t length, const char* path);

// Reads the thread's last error first, then writes "%s fallita con errore
// %d: %s" with the system's message into out[capacity]; answers the error.
unsigned long FormatLastError(const char* call_name, char* out, std::size_t capacity);

// Records "Termine programma con valore = %i \r\n" and ends the process
// with the code.
[[noreturn]] void ExitWithLog(int code);

// Writes the bytes as they are to standard output (binary mode: a "\r\n"
// of ours stays two bytes).
void WriteStandardOutput(const char* text, std::size_t length);

// A record to the chosen log path; printf-style texts are formatted into
// 1024 bytes and cut there.
void LogText(const char* text);
void LogFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace launcher
