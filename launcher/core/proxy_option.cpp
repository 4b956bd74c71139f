/*
 * Splits a proxy value into a PROXY_SPEC and finds the password inside such a value for masking.
 * Both functions take the first "@" and the first ":" before it, so that rule has to change in
 * both together, or a record would mask other characters than the parse takes.
 */
#include "proxy_option.h"

#include <cstring>

#include "bounded_text.h"

namespace launcher {
namespace {

constexpr std::size_t kValueLimit = 512;

// Copies [begin, end) into field whole; false when it does not fit.
bool TakePart(char* field, std::size_t capacity, const char* begin, const char* end) {
  std::size_t length = static_cast<std::size_t>(end - begin);
  // Equal length is refused because of the terminator: 127 characters fit a 128-byte field.
  if (length >= capacity) return false;
  std::memcpy(field, begin, length);
  field[length] = '\0';
  return true;
}

// Splits [begin, end) at its first ":" into two fields.
bool TakePair(char* first, std::size_t first_capacity, char* second, std::size_t second_capacity,
              const char* begin, const char* end) {
  const char* colon = static_cast<const char*>(std::memchr(begin, ':', static_cast<std::size_t>(end - begin)));
  // The second field is not written and stays zero from the caller's wipe.
  if (!colon) return TakePart(first, first_capacity, begin, end);
  return TakePart(first, first_capacity, begin, colon) && TakePart(second, second_capacity, colon + 1, end);
}

}  // namespace

int ParseProxySpec(PROXY_SPEC& spec, const char* value) {
  WipeSecret(&spec, sizeof spec);
  if (!value) return 0;
  std::size_t length = strnlen(value, kValueLimit);
  // At most 511 characters pass, so the terminator copied below still fits.
  if (length >= kValueLimit) return 0;
  char copy[kValueLimit];
  std::memcpy(copy, value, length + 1);
  const char* end = copy + length;
  const char* at = std::strchr(copy, '@');
  bool fits = true;
  const char* address = copy;
  if (at) {
    fits = TakePair(spec.user, sizeof spec.user, spec.password, sizeof spec.password, copy, at);
    address = at + 1;
  }
  fits = fits && TakePair(spec.host, sizeof spec.host, spec.port, sizeof spec.port, address, end);
  // Parts copied before the one that did not fit are wiped too, so spec is never half filled.
  if (!fits) WipeSecret(&spec, sizeof spec);
  WipeSecret(copy, sizeof copy);
  return 0;
}

bool ProxyPasswordSpan(const char* value, std::size_t& begin, std::size_t& end) {
  if (!value) return false;
  const char* at = std::strchr(value, '@');
  if (!at) return false;
  const char* colon = static_cast<const char*>(std::memchr(value, ':', static_cast<std::size_t>(at - value)));
  if (!colon) return false;
  // For "mario:@h:1" both positions are 6: an empty password still counts as found.
  begin = static_cast<std::size_t>(colon + 1 - value);
  end = static_cast<std::size_t>(at - value);
  return true;
}

}  // namespace launcher
