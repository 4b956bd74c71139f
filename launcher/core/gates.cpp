/*
 * Turns account and system facts into the decisions of the start-up gates, as plain functions that
 * keep no state.
 */
#include "gates.h"

#include <cstring>

namespace launcher {

PrivilegeClass MapPrivilegeLevel(std::uint32_t level) {
  switch (level) {
    case 2:
      return kPrivilegeAdministrator;
    case 1:
      return kPrivilegeUser;
    case 0:
      return kPrivilegeGuest;
    default:
      return kPrivilegeUnknown;
  }
}

bool PreparePrivilegeName(const char* user_name, char* out) {
  out[0] = '\0';
  if (!user_name) return false;
  std::size_t length = strnlen(user_name, kPrivilegeNameCapacity);
  // A name of 50 characters still fits with its NUL; from 51 on, out stays empty.
  if (length >= kPrivilegeNameCapacity) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = user_name[i];
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out[length] = '\0';
  return true;
}

// Administrator and unknown both give 0.
int AdminGateExitCode(int privilege_class) {
  if (privilege_class == kPrivilegeUser) return kExitPlainUser;
  if (privilege_class == kPrivilegeGuest) return kExitGuest;
  return 0;
}

XpHomeGate DecideXpHomeGate(int home_flag, std::uint32_t major, std::uint32_t minor, bool marker_exists) {
  // Version 5.1 is Windows XP; the marker matters only once flag and version match.
  if (home_flag != 1 || major != 5 || minor != 1) return XpHomeGate::kNotApplicable;
  return marker_exists ? XpHomeGate::kBypassed : XpHomeGate::kRefused;
}

}  // namespace launcher
