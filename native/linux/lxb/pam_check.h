// One password check through Linux-PAM: pam_start, pam_set_item,
// pam_authenticate and pam_acct_mgmt, then pam_end.
#pragma once

#include <cstddef>

#include "pam_defs.h"

namespace lxb {

// The six Linux-PAM functions a check calls.
struct PamFunctions {
  int (*start)(const char* service, const char* user, const pam_conv* conversation, pam_handle_t** handle);
  int (*set_item)(pam_handle_t* handle, int item, const void* value);
  int (*authenticate)(pam_handle_t* handle, int flags);
  int (*acct_mgmt)(pam_handle_t* handle, int flags);
  const char* (*strerror)(pam_handle_t* handle, int code);
  int (*end)(pam_handle_t* handle, int status);
};

// The report of a check: the prefix of the last step run and Linux-PAM's
// text for its code, or empty after success. Always NUL-terminated.
constexpr std::size_t kCheckReportSize = 256;
struct CheckReport {
  char text[kCheckReportSize];
};

// Runs the steps in order up to the first failure and answers the code of the
// last step run. The conversation hands the password to every prompt.
// pam_end is called in every case.
int RunPamCheck(const PamFunctions& pam, const char* user, const char* password, const char* service,
                CheckReport& report);

// Appends text to the report, cut at the report's end on a UTF-8 character
// boundary.
void AppendToReport(CheckReport& report, const char* text);

}  // namespace lxb
