/*
 * Builds the log's fixed texts in buffers that the caller owns, handing FormatText the capacity
 * each time.
 */
#include "log_text.h"

#include "bounded_text.h"

namespace launcher {

void FormatLogPrefix(const LocalClock& clock, char* out) {
  char system_date[16];  // MM/DD/YY
  char time_text[16];    // HH:MM:SS
  char date_text[16];    // DD/MM/YY
  // The remainders hold each non-negative field to two digits (2024 gives 24, 2100 gives 00),
  // which the fixed offsets below rely on.
  FormatText(system_date, sizeof system_date, "%02d/%02d/%02d", clock.month % 100, clock.day % 100,
             clock.year % 100);
  FormatText(time_text, sizeof time_text, "%02d:%02d:%02d", clock.hour % 100, clock.minute % 100,
             clock.second % 100);
  // For 24 October 2024 system_date is "10/24/24": offset 3 is the day, 0 the month, 6 the year.
  FormatText(date_text, sizeof date_text, "%.2s/%.2s/%.2s", system_date + 3, system_date, system_date + 6);
  FormatText(out, kLogPrefixLength + 1, "%s %s ", date_text, time_text);
}

void FormatErrorText(const char* call_name, std::uint32_t error, const char* system_message, char* out,
                     std::size_t capacity) {
  FormatText(out, capacity, "%s fallita con errore %d: %s", call_name, static_cast<int>(error),
             system_message ? system_message : "");
}

void FormatExitRecord(int code, char* out, std::size_t capacity) {
  FormatText(out, capacity, "Termine programma con valore = %i \r\n", code);
}

}  // namespace launcher
