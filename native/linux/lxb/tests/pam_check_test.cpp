/*
 * Runs lxb::RunPamCheck against a table of fake PAM functions and checks its answer, its report
 * text and the order of its PAM calls. The fakes share one global record: a test replaces it with
 * a fresh one, sets the codes to answer, makes the call and then reads back what the fakes stored.
 * The fake start also runs the conversation callback, which is how the password handed to the
 * check becomes visible to the tests.
 */
#include "pam_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A scripted Linux-PAM: each step answers the code set for it and every call
// is recorded.
struct FakePam {
  // Zero lets a step succeed; any other value is answered as that step's failure.
  int start_code = 0, set_item_code = 0, authenticate_code = 0, acct_mgmt_code = 0;
  std::string message = "Failure text";
  std::string calls;
  // -1 stays in place when the step is not reached, so it differs from a call with flags 0.
  int authenticate_flags = -1, acct_mgmt_flags = -1;
  int item = -1;
  std::string item_value, started_service, started_user, prompt_answer;
  // Starts as neither null nor kHandle: StartFails expects null here, which an untouched null
  // field would satisfy without any call to End.
  pam_handle_t* ended_handle = reinterpret_cast<pam_handle_t*>(1);
  int end_calls = 0;
};
FakePam fake;
// The fakes only pass this address on and compare it; nothing is stored behind it, so it must not
// be dereferenced.
pam_handle_t* const kHandle = reinterpret_cast<pam_handle_t*>(0x1234);

// The conversation runs before the start code is looked at, so even the StartFails case can check
// the password. A failing start hands back a null handle.
int Start(const char* service, const char* user, const pam_conv* conversation, pam_handle_t** handle) {
  fake.calls += "start,";
  fake.started_service = service;
  fake.started_user = user;
  // Ask the application for the password, as an auth module would.
  pam_message prompt{lxb::kPamPromptEchoOff, "Password: "};
  const pam_message* prompts[] = {&prompt};
  pam_response* answers = nullptr;
  // On success the callback has allocated the answer array and its text, and the caller owns both.
  // The text is copied first, then freed before the array that points to it. If the callback
  // fails, prompt_answer stays empty.
  if (conversation->conv(1, prompts, &answers, conversation->appdata_ptr) == lxb::kPamSuccess) {
    fake.prompt_answer = answers[0].resp;
    free(answers[0].resp);
    free(answers);
  }
  *handle = fake.start_code == 0 ? kHandle : nullptr;
  return fake.start_code;
}
int SetItem(pam_handle_t*, int item, const void* value) {
  fake.calls += "set_item,";
  fake.item = item;
  fake.item_value = static_cast<const char*>(value);
  return fake.set_item_code;
}
int Authenticate(pam_handle_t*, int flags) {
  fake.calls += "authenticate,";
  fake.authenticate_flags = flags;
  return fake.authenticate_code;
}
int AcctMgmt(pam_handle_t*, int flags) {
  fake.calls += "acct_mgmt,";
  fake.acct_mgmt_flags = flags;
  return fake.acct_mgmt_code;
}
// The pointer leads into fake.message, so it holds only until that string changes or the record is
// replaced.
const char* Strerror(pam_handle_t*, int) {
  fake.calls += "strerror,";
  return fake.message.c_str();
}
int End(pam_handle_t* handle, int) {
  fake.calls += "end,";
  fake.ended_handle = handle;
  ++fake.end_calls;
  return 0;
}
const lxb::PamFunctions kFakePam{&Start, &SetItem, &Authenticate, &AcctMgmt, &Strerror, &End};

struct StepCase {
  const char* name;
  int start, set_item, authenticate, acct_mgmt;
  int code;
  const char* report;
  const char* calls;
  pam_handle_t* ended;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PamCheckSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PamCheckSteps, StopsAtTheFirstFailureAndAlwaysEnds) {
  const StepCase& c = GetParam();
  fake = FakePam{};
  fake.start_code = c.start;
  fake.set_item_code = c.set_item;
  fake.authenticate_code = c.authenticate;
  fake.acct_mgmt_code = c.acct_mgmt;
  lxb::CheckReport report;
  // Filled without a zero byte so that the Success case, which expects "", passes only if the
  // check itself terminates the text.
  std::memset(report.text, 'z', sizeof report.text);

  EXPECT_EQ(c.code, lxb::RunPamCheck(kFakePam, "alice", "s3cret", "login", report));
  EXPECT_STREQ(c.report, report.text);
  EXPECT_EQ(c.calls, fake.calls);
  EXPECT_EQ(1, fake.end_calls);
  // End is expected even after a failed start, and then with the null handle that start left.
  EXPECT_EQ(c.ended, fake.ended_handle);
  EXPECT_EQ("login", fake.started_service);
  EXPECT_EQ("alice", fake.started_user);
  EXPECT_EQ("s3cret", fake.prompt_answer);
}

// Each failing case sets a single non-zero code, different from the others, so the returned number
// tells which step it came from. The strerror entry comes before end because the message is
// fetched while the handle is still open.
INSTANTIATE_TEST_SUITE_P(
    Steps, PamCheckSteps,
    ::testing::Values(
        StepCase{"Success", 0, 0, 0, 0, 0, "", "start,set_item,authenticate,acct_mgmt,end,", kHandle},
        StepCase{"StartFails", 4, 0, 0, 0, 4, "pam_start: Failure text", "start,strerror,end,", nullptr},
        StepCase{"SetItemFails", 0, 29, 0, 0, 29, "pam_set_item: Failure text", "start,set_item,strerror,end,",
                 kHandle},
        StepCase{"AuthenticateFails", 0, 0, 7, 0, 7, "pam_authenticate: Failure text",
                 "start,set_item,authenticate,strerror,end,", kHandle},
        StepCase{"AcctMgmtFails", 0, 0, 0, 13, 13, "pam_acct_mgmt: Failure text",
                 "start,set_item,authenticate,acct_mgmt,strerror,end,", kHandle}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(PamCheck, SetsTheUserAndRefusesEmptyPasswords) {
  fake = FakePam{};
  lxb::CheckReport report;
  lxb::RunPamCheck(kFakePam, "bob", "pw", "svc", report);
  EXPECT_EQ(lxb::kPamItemUser, fake.item);
  EXPECT_EQ("bob", fake.item_value);
  EXPECT_EQ(lxb::kPamDisallowNullAuthtok, fake.authenticate_flags);
  EXPECT_EQ(lxb::kPamDisallowNullAuthtok, fake.acct_mgmt_flags);
}

TEST(PamCheck, LongMessagesAreCutAtTheReportsEnd) {
  fake = FakePam{};
  fake.authenticate_code = 7;
  fake.message = std::string(1000, 'x');
  lxb::CheckReport report;
  lxb::RunPamCheck(kFakePam, "u", "p", "s", report);
  std::string text = report.text;
  EXPECT_EQ(255u, text.size());
  // The prefix "pam_authenticate: " takes 18 of the 255 characters, which leaves 237 of the 1000
  // for the message.
  EXPECT_EQ("pam_authenticate: " + std::string(255 - 18, 'x'), text);
}

TEST(PamCheck, CutKeepsWholeCharacters) {
  fake = FakePam{};
  fake.authenticate_code = 7;
  fake.message.clear();
  for (int i = 0; i < 200; ++i) fake.message += "\xC3\xA9";  // two bytes each
  lxb::CheckReport report;
  lxb::RunPamCheck(kFakePam, "u", "p", "s", report);
  std::string text = report.text;
  // 237 bytes are left after the prefix: 118 whole characters fit.
  ASSERT_EQ(18u + 236u, text.size());
  // The second byte of the pair must come last; a cut at byte 255 would have left a lone C3 there.
  EXPECT_EQ('\xA9', text.back());
}

TEST(PamCheck, NullMessageLeavesThePrefix) {
  fake = FakePam{};
  fake.acct_mgmt_code = 13;
  lxb::PamFunctions pam = kFakePam;
  // Only the copy of the table is changed, so kFakePam still serves the other tests.
  pam.strerror = [](pam_handle_t*, int) -> const char* { return nullptr; };
  lxb::CheckReport report;
  EXPECT_EQ(13, lxb::RunPamCheck(pam, "u", "p", "s", report));
  EXPECT_STREQ("pam_acct_mgmt: ", report.text);
}

}  // namespace
