/*
 * Turns the answers of an OsProbe into a Windows display name with edition, service pack and
 * build. GetOsDisplayName queries the version, copies it into the caller's facts and picks a
 * decoder by platform id. The decoders append pieces through a DisplayText that writes straight
 * into the caller's buffer, so the order of the calls is the order of the words. The flag pointers
 * travel down the same path and are raised where a piece settles the matter. The facts have to be
 * filled before a decoder runs, since the decoders read nothing else about the version.
 */
#include "os_name.h"

#include <cstring>

#include "bounded_text.h"

namespace launcher {
namespace {

// Values of wProcessorArchitecture as Windows defines them.
constexpr std::uint16_t kArchitectureIa64 = 6;
constexpr std::uint16_t kArchitectureAmd64 = 9;
// Bits of the Windows suite mask, which can be set together. Datacenter is tested before
// Enterprise below, so a mask of 0x82 is named Datacenter.
constexpr std::uint32_t kSuiteEnterprise = 0x2;
constexpr std::uint32_t kSuiteDatacenter = 0x80;
constexpr std::uint32_t kSuitePersonal = 0x200;
constexpr std::uint32_t kSuiteBlade = 0x400;

// Case-insensitive comparison of ASCII letters, as the system's own
// comparison treats these fixed texts.
bool EqualsIgnoreCase(const char* a, const char* b) {
  // Both pointers advance in step. If one string ends first, its terminator differs from the
  // other's character and the loop returns before reading past it.
  for (;; ++a, ++b) {
    char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// The display text under construction; every piece is cut at the field.
class DisplayText {
 public:
  // Emptying the text here means that the caller's buffer holds a valid string even when both
  // version queries fail afterwards.
  explicit DisplayText(char* text) : text_(text) { text_[0] = '\0'; }
  void Add(const char* piece) { AppendText(text_, kOsNameCapacity, "%s", piece); }
  void AddBuildSuffix(const OsVersionFacts& facts, OsProbe& probe) {
    int build = static_cast<int>(facts.dwBuildNumber & 0xFFFF);
    // Service Pack 6 of version 4 becomes "6a" when the hotfix key exists. The probe is asked
    // last, so the other versions never cause that lookup.
    if (facts.dwMajorVersion == 4 && EqualsIgnoreCase(facts.szCSDVersion, "Service Pack 6") &&
        probe.HasHotfixQ246009()) {
      AppendText(text_, kOsNameCapacity, "Service Pack 6a (Build %d)\n", build);
      return;
    }
    // The blank before the bracket is part of the format: an empty service pack text with build
    // 19045 appends " (Build 19045)".
    AppendText(text_, kOsNameCapacity, "%s (Build %d)", facts.szCSDVersion, build);
  }
  void AddVersion(const OsVersionFacts& facts) {
    AppendText(text_, kOsNameCapacity, "%d.%d ", static_cast<int>(facts.dwMajorVersion),
               static_cast<int>(facts.dwMinorVersion));
  }

 private:
  char* text_;
};

// Version 10.0 covers several products, so the build number decides. Product type 1 is a
// workstation, and anything else is named as a server.
const char* Windows10Piece(const OsVersionFacts& facts) {
  std::uint32_t build = facts.dwBuildNumber;
  if (facts.wProductType == 1) return build < 22000 ? "Windows 10 " : "Windows 11 ";
  // The thresholds fall from high to low and the first match wins, so the order must stay. Builds
  // 19042 to 20347 give 20H2 and 18363 to 19040 give 1909, while 19041 and 18362 have to match
  // exactly.
  if (build >= 20348) return "Windows 2022 (21H2) ";
  if (build >= 19042) return "Windows 2019 (20H2) ";
  if (build == 19041) return "Windows 2019 (2004) ";
  if (build >= 18363) return "Windows 2019 (1909) ";
  if (build == 18362) return "Windows 2019 (1903) ";
  if (build >= 17763) return "Windows 2019 (1809) ";
  return "Windows 2016 ";
}

// Version 6.0 to 6.3; null for 6.4 and above.
const char* Windows6Piece(const OsVersionFacts& facts, OsProbe& probe) {
  bool workstation = facts.wProductType == 1;
  switch (facts.dwMinorVersion) {
    case 3:
      return workstation ? "Windows 8.1 " : "Windows 2012 R2 ";
    case 2:
      // Windows reports 6.2 on 6.3 to a program whose manifest does not declare support for 8.1,
      // so the probe is asked before 6.2 is believed.
      if (probe.IsVersion63()) return workstation ? "Windows 8.1 " : "Windows 2012 R2 ";
      return workstation ? "Windows 8 " : "Windows 2012 ";
    case 1:
      return workstation ? "Windows 7 " : "Windows 2008 \"R2\" ";
    case 0:
      return workstation ? "Windows Vista " : "Windows 2008 ";
    default:
      // On null the caller adds neither a name nor an edition, and the text is the build suffix
      // alone.
      return nullptr;
  }
}

void AddEdition(DisplayText& text, const OsVersionFacts& facts, OsProbe& probe, std::uint16_t architecture,
                bool windows10, int* home_flag) {
  std::uint32_t type = probe.ProductType(facts.dwMajorVersion, facts.dwMinorVersion);
  if (windows10) {
    char line[64];
    FormatText(line, sizeof line, "wProductType della GetProductInfo=%ld\r\n", static_cast<long>(type));
    probe.WriteStandardOutput(line);
  }
  bool home = false;
  text.Add(editions::EditionName(type, windows10, &home));
  // The flag is only raised here. GetOsDisplayName has cleared it beforehand, so a name that is
  // not a home edition leaves it 0.
  if (home) *home_flag = 1;
  if (architecture == kArchitectureAmd64) text.Add("x64 Edition ");
}

// Versions 5 and below with the extended facts.
void AddOldEditionDetails(DisplayText& text, const OsVersionFacts& facts, std::uint16_t architecture,
                          int* home_flag, int* server2000_flag) {
  std::uint32_t suite = facts.wSuiteMask;
  std::uint32_t major = facts.dwMajorVersion, minor = facts.dwMinorVersion;
  if (facts.wProductType == 1) {
    // With a zero R2 metric, DecodeWindowsNt has already added "XP Professional x64 Edition", so a
    // further edition word would repeat it.
    if (architecture == kArchitectureAmd64) return;
    if (major == 4) {
      text.Add("Workstation 4.0 ");
    } else if (suite & kSuitePersonal) {
      text.Add("Home Edition ");
      *home_flag = 1;
    } else {
      text.Add("Professional ");
    }
    return;
  }
  // In Windows, 2 is a domain controller and 3 a server. Other values add no edition.
  if (facts.wProductType != 2 && facts.wProductType != 3) return;
  if (major == 5 && minor == 2) {
    if (architecture == kArchitectureIa64) {
      // Unlike the two branches that follow, this one adds nothing when neither suite bit is set.
      if (suite & kSuiteDatacenter)
        text.Add("Datacenter Edition for Itanium-based Systems ");
      else if (suite & kSuiteEnterprise)
        text.Add("Enterprise Edition for Itanium-based Systems ");
    } else if (architecture == kArchitectureAmd64) {
      if (suite & kSuiteDatacenter)
        text.Add("Datacenter x64 Edition ");
      else if (suite & kSuiteEnterprise)
        text.Add("Enterprise x64 Edition ");
      else
        text.Add("Standard x64 Edition ");
    } else {
      if (suite & kSuiteDatacenter)
        text.Add("Datacenter Edition ");
      else if (suite & kSuiteEnterprise)
        text.Add("Enterprise Edition ");
      else if (suite & kSuiteBlade)
        text.Add("Web Edition ");
      else
        text.Add("Standard Edition ");
    }
  } else if (major == 5 && minor == 0) {
    if (suite & kSuiteDatacenter)
      text.Add("Datacenter Server ");
    else if (suite & kSuiteEnterprise)
      text.Add("Advanced Server ");
    else
      text.Add("Server ");
    *server2000_flag = 1;
  } else {
    text.Add((suite & kSuiteEnterprise) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ");
  }
}

// Versions 5 and below without the extended facts; false when the value
// cannot be read.
bool AddProductOptions(DisplayText& text, const OsVersionFacts& facts, OsProbe& probe) {
  char value[512] = {};
  if (!probe.ReadProductOptions(value, sizeof value)) return false;
  // The forced terminator keeps the comparisons inside the buffer, whatever the probe wrote into
  // it.
  value[sizeof value - 1] = '\0';
  // The three texts exclude one another, so at most one piece is added. An unknown value still
  // gets the version number and counts as success.
  if (EqualsIgnoreCase(value, "WINNT")) text.Add("Workstation ");
  if (EqualsIgnoreCase(value, "LANMANNT")) text.Add("Server ");
  if (EqualsIgnoreCase(value, "SERVERNT")) text.Add("Advanced Server ");
  text.AddVersion(facts);
  return true;
}

// Answers 1 in every case, also for a version that adds no text.
int DecodeWindows9x(DisplayText& text, const OsVersionFacts& facts) {
  if (facts.dwMajorVersion != 4) return 1;
  // The release letter is the second character, as in " B". The first is checked so that an empty
  // text gives no letter.
  char second = facts.szCSDVersion[0] ? facts.szCSDVersion[1] : '\0';
  if (facts.dwMinorVersion == 0) {
    text.Add("Microsoft Windows 95 ");
    if (second == 'C' || second == 'B') text.Add("OSR2 ");
  } else if (facts.dwMinorVersion == 10) {
    text.Add("Microsoft Windows 98 ");
    if (second == 'A' || second == 'B') text.Add("SE ");
  } else if (facts.dwMinorVersion == 90) {
    text.Add("Microsoft Windows Millennium Edition");
  }
  return 1;
}

// Adds the name, then the edition, then the build suffix. A version without a name here, such as
// 10.1, still gets the suffix. The result is 0 only when the product options cannot be read, and
// the text then keeps its name but has no suffix.
int DecodeWindowsNt(DisplayText& text, const OsVersionFacts& facts, OsProbe& probe, bool extended,
                    std::uint16_t architecture, int* home_flag, int* server2000_flag, int* server2003_flag) {
  std::uint32_t major = facts.dwMajorVersion, minor = facts.dwMinorVersion;
  if (major == 10) {
    if (minor == 0) {
      text.Add(Windows10Piece(facts));
      AddEdition(text, facts, probe, architecture, true, home_flag);
    }
  } else if (major == 6) {
    if (const char* piece = Windows6Piece(facts, probe)) {
      text.Add(piece);
      AddEdition(text, facts, probe, architecture, false, home_flag);
    }
  } else if (major <= 5) {
    if (major == 5) {
      if (minor == 2) {
        // The metric is tested first, so a nonzero value gives the R2 name whatever the product
        // type and architecture are.
        if (probe.ServerR2Metric() != 0) {
          text.Add("Microsoft Windows Server 2003 \"R2\" ");
          *server2003_flag = 1;
        } else if (facts.wProductType == 1 && architecture == kArchitectureAmd64) {
          text.Add("Microsoft Windows XP Professional x64 Edition ");
        } else {
          text.Add("Microsoft Windows Server 2003, ");
          *server2003_flag = 1;
        }
      } else if (minor == 1) {
        text.Add("Microsoft Windows XP ");
      } else if (minor == 0) {
        text.Add("Microsoft Windows 2000 ");
      }
    } else {
      text.Add("Microsoft Windows NT ");
    }
    // Without the extended record the product type and suite mask are zero and could not name an
    // edition, so the product options are read instead.
    if (extended) {
      AddOldEditionDetails(text, facts, architecture, home_flag, server2000_flag);
    } else if (!AddProductOptions(text, facts, probe)) {
      return 0;
    }
  }
  text.AddBuildSuffix(facts, probe);
  return 1;
}

}  // namespace

int GetOsDisplayName(OsProbe& probe, OsVersionFacts& facts, char* text, int* home_flag, int* server2000_flag,
                     int* server2003_flag) {
  DisplayText display(text);
  *home_flag = 0;
  VersionRecord record;
  bool extended = probe.QueryVersion(true, record);
  if (!extended) {
    // A fresh record keeps anything that the failed extended query wrote from reaching the facts.
    record = VersionRecord();
    // On this return the facts are as the caller passed them, the text is empty and the home flag
    // is 0.
    if (!probe.QueryVersion(false, record)) return 0;
    // The plain record carries neither field, so both are zeroed whatever the probe left there.
    record.product_type = 0;
    record.suite_mask = 0;
  }
  facts.dwMajorVersion = record.major;
  facts.dwMinorVersion = record.minor;
  CopyCut(facts.szCSDVersion, sizeof facts.szCSDVersion, record.csd);
  facts.dwBuildNumber = record.build;
  facts.dwPlatformId = record.platform;
  facts.wProductType = record.product_type;
  facts.wSuiteMask = record.suite_mask;

  std::uint16_t architecture = probe.ProcessorArchitecture();
  switch (facts.dwPlatformId) {
    case 0:
      display.Add("Microsoft Win32s");
      return 1;
    case 1:
      return DecodeWindows9x(display, facts);
    case 2:
      return DecodeWindowsNt(display, facts, probe, extended, architecture, home_flag, server2000_flag,
                             server2003_flag);
    default:
      // An unknown platform counts as answered, with the text still empty.
      return 1;
  }
}

}  // namespace launcher
