// The Java program's command line: the parameter text, the quoted path of
// javaw.exe and the command line that joins them, each in its fixed field.
//
// A text that does not fit its field is refused, never cut: a cut command
// line would start another program or pass other properties. The log forms
// show the proxy password as eight asterisks; they are display texts and are
// cut at their field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace launch {

constexpr size_t kParameterTextSize = 1024;   // at most 1023 characters
constexpr size_t kExecutableTextSize = 1024;
constexpr size_t kCommandLineSize = 512;      // at most 511 characters
constexpr char kPasswordMask[] = "********";

// The parsed "--proxy=" value as the shell holds it. Every pointer names a
// NUL-terminated text; an absent part is "".
struct ProxyParts {
  const char* user;
  const char* password;
  const char* host;
  const char* port;
};

// What the launcher's options give the Java program.
struct LaunchSettings {
  const char* proxyValue;  // the raw "--proxy=" value, "" without the option
  ProxyParts proxy;
  const char* logLevel;    // "" when no argument was given
  const char* repository;  // "" without the option
};

// Where the password stands inside a built text: [begin, end), present only
// when the text carries the password property (even an empty password).
struct Span {
  size_t begin = 0;
  size_t end = 0;
  bool present = false;
};

// Texts that may hold the proxy password wipe themselves when they go.
struct ParameterText {
  char text[kParameterTextSize] = {};
  size_t length = 0;
  Span password;
  ~ParameterText();
};

struct CommandLine {
  char text[kCommandLineSize] = {};
  size_t length = 0;
  Span password;
  ~CommandLine();
};

// Builds the parameter text: " -Dsetup.online=SI", the proxy properties
// (user and password each in double quotes, escaped by the Windows C
// runtime's rules so that they arrive intact), the log level,
// the repository and " -cp setup.jar installer". False, with `out` empty,
// when it does not fit.
bool BuildParameterText(const LaunchSettings& settings, ParameterText& out);

// "\"<workDir>\\jre\\bin\\<program>\"". False, with `out` empty, when it does
// not fit or when a part holds a double quote (it would end the quoting).
bool BuildExecutableText(const char* workDir, const char* program, char (&out)[kExecutableTextSize]);

// "<executable> <parameters>". False, with `out` empty, when it does not fit.
bool BuildCommandLine(const char* executable, const ParameterText& parameters, CommandLine& out);

// Copies `text` (of `length` bytes) into `out` of `capacity` bytes with the
// span replaced by eight asterisks, cut at the field and NUL-terminated.
void MaskedForm(const char* text, size_t length, Span password, char* out, size_t capacity);

// Overwrites `size` bytes in a way the compiler keeps.
void Wipe(void* data, size_t size);

}  // namespace launch
