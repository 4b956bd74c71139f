/*
 * Checks the option parse, its argument records and the masking of proxy passwords in both the
 * records and the raw command line. Most tests go through Parse, which supplies a program name and
 * returns the filled options together with the result. The masking tests compare what the parse
 * takes as the proxy value with what the record hides, since the two have to agree even for oddly
 * placed option texts. The last tests pin the record's length limit and the usage texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace launcher {
namespace {

using Args = std::vector<std::string>;

// Keeps the options beside the result, so that a test can read both after a single call.
struct Parsed {
  LauncherOptions options;
  OptionsResult result;
};

Parsed Parse(Args tail) {
  Parsed p;
  // ParseOptions skips index 0, so without this entry the first argument of a test would go
  // unread.
  tail.insert(tail.begin(), "C:\\dist\\installer.exe");
  p.result = ParseOptions(tail, p.options);
  return p;
}

TEST(Options, NoArgumentsLeaveEverythingEmpty) {
  Parsed p = Parse({});
  EXPECT_EQ(OptionsOutcome::kAccepted, p.result.outcome);
  EXPECT_TRUE(p.result.records.empty());
  // The "INFO" default is set while an argument is being handled, so with no arguments the level
  // stays empty.
  EXPECT_STREQ("", p.options.log_level);
  EXPECT_STREQ("NO", p.options.help);
  EXPECT_FALSE(HelpRequested(p.options));
}

TEST(Options, ValuesAndTheirRecords) {
  Parsed p = Parse({"--loglevel=debug", "--repository=C:\\tree x", "--proxy=mario:segreto@proxy:8080"});
  EXPECT_EQ(OptionsOutcome::kAccepted, p.result.outcome);
  EXPECT_STREQ("debug", p.options.log_level);
  EXPECT_STREQ("C:\\tree x", p.options.repository);
  EXPECT_STREQ("mario:segreto@proxy:8080", p.options.proxy);
  // Records are numbered from 1, since the program name is argument 0. Only the record masks the
  // password; the option field holds it in full.
  EXPECT_EQ((std::vector<std::string>{"Argomento numero 1=--loglevel=debug\r\n",
                                      "Argomento numero 2=--repository=C:\\tree x\r\n",
                                      "Argomento numero 3=--proxy=mario:********@proxy:8080\r\n"}),
            p.result.records);
}

TEST(Options, LogLevelRules) {
  // An empty value leaves the field empty, and the default then fills it as if no level had been
  // given.
  EXPECT_STREQ("INFO", Parse({"--loglevel="}).options.log_level);
  EXPECT_STREQ("DeBuG", Parse({"--loglevel=DeBuG"}).options.log_level);
  EXPECT_STREQ("INFO", Parse({"--repository=x"}).options.log_level);
  EXPECT_STREQ("INFO", Parse({"--help"}).options.log_level);
  // Found after other text, the value still starts at the 12th character.
  EXPECT_STREQ("l=debug", Parse({"xx--loglevel=debug"}).options.log_level);
  // "--repository=" has 13 characters, so 13 are skipped from the argument's start:
  // "ab--repositor" goes and "y=x" remains.
  EXPECT_STREQ("y=x", Parse({"ab--repository=x"}).options.repository);
  // A repeated option keeps the last value.
  EXPECT_STREQ("second", Parse({"--loglevel=first", "--loglevel=second"}).options.log_level);
  EXPECT_STREQ("h:2", Parse({"--proxy=h:1", "--proxy=h:2"}).options.proxy);
}

TEST(Options, HelpAnywhereInTheArgument) {
  Parsed p = Parse({"xyz--help"});
  EXPECT_EQ(OptionsOutcome::kAccepted, p.result.outcome);
  EXPECT_TRUE(HelpRequested(p.options));
  EXPECT_EQ(std::vector<std::string>{"Argomento numero 1=xyz--help\r\n"}, p.result.records);
}

// "--help" is looked for only when no value option occurs in the argument, so here it is part of
// the proxy value.
TEST(Options, ProxyIsTestedBeforeHelp) {
  Parsed p = Parse({"--proxy=h:1--help"});
  EXPECT_STREQ("h:1--help", p.options.proxy);
  EXPECT_FALSE(HelpRequested(p.options));
}

TEST(Options, UnknownArgumentStopsBeforeLaterOnes) {
  Parsed p = Parse({"--help", "--verbose", "--loglevel=debug"});
  EXPECT_EQ(OptionsOutcome::kUnrecognised, p.result.outcome);
  // The refused argument is recorded before the parse stops, and the one after it leaves no
  // record.
  EXPECT_EQ((std::vector<std::string>{"Argomento numero 1=--help\r\n", "Argomento numero 2=--verbose\r\n"}),
            p.result.records);
  // The level comes from the default set after "--help"; "debug" is never reached.
  EXPECT_STREQ("INFO", p.options.log_level);
}

TEST(Options, ValuesLongerThanTheirFieldsAreRefused) {
  const struct {
    const char* option;
    // One less than the field's capacity, which leaves a byte for the terminator.
    std::size_t longest;
  } fields[] = {{"--loglevel=", 27}, {"--repository=", 259}, {"--proxy=", 511}};
  for (const auto& f : fields) {
    Parsed fits = Parse({f.option + std::string(f.longest, 'v')});
    EXPECT_EQ(OptionsOutcome::kAccepted, fits.result.outcome) << f.option;
    Parsed refused = Parse({f.option + std::string(f.longest + 1, 'v')});
    EXPECT_EQ(OptionsOutcome::kValueTooLong, refused.result.outcome) << f.option;
    // The record is made before the value is copied, so a refused value is logged too.
    EXPECT_EQ(1u, refused.result.records.size());
  }
  EXPECT_EQ(511u, std::string(Parse({"--proxy=" + std::string(511, 'p')}).options.proxy).size());
}

// Wherever "--proxy=" stands in an argument, the parse takes the value from
// the argument's 9th character on; the records mask the password of that
// value as well as that after each "--proxy=".
TEST(Options, TheRecordsMaskThePasswordTheParseTakes) {
  // In the first row the value starts at 8, its ":" is at 12 and its "@" at 16, so positions 13 to
  // 15 are masked. The text after "--proxy=" there is ":80" and holds no password. In the third
  // row both rules find one, and each gets its own mask.
  const struct {
    const char* arg;
    const char* taken;  // the proxy value, null when the argument sets another option
    const char* record;
  } cases[] = {
      {"XXXXXXXXuser:Pw9@h--proxy=:80", "user:Pw9@h--proxy=:80", "XXXXXXXXuser:********@h--proxy=:80"},
      {"ab--proxy=u:Pw9@h:1", "y=u:Pw9@h:1", "ab--proxy=u:********@h:1"},
      {"12345678u:Pw9@x--proxy=q:Rq7@s", "u:Pw9@x--proxy=q:Rq7@s", "12345678u:********@x--proxy=q:********@s"},
      {"--proxy=a:Pw9@c--proxy=u:Rq7@h", "a:Pw9@c--proxy=u:Rq7@h", "--proxy=a:********@c--proxy=u:********@h"},
      {"--proxy=u:Pw9@h:1", "u:Pw9@h:1", "--proxy=u:********@h:1"},
      {"--proxy=h:1", "h:1", "--proxy=h:1"},
      {"--proxy=mario@h:1", "mario@h:1", "--proxy=mario@h:1"},
      {"--loglevel=x--proxy=u:Pw9@h", nullptr, "--loglevel=x--proxy=u:********@h"},
      {"--repository=C:\\--proxy=u:Pw9@h", nullptr, "--repository=C:\\--proxy=u:********@h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::string arg = c.arg;
    const std::size_t offset = ProxyValueOffset(arg);
    EXPECT_EQ(c.taken ? std::string(c.taken) : std::string("<none>"),
              offset != std::string::npos ? arg.substr(offset) : std::string("<none>"));
    Parsed p = Parse({c.arg});
    if (c.taken) EXPECT_STREQ(c.taken, p.options.proxy);
    EXPECT_EQ(std::string("Argomento numero 1=") + c.record + "\r\n", p.result.records.at(0));
    // The passwords in the table are Pw9 and Rq7. Searching for them checks the masking
    // independently of the expected text.
    EXPECT_EQ(std::string::npos, p.result.records[0].find("Pw9"));
    EXPECT_EQ(std::string::npos, p.result.records[0].find("Rq7"));
  }
  // A value too long for its field is refused, and its record masked all the same.
  Parsed refused = Parse({"--proxy=u:" + std::string(600, 'P') + "@h:1"});
  // The value has 606 characters against a limit of 511.
  EXPECT_EQ(OptionsOutcome::kValueTooLong, refused.result.outcome);
  EXPECT_EQ("Argomento numero 1=--proxy=u:********@h:1\r\n", refused.result.records.at(0));
}

// The record of the raw command line masks the same passwords, through
// quotes and escapes, for each argument.
TEST(Options, TheCommandLineRecordMasksThePasswordTheParseTakes) {
  // Quotes and escapes that fall between the ":" and the "@" vanish under the mask with the
  // password, as in u:P"w9@h. Those outside it stay, so the opening quote of that row is still
  // shown.
  const struct {
    const char* line;
    const char* tail;
  } cases[] = {
      {"installer.exe XXXXXXXXuser:Pw9@h--proxy=:80 --bogus", "XXXXXXXXuser:********@h--proxy=:80 --bogus"},
      {"installer.exe \"XXXXXXXXuser:P w9@h--proxy=:80\"", "\"XXXXXXXXuser:********@h--proxy=:80\""},
      {"installer.exe \"XXXXXXXXu:P\"w9@h--proxy=:80", "\"XXXXXXXXu:********@h--proxy=:80"},
      {"installer.exe --proxy=u:a\\\"Pw9@h:1", "--proxy=u:********@h:1"},
      {"installer.exe --proxy=u:\"P w9\"@h:1 --loglevel=debug", "--proxy=u:********@h:1 --loglevel=debug"},
      {"\"C:\\my dir\\installer.exe\" ab--proxy=u:Pw9@h:1 12345678v:Rq7@x--proxy=:1",
       "ab--proxy=u:********@h:1 12345678v:********@x--proxy=:1"},
      {"installer.exe --loglevel=--proxy=u:Pw9@h", "--loglevel=--proxy=u:********@h"},
      {"installer.exe --proxy=h:1 --help", "--proxy=h:1 --help"},
      {"installer.exe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string masked = MaskedCommandLineTail(c.line);
    EXPECT_EQ(c.tail, masked);
    // Some rows put a blank or a quote after the "P", so the search is for the part that stays
    // together in the line.
    EXPECT_EQ(std::string::npos, masked.find("w9"));
    EXPECT_EQ(std::string::npos, masked.find("Rq7"));
  }
}

TEST(Options, LongArgumentRecordIsCutNotOverrun) {
  Parsed p = Parse({"--help" + std::string(3000, 'h')});
  ASSERT_EQ(1u, p.result.records.size());
  // The formatting buffer has 1024 bytes, one of them for the terminator.
  EXPECT_EQ(1023u, p.result.records[0].size());
}

// The two texts differ only in the second blank after "installer.exe", so each is compared in
// full.
TEST(Options, UsageTexts) {
  EXPECT_STREQ(
      "Utilizzo: installer.exe [opzioni]\r\n          --loglevel=info|debug livello di log\r\n"
      "          --proxy=utente:password@hostname:porta oppure hostname:porta\r\n",
      kUsageTextA);
  EXPECT_STREQ(
      "Utilizzo: installer.exe  [opzioni]\r\n          --loglevel=info|debug livello di log\r\n"
      "          --proxy=utente:password@hostname:porta oppure hostname:porta\r\n",
      kUsageTextB);
}

}  // namespace
}  // namespace launcher
