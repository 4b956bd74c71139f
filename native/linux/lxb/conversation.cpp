/*
 * Answers a batch of PAM messages in one zeroed array with a slot per message: a prompt's slot
 * gets its own heap copy of the password, while a text is printed and leaves its slot null. The
 * caller receives the array only once the whole batch has succeeded; a failure midway goes through
 * one clean-up path.
 */
#include "conversation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "secure_wipe.h"

namespace {

// Writes the text, with a line feed after it unless it is empty or already
// ends with one.
void WriteLine(std::FILE* stream, const char* text) {
  if (text == nullptr) return;
  std::size_t len = std::strlen(text);
  if (len == 0) return;
  std::fwrite(text, 1, len, stream);
  if (text[len - 1] != '\n') std::fputc('\n', stream);
  std::fflush(stream);
}

// May be called at any message, since calloc left the slots not yet reached null and the loop
// skips them. Strings go before the array, which holds the only pointers to them.
int Fail(pam_response* array, int count, pam_response** answers) {
  for (int i = 0; i < count; ++i) {
    if (array[i].resp != nullptr) {
      SecureWipe(array[i].resp, std::strlen(array[i].resp));
      std::free(array[i].resp);
    }
  }
  SecureWipe(array, sizeof(pam_response) * static_cast<std::size_t>(count));
  std::free(array);
  *answers = nullptr;
  return lxb::kPamConvErr;
}

}  // namespace

extern "C" int mconverse(int count, const pam_message** messages, pam_response** answers, void* password) {
  // Some modules ask with no place for the answers; nothing can be handed back then.
  if (count < 1 || count > lxb::kPamMaxMessages || messages == nullptr || answers == nullptr) {
    return lxb::kPamConvErr;
  }
  auto* array = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (array == nullptr) return lxb::kPamBufErr;

  for (int i = 0; i < count; ++i) {
    const pam_message* message = messages[i];
    array[i].resp = nullptr;
    array[i].resp_retcode = 0;
    if (message == nullptr) return Fail(array, count, answers);
    switch (message->msg_style) {
      case lxb::kPamPromptEchoOff:
      case lxb::kPamPromptEchoOn:
        // A null password fails only when a prompt needs it; a batch of texts alone still
        // succeeds.
        if (password == nullptr) return Fail(array, count, answers);
        array[i].resp = strdup(static_cast<const char*>(password));
        if (array[i].resp == nullptr) return Fail(array, count, answers);
        break;
      case lxb::kPamErrorMsg:
        WriteLine(stderr, message->msg);
        break;
      case lxb::kPamTextInfo:
        WriteLine(stdout, message->msg);
        break;
      default:
        return Fail(array, count, answers);
    }
  }
  *answers = array;
  return lxb::kPamSuccess;
}
