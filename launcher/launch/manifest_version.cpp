/*
 * Finds the key by comparing at each offset, then copies the rest of its line into the zeroed
 * field, as far as it fits.
 */
#include "manifest_version.h"

#include <cstring>

namespace launch {

VersionParse ParseManifestVersion(const char* manifest, size_t capacity, char (&version)[kVersionFieldSize]) {
  std::memset(version, 0, sizeof(version));
  const size_t length = strnlen(manifest, capacity);
  const size_t keyLength = sizeof(kVersionKey) - 1;
  const char* value = nullptr;
  for (size_t i = 0; i + keyLength <= length; ++i) {
    if (std::memcmp(manifest + i, kVersionKey, keyLength) == 0) {
      value = manifest + i + keyLength;
      break;
    }
  }
  if (!value) return VersionParse::kNotFound;
  const char* end = manifest + length;
  size_t count = 0;
  while (value + count < end && value[count] != '\r' && value[count] != '\n') ++count;
  // The last byte stays the NUL left by the zeroing: of a 12-character value 9 are copied, and the
  // answer is kShortened.
  const size_t kept = count < sizeof(version) - 1 ? count : sizeof(version) - 1;
  std::memcpy(version, value, kept);
  return kept < count ? VersionParse::kShortened : VersionParse::kFound;
}

}  // namespace launch
