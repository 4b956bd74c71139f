// Decisions of the service natives that need no system: waits, time limits,
// states, name matching and the answers of a failed enumeration.
#pragma once

#include <cstdint>

namespace tarnwick {

// The sleep between two looks at a starting service: a tenth of its wait
// hint, at least 1000 and at most 10000 milliseconds.
uint32_t StartWaitMilliseconds(uint32_t wait_hint);

// Whether strictly more than limit milliseconds lie between the ticks start
// and now; the tick counter wraps, so the difference is taken in 32 bits.
bool TimeLimitPassed(uint32_t start, uint32_t now, uint32_t limit);

// A service state as StatusService reports it: 1 to 7, any other value 0.
int ReportedServiceState(uint32_t state);

// The first batch buffer of the service list, in bytes: a quarter of a
// record for each whole record that the list would need, plus one.
uint32_t ServiceBatchBytes(uint32_t needed);

// Whether a wanted name equals a service's name, ignoring the case of the
// ASCII letters A to Z only. A null name matches nothing.
bool ServiceNamesMatch(const char* wanted, const char* name);

// ExistService's answer for any other failure (an error outside those
// three, a batch buffer that cannot be had): never "found" nor "not found".
constexpr int kServiceSearchFailed = 5;

// ExistService's answer for a call that failed with error, the opening of
// the service manager included: 2, 3 or 4 for access denied, invalid handle
// and invalid parameter; kServiceSearchFailed for any other error.
int ServiceSearchFailureAnswer(uint32_t error);

}  // namespace tarnwick
