// The launcher's command line: splitting by the Windows rules and the mask
// that keeps the proxy password out of the log.
#pragma once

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

// The text after the program name and the blanks that follow it.
std::string CommandLineTail(const char* command_line);

// Replaces the password of each "--proxy=" value with eight asterisks: the
// value runs to the end of the text; the password lies between the first
// ":" before the value's first "@" and that "@". A value without such a
// pair stays unchanged.
std::string MaskProxyPassword(const std::string& text);

}  // namespace launcher
