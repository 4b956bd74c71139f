// Decisions and texts of the account-rights natives that need no system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// The account name's copy: at most 255 bytes and its NUL.
constexpr std::size_t kAccountNameCapacity = 256;
// The right's name in UTF-16: at most 256 units and its NUL.
constexpr std::size_t kRightNameCapacity = 257;
// Every answer text of the two natives.
constexpr std::size_t kRightsAnswerCapacity = 512;

// Copies an account name that fits the account buffer, NUL included, and
// answers true; a longer name is refused (false, destination empty), never
// cut, since a cut name can name another account.
bool CopyAccountName(const char* account, char (&destination)[kAccountNameCapacity]);

enum class RightAction { kAdd, kRemove, kNone };
// Exactly "TRUE" adds, exactly "FALSE" removes; anything else selects nothing.
RightAction ParseRightAction(const char* mode);

// "Errore nel reperimento del SID dell'utente <account>", with a final
// period for the natives that change rights; cut to capacity, on a
// character boundary of the name's UTF-8.
void FormatAccountNotFoundText(const char* account, bool final_period, char* destination, std::size_t capacity);

// "LookupAccountSid Error <error>\n", the error unsigned decimal.
void FormatLookupAccountSidErrorText(uint32_t error, char* destination, std::size_t capacity);

// Whether two UTF-16 texts given with their lengths in units are the same
// name: the same length and the same units.
bool RightNamesEqual(const uint16_t* wanted, std::size_t wanted_units, const uint16_t* listed, std::size_t listed_units);

// The byte lengths of a counted UTF-16 string of chars characters: Length
// without the terminator, MaximumLength with it. False when they do not fit
// 16 bits.
bool CountedStringLengths(std::size_t chars, uint16_t* length, uint16_t* maximum_length);

}  // namespace tarnwick
