/*
 * Walks a source of passwd entries and appends the selected names to a heap text that grows with
 * each one. The exported function runs this over getpwent and then closes the database, whether or
 * not the text could be built.
 */
#include "user_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lxb {

bool SelectAccount(const passwd& entry, int all) {
  if (all != 0) return true;
  // The null tests must come before the reads of the home and the shell.
  return entry.pw_uid != 0 && entry.pw_dir != nullptr && entry.pw_dir[0] != '\0' &&
         std::strcmp(entry.pw_dir, "/") != 0 && entry.pw_shell != nullptr &&
         std::strcmp(entry.pw_shell, "/bin/bash") == 0;
}

char* BuildUserList(int all, int* count, NextAccount next, void* context) {
  int names = 0;
  std::size_t length = 0;
  // One byte for the terminator, so an empty selection gives "" and not null.
  std::size_t capacity = 1;
  char* text = static_cast<char*>(std::malloc(capacity));
  if (text != nullptr) text[0] = '\0';
  for (const passwd* entry = next(context); entry != nullptr && text != nullptr; entry = next(context)) {
    if (!SelectAccount(*entry, all) || entry->pw_name == nullptr) continue;
    std::size_t name_length = std::strlen(entry->pw_name);
    // Keeps the new size from wrapping around in size_t.
    if (name_length > SIZE_MAX - 2 - capacity) {
      std::free(text);
      text = nullptr;
      break;
    }
    // Room for the name, its ";" and one byte to spare.
    char* larger = static_cast<char*>(std::realloc(text, capacity + name_length + 2));
    // A failed realloc leaves the old block allocated, so it is freed here.
    if (larger == nullptr) {
      std::free(text);
      text = nullptr;
      break;
    }
    text = larger;
    capacity += name_length + 2;
    std::memcpy(text + length, entry->pw_name, name_length);
    length += name_length;
    text[length++] = ';';
    text[length] = '\0';
    ++names;
  }
  if (count != nullptr) *count = text != nullptr ? names : 0;
  return text;
}

}  // namespace lxb

namespace {

const passwd* NextSystemAccount(void*) { return getpwent(); }

}  // namespace

extern "C" char* list_users(int all, int* count) {
  char* text = lxb::BuildUserList(all, count, &NextSystemAccount, nullptr);
  endpwent();
  return text;
}
