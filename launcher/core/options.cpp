#include "options.h"

#include <cstring>

#include "bounded_text.h"
#include "command_line.h"
#include "log_text.h"
#include "proxy_option.h"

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

// The value options in the order in which an argument is tested.
const char* const kValueOptionTexts[] = {"--loglevel=", "--repository=", "--proxy="};
constexpr std::size_t kProxyOption = 2;
constexpr std::size_t kNoValueOption = 3;

// The first value option whose text occurs anywhere in the argument.
std::size_t ValueOptionOf(const std::string& arg) {
  for (std::size_t i = 0; i < kNoValueOption; ++i) {
    if (arg.find(kValueOptionTexts[i]) != std::string::npos) return i;
  }
  return kNoValueOption;
}

// The password spans of an argument: by the "--proxy=" texts in it, and the
// one that the parse takes.
std::vector<TextSpan> ArgumentPasswordSpans(const std::string& arg) {
  std::vector<TextSpan> spans = ProxyOptionPasswordSpans(arg);
  const std::size_t offset = ProxyValueOffset(arg);
  std::size_t begin = 0, end = 0;
  if (offset != std::string::npos && ProxyPasswordSpan(arg.c_str() + offset, begin, end)) {
    spans.push_back({offset + begin, offset + end});
  }
  return spans;
}

std::string ArgumentRecord(std::size_t number, const std::string& arg) {
  char record[kLogTextCapacity];
  FormatText(record, sizeof record, "Argomento numero %i=%s\r\n", static_cast<int>(number),
             MaskedArgument(arg).c_str());
  return record;
}

}  // namespace

std::size_t ProxyValueOffset(const std::string& arg) {
  if (ValueOptionOf(arg) != kProxyOption) return std::string::npos;
  return std::strlen(kValueOptionTexts[kProxyOption]);
}

std::string MaskedArgument(const std::string& arg) { return MaskSpans(arg, ArgumentPasswordSpans(arg)); }

std::string MaskedCommandLineTail(const char* command_line) {
  const std::string tail = CommandLineTail(command_line);
  const std::size_t tail_offset = CommandLineTailOffset(command_line);
  std::vector<TextSpan> spans = ProxyOptionPasswordSpans(tail);
  const std::vector<SourcedArgument> args = SplitCommandLineSourced(command_line);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const SourcedArgument& arg = args[i];
    for (const TextSpan& span : ArgumentPasswordSpans(arg.text)) {
      // A password lies between a ":" and an "@", plain characters of the
      // command line: everything between their sources is masked, quotes
      // and escapes included.
      if (span.begin == 0 || span.end >= arg.sources.size()) continue;
      spans.push_back({arg.sources[span.begin - 1] + 1 - tail_offset, arg.sources[span.end] - tail_offset});
    }
  }
  return MaskSpans(tail, spans);
}

OptionsResult ParseOptions(const std::vector<std::string>& args, LauncherOptions& options) {
  OptionsResult result;
  struct Field {
    char* text;
    std::size_t capacity;
  };
  const Field fields[kNoValueOption] = {
      {options.log_level, sizeof options.log_level},
      {options.repository, sizeof options.repository},
      {options.proxy, sizeof options.proxy},
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    result.records.push_back(ArgumentRecord(i, arg));
    const std::size_t option = ValueOptionOf(arg);
    if (option != kNoValueOption) {
      // The value starts as many characters after the argument's start as
      // the option text has, wherever in the argument the text was found.
      const char* value = arg.c_str() + std::strlen(kValueOptionTexts[option]);
      if (!CopyWhole(fields[option].text, fields[option].capacity, value)) {
        result.outcome = OptionsOutcome::kValueTooLong;
        return result;
      }
    } else {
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
