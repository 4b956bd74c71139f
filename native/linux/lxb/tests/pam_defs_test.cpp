// Our declarations of the Linux-PAM types and constants must match the
// installed Linux-PAM: the library hands these records to it.
#include "pam_defs.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "system_pam_layout.h"

// The system's values come through SystemPamLayout as plain numbers, because its source file alone
// includes the system header. Here they meet the constants, sizes and offsets of our own
// declarations.
TEST(PamDefinitions, MatchTheInstalledLinuxPam) {
  const PamLayout system = SystemPamLayout();
  EXPECT_EQ(system.success, lxb::kPamSuccess);
  EXPECT_EQ(system.buf_err, lxb::kPamBufErr);
  EXPECT_EQ(system.conv_err, lxb::kPamConvErr);
  EXPECT_EQ(system.item_user, lxb::kPamItemUser);
  EXPECT_EQ(system.disallow_null_authtok, lxb::kPamDisallowNullAuthtok);
  EXPECT_EQ(system.prompt_echo_off, lxb::kPamPromptEchoOff);
  EXPECT_EQ(system.prompt_echo_on, lxb::kPamPromptEchoOn);
  EXPECT_EQ(system.error_msg, lxb::kPamErrorMsg);
  EXPECT_EQ(system.text_info, lxb::kPamTextInfo);
  EXPECT_EQ(system.max_num_msg, lxb::kPamMaxMessages);

  EXPECT_EQ(system.message_size, sizeof(pam_message));
  EXPECT_EQ(system.message_style_offset, offsetof(pam_message, msg_style));
  EXPECT_EQ(system.message_text_offset, offsetof(pam_message, msg));
  // The size alone would miss swapped members: with 8-byte pointers and 4-byte ints, resp and
  // resp_retcode make 16 bytes in either order because of padding. The offsets tell the two orders
  // apart.
  EXPECT_EQ(system.response_size, sizeof(pam_response));
  EXPECT_EQ(system.response_text_offset, offsetof(pam_response, resp));
  EXPECT_EQ(system.response_code_offset, offsetof(pam_response, resp_retcode));
  EXPECT_EQ(system.conv_size, sizeof(pam_conv));
  EXPECT_EQ(system.conv_function_offset, offsetof(pam_conv, conv));
  EXPECT_EQ(system.conv_data_offset, offsetof(pam_conv, appdata_ptr));
}
