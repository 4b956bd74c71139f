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

// Box texts: A for an unrecognised argument, B for "--help".
extern const char kUsageTextA[];
extern const char kUsageTextB[];

}  // namespace launcher
