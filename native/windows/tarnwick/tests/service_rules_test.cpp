/*
 * Checks the pure arithmetic and lookup rules behind the service natives with tables of inputs and
 * expected results, so no service manager, clock or JNI is involved. Times are unsigned 32-bit
 * milliseconds, and the tick cases cover a counter that wraps to zero between start and now. Each
 * failing case prints its input, since one loop runs many of them.
 */
#include "service_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceRules, ServiceWaitIsATenthOfTheHintBetweenOneAndTenSeconds) {
  struct Case {
    uint32_t hint;
    uint32_t wait;
  };
  // The division drops the remainder before the bounds apply: 10010 gives 1001, while 9999 gives
  // 999 and is raised to 1000. The lower bound keeps a hint of 0 from turning the wait into a busy
  // loop.
  for (const Case& c : {Case{0, 1000}, Case{5000, 1000}, Case{9999, 1000}, Case{10000, 1000}, Case{10010, 1001},
                        Case{50000, 5000}, Case{100000, 10000}, Case{100019, 10000}, Case{200000, 10000},
                        Case{0xFFFFFFFFu, 10000}}) {
    EXPECT_EQ(c.wait, tarnwick::ServiceWaitMilliseconds(c.hint)) << c.hint;
  }
}

TEST(ServiceRules, AStartWaitsForProgressAtMostTwoMinutes) {
  struct Case {
    uint32_t hint;
    uint32_t stall;
  };
  // The hint itself is the stall limit up to 120000; there is no lower bound, so 0 stays 0.
  for (const Case& c : {Case{0, 0}, Case{5000, 5000}, Case{119999, 119999}, Case{120000, 120000},
                        Case{120001, 120000}, Case{0xFFFFFFFFu, 120000}}) {
    EXPECT_EQ(c.stall, tarnwick::StartStallMilliseconds(c.hint)) << c.hint;
  }
}

TEST(ServiceRules, StopWaitIsCutToWhatIsLeftOfTheBudget) {
  struct Case {
    uint32_t start, now, limit;
    uint32_t left;
  };
  // Elapsed time is now minus start modulo 2^32: from 0xFFFFF000 to 0x100 it is 0x1100, or 4352
  // ms, leaving 25648. An overspent budget must give 0, as an unsigned difference below zero would
  // become a huge wait.
  for (const Case& c : {Case{1000, 1000, 30000, 30000}, Case{1000, 24000, 30000, 7000}, Case{1000, 30999, 30000, 1},
                        Case{1000, 31000, 30000, 0}, Case{1000, 90000, 30000, 0},
                        Case{0xFFFFF000u, 0x00000100u, 30000, 30000 - 0x1100}, Case{5, 5, 0, 0}}) {
    EXPECT_EQ(c.left, tarnwick::TimeLeft(c.start, c.now, c.limit)) << c.start << " " << c.now;
  }
  struct Wait {
    uint32_t hint, left, sleep;
  };
  // The budget cut comes after the one-second minimum, so 500 ms left gives 500 and nothing left
  // gives 0.
  for (const Wait& w : {Wait{0, 30000, 1000}, Wait{70000, 30000, 7000}, Wait{70000, 2000, 2000},
                        Wait{0xFFFFFFFFu, 30000, 10000}, Wait{0xFFFFFFFFu, 500, 500}, Wait{60000, 0, 0}}) {
    EXPECT_EQ(w.sleep, tarnwick::StopWaitMilliseconds(w.hint, w.left)) << w.hint << " " << w.left;
  }
}

TEST(ServiceRules, TimeLimitPassesOnlyWhenStrictlyExceededAcrossTheTickWrap) {
  struct Case {
    uint32_t start, now, limit;
    bool passed;
  };
  // Exactly 30000 ms elapsed is still within the limit. Across the wrap, 0xFFFFF000 to 0x8000 is
  // 0x9000, or 36864 ms, which exceeds it.
  for (const Case& c : {Case{1000, 31000, 30000, false}, Case{1000, 31001, 30000, true}, Case{1000, 1000, 0, false},
                        Case{1000, 1001, 0, true}, Case{0xFFFFF000u, 0x00000100u, 30000, false},
                        Case{0xFFFFF000u, 0x00008000u, 30000, true}}) {
    EXPECT_EQ(c.passed, tarnwick::TimeLimitPassed(c.start, c.now, c.limit)) << c.start << " " << c.now;
  }
}

TEST(ServiceRules, OnlyTheSevenStatesAreReported) {
  EXPECT_EQ(0, tarnwick::ReportedServiceState(0));
  for (uint32_t state = 1; state <= 7; ++state) EXPECT_EQ(static_cast<int>(state), tarnwick::ReportedServiceState(state));
  EXPECT_EQ(0, tarnwick::ReportedServiceState(8));
  // The low byte here is 1, so a state narrowed before the range check would wrongly pass as
  // stopped.
  EXPECT_EQ(0, tarnwick::ReportedServiceState(0x80000001u));
}

TEST(ServiceRules, BatchBufferIsFourBytesPerWholeRecordPlusFour) {
  EXPECT_EQ(4u, tarnwick::ServiceBatchBytes(0));
  EXPECT_EQ(4u, tarnwick::ServiceBatchBytes(35));
  EXPECT_EQ(8u, tarnwick::ServiceBatchBytes(36));
  EXPECT_EQ(404u, tarnwick::ServiceBatchBytes(3600));
  // Dividing before multiplying keeps the largest size within 32 bits.
  EXPECT_EQ((0xFFFFFFFFu / 36 + 1) * 4, tarnwick::ServiceBatchBytes(0xFFFFFFFFu));
}

TEST(ServiceRules, NamesMatchIgnoringOnlyAsciiCase) {
  struct Case {
    const char* wanted;
    const char* name;
    bool match;
  };
  // "@" and "`" differ by 0x20, just as "A" and "a" do, so folding by that bit without a letter
  // check would match them. A null on either side matches nothing.
  for (const Case& c : {Case{"Spooler", "spooler", true}, Case{"PRINT SPOOLER", "Print Spooler", true},
                        Case{"", "", true}, Case{"Spool", "Spooler", false}, Case{"Spooler", "Spool", false},
                        Case{"Spooler", "", false},
                        // Only A to Z fold: "è" and "È" are other bytes, and so are "@" and "`".
                        Case{"Servizio \xC3\xA8", "servizio \xC3\x88", false},
                        Case{"Servizio \xC3\xA8", "SERVIZIO \xC3\xA8", true}, Case{"a@", "A`", false},
                        Case{"Spooler", nullptr, false}, Case{nullptr, "Spooler", false}}) {
    EXPECT_EQ(c.match, tarnwick::ServiceNamesMatch(c.wanted, c.name))
        << (c.wanted ? c.wanted : "<null>") << " / " << (c.name ? c.name : "<null>");
  }
}

TEST(ServiceRules, SearchFailuresNeverAnswerFoundOrNotFound) {
  EXPECT_EQ(2, tarnwick::ServiceSearchFailureAnswer(5));
  EXPECT_EQ(3, tarnwick::ServiceSearchFailureAnswer(6));
  EXPECT_EQ(4, tarnwick::ServiceSearchFailureAnswer(87));
  // Even error 0 gives 5, because 0 and 1 are the answers for a completed search.
  for (uint32_t other : {0u, 2u, 8u, 122u, 234u, 1060u, 1722u}) {
    EXPECT_EQ(5, tarnwick::ServiceSearchFailureAnswer(other)) << other;
  }
}

}  // namespace
