#include "options.h"

#include <cstring>

#include "bounded_text.h"
#include "command_line.h"
#include "log_text.h"

namespace launcher {

const char kUsageTextA[] =
    "Utilizzo: installer.exe [opzioni]\r\n"
    "          --loglevel=info|debug livello di log\r\n"
    "          --proxy=utente:password@hostname:porta oppure hostname:porta\r\n";
const char kUsageTextB[] =
    "Utilizzo: installer.exe  [opzioni]\r\n"
    "          --loglevel=info|debug livello di log\r\n"
    "          --proxy=utente:password@hostname:porta oppure hostname:porta\r\n";

namespace {

struct ValueOption {
  const char* text;
  char* field;
  std::size_t capacity;
};

std::string ArgumentRecord(std::size_t number, const std::string& arg) {
  char record[kLogTextCapacity];
  FormatText(record, sizeof record, "Argomento numero %i=%s\r\n", static_cast<int>(number),
             MaskProxyPassword(arg).c_str());
  return record;
}

}  // namespace

OptionsResult ParseOptions(const std::vector<std::string>& args, LauncherOptions& options) {
  OptionsResult result;
  const ValueOption value_options[] = {
      {"--loglevel=", options.log_level, sizeof options.log_level},
      {"--repository=", options.repository, sizeof options.repository},
      {"--proxy=", options.proxy, sizeof options.proxy},
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    result.records.push_back(ArgumentRecord(i, arg));
    bool matched = false;
    for (const ValueOption& option : value_options) {
      if (arg.find(option.text) == std::string::npos) continue;
      // The value starts as many characters after the argument's start as
      // the option text has, wherever in the argument the text was found.
      const char* value = arg.c_str() + std::strlen(option.text);
      if (!CopyWhole(option.field, option.capacity, value)) {
        result.outcome = OptionsOutcome::kValueTooLong;
        return result;
      }
      matched = true;
      break;
    }
    if (!matched) {
      if (arg.find("--help") == std::string::npos) {
        result.outcome = OptionsOutcome::kUnrecognised;
        return result;
      }
      CopyWhole(options.help, sizeof options.help, "SI");
    }
    if (options.log_level[0] == '\0') CopyWhole(options.log_level, sizeof options.log_level, "INFO");
  }
  return result;
}

bool HelpRequested(const LauncherOptions& options) { return std::strcmp(options.help, "SI") == 0; }

}  // namespace launcher
