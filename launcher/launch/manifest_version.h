// The setup program's version as its manifest states it.
#pragma once

#include <cstddef>

namespace launch {

constexpr char kVersionKey[] = "Versione-setup-hr: ";
constexpr size_t kVersionFieldSize = 10;  // at most 9 characters

enum class VersionParse {
  kFound,     // the whole value is in the field
  kShortened, // the value was longer than 9 characters; its first 9 are kept
  kNotFound,  // the key is not in the text (also an empty text)
};

// Looks for the first "Versione-setup-hr: " (case-sensitive, anywhere) in
// the first `capacity` bytes of `manifest` (which need not hold a NUL) and
// copies what follows it up to CR, LF, NUL or the end of the text into
// `version`. The version is only logged, so a longer value is cut at the
// field rather than refused. `version` is zeroed first in every case.
VersionParse ParseManifestVersion(const char* manifest, size_t capacity, char (&version)[kVersionFieldSize]);

}  // namespace launch
