/*
 * Splits a Windows command line into arguments, finds the text after the program name and masks
 * proxy passwords. The splitter records for each character it emits the offset it came from, so a
 * place found in an argument can be traced back to the raw line. Masking works in two steps: one
 * function collects the password spans, the other replaces them in a copy of the text.
 */
#include "command_line.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "proxy_option.h"

namespace launcher {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Position just after the program name.
const char* SkipProgramName(const char* p) {
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p && !IsBlank(*p)) ++p;
  }
  return p;
}

std::string ProgramName(const char* p) {
  const char* end = SkipProgramName(p);
  if (*p == '"') {
    const char* start = p + 1;
    // An unclosed quote has nothing to drop at the end, and for a lone quote end equals start, so
    // the opening quote is not taken for a closing one.
    const char* stop = (end > start && end[-1] == '"') ? end - 1 : end;
    return std::string(start, stop);
  }
  return std::string(p, end);
}

}  // namespace

std::vector<SourcedArgument> SplitCommandLineSourced(const char* command_line) {
  std::vector<SourcedArgument> args;
  if (!command_line) return args;
  SourcedArgument program{ProgramName(command_line), {}};
  const std::size_t program_start = *command_line == '"' ? 1 : 0;
  for (std::size_t i = 0; i < program.text.size(); ++i) program.sources.push_back(program_start + i);
  args.push_back(program);
  const char* p = SkipProgramName(command_line);
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    SourcedArgument arg;
    auto put = [&arg, command_line](char c, const char* source) {
      arg.text += c;
      arg.sources.push_back(static_cast<std::size_t>(source - command_line));
    };
    bool quoted = false;
    while (*p && (quoted || !IsBlank(*p))) {
      if (*p == '\\') {
        const char* run = p;
        std::size_t slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p == '"') {
          // Backslashes count in pairs before a quote: three of them give one backslash and a
          // literal quote, while two give one backslash and leave the quote for the next pass,
          // where it opens or closes quoting.
          for (std::size_t i = 0; i < slashes / 2; ++i) put('\\', run + 2 * i);
          if (slashes % 2) {
            put('"', p);
            ++p;
          }
        } else {
          for (std::size_t i = 0; i < slashes; ++i) put('\\', run + i);
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          put('"', p);
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        put(*p, p);
        ++p;
      }
    }
    // Also reached with empty text, so "" on the line still counts as an argument.
    args.push_back(arg);
  }
  return args;
}

std::vector<std::string> SplitCommandLine(const char* command_line) {
  std::vector<std::string> args;
  for (SourcedArgument& arg : SplitCommandLineSourced(command_line)) args.push_back(std::move(arg.text));
  return args;
}

std::size_t CommandLineTailOffset(const char* command_line) {
  if (!command_line) return 0;
  const char* p = SkipProgramName(command_line);
  while (IsBlank(*p)) ++p;
  return static_cast<std::size_t>(p - command_line);
}

std::string CommandLineTail(const char* command_line) {
  if (!command_line) return std::string();
  return std::string(command_line + CommandLineTailOffset(command_line));
}

std::string MaskSpans(const std::string& text, std::vector<TextSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) { return a.begin < b.begin; });
  std::string out;
  std::size_t copied = 0;  // text[0, copied) is already in out
  for (std::size_t i = 0; i < spans.size();) {
    // Never below copied, so the length in the append below cannot wrap around.
    const std::size_t begin = std::max(std::min(spans[i].begin, text.size()), copied);
    std::size_t end = spans[i].end;
    // Touching spans join here: {2,4} and {4,6} over "ab1234cd" give "ab********cd".
    for (++i; i < spans.size() && spans[i].begin <= end; ++i) end = std::max(end, spans[i].end);
    end = std::min(std::max(end, begin), text.size());
    out.append(text, copied, begin - copied);
    out.append("********");
    copied = end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

std::vector<TextSpan> ProxyOptionPasswordSpans(const std::string& text) {
  static const char kOption[] = "--proxy=";
  const std::size_t option_length = sizeof kOption - 1;
  std::vector<TextSpan> spans;
  std::size_t search = 0;
  for (;;) {
    std::size_t option = text.find(kOption, search);
    if (option == std::string::npos) break;
    const std::size_t value = option + option_length;
    std::size_t begin = 0, end = 0;
    if (!ProxyPasswordSpan(text.c_str() + value, begin, end)) {
      // No password after this option, so the search goes on right behind it and can still find a
      // later one.
      search = value;
      continue;
    }
    // The span counts from the value: in "--proxy=u:pw@h" the value starts at 8, so 2 and 4 become
    // 10 and 12.
    spans.push_back({value + begin, value + end});
    search = value + end;
  }
  return spans;
}

std::string MaskProxyPassword(const std::string& text) { return MaskSpans(text, ProxyOptionPasswordSpans(text)); }

}  // namespace launcher
