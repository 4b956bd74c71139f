// A fake service manager for the service natives: services whose states
// follow a script, dependents, a clock that moves only when the natives
// sleep, and counts of every handle and block they hold.
//
// The fakes answer as Windows documents its service functions and as Wine's
// conformance tests (dlls/advapi32/tests/service.c, which also pass on
// Windows) check them: an unknown service fails to open with
// ERROR_SERVICE_DOES_NOT_EXIST, a running service refuses a start with
// ERROR_SERVICE_ALREADY_RUNNING, a list that does not fit fails with
// ERROR_MORE_DATA and the bytes still needed, and each failure sets the
// thread's last error as the real function does.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace service_fakes {

struct Status {
  DWORD state;
  DWORD check_point = 0;
  DWORD wait_hint = 0;
};

struct Service {
  std::string name;
  std::string display_name;
  bool is_driver = false;
  // Each query answers the front and moves on; the last status stays.
  std::deque<Status> statuses{{SERVICE_STOPPED}};
  // What a start or a stop control makes of the script.
  std::deque<Status> after_start{{SERVICE_RUNNING}};
  std::deque<Status> after_stop{{SERVICE_STOPPED}};
  // A stop control refused with this error (0: accepted).
  DWORD stop_error = 0;
  // A query that fails with ERROR_INVALID_HANDLE once this many succeeded (-1: never).
  int queries_before_failure = -1;
  std::vector<std::string> dependents;
};

struct Manager {
  std::vector<Service> services;
  DWORD tick = 0;
  // Error of a failing service-manager open (0: it opens).
  DWORD open_manager_error = 0;
  // The EnumServicesStatusA call, counting from 1, that fails with this error.
  int enum_failing_call = 0;
  DWORD enum_error = 0;
  // Every call of interest, in order: "open NAME", "start NAME",
  // "control NAME", "sleep MS", "enum BYTES", "change NAME".
  std::vector<std::string> calls;
  std::vector<DWORD> access_requested;  // each open's access mask, manager and services
  // HeapAlloc fails once this many blocks were handed out (-1: never).
  int allocations_before_failure = -1;
  int open_handles = 0;
  int heap_blocks = 0;
  int enum_calls = 0;
  // The arguments of the last ChangeServiceConfigA.
  std::vector<DWORD> change_codes;
  std::vector<bool> change_null_texts;  // path, group, tag, dependencies, account, display name
  std::string change_password;
};

// The fake the table points at while a test runs.
Manager& manager();
// Fills the table with the fakes over a fresh manager; the destructor puts
// the real functions back.
class Installed {
 public:
  Installed();
  ~Installed();
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

Service* Find(const std::string& name);
int Count(const std::string& call_prefix);

}  // namespace service_fakes
