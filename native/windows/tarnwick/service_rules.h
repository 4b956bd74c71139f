// Decisions of the service natives that need no system: waits, time limits,
// states, name matching and the answers of a failed enumeration.
#pragma once

#include <cstdint>

namespace tarnwick {

// The sleep between two looks at a starting or stopping service: a tenth
// of its wait hint, at least 1000 and at most 10000 milliseconds, whatever
// hint it reports.
uint32_t ServiceWaitMilliseconds(uint32_t wait_hint);

// Whether strictly more than limit milliseconds lie between the ticks start
// and now; the tick counter wraps, so the difference is taken in 32 bits.
bool TimeLimitPassed(uint32_t start, uint32_t now, uint32_t limit);

// The longest time a start waits without progress of the service's check
// point, even when the service asks for more with its wait hint.
constexpr uint32_t kStartStallLimitMs = 120000;

// How long a starting service may go without progress: its wait hint, at
// most kStartStallLimitMs.
uint32_t StartStallMilliseconds(uint32_t wait_hint);

// What is left of a budget of limit milliseconds that began at the tick
// start, at the tick now; 0 once it is spent.
uint32_t TimeLeft(uint32_t start, uint32_t now, uint32_t limit);

// The sleep between two looks at a stopping service: the service wait, cut
// to what is left of the stop's budget.
uint32_t StopWaitMilliseconds(uint32_t wait_hint, uint32_t time_left);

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
