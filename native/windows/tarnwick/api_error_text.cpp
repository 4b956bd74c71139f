#include "api_error_text.h"

namespace tarnwick {
namespace {

// Appends to a fixed buffer and stops at its end, always leaving it terminated.
class BoundedText {
 public:
  BoundedText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = '\0';
  }
  void Append(const char* text) {
    if (text == nullptr || capacity_ == 0) return;
    while (*text != '\0' && length_ + 1 < capacity_) buffer_[length_++] = *text++;
    buffer_[length_] = '\0';
  }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace

void FormatApiErrorText(const char* operation, int32_t code, const char* message, char* destination,
                        std::size_t capacity) {
  // The decimal digits of the code, built from the end; the magnitude is
  // taken in 64 bits so that the most negative code has one too.
  char digits[12];
  char* p = digits + sizeof(digits);
  *--p = '\0';
  int64_t magnitude = code < 0 ? -static_cast<int64_t>(code) : code;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (code < 0) *--p = '-';

  BoundedText text(destination, capacity);
  text.Append(operation);
  text.Append(" failed with error ");
  text.Append(p);
  text.Append(": ");
  text.Append(message);
}

}  // namespace tarnwick
