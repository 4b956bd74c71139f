/*
 * Writes formatted or copied text into fixed-size buffers and reports whether it fitted.
 * Formatting and appending share one helper, appending by handing it the free rest of the buffer.
 * A capacity of zero is refused before a byte is written.
 */
#include "bounded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "secure_wipe.h"

namespace launcher {
namespace {

bool FormatAt(char* out, std::size_t capacity, const char* format, std::va_list args) {
  if (capacity == 0) return false;
  int written = std::vsnprintf(out, capacity, format, args);
  if (written < 0) {
    out[0] = '\0';
    return false;
  }
  // vsnprintf answers the full length without the NUL, so 8 characters in a capacity of 8 count as
  // cut.
  return static_cast<std::size_t>(written) < capacity;
}

}  // namespace

bool FormatText(char* out, std::size_t capacity, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  bool whole = FormatAt(out, capacity, format, args);
  va_end(args);
  return whole;
}

bool AppendText(char* out, std::size_t capacity, const char* format, ...) {
  if (capacity == 0) return false;
  std::size_t used = strnlen(out, capacity);
  // No NUL within the capacity means there is no end to append at, so the buffer stays as it is.
  if (used >= capacity) return false;
  std::va_list args;
  va_start(args, format);
  bool whole = FormatAt(out + used, capacity - used, format, args);
  va_end(args);
  return whole;
}

bool CopyWhole(char* out, std::size_t capacity, const char* src) {
  if (capacity == 0) return false;
  std::size_t length = std::strlen(src);
  if (length >= capacity) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, src, length + 1);
  return true;
}

bool CopyCut(char* out, std::size_t capacity, const char* src) {
  if (capacity == 0) return false;
  std::size_t length = strnlen(src, capacity);
  bool whole = length < capacity;
  if (!whole) length = capacity - 1;
  std::memcpy(out, src, length);
  out[length] = '\0';
  return whole;
}

void WipeSecret(void* data, std::size_t size) { SecureWipe(data, size); }

}  // namespace launcher
