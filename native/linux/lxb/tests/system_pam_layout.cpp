// Kept apart from pam_defs.h: both declare the same records.
#include "system_pam_layout.h"

#include <security/pam_appl.h>

// The initialisers are matched to PamLayout's members by position, so both lists must keep the
// same order. Two swapped int entries would still compile and would show up only as failed
// comparisons in the test. Size and offsets are taken from the system header's own records.
PamLayout SystemPamLayout() {
  return PamLayout{PAM_SUCCESS,
                   PAM_BUF_ERR,
                   PAM_CONV_ERR,
                   PAM_USER,
                   static_cast<int>(PAM_DISALLOW_NULL_AUTHTOK),
                   PAM_PROMPT_ECHO_OFF,
                   PAM_PROMPT_ECHO_ON,
                   PAM_ERROR_MSG,
                   PAM_TEXT_INFO,
                   PAM_MAX_NUM_MSG,
                   sizeof(pam_message),
                   offsetof(pam_message, msg_style),
                   offsetof(pam_message, msg),
                   sizeof(pam_response),
                   offsetof(pam_response, resp),
                   offsetof(pam_response, resp_retcode),
                   sizeof(pam_conv),
                   offsetof(pam_conv, conv),
                   offsetof(pam_conv, appdata_ptr)};
}
