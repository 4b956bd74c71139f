/*
 * Turns UTF-16 text into bytes, words the automation failures and maps logon errors to codes, all
 * without calling Windows. The functions share no state and write only into the buffer their
 * caller supplies.
 */
#include "shell_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace tarnwick {

bool NarrowToLowBytes(const uint16_t* units, std::size_t count, char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  std::memset(out, 0, capacity);
  for (std::size_t i = 0; i < count; ++i) {
    const char byte = static_cast<char>(units[i] & 0xFF);
    if (byte == '\0') break;
    // The zero test comes first: with capacity 512, a zero low byte at index 511 still ends the
    // text, while another unit there is refused because the last byte must stay zero.
    if (i + 1 >= capacity) {
      std::memset(out, 0, capacity);
      return false;
    }
    out[i] = byte;
  }
  return true;
}

bool NarrowLatin1(const uint16_t* text, char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  std::memset(out, 0, capacity);
  for (std::size_t i = 0; text[i] != 0; ++i) {
    if (text[i] > 0xFF || i + 1 >= capacity) {
      std::memset(out, 0, capacity);
      return false;
    }
    out[i] = static_cast<char>(text[i]);
  }
  return true;
}

void FormatNameLookupFailure(const char* member, uint32_t hresult, char* out, std::size_t capacity) {
  std::snprintf(out, capacity, "IDispatch::GetIDsOfNames(\"%s\") failed w/err 0x%08" PRIx32, member, hresult);
}

// The signed id is printed through its unsigned bits, so -3 appears as fffffffd.
void FormatInvokeFailure(const char* member, int32_t dispatch_id, uint32_t hresult, char* out, std::size_t capacity) {
  std::snprintf(out, capacity, "IDispatch::Invoke(\"%s\"=%08" PRIx32 ") failed w/err 0x%08" PRIx32, member,
                static_cast<uint32_t>(dispatch_id), hresult);
}

int LogonFailureCode(uint32_t last_error) {
  switch (last_error) {
    case 1326: return 5;  // ERROR_LOGON_FAILURE
    case 1330: return 6;  // ERROR_PASSWORD_EXPIRED
    case 1331: return 3;  // ERROR_ACCOUNT_DISABLED
    case 1385: return 0;  // ERROR_LOGON_TYPE_NOT_GRANTED: the password was right
    case 1907: return 7;  // ERROR_PASSWORD_MUST_CHANGE
    case 1909: return 2;  // ERROR_ACCOUNT_LOCKED_OUT
    // An unlisted error must not become 0, which stands for a right password.
    default: return 1;
  }
}

}  // namespace tarnwick
