#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace launcher {
namespace {

using Args = std::vector<std::string>;

struct Parsed {
  LauncherOptions options;
  OptionsResult result;
};

Parsed Parse(Args tail) {
  Parsed p;
  tail.insert(tail.begin(), "C:\\dist\\installer.exe");
  p.result = ParseOptions(tail, p.options);
  return p;
}

TEST(Options, NoArgumentsLeaveEverythingEmpty) {
  Parsed p = Parse({});
  EXPECT_EQ(OptionsOutcome::kAccepted, p.result.outcome);
  EXPECT_TRUE(p.result.records.empty());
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
  EXPECT_EQ((std::vector<std::string>{"Argomento numero 1=--loglevel=debug\r\n",
                                      "Argomento numero 2=--repository=C:\\tree x\r\n",
                                      "Argomento numero 3=--proxy=mario:********@proxy:8080\r\n"}),
            p.result.records);
}

TEST(Options, LogLevelRules) {
  EXPECT_STREQ("INFO", Parse({"--loglevel="}).options.log_level);
  EXPECT_STREQ("DeBuG", Parse({"--loglevel=DeBuG"}).options.log_level);
  EXPECT_STREQ("INFO", Parse({"--repository=x"}).options.log_level);
  EXPECT_STREQ("INFO", Parse({"--help"}).options.log_level);
  // Found after other text, the value still starts at the 12th character.
  EXPECT_STREQ("l=debug", Parse({"xx--loglevel=debug"}).options.log_level);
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

TEST(Options, ProxyIsTestedBeforeHelp) {
  Parsed p = Parse({"--proxy=h:1--help"});
  EXPECT_STREQ("h:1--help", p.options.proxy);
  EXPECT_FALSE(HelpRequested(p.options));
}

TEST(Options, UnknownArgumentStopsBeforeLaterOnes) {
  Parsed p = Parse({"--help", "--verbose", "--loglevel=debug"});
  EXPECT_EQ(OptionsOutcome::kUnrecognised, p.result.outcome);
  EXPECT_EQ((std::vector<std::string>{"Argomento numero 1=--help\r\n", "Argomento numero 2=--verbose\r\n"}),
            p.result.records);
  EXPECT_STREQ("INFO", p.options.log_level);
}

TEST(Options, ValuesLongerThanTheirFieldsAreRefused) {
  const struct {
    const char* option;
    std::size_t longest;
  } fields[] = {{"--loglevel=", 27}, {"--repository=", 259}, {"--proxy=", 511}};
  for (const auto& f : fields) {
    Parsed fits = Parse({f.option + std::string(f.longest, 'v')});
    EXPECT_EQ(OptionsOutcome::kAccepted, fits.result.outcome) << f.option;
    Parsed refused = Parse({f.option + std::string(f.longest + 1, 'v')});
    EXPECT_EQ(OptionsOutcome::kValueTooLong, refused.result.outcome) << f.option;
    EXPECT_EQ(1u, refused.result.records.size());
  }
  EXPECT_EQ(511u, std::string(Parse({"--proxy=" + std::string(511, 'p')}).options.proxy).size());
}

TEST(Options, LongArgumentRecordIsCutNotOverrun) {
  Parsed p = Parse({"--help" + std::string(3000, 'h')});
  ASSERT_EQ(1u, p.result.records.size());
  EXPECT_EQ(1023u, p.result.records[0].size());
}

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
