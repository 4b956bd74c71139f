/*
 * Makes the decisions and texts of the account-rights natives on plain bytes and 16-bit units,
 * without a system call. It keeps no state: results go into buffers the caller owns, and a refusal
 * comes back as false or kNone for the caller to turn into an answer.
 */
#include "account_rights_text.h"

#include <cstdio>
#include <cstring>

#include "utf8_cut.h"

namespace tarnwick {

bool CopyAccountName(const char* account, char (&destination)[kAccountNameCapacity]) {
  destination[0] = '\0';
  // The scan stops at 256 bytes: a 255-byte name is copied with its NUL, while 256 or more gives
  // 256 and is refused.
  const std::size_t length = strnlen(account, kAccountNameCapacity);
  if (length == kAccountNameCapacity) return false;
  std::memcpy(destination, account, length + 1);
  return true;
}

RightAction ParseRightAction(const char* mode) {
  if (std::strcmp(mode, "TRUE") == 0) return RightAction::kAdd;
  if (std::strcmp(mode, "FALSE") == 0) return RightAction::kRemove;
  return RightAction::kNone;
}

void FormatAccountNotFoundText(const char* account, bool final_period, char* destination, std::size_t capacity) {
  if (capacity == 0) return;
  // snprintf cuts at the buffer and always terminates; the cut may fall
  // inside a character of the name, which then goes whole.
  const int length = std::snprintf(destination, capacity, "Errore nel reperimento del SID dell'utente %s%s", account,
                                   final_period ? "." : "");
  // snprintf returns the uncut length, so with capacity 512 a result of 511 fits and 512 was
  // already cut.
  if (length >= 0 && static_cast<std::size_t>(length) >= capacity) utf8cut::DropSplitCharacter(destination);
}

void FormatLookupAccountSidErrorText(uint32_t error, char* destination, std::size_t capacity) {
  if (capacity == 0) return;
  std::snprintf(destination, capacity, "LookupAccountSid Error %lu\n", static_cast<unsigned long>(error));
}

bool RightNamesEqual(const uint16_t* wanted, std::size_t wanted_units, const uint16_t* listed, std::size_t listed_units) {
  // Comparing lengths first also keeps the loop inside both arrays, as counted names need no
  // terminator.
  if (wanted_units != listed_units) return false;
  for (std::size_t i = 0; i < wanted_units; ++i) {
    if (wanted[i] != listed[i]) return false;
  }
  return true;
}

bool CountedStringLengths(std::size_t chars, uint16_t* length, uint16_t* maximum_length) {
  // 32766 characters give 65532 and 65534 bytes; one more would make the maximum 65536, which
  // wraps to 0 in 16 bits.
  if (chars > 0x7FFE) return false;
  *length = static_cast<uint16_t>(chars * 2);
  *maximum_length = static_cast<uint16_t>(chars * 2 + 2);
  return true;
}

}  // namespace tarnwick
