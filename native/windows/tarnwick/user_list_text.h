// The answer of GetListAdministrators: a count of at least two digits, then
// every name followed by ";", or "00" and a message. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

constexpr std::size_t kUserListCapacity = 512;  // 511 characters and the NUL

class UserListText {
 public:
  // Adds a name to the list. A name that would make the answer longer than
  // 511 characters is left out whole, never cut (a cut name can name another
  // account), and answers false; the count counts the names listed.
  bool Add(const char* name);
  int count() const { return count_; }
  // Writes "%02d%s" with the count and the list, or the no-administrator
  // message when the list is empty.
  void Finish(char (&answer)[kUserListCapacity]) const;

 private:
  char list_[kUserListCapacity] = {};
  std::size_t length_ = 0;
  int count_ = 0;
};

// "Errore di sistema nella funzione NetUserEnum: <status>\r\n" behind prefix.
void FormatEnumError(const char* prefix, uint32_t status, char (&answer)[kUserListCapacity]);

extern const char kNoAdministratorFound[];

}  // namespace tarnwick
