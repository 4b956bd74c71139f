// The Linux-PAM conversation of the password check.
#pragma once

#include "pam_defs.h"

// Answers every prompt with a copy of the password given as application data;
// error texts go to standard error, information texts to standard output.
// Answers PAM_SUCCESS, PAM_BUF_ERR or PAM_CONV_ERR.
extern "C" __attribute__((visibility("default"))) int mconverse(int count, const pam_message** messages,
                                                                pam_response** answers, void* password);
