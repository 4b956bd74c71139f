// The list of local accounts: each selected name followed by ";".
#pragma once

#include <pwd.h>

namespace lxb {

// Whether an entry belongs in the list: every entry when all is non-zero,
// else only ordinary login users (user id other than 0, a home other than
// "/", the shell exactly "/bin/bash").
bool SelectAccount(const passwd& entry, int all);

// Source of user-database entries; null ends the walk.
using NextAccount = const passwd* (*)(void* context);

// Builds the list from the entries in the source's order and stores the
// number of names in *count. Answers a heap text the caller frees, or null
// when memory ran out.
char* BuildUserList(int all, int* count, NextAccount next, void* context);

}  // namespace lxb

// The list over the system's user database, walked from its current position
// with getpwent and closed with endpwent.
extern "C" __attribute__((visibility("default"))) char* list_users(int all, int* count);
