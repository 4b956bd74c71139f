/*
 * Converts between text, registry bytes and 32-bit numbers with unsigned arithmetic and shifts, so
 * the results depend neither on the width of long nor on the byte order.
 */
#include "value_text.h"

#include <cstring>

namespace tarnwick {

uint32_t DecimalLikeAtol(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  // The white space of the C locale's isspace.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  uint32_t value = 0;  // unsigned arithmetic wraps modulo 2^32 by definition
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  // Negation wraps too: "-5" gives 0xFFFFFFFB.
  return negative ? 0u - value : value;
}

void FormatSigned32(uint32_t value, char (&text)[kSigned32TextSize]) {
  const bool negative = (value & 0x80000000u) != 0;
  // The magnitude of the two's-complement value, also for 0x80000000.
  uint32_t magnitude = negative ? 0u - value : value;
  char digits[kSigned32TextSize];
  std::size_t n = 0;
  // The digits come out lowest first and are copied back in reverse. The test at the end lets zero
  // still produce "0".
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  std::size_t out = 0;
  if (negative) text[out++] = '-';
  while (n > 0) text[out++] = digits[--n];
  text[out] = '\0';
}

void RegistryDataText(const unsigned char* data, std::size_t length, char (&text)[kRegistryTextBytes + 1]) {
  if (length > kRegistryTextBytes) length = kRegistryTextBytes;
  // With a length of 0, data is not touched and may be null.
  const void* nul = length > 0 ? std::memchr(data, '\0', length) : nullptr;
  const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data) : length;
  if (n > 0) std::memcpy(text, data, n);
  text[n] = '\0';
}

uint32_t RegistryDataNumber(const unsigned char* data, std::size_t length) {
  uint32_t value = 0;
  // The first byte is the lowest: bytes 01 02 give 0x0201. Bytes after the fourth are ignored.
  for (std::size_t i = 0; i < length && i < 4; ++i) value |= static_cast<uint32_t>(data[i]) << (8 * i);
  return value;
}

}  // namespace tarnwick
