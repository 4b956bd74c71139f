/*
 * Builds the answer in two stages: Add appends each name and its ";" to list_ while the whole
 * still fits, and Finish puts the count in front.
 */
#include "user_list_text.h"

#include <cstdio>
#include <cstring>

namespace tarnwick {

const char kNoAdministratorFound[] = "00Nessun utente con permessi di administrator trovato.";

namespace {

// Finish prints the count with %02d, so 7 takes two characters as "07" and only counts from 100 on
// take more.
std::size_t Digits(int count) { return count >= 100 ? std::snprintf(nullptr, 0, "%d", count) : 2; }

}  // namespace

bool UserListText::Add(const char* name) {
  const std::size_t name_length = std::strlen(name);
  // The answer is the count's digits, the list, the name and its ";".
  const std::size_t needed = Digits(count_ + 1) + length_ + name_length + 1;
  // The last byte is the NUL's: a first name of 508 characters needs 2 + 0 + 508 + 1 = 511 and
  // fits.
  if (needed > kUserListCapacity - 1) return false;
  std::memcpy(list_ + length_, name, name_length);
  length_ += name_length;
  list_[length_++] = ';';
  list_[length_] = '\0';
  ++count_;
  return true;
}

void UserListText::Finish(char (&answer)[kUserListCapacity]) const {
  if (count_ == 0) {
    std::snprintf(answer, sizeof(answer), "%s", kNoAdministratorFound);
    return;
  }
  std::snprintf(answer, sizeof(answer), "%02d%s", count_, list_);
}

void FormatEnumError(const char* prefix, uint32_t status, char (&answer)[kUserListCapacity]) {
  std::snprintf(answer, sizeof(answer), "%sErrore di sistema nella funzione NetUserEnum: %d\r\n", prefix,
                static_cast<int>(status));
}

}  // namespace tarnwick
