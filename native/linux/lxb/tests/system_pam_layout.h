// Constants and record layout of the installed Linux-PAM development header.
#pragma once

#include <cstddef>

struct PamLayout {
  int success, buf_err, conv_err, item_user, disallow_null_authtok;
  int prompt_echo_off, prompt_echo_on, error_msg, text_info, max_num_msg;
  std::size_t message_size, message_style_offset, message_text_offset;
  std::size_t response_size, response_text_offset, response_code_offset;
  std::size_t conv_size, conv_function_offset, conv_data_offset;
};

PamLayout SystemPamLayout();
