/*
 * Checks the launch texts in three ways: against literal texts, against the arguments a splitter
 * recovers from the finished command line, and against the raw bytes left in storage. Most tests
 * fill an Options, build the parameter text from its settings and pass that on to the command line
 * or the masked form. Size limits are tested in pairs, with the longest input that fits computed
 * from the fixed pieces and then one character more.
 */
#include "java_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

using launch::LaunchSettings;
using launch::ParameterText;

// Splits a command line as the Windows C runtime does for argv: the program
// name runs to the next quote when it starts with one, else to a blank; then
// blanks and tabs separate arguments outside quotes, 2n backslashes before a
// quote give n and toggle quoting, 2n+1 give n and a literal quote, other
// backslashes are literal, and "" inside quotes is one literal quote.
std::vector<std::string> SplitLikeCrt(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  std::string arg;
  // Backslashes have no special meaning in the program name, so a quoted path is taken as it
  // stands up to the next quote.
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    // For `"C:\w" x` the closing quote is at index 5, so 4 characters are taken and reading goes
    // on at index 6.
    arg = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    i = close == std::string::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') arg.push_back(line[i++]);
  }
  args.push_back(arg);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Tested after the blanks are skipped, so trailing blanks add no empty argument and the two
    // blanks after the executable count as one separator.
    if (i >= line.size()) break;
    arg.clear();
    // Quoting starts afresh for each argument, but a quote may open or close anywhere inside one.
    bool quoted = false;
    while (i < line.size()) {
      char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        // Three backslashes and a quote give one backslash and a literal quote. Two and a quote
        // give one backslash, and the quote stays unread so that the branch below treats it as a
        // delimiter.
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        // A delimiter adds no character, yet the argument is still pushed at the end, so `""` on
        // its own gives an empty argument.
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    args.push_back(arg);
  }
  return args;
}

// Owns the strings that the settings only point into. The result of settings() is valid while this
// object lives and its strings are unchanged, so the tests call it anew for each build.
struct Options {
  std::string proxyValue, user, password, host, port, logLevel, repository;
  LaunchSettings settings() const {
    return {proxyValue.c_str(), {user.c_str(), password.c_str(), host.c_str(), port.c_str()}, logLevel.c_str(),
            repository.c_str()};
  }
};

std::string Masked(const char* text, size_t length, launch::Span span, size_t capacity = 2048) {
  // Filled with 'x' rather than zeros, so that the check for a NUL below can only find one that
  // MaskedForm wrote.
  std::vector<char> out(capacity, 'x');
  launch::MaskedForm(text, length, span, out.data(), out.size());
  EXPECT_NE(nullptr, std::memchr(out.data(), 0, out.size()));
  return out.data();
}

// Whole texts are compared, so a changed order, a missing blank or an unexpected property shows up
// as a difference.
TEST(ParameterText, PiecesInTheirOrder) {
  struct Case {
    const char* name;
    Options options;
    const char* expected;
  } cases[] = {
      {"no options", {"", "", "", "", "", "", ""}, " -Dsetup.online=SI -cp setup.jar installer"},
      {"log level alone", {"", "", "", "", "", "debug", ""}, " -Dsetup.online=SI -Dsetup.loglevel=debug -cp setup.jar installer"},
      {"repository alone", {"", "", "", "", "", "INFO", "x"},
       " -Dsetup.online=SI -Dsetup.loglevel=INFO -Dsetup.tree=x -cp setup.jar installer"},
      {"repository with blanks stays unquoted", {"", "", "", "", "", "INFO", "a b"},
       " -Dsetup.online=SI -Dsetup.loglevel=INFO -Dsetup.tree=a b -cp setup.jar installer"},
      {"proxy host and port", {"proxy.lan:3128", "", "", "proxy.lan", "3128", "INFO", ""},
       " -Dsetup.online=SI -Dhttp.proxyHost=proxy.lan -Dhttp.proxyPort=3128 -Dsetup.loglevel=INFO -cp setup.jar installer"},
      {"proxy with credentials", {"bob:pw@proxy.lan:3128", "bob", "pw", "proxy.lan", "3128", "INFO", "r"},
       " -Dsetup.online=SI \"-Dhttp.proxyUser=bob\" \"-Dhttp.proxyPassword=pw\" -Dhttp.proxyHost=proxy.lan"
       " -Dhttp.proxyPort=3128 -Dsetup.loglevel=INFO -Dsetup.tree=r -cp setup.jar installer"},
      {"proxy the parse left empty still gives host and port", {"nocolon", "", "", "", "", "INFO", ""},
       " -Dsetup.online=SI -Dhttp.proxyHost= -Dhttp.proxyPort= -Dsetup.loglevel=INFO -cp setup.jar installer"},
      {"proxy parts without a proxy value are not used", {"", "bob", "pw", "h", "1", "", ""},
       " -Dsetup.online=SI -cp setup.jar installer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterText p;
    ASSERT_TRUE(launch::BuildParameterText(c.options.settings(), p));
    EXPECT_EQ(c.expected, std::string(p.text));
    // BuildCommandLine copies by this length and not up to the NUL, so it has to agree with the
    // text.
    EXPECT_EQ(std::strlen(c.expected), p.length);
  }
}

// A round trip: the credentials are escaped, joined into a command line and split again, and must
// come back unchanged. The password `ends\`, for instance, is written with two backslashes before
// the closing quote, which the splitter halves again.
TEST(ParameterText, CredentialsArriveIntactByTheRuntimeRules) {
  const std::pair<const char*, const char*> credentials[] = {
      {"bob", "plain"},         {"bob", "has\"quote"},     {"bob", "ends\\"},      {"bob", "ends\\\\"},
      {"bob", "\\\"mixed\\\\\""}, {"bob", "with blank\t"},  {"bob", ""},            {"a \"b\\", "\"\"\""},
      {"dom\\user", "p\\w"},    {"bob", "\\"},
  };
  char exe[launch::kExecutableTextSize];
  ASSERT_TRUE(launch::BuildExecutableText("C:\\Temp dir\\NEW1A.tmp", "javaw.exe", exe));
  for (const auto& [user, password] : credentials) {
    SCOPED_TRACE(std::string(user) + " / " + password);
    // The builder only tests whether the proxy value is empty; what it writes comes from the
    // separate parts, so "x@h:1" need not match them.
    Options o{"x@h:1", user, password, "h", "1", "debug", ""};
    ParameterText p;
    ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
    launch::CommandLine line;
    ASSERT_TRUE(launch::BuildCommandLine(exe, p, line));
    // Comparing the complete list also shows that no credential splits into two arguments or
    // swallows the one after it.
    const std::vector<std::string> expected = {
        "C:\\Temp dir\\NEW1A.tmp\\jre\\bin\\javaw.exe", "-Dsetup.online=SI",
        std::string("-Dhttp.proxyUser=") + user,        std::string("-Dhttp.proxyPassword=") + password,
        "-Dhttp.proxyHost=h",                           "-Dhttp.proxyPort=1",
        "-Dsetup.loglevel=debug",                       "-cp",
        "setup.jar",                                    "installer"};
    EXPECT_EQ(expected, SplitLikeCrt(line.text));
  }
}

TEST(ParameterText, LogFormsShowEightAsterisksForThePassword) {
  // The empty password must give the same eight asterisks as the long one, so the log tells
  // nothing about its length. `a"b\` grows from 4 to 6 characters when escaped, which tests that
  // the span covers the added backslashes.
  const char* passwords[] = {"s3cret", "", "x", "a\"b\\", "a much longer password than eight"};
  char exe[launch::kExecutableTextSize];
  ASSERT_TRUE(launch::BuildExecutableText("C:\\w", "javaw.exe", exe));
  for (const char* password : passwords) {
    SCOPED_TRACE(password);
    Options o{"u:p@h:1", "bob", password, "h", "1", "", ""};
    ParameterText p;
    ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
    launch::CommandLine line;
    ASSERT_TRUE(launch::BuildCommandLine(exe, p, line));
    EXPECT_EQ(" -Dsetup.online=SI \"-Dhttp.proxyUser=bob\" \"-Dhttp.proxyPassword=********\""
              " -Dhttp.proxyHost=h -Dhttp.proxyPort=1 -cp setup.jar installer",
              Masked(p.text, p.length, p.password));
    // The executable has 24 characters and one blank follows, so the password's span must have
    // moved by 25 for the mask to land between the quotes.
    EXPECT_EQ("\"C:\\w\\jre\\bin\\javaw.exe\"  -Dsetup.online=SI \"-Dhttp.proxyUser=bob\""
              " \"-Dhttp.proxyPassword=********\" -Dhttp.proxyHost=h -Dhttp.proxyPort=1 -cp setup.jar installer",
              Masked(line.text, line.length, line.password));
  }
}

TEST(ParameterText, MaskedFormWithoutPasswordAndCutAtItsField) {
  Options o{"h:1", "", "", "h", "1", "", ""};
  ParameterText p;
  ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
  EXPECT_FALSE(p.password.present);
  EXPECT_EQ(p.text, Masked(p.text, p.length, p.password));
  // A field of 13 bytes shows 12 characters and the NUL.
  EXPECT_EQ(" -Dsetup.onl", Masked(p.text, p.length, p.password, 13));

  Options withPassword{"u:p@h:1", "u", "secretsecret", "h", "1", "", ""};
  ASSERT_TRUE(launch::BuildParameterText(withPassword.settings(), p));
  // Cut inside the asterisks: no password character is shown.
  const size_t capacity = p.password.begin + 4 + 1;
  // The 5 bytes added to `begin` hold four of the eight asterisks and the NUL.
  EXPECT_EQ(std::string(p.text, p.password.begin) + "****", Masked(p.text, p.length, p.password, capacity));
}

// The longest text that fits and the first one that does not, by padding the
// repository value.
TEST(ParameterText, RefusedWhenItDoesNotFitNeverCut) {
  Options o{"u:p@h:1", "u", "p\"", "h", "1", "INFO", ""};
  ParameterText p;
  ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
  // The first build had an empty repository and so left out the property's name as well; its 14
  // characters have to be taken off the room together with the NUL.
  const size_t room = launch::kParameterTextSize - 1 - p.length - std::strlen(" -Dsetup.tree=");
  o.repository.assign(room, 'r');
  ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
  EXPECT_EQ(launch::kParameterTextSize - 1, p.length);
  EXPECT_EQ(p.length, std::strlen(p.text));

  o.repository.push_back('r');
  EXPECT_FALSE(launch::BuildParameterText(o.settings(), p));
  // `p` still held the 1023 characters of the build before, so these checks show that a refusal
  // clears an earlier result.
  EXPECT_EQ(0u, p.length);
  EXPECT_STREQ("", p.text);
  EXPECT_FALSE(p.password.present);

  // A password whose escapes alone overflow is refused too.
  Options quotes{"u:p@h:1", "u", std::string(600, '"'), "h", "1", "", ""};
  // Each quote becomes two characters, so the 600 quotes need 1200, more than the 1023 that fit.
  EXPECT_FALSE(launch::BuildParameterText(quotes.settings(), p));
  EXPECT_STREQ("", p.text);
}

TEST(ExecutableText, QuotedPathInTheJreBinFolder) {
  char exe[launch::kExecutableTextSize];
  ASSERT_TRUE(launch::BuildExecutableText("C:\\Users\\A B\\Temp\\NEW2F.tmp", "javaw.exe", exe));
  EXPECT_STREQ("\"C:\\Users\\A B\\Temp\\NEW2F.tmp\\jre\\bin\\javaw.exe\"", exe);

  // The fixed part is 20 characters with both quotes, which leaves 1003 for the directory.
  const size_t fixed = std::strlen("\"\\jre\\bin\\javaw.exe\"");
  std::string dir(launch::kExecutableTextSize - 1 - fixed, 'd');
  ASSERT_TRUE(launch::BuildExecutableText(dir.c_str(), "javaw.exe", exe));
  EXPECT_EQ(launch::kExecutableTextSize - 1, std::strlen(exe));
  dir.push_back('d');
  EXPECT_FALSE(launch::BuildExecutableText(dir.c_str(), "javaw.exe", exe));
  // `exe` held the longest path until now, so an empty text proves that the refusal cleared it.
  EXPECT_STREQ("", exe);
  // A quote would end the quoting and split the path.
  EXPECT_FALSE(launch::BuildExecutableText("C:\\a\" b", "javaw.exe", exe));
  EXPECT_STREQ("", exe);
}

TEST(CommandLine, ExecutableBlankAndParametersWithinFiveHundredElevenCharacters) {
  Options o{"", "", "", "", "", "", ""};
  ParameterText p;
  ASSERT_TRUE(launch::BuildParameterText(o.settings(), p));
  launch::CommandLine line;
  ASSERT_TRUE(launch::BuildCommandLine("\"C:\\w\\jre\\bin\\javaw.exe\"", p, line));
  EXPECT_STREQ("\"C:\\w\\jre\\bin\\javaw.exe\"  -Dsetup.online=SI -cp setup.jar installer", line.text);

  // One byte goes to the NUL and one to the blank. The parameter text has 42 characters, so the
  // executable gets 468, and 468 + 1 + 42 is 511.
  std::string exe(launch::kCommandLineSize - 1 - 1 - p.length, 'e');
  ASSERT_TRUE(launch::BuildCommandLine(exe.c_str(), p, line));
  EXPECT_EQ(launch::kCommandLineSize - 1, line.length);
  EXPECT_EQ(line.length, std::strlen(line.text));
  exe.push_back('e');
  // With 469 characters the executable and the blank still fit and only the parameters are
  // refused, so this also shows that text already written is cleared.
  EXPECT_FALSE(launch::BuildCommandLine(exe.c_str(), p, line));
  EXPECT_EQ(0u, line.length);
  EXPECT_STREQ("", line.text);
}

// Whether `needle` stands in the bytes of `storage`. Read through volatile,
// so that the reads are made even after the object that lived there ended.
bool Holds(const unsigned char* storage, size_t size, const std::string& needle) {
  const volatile unsigned char* bytes = storage;
  std::string seen(size, '\0');
  for (size_t i = 0; i < size; ++i) seen[i] = static_cast<char>(bytes[i]);
  // The string was given its full size, so the search runs past NUL bytes and also covers what
  // stands behind the end of a shortened text.
  return seen.find(needle) != std::string::npos;
}

// The two texts that carry the proxy password live in storage of the test,
// so that their bytes can still be read once they are gone: when one ends,
// is built again without the password or is refused, no byte of the
// password stays behind.
TEST(Secrets, ThePasswordLeavesNoBytesInTheLaunchTexts) {
  const std::string password = "Pw9-segreto";
  const Options credentials{"u:p@h:1", "bob", password, "h", "1", "", ""};
  const Options none{"", "", "", "", "", "", ""};
  Options overflowing = credentials;
  // The repository comes after the password in the parameter text, so the password is already in
  // the field when this value overflows it.
  overflowing.repository.assign(launch::kParameterTextSize, 'r');
  const std::string exe = "\"C:\\w\\jre\\bin\\javaw.exe\"";
  // As long as the whole field, so it leaves no room for the NUL and is refused as the first
  // piece.
  const std::string long_exe(launch::kCommandLineSize, 'e');

  enum class End { kDestroyed, kBuiltAgain, kRefused };
  const std::pair<End, const char*> ends[] = {
      {End::kDestroyed, "destroyed"}, {End::kBuiltAgain, "built again"}, {End::kRefused, "refused"}};
  for (const auto& [end, what] : ends) {
    SCOPED_TRACE(what);
    alignas(ParameterText) unsigned char parameter_storage[sizeof(ParameterText)];
    alignas(launch::CommandLine) unsigned char line_storage[sizeof(launch::CommandLine)];
    // Built in place in the byte arrays, which outlive the objects; for that reason the
    // destructors are called by hand at the end of the loop and nothing is deleted.
    ParameterText* parameters = new (parameter_storage) ParameterText;
    launch::CommandLine* line = new (line_storage) launch::CommandLine;
    ASSERT_TRUE(launch::BuildParameterText(credentials.settings(), *parameters));
    ASSERT_TRUE(launch::BuildCommandLine(exe.c_str(), *parameters, *line));
    // Without finding the password here, its absence later would prove nothing. It holds no quote
    // or backslash, so escaping leaves it unchanged and a plain search finds it.
    ASSERT_TRUE(Holds(parameter_storage, sizeof parameter_storage, password));
    ASSERT_TRUE(Holds(line_storage, sizeof line_storage, password));
    switch (end) {
      case End::kDestroyed:
        break;
      case End::kBuiltAgain: {
        // A second parameter text supplies the line without a password, so the line is rebuilt
        // while `parameters` still holds the old one; `parameters` is then rebuilt in its own
        // storage.
        ParameterText plain;
        ASSERT_TRUE(launch::BuildParameterText(none.settings(), plain));
        ASSERT_TRUE(launch::BuildCommandLine(exe.c_str(), plain, *line));
        ASSERT_TRUE(launch::BuildParameterText(none.settings(), *parameters));
        break;
      }
      case End::kRefused: {
        // The command line is refused before it writes anything; the
        // parameter text only after it wrote the password.
        ASSERT_FALSE(launch::BuildCommandLine(long_exe.c_str(), *parameters, *line));
        ASSERT_FALSE(launch::BuildParameterText(overflowing.settings(), *parameters));
        break;
      }
    }
    // In the destroyed case both texts still rightly hold the password at this point; only the
    // destructors below remove it.
    if (end != End::kDestroyed) {
      EXPECT_FALSE(Holds(parameter_storage, sizeof parameter_storage, password));
      EXPECT_FALSE(Holds(line_storage, sizeof line_storage, password));
    }
    line->~CommandLine();
    parameters->~ParameterText();
    // Reads the arrays after the objects have ended, which for the destroyed case is the actual
    // test and for the other two confirms that nothing came back.
    EXPECT_FALSE(Holds(parameter_storage, sizeof parameter_storage, password));
    EXPECT_FALSE(Holds(line_storage, sizeof line_storage, password));
  }
}

}  // namespace
