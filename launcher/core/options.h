// The launcher's options: "--loglevel=", "--repository=", "--proxy=" and
// "--help", each found anywhere inside an argument.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

constexpr std::size_t kLogLevelCapacity = 28;     // up to 27 characters
constexpr std::size_t kRepositoryCapacity = 260;  // up to 259 characters
constexpr std::size_t kProxyValueCapacity = 512;  // up to 511 characters

struct LauncherOptions {
  char log_level[kLogLevelCapacity] = {};
  char repository[kRepositoryCapacity] = {};
  char proxy[kProxyValueCapacity] = {};
  char help[3] = {'N', 'O', '\0'};  // "NO", "SI" after "--help"
};

enum class OptionsOutcome {
  kAccepted,
  kUnrecognised,  // an argument that holds no option text
  kValueTooLong,  // an option value longer than its field: refused, never cut
};

struct OptionsResult {
  OptionsOutcome outcome = OptionsOutcome::kAccepted;
  // One "Argomento numero %i=%s\r\n" record per argument read, with the
  // proxy password masked; the argument that stopped the parse is the last.
  std::vector<std::string> records;
};

// Reads args[1..] (args[0] is the program name) into options, which the
// caller passes as constructed. Stops at the first refused argument.
OptionsResult ParseOptions(const std::vector<std::string>& args, LauncherOptions& options);

bool HelpRequested(const LauncherOptions& options);

// Where in an argument the value starts that ParseOptions takes as the
// proxy value, or npos when it reads the argument as another option or
// none: 8 characters after the argument's start, wherever "--proxy=" stands.
std::size_t ProxyValueOffset(const std::string& arg);

// The argument with the proxy password masked: that of each "--proxy="
// value in it, and the one that the option parse takes from it.
std::string MaskedArgument(const std::string& arg);

// The command-line text after the program name (the record of the raw
// command line) with the same passwords masked, traced back through the
// quotes and escapes of the command line to the characters that gave them.
std::string MaskedCommandLineTail(const char* command_line);

// Box texts: A for an unrecognised argument, B for "--help".
extern const char kUsageTextA[];
extern const char kUsageTextB[];

}  // namespace launcher
