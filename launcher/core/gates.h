// Decisions of the start-up gates: Windows XP Home and the account's
// privilege class.
#pragma once

#include <cstddef>
#include <cstdint>

namespace launcher {

// Answers of GetUserPrivilegeClass.
enum PrivilegeClass : int {
  kPrivilegeUnknown = 0,  // lookup failed or another privilege level
  kPrivilegeAdministrator = 1,
  kPrivilegeGuest = 2,
  kPrivilegeUser = 3,
};

// Maps the account database's privilege level (0 guest, 1 user, 2 admin).
PrivilegeClass MapPrivilegeLevel(std::uint32_t level);

// The 51-byte working copy of the user name, upper-cased (a-z only). A
// name longer than 50 characters is refused (false): cut, it could name
// another account, and no local account name is that long.
constexpr std::size_t kPrivilegeNameCapacity = 51;
bool PreparePrivilegeName(const char* user_name, char* out /* kPrivilegeNameCapacity */);

// Process exit code that the administrator gate ends with, 0 to go on.
int AdminGateExitCode(int privilege_class);

enum class XpHomeGate { kNotApplicable, kBypassed, kRefused };
XpHomeGate DecideXpHomeGate(int home_flag, std::uint32_t major, std::uint32_t minor, bool marker_exists);

constexpr int kExitXpHome = 8;
constexpr int kExitPlainUser = 9;
constexpr int kExitGuest = 10;

}  // namespace launcher
