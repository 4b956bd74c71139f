#include "api_error.h"

#include "api_error_text.h"

namespace tarnwick {
namespace {

// A message that FormatMessageA allocated, given back with LocalFree.
class SystemMessage {
 public:
  explicit SystemMessage(DWORD code) {
    // The system allocates the message; its line break stays in it.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text_), 0, nullptr);
    if (length == 0 && text_ != nullptr) {
      LocalFree(text_);
      text_ = nullptr;
    }
  }
  ~SystemMessage() {
    if (text_ != nullptr) LocalFree(text_);
  }
  SystemMessage(const SystemMessage&) = delete;
  SystemMessage& operator=(const SystemMessage&) = delete;

  // Empty when the system has no message for the code: the text keeps its shape.
  const char* text() const { return text_ != nullptr ? text_ : ""; }

 private:
  char* text_ = nullptr;
};

}  // namespace

DWORD FormatApiError(const char* operation, char* destination, std::size_t capacity) {
  const DWORD code = GetLastError();
  const SystemMessage message(code);
  FormatApiErrorText(operation, static_cast<int32_t>(code), message.text(), destination, capacity);
  return code;
}

}  // namespace tarnwick
