// The few Linux-PAM types and constants the library needs, declared from the
// Linux-PAM application developer's guide. Linux-PAM itself is opened at run
// time, so the build does not depend on its development files.
#pragma once

extern "C" {

struct pam_handle;
typedef struct pam_handle pam_handle_t;

struct pam_message {
  int msg_style;
  const char* msg;
};

struct pam_response {
  char* resp;
  int resp_retcode;
};

struct pam_conv {
  int (*conv)(int num_msg, const struct pam_message** msg, struct pam_response** resp, void* appdata_ptr);
  void* appdata_ptr;
};

}  // extern "C"

namespace lxb {

constexpr int kPamSuccess = 0;
constexpr int kPamBufErr = 5;
constexpr int kPamConvErr = 19;

constexpr int kPamItemUser = 2;                   // PAM_USER
constexpr int kPamDisallowNullAuthtok = 0x0001;  // PAM_DISALLOW_NULL_AUTHTOK

constexpr int kPamPromptEchoOff = 1;
constexpr int kPamPromptEchoOn = 2;
constexpr int kPamErrorMsg = 3;
constexpr int kPamTextInfo = 4;

constexpr int kPamMaxMessages = 32;  // PAM_MAX_NUM_MSG

}  // namespace lxb
