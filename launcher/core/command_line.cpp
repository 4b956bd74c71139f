#include "command_line.h"

#include <cstring>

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
    const char* stop = (end > start && end[-1] == '"') ? end - 1 : end;
    return std::string(start, stop);
  }
  return std::string(p, end);
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* command_line) {
  std::vector<std::string> args;
  if (!command_line) return args;
  args.push_back(ProgramName(command_line));
  const char* p = SkipProgramName(command_line);
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || !IsBlank(*p))) {
      if (*p == '\\') {
        std::size_t slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string CommandLineTail(const char* command_line) {
  if (!command_line) return std::string();
  const char* p = SkipProgramName(command_line);
  while (IsBlank(*p)) ++p;
  return std::string(p);
}

std::string MaskProxyPassword(const std::string& text) {
  static const char kOption[] = "--proxy=";
  const std::size_t option_length = sizeof kOption - 1;
  std::string out;
  std::size_t copied = 0;  // text[0, copied) is already in out
  std::size_t search = 0;
  for (;;) {
    std::size_t option = text.find(kOption, search);
    if (option == std::string::npos) break;
    std::size_t value = option + option_length;
    std::size_t at = text.find('@', value);
    std::size_t colon = at == std::string::npos ? std::string::npos : text.find(':', value);
    if (colon == std::string::npos || colon > at) {
      search = value;
      continue;
    }
    out.append(text, copied, colon + 1 - copied);
    out.append("********");
    copied = at;
    search = at;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace launcher
