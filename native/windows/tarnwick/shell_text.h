// Texts of the shell, automation and password natives that need no Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Narrows UTF-16 units to their low bytes, in order, into a zeroed buffer of
// capacity bytes. The text ends at the first unit whose low byte is zero, or
// after count units. Answers false, leaving the buffer empty, when the text
// and its terminating zero do not fit: a cut path would name another file.
bool NarrowToLowBytes(const uint16_t* units, std::size_t count, char* out, std::size_t capacity);

// Narrows a NUL-terminated UTF-16 text one byte per character into a zeroed
// buffer. Answers false, leaving the buffer empty, when a character lies
// above U+00FF or the text and its terminating zero do not fit.
bool NarrowLatin1(const uint16_t* text, char* out, std::size_t capacity);

// The texts of the automation error box, cut to capacity.
void FormatNameLookupFailure(const char* member, uint32_t hresult, char* out, std::size_t capacity);
void FormatInvokeFailure(const char* member, int32_t dispatch_id, uint32_t hresult, char* out, std::size_t capacity);

// The code of a failed network logon from the thread's last error: 5 wrong
// name or password, 6 expired, 3 disabled, 0 right password without the
// network logon right, 7 must change, 2 locked out, 1 no verdict.
int LogonFailureCode(uint32_t last_error);

}  // namespace tarnwick
