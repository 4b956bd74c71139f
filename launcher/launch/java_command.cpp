/*
 * Builds the texts that start the Java program through one bounded writer, and wipes those that
 * carry a password. The parameter text comes first and is then joined to the quoted executable
 * path. The password's position is recorded while the parameter text is written and shifted at the
 * join, so MaskedForm can replace exactly those bytes for display. The builders append without
 * testing each step and ask the writer once, at the end, whether everything fitted.
 */
#include "java_command.h"

#include <cstring>

#include "secure_wipe.h"

namespace launch {
namespace {

// Appends texts to a fixed field and remembers whether one did not fit;
// after the first refusal nothing more is appended.
class FieldWriter {
 public:
  FieldWriter(char* out, size_t capacity, size_t length = 0) : out_(out), capacity_(capacity), length_(length) {}

  void Append(const char* text) { Append(text, std::strlen(text)); }
  void Append(const char* text, size_t count) {
    // A count equal to the remaining room is refused too, because the NUL needs a byte: with
    // capacity 10 and length 4, 5 characters fit and 6 do not.
    if (!fits_ || count >= capacity_ - length_) {
      fits_ = false;
      return;
    }
    std::memcpy(out_ + length_, text, count);
    length_ += count;
    out_[length_] = '\0';
  }
  void Repeat(char c, size_t count) {
    for (size_t i = 0; i < count && fits_; ++i) Append(&c, 1);
  }

  // `"<name><value>"`, escaped by the Windows C runtime's rules; answers
  // where the escaped value stands.
  Span AppendQuoted(const char* name, const char* value) {
    Append("\"");
    Append(name);
    Span span;
    span.begin = length_;
    size_t backslashes = 0;
    for (const char* p = value; *p; ++p) {
      if (*p == '\\') {
        // Backslashes are only counted here, since how many to write depends on the character that
        // ends the run.
        ++backslashes;
        continue;
      }
      // n backslashes before a quote arrive as n only when written as 2n,
      // and the quote itself needs one more.
      Repeat('\\', *p == '"' ? 2 * backslashes + 1 : backslashes);
      backslashes = 0;
      Append(p, 1);
    }
    // Before the closing quote they are doubled, so that it stays a quote.
    Repeat('\\', 2 * backslashes);
    // Taken after the doubling and before the closing quote, so the span covers the escaped form:
    // `a"b\` is written as `a\"b\\`, a span of 6 characters.
    span.end = length_;
    span.present = true;
    Append("\"");
    return span;
  }

  bool fits() const { return fits_; }
  size_t length() const { return length_; }

 private:
  char* out_;
  size_t capacity_;
  size_t length_;
  bool fits_ = true;
};

}  // namespace

void Wipe(void* data, size_t size) { SecureWipe(data, size); }

ParameterText::~ParameterText() { Wipe(text, sizeof(text)); }
CommandLine::~CommandLine() { Wipe(text, sizeof(text)); }

bool BuildParameterText(const LaunchSettings& s, ParameterText& out) {
  Wipe(out.text, sizeof(out.text));
  out.length = 0;
  out.password = {};
  FieldWriter w(out.text, sizeof(out.text));
  // Kept apart from `out` until the text is known to fit, so a refused build reports no password.
  Span password;
  w.Append(" -Dsetup.online=SI");
  // The raw value decides whether there is a proxy at all; the parsed parts are not consulted
  // without it.
  if (s.proxyValue[0] != '\0') {
    if (s.proxy.user[0] != '\0') {
      w.Append(" ");
      w.AppendQuoted("-Dhttp.proxyUser=", s.proxy.user);
      w.Append(" ");
      password = w.AppendQuoted("-Dhttp.proxyPassword=", s.proxy.password);
    }
    w.Append(" -Dhttp.proxyHost=");
    w.Append(s.proxy.host);
    w.Append(" -Dhttp.proxyPort=");
    w.Append(s.proxy.port);
  }
  if (s.logLevel[0] != '\0') {
    w.Append(" -Dsetup.loglevel=");
    w.Append(s.logLevel);
  }
  if (s.repository[0] != '\0') {
    w.Append(" -Dsetup.tree=");
    w.Append(s.repository);
  }
  w.Append(" -cp setup.jar installer");
  if (!w.fits()) {
    // The refusal may come after the password was written, so the whole field is wiped.
    Wipe(out.text, sizeof(out.text));
    return false;
  }
  out.length = w.length();
  out.password = password;
  return true;
}

bool BuildExecutableText(const char* workDir, const char* program, char (&out)[kExecutableTextSize]) {
  out[0] = '\0';
  if (std::strchr(workDir, '"') || std::strchr(program, '"')) return false;
  FieldWriter w(out, sizeof(out));
  w.Append("\"");
  w.Append(workDir);
  w.Append("\\jre\\bin\\");
  w.Append(program);
  w.Append("\"");
  if (!w.fits()) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool BuildCommandLine(const char* executable, const ParameterText& parameters, CommandLine& out) {
  Wipe(out.text, sizeof(out.text));
  out.length = 0;
  out.password = {};
  FieldWriter w(out.text, sizeof(out.text));
  w.Append(executable);
  // The parameter text starts with a blank of its own, so two blanks follow the executable.
  w.Append(" ");
  const size_t shift = w.length();
  w.Append(parameters.text, parameters.length);
  if (!w.fits()) {
    Wipe(out.text, sizeof(out.text));
    return false;
  }
  out.length = w.length();
  if (parameters.password.present) {
    out.password = {parameters.password.begin + shift, parameters.password.end + shift, true};
  }
  return true;
}

void MaskedForm(const char* text, size_t length, Span password, char* out, size_t capacity) {
  if (capacity == 0) return;
  out[0] = '\0';
  FieldWriter w(out, capacity);
  auto cut = [&](const char* part, size_t count) {
    // Each piece is trimmed to the room left, less the NUL, so the writer does not refuse it; once
    // the field is full, later pieces are appended with a count of 0.
    const size_t room = capacity - 1 - w.length();
    w.Append(part, count < room ? count : room);
  };
  if (password.present && password.begin <= password.end && password.end <= length) {
    cut(text, password.begin);
    cut(kPasswordMask, sizeof(kPasswordMask) - 1);
    cut(text + password.end, length - password.end);
  } else {
    cut(text, length);
  }
}

}  // namespace launch
