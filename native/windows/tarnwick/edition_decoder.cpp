#include "edition_decoder.h"

#include <cstdio>
#include <cstring>

namespace tarnwick {
namespace {

constexpr uint32_t kUndefinedProduct = 0xABCDABCDu;
constexpr uint16_t kSuiteEnterprise = 0x2;
constexpr uint16_t kSuiteDatacenter = 0x80;
constexpr uint16_t kSuitePersonal = 0x200;
constexpr uint16_t kSuiteBlade = 0x400;
constexpr std::size_t kProductOptionsCapacity = 80;

// Vista-era names of the product types 0 to 71; null where this decoder
// knows no name.
const char* const kVistaNames[72] = {
    "Edizione non definita ",                                                      // 0
    "Ultimate Edition ",                                                           // 1
    "Home Basic Edition ",                                                         // 2
    "Home Premium Edition ",                                                       // 3
    "Enterprise Edition ",                                                         // 4
    "Home Basic N ",                                                               // 5
    "Business Edition ",                                                           // 6
    "Standard Edition ",                                                           // 7
    "Server Datacenter (full installation) ",                                      // 8
    "Small Business Server ",                                                      // 9
    "Server Enterprise (full installation) ",                                      // 10
    "Starter Edition ",                                                            // 11
    "Server Datacenter (core installation) ",                                      // 12
    "Standard Edition (core installation) ",                                       // 13
    "Server Enterprise (core installation) ",                                      // 14
    "Server Enterprise for Itanium-based Systems ",                                // 15
    "Business N Edition ",                                                         // 16
    "Web Server Edition ",                                                         // 17
    "Cluster Server Edition ",                                                     // 18
    nullptr,                                                                       // 19
    "Storage Server Express ",                                                     // 20
    "Storage Server Standard ",                                                    // 21
    "Storage Server Workgroup ",                                                   // 22
    "Storage Server Enterprise ",                                                  // 23
    "Windows Server 2008 for Windows Essential Server Solutions ",                 // 24
    "Small Business Server Premium Edition ",                                      // 25
    "Home Premium N ",                                                             // 26
    "Enterprise N ",                                                               // 27
    "Ultimate N Edition ",                                                         // 28
    "Web Server (core installation) ",                                             // 29
    "Windows Essential Business Server Management Server ",                        // 30
    "Windows Essential Business Server Security Server ",                          // 31
    "Windows Essential Business Server Messaging Server ",                         // 32
    "Server Foundation ",                                                          // 33
    nullptr,                                                                       // 34
    "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions ",  // 35
    "Server Standard without Hyper-V (full installation) ",                        // 36
    "Server Datacenter without Hyper-V (full installation) ",                      // 37
    "Server Enterprise without Hyper-V (full installation) ",                      // 38
    "Server Datacenter without Hyper-V (core installation) ",                      // 39
    "Server Standard without Hyper-V (core installation) ",                        // 40
    "Server Enterprise without Hyper-V (core installation) ",                      // 41
    "Hyper-V Server ",                                                             // 42
    nullptr, nullptr, nullptr, nullptr,                                            // 43-46
    "Starter N Edition ",                                                          // 47
    "Professional ",                                                               // 48
    "Professional N ",                                                             // 49
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,                          // 50-55
    "Windows MultiPoint Server ",                                                  // 56
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 57-65
    "Not supported ",                                                              // 66
    "Not supported ",                                                              // 67
    "Not supported ",                                                              // 68
    "Not supported ",                                                              // 69
    "Not supported ",                                                              // 70
    "PRODUCT_ULTIMATE_E ",                                                         // 71
};

bool IsHomeType(uint32_t type) {
  return type == 2 || type == 3 || type == 5 || type == 26 || type == 67 || type == 68;
}

// Case-insensitive comparison of ASCII letters; other bytes must be equal.
bool EqualsIgnoringCase(const char* a, const char* b) {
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
  void Append(const char* piece) { Format("%s", piece); }
  template <typename... Args>
  void Format(const char* format, Args... args) {
    const std::size_t used = std::strlen(buffer_);
    std::snprintf(buffer_ + used, sizeof(buffer_) - used, format, args...);
  }

 private:
  char (&buffer_)[512];
};

void AppendBuildSuffix(const OsVersionRecord& v, EditionProbes& probes, Text& text) {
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

const char* VistaEditionName(uint32_t product_type, bool* home) {
  *home = IsHomeType(product_type);
  if (product_type == kUndefinedProduct) return "Edizione non definita ";
  const std::size_t count = sizeof(kVistaNames) / sizeof(kVistaNames[0]);
  const char* name = product_type < count ? kVistaNames[product_type] : nullptr;
  if (name == nullptr) {
    *home = false;
    return "Edizione non riconosciuta ";
  }
  return name;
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
    if (!AppendOldEdition(v, arch, probes, text, result)) return false;
  }
  // Versions 6.2 and later are named by their build suffix alone.
  AppendBuildSuffix(v, probes, text);
  return true;
}

}  // namespace tarnwick
