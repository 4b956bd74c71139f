// Texts of the launcher's log: the record prefix, the error text of a failed
// system call and the exit record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace launcher {

// "dd/mm/yy hh:mm:ss " and its terminator.
constexpr std::size_t kLogPrefixLength = 18;
constexpr std::size_t kLogTextCapacity = 1024;  // formatting buffer of every record

struct LocalClock {
  int year;  // four digits
  int month, day, hour, minute, second;
};

// Writes the 18-byte prefix into out[kLogPrefixLength + 1]. The date is
// first made as the system's month/day/two-digit-year text and then
// rearranged to day/month/year, as the log has always shown it.
void FormatLogPrefix(const LocalClock& clock, char* out);

// "%s fallita con errore %d: %s": the call's name, the error number and the
// system's message (possibly empty), cut to the capacity of out.
void FormatErrorText(const char* call_name, std::uint32_t error, const char* system_message, char* out,
                     std::size_t capacity);

// "Termine programma con valore = %i \r\n".
void FormatExitRecord(int code, char* out, std::size_t capacity);

}  // namespace launcher
