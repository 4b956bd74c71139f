// Wipes a block that held a secret. Stores through a volatile pointer are
// observable behaviour, so the compiler cannot drop them as dead stores the
// way it may drop a memset before free(); it needs nothing from the C
// library, which keeps it usable where explicit_bzero is missing.
#pragma once

#include <cstddef>

inline void SecureWipe(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  while (size--) *bytes++ = 0;
}
