// The launcher's command line: splitting by the Windows rules and the mask
// that keeps the proxy password out of the log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

// Splits a command line as the Windows C run-time library does: blanks and
// tabs separate arguments, double quotes keep blanks inside one, 2n
// backslashes before a quote give n backslashes and a delimiting quote, 2n+1
// give n backslashes and a literal quote, "" inside quotes gives a literal
// quote. The first argument, the program name, is taken up to the closing
// quote or the first blank, without backslash rules.
std::vector<std::string> SplitCommandLine(const char* command_line);

// An argument as SplitCommandLine gives it, with the offset in the command
// line of the character that gave each of its characters.
struct SourcedArgument {
  std::string text;
  std::vector<std::size_t> sources;  // one per character of text
};
std::vector<SourcedArgument> SplitCommandLineSourced(const char* command_line);

// The text after the program name and the blanks that follow it, and where
// it starts in the command line.
std::string CommandLineTail(const char* command_line);
std::size_t CommandLineTailOffset(const char* command_line);

// A part of a text: [begin, end).
struct TextSpan {
  std::size_t begin;
  std::size_t end;
};

// Writes each span as eight asterisks, whatever its length; spans that
// overlap or touch become one.
std::string MaskSpans(const std::string& text, std::vector<TextSpan> spans);

// The password of each "--proxy=" value in the text: the value runs to the
// end of the text; the password lies between the first ":" before the
// value's first "@" and that "@". A value without such a pair has none.
std::vector<TextSpan> ProxyOptionPasswordSpans(const std::string& text);

// MaskSpans with ProxyOptionPasswordSpans.
std::string MaskProxyPassword(const std::string& text);

}  // namespace launcher
