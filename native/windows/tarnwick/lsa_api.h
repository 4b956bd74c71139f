// The system calls of the account-rights natives, through a table that a
// test under Wine may change entry by entry (Wine keeps no rights in its
// local policy). Filled with the real functions; change it only before
// other threads start.
#pragma once

#include <windows.h>
#include <ntsecapi.h>

namespace tarnwick {

struct LsaApi {
  decltype(&::LsaOpenPolicy) LsaOpenPolicy;
  decltype(&::LsaClose) LsaClose;
  decltype(&::LsaEnumerateAccountRights) LsaEnumerateAccountRights;
  decltype(&::LsaAddAccountRights) LsaAddAccountRights;
  decltype(&::LsaRemoveAccountRights) LsaRemoveAccountRights;
  decltype(&::LsaFreeMemory) LsaFreeMemory;
  decltype(&::LsaNtStatusToWinError) LsaNtStatusToWinError;
  decltype(&::LookupAccountNameA) LookupAccountNameA;
  decltype(&::LookupAccountSidA) LookupAccountSidA;
};

extern LsaApi lsa_api;

}  // namespace tarnwick
