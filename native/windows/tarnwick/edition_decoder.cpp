/*
 * Turns raw version facts into a display text and three flags, branching first on the platform
 * number and then on major and minor version. DecodeEdition writes the system name. It takes the
 * edition from VistaEditionName for 6.0 and 6.1 and from AppendOldEdition for 5 and below, and
 * ends NT texts with the service pack and build. The pieces go through one Text over the result's
 * buffer, so call order is word order, and most pieces carry their own trailing space. The probes
 * are asked only inside the branches that need them.
 */
#include "edition_decoder.h"

#include <cstdio>
#include <cstring>

#include "edition_names.h"

namespace tarnwick {
namespace {

// Bits of suite_mask. Several can be set at once, so the order of the tests below decides: 0x82
// holds both Datacenter and Enterprise and reads as Datacenter.
constexpr uint16_t kSuiteEnterprise = 0x2;
constexpr uint16_t kSuiteDatacenter = 0x80;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint16_t kSuiteBlade = 0x400;
constexpr std::size_t kProductOptionsCapacity = 80;

// This decoder predates the product types from 72 on.
constexpr uint32_t kLastKnownProductType = 71;

// Case-insensitive comparison of ASCII letters; other bytes must be equal.
bool EqualsIgnoringCase(const char* a, const char* b) {
  // The end is tested only after the characters proved equal, so both strings must end together:
  // "Service Pack 6" and "Service Pack 6a" differ at the terminator against 'A'.
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Appends to the text, never past its buffer.
class Text {
 public:
  explicit Text(char (&buffer)[512]) : buffer_(buffer) { buffer_[0] = '\0'; }
  // The piece goes in as an argument, not as the format, so a percent sign in it stays plain text.
  void Append(const char* piece) { Format("%s", piece); }
  template <typename... Args>
  void Format(const char* format, Args... args) {
    // The end is found anew each time. The text is always terminated, so used is at most 511 and
    // snprintf has at least the byte for its terminator; what does not fit is cut.
    const std::size_t used = std::strlen(buffer_);
    std::snprintf(buffer_ + used, sizeof(buffer_) - used, format, args...);
  }

 private:
  char (&buffer_)[512];
};

void AppendBuildSuffix(const OsVersionRecord& v, EditionProbes& probes, Text& text) {
  // Only the low 16 bits count as the build number: 0x00010A28 prints as 2600.
  const int build = static_cast<int>(v.build & 0xFFFFu);
  if (v.major == 4 && EqualsIgnoringCase(v.csd, "Service Pack 6") && probes.HotfixQ246009Present()) {
    text.Format("Service Pack 6a (Build %d)\n", build);
    return;
  }
  text.Format("%s (Build %d)", v.csd, build);
}

// Versions 5 and below: the edition from the product type and suite, or,
// without the extended record, from the product-options value.
bool AppendOldEdition(const OsVersionRecord& v, uint16_t arch, EditionProbes& probes, Text& text,
                      EditionResult* result) {
  const uint16_t suite = v.suite_mask;
  if (v.extended) {
    if (v.product_type == 1) {
      // Adds nothing here: for a 5.2 workstation DecodeEdition has normally written the full "XP
      // Professional x64 Edition" name already.
      if (arch == kArchitectureAmd64) {
      } else if (v.major == 4) {
        text.Append("Workstation 4.0 ");
      } else if (suite & kSuitePersonal) {
        text.Append("Home Edition ");
        result->home = 1;
      } else {
        text.Append("Professional ");
      }
    } else if (v.product_type == 2 || v.product_type == 3) {
      if (v.major == 5 && v.minor == 2) {
        if (arch == kArchitectureIa64) {
          if (suite & kSuiteDatacenter) {
            text.Append("Datacenter Edition for Itanium-based Systems ");
          } else if (suite & kSuiteEnterprise) {
            text.Append("Enterprise Edition for Itanium-based Systems ");
          }
        } else if (arch == kArchitectureAmd64) {
          if (suite & kSuiteDatacenter) {
            text.Append("Datacenter x64 Edition ");
          } else if (suite & kSuiteEnterprise) {
            text.Append("Enterprise x64 Edition ");
          } else {
            text.Append("Standard x64 Edition ");
          }
        } else if (suite & kSuiteDatacenter) {
          text.Append("Datacenter Edition ");
        } else if (suite & kSuiteEnterprise) {
          text.Append("Enterprise Edition ");
        } else if (suite & kSuiteBlade) {
          text.Append("Web Edition ");
        } else {
          text.Append("Standard Edition ");
        }
      } else if (v.major == 5 && v.minor == 0) {
        if (suite & kSuiteDatacenter) {
          text.Append("Datacenter Server ");
        } else if (suite & kSuiteEnterprise) {
          text.Append("Advanced Server ");
        } else {
          text.Append("Server ");
        }
        result->w2000_server = 1;
      } else if (suite & kSuiteEnterprise) {
        text.Append("Server 4.0, Enterprise Edition ");
      } else {
        text.Append("Server 4.0 ");
      }
    }
    return true;
  }

  // The value must fit its 80-byte field with its terminator.
  char value[kProductOptionsCapacity] = {};
  std::size_t length = 0;
  if (!probes.ProductOptions(value, sizeof(value), &length) || length > sizeof(value)) return false;
  // A registry value may come without its terminator. "WINNT" stored as 5 bytes gets one at index
  // 5; 80 bytes without one leave no room and are refused.
  if (std::memchr(value, '\0', length) == nullptr) {
    if (length == sizeof(value)) return false;
    value[length] = '\0';
  }
  if (EqualsIgnoringCase(value, "WINNT")) text.Append("Workstation ");
  if (EqualsIgnoringCase(value, "LANMANNT")) text.Append("Server ");
  if (EqualsIgnoringCase(value, "SERVERNT")) text.Append("Advanced Server ");
  text.Format("%d.%d ", static_cast<int>(v.major), static_cast<int>(v.minor));
  return true;
}

}  // namespace

// Types 72 and up are turned away before the name table is asked, except the undefined type: 71 is
// looked up, 72 is not.
const char* VistaEditionName(uint32_t product_type, bool* home) {
  if (product_type > kLastKnownProductType && product_type != editions::kUndefinedProductType) {
    *home = false;
    return editions::kUnrecognisedEdition;
  }
  return editions::EditionName(product_type, false, home);
}

bool DecodeEdition(const OsVersionRecord& v, uint16_t arch, EditionProbes& probes, EditionResult* result) {
  *result = EditionResult();
  Text text(result->text);

  if (v.platform == 0) {
    text.Append("Microsoft Win32s");
    return true;
  }
  if (v.platform == 1) {
    if (v.major == 4) {
      // The letter is the second character, as in " A", which makes 4.10 "Microsoft Windows 98 SE
      // ". An empty text has no second character to read.
      const char second = v.csd[0] != '\0' ? v.csd[1] : '\0';
      if (v.minor == 0) {
        text.Append("Microsoft Windows 95 ");
        if (second == 'C' || second == 'B') text.Append("OSR2 ");
      } else if (v.minor == 10) {
        text.Append("Microsoft Windows 98 ");
        if (second == 'A' || second == 'B') text.Append("SE ");
      } else if (v.minor == 90) {
        text.Append("Microsoft Windows Millennium Edition");
      }
    }
    return true;
  }
  // An unknown platform number is no failure: the answer is true with an empty text.
  if (v.platform != 2) return true;

  if (v.major == 6 && v.minor <= 1) {
    const bool workstation = v.product_type == 1;
    if (v.minor == 1) {
      text.Append(workstation ? "Windows 7 " : "Windows 2008 \"R2\" ");
    } else {
      text.Append(workstation ? "Windows Vista " : "Windows 2008 ");
    }
    // No type from the system, or no GetProductInfo to ask, reads as type 0.
    uint32_t type = 0;
    if (!probes.ProductInfo(6, v.minor, &type)) type = 0;
    bool home = false;
    text.Append(VistaEditionName(type, &home));
    if (home) result->home = 1;
    if (arch == kArchitectureAmd64) text.Append("x64 Edition ");
  } else if (v.major <= 5) {
    if (v.major == 5) {
      if (v.minor == 2) {
        // The metric comes first, so a nonzero value wins over the workstation test; only the XP
        // x64 branch leaves w2003_server at 0.
        if (probes.ServerR2Metric() != 0) {
          text.Append("Microsoft Windows Server 2003 \"R2\" ");
          result->w2003_server = 1;
        } else if (v.product_type == 1 && arch == kArchitectureAmd64) {
          text.Append("Microsoft Windows XP Professional x64 Edition ");
        } else {
          text.Append("Microsoft Windows Server 2003, ");
          result->w2003_server = 1;
        }
      } else if (v.minor == 1) {
        text.Append("Microsoft Windows XP ");
      } else if (v.minor == 0) {
        text.Append("Microsoft Windows 2000 ");
      }
    } else {
      text.Append("Microsoft Windows NT ");
    }
    // On failure the text keeps the system name written so far, without edition or build, so the
    // caller must go by the return value.
    if (!AppendOldEdition(v, arch, probes, text, result)) return false;
  }
  // Versions 6.2 and later are named by their build suffix alone.
  AppendBuildSuffix(v, probes, text);
  return true;
}

}  // namespace tarnwick
