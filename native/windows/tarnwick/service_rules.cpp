/*
 * Stateless 32-bit arithmetic and string comparison: services.cpp reads the ticks, wait hints and
 * error codes and passes them in.
 */
#include "service_rules.h"

namespace tarnwick {
namespace {

// One ENUM_SERVICE_STATUSA record in a 32-bit process: two name pointers
// and a SERVICE_STATUS of seven 32-bit members.
constexpr uint32_t kServiceRecordBytes = 36;

char FoldAsciiCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

uint32_t ServiceWaitMilliseconds(uint32_t wait_hint) {
  const uint32_t wait = wait_hint / 10;
  if (wait < 1000) return 1000;
  if (wait > 10000) return 10000;
  return wait;
}

// Start 0xFFFFFF00 and now 0x100 lie 512 apart despite the wrap, so a limit of 512 has not yet
// passed.
bool TimeLimitPassed(uint32_t start, uint32_t now, uint32_t limit) { return static_cast<uint32_t>(now - start) > limit; }

uint32_t StartStallMilliseconds(uint32_t wait_hint) {
  return wait_hint < kStartStallLimitMs ? wait_hint : kStartStallLimitMs;
}

uint32_t TimeLeft(uint32_t start, uint32_t now, uint32_t limit) {
  const uint32_t passed = now - start;
  // Comparing first keeps an overspent budget from wrapping to a huge wait.
  return passed < limit ? limit - passed : 0;
}

uint32_t StopWaitMilliseconds(uint32_t wait_hint, uint32_t time_left) {
  const uint32_t wait = ServiceWaitMilliseconds(wait_hint);
  return wait < time_left ? wait : time_left;
}

int ReportedServiceState(uint32_t state) { return state >= 1 && state <= 7 ? static_cast<int>(state) : 0; }

// A needed size of 3600 gives (100 + 1) * 4 = 404 bytes; 0 gives 4, less than one record, so
// FindService has to enlarge a batch that no record fits.
uint32_t ServiceBatchBytes(uint32_t needed) { return (needed / kServiceRecordBytes + 1) * 4; }

bool ServiceNamesMatch(const char* wanted, const char* name) {
  if (wanted == nullptr || name == nullptr) return false;
  for (;; ++wanted, ++name) {
    if (FoldAsciiCase(*wanted) != FoldAsciiCase(*name)) return false;
    // The characters were just found equal, so both names end here; a mere prefix fails above.
    if (*wanted == '\0') return true;
  }
}

int ServiceSearchFailureAnswer(uint32_t error) {
  switch (error) {
    case 5:  // ERROR_ACCESS_DENIED
      return 2;
    case 6:  // ERROR_INVALID_HANDLE
      return 3;
    case 87:  // ERROR_INVALID_PARAMETER
      return 4;
    default:
      // ERROR_MORE_DATA lands here too, and after its size query FindService takes this answer as
      // leave to go on to the batches.
      return kServiceSearchFailed;
  }
}

}  // namespace tarnwick
