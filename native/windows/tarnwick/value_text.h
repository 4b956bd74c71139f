// Numbers and texts of the registry and process natives, without Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Reads a decimal number the way the C library's atol does: leading white
// space, an optional sign, then the digits up to the first other character;
// 0 when there are none. The number is kept modulo 2^32, so "-1" gives
// 0xFFFFFFFF and surplus digits wrap instead of saturating. A null text is 0.
uint32_t DecimalLikeAtol(const char* text);

// Writes the value as a signed 32-bit decimal number ("-1" for 0xFFFFFFFF).
// The buffer holds 12 bytes, enough for "-2147483648" and its NUL.
constexpr std::size_t kSigned32TextSize = 12;
void FormatSigned32(uint32_t value, char (&text)[kSigned32TextSize]);

// The most bytes a registry value read as text may have.
constexpr std::size_t kRegistryTextBytes = 80;

// The text of `length` bytes of registry data (length at most 80): the
// bytes up to the first NUL, or all of them when there is none, then a NUL.
void RegistryDataText(const unsigned char* data, std::size_t length, char (&text)[kRegistryTextBytes + 1]);

// Up to 4 bytes of registry data read as a little-endian 32-bit number;
// bytes the data does not fill count as zero.
uint32_t RegistryDataNumber(const unsigned char* data, std::size_t length);

}  // namespace tarnwick
