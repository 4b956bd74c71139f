/*
 * Runs the steps of a password check through a table of PAM functions, each step only if the one
 * before succeeded. The report is restarted with a step's prefix before its call, so after a
 * failure it already names the step, and PAM's text for the code is appended.
 */
#include "pam_check.h"

#include <cstring>

#include "conversation.h"
#include "utf8_cut.h"

namespace lxb {

void AppendToReport(CheckReport& report, const char* text) {
  if (text == nullptr) return;
  std::size_t used = std::strlen(report.text);
  // One byte is kept for the terminator: after the 18 characters of "pam_authenticate: " the room
  // is 256 - 1 - 18 = 237 bytes.
  std::size_t room = kCheckReportSize - 1 - used;
  std::size_t len = std::strlen(text);
  // Never leave half a character: the report becomes a Java string.
  if (len > room) len = utf8cut::BoundaryLength(text, room);
  std::memcpy(report.text + used, text, len);
  report.text[used + len] = '\0';
}

namespace {

void StartStep(CheckReport& report, const char* prefix) {
  report.text[0] = '\0';
  AppendToReport(report, prefix);
}

}  // namespace

int RunPamCheck(const PamFunctions& pam, const char* user, const char* password, const char* service,
                CheckReport& report) {
  pam_conv conversation{&mconverse, const_cast<char*>(password)};
  pam_handle_t* handle = nullptr;

  StartStep(report, "pam_start: ");
  int code = pam.start(service, user, &conversation, &handle);
  if (code == kPamSuccess) {
    StartStep(report, "pam_set_item: ");
    code = pam.set_item(handle, kPamItemUser, user);
  }
  // An account without a password never passes a password check.
  if (code == kPamSuccess) {
    StartStep(report, "pam_authenticate: ");
    code = pam.authenticate(handle, kPamDisallowNullAuthtok);
  }
  if (code == kPamSuccess) {
    StartStep(report, "pam_acct_mgmt: ");
    code = pam.acct_mgmt(handle, kPamDisallowNullAuthtok);
  }

  if (code == kPamSuccess) {
    report.text[0] = '\0';
  } else {
    // Copied into the report before pam_end closes the handle.
    AppendToReport(report, pam.strerror(handle, code));
  }
  pam.end(handle, kPamSuccess);
  return code;
}

}  // namespace lxb
