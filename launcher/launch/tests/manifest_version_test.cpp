/*
 * Runs ParseManifestVersion on texts held in memory and compares both its answer and the version
 * field it fills. The first test feeds a table of manifests through a zero-filled buffer, so the
 * text ends at a NUL before the capacity does. The second passes a heap block that has no NUL, so
 * only the capacity can stop the parser.
 */
#include "manifest_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using launch::VersionParse;

// The value starts after the key, its colon and one blank, and runs to the first CR, LF or end of
// text. Nine characters are kept: "2026.12.18-build" gives "2026.12.1" and kShortened.
TEST(ManifestVersion, ValueUpToTheLineEnd) {
  struct Case {
    const char* name;
    const char* manifest;
    VersionParse parse;
    const char* version;
  } cases[] = {
      {"CR LF", "Manifest-Version: 1.0\r\nVersione-setup-hr: 4.2.1\r\nMain-Class: installer\r\n", VersionParse::kFound, "4.2.1"},
      {"LF alone", "Versione-setup-hr: 7\nX: y\n", VersionParse::kFound, "7"},
      {"CR alone", "Versione-setup-hr: 7b\rX: y", VersionParse::kFound, "7b"},
      {"at the very end", "A: b\r\nVersione-setup-hr: 1.0.3", VersionParse::kFound, "1.0.3"},
      {"anywhere in a line", "X-Versione-setup-hr: 9\r\n", VersionParse::kFound, "9"},
      {"first occurrence", "Versione-setup-hr: 1\r\nVersione-setup-hr: 2\r\n", VersionParse::kFound, "1"},
      {"empty value", "Versione-setup-hr: \r\n", VersionParse::kFound, ""},
      {"nine characters", "Versione-setup-hr: 123456789\r\n", VersionParse::kFound, "123456789"},
      {"ten characters", "Versione-setup-hr: 1234567890\r\n", VersionParse::kShortened, "123456789"},
      {"long at the end", "Versione-setup-hr: 2026.12.18-build", VersionParse::kShortened, "2026.12.1"},
      {"key in another case", "versione-setup-hr: 1\r\n", VersionParse::kNotFound, ""},
      {"key without the blank", "Versione-setup-hr:1\r\n", VersionParse::kNotFound, ""},
      {"key cut by the end", "A: b\r\nVersione-setup-hr:", VersionParse::kNotFound, ""},
      {"empty text (manifest not read)", "", VersionParse::kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char version[launch::kVersionFieldSize];
    // Filling with 'x' first exposes bytes the parser leaves untouched, also when it finds no
    // version.
    std::memset(version, 'x', sizeof(version));
    char manifest[1024] = {};
    std::strncpy(manifest, c.manifest, sizeof(manifest) - 1);
    EXPECT_EQ(c.parse, launch::ParseManifestVersion(manifest, sizeof(manifest), version));
    EXPECT_STREQ(c.version, version);
    // The field is zeroed beyond the value.
    for (size_t i = std::strlen(c.version); i < sizeof(version); ++i) EXPECT_EQ('\0', version[i]);
  }
}

// A text without a NUL is read only within its capacity (the sanitizer
// catches a read past it).
TEST(ManifestVersion, StaysWithinTheCapacity) {
  const std::string text = "Versione-setup-hr: 3.1";
  // Exactly 22 bytes, without a terminator, so reading one byte more leaves the allocation.
  char* exact = new char[text.size()];
  std::memcpy(exact, text.data(), text.size());
  char version[launch::kVersionFieldSize];
  EXPECT_EQ(VersionParse::kFound, launch::ParseManifestVersion(exact, text.size(), version));
  EXPECT_STREQ("3.1", version);
  // Ten bytes hold only "Versione-s", so the key is incomplete and cannot match.
  EXPECT_EQ(VersionParse::kNotFound, launch::ParseManifestVersion(exact, 10, version));
  delete[] exact;
}

}  // namespace
