// The Windows name and edition decoder, as a function of what Windows
// reports: the shell answers the questions of OsProbe, this code decides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "edition_names.h"

namespace launcher {

// What the version query reported; all zero until a query succeeds.
struct OsVersionFacts {
  std::uint32_t dwMajorVersion = 0;
  std::uint32_t dwMinorVersion = 0;
  char szCSDVersion[128] = {};
  std::uint32_t dwBuildNumber = 0;
  std::uint32_t dwPlatformId = 0;
  std::uint8_t wProductType = 0;
  std::uint32_t wSuiteMask = 0;  // 16 bits used
};

// The version record as the system fills it.
struct VersionRecord {
  std::uint32_t major = 0, minor = 0, build = 0, platform = 0;
  char csd[128] = {};
  std::uint16_t suite_mask = 0;
  std::uint8_t product_type = 0;
};

class OsProbe {
 public:
  virtual ~OsProbe() = default;
  // GetVersionExA with the extended (156-byte) or the plain (148-byte) record.
  virtual bool QueryVersion(bool extended, VersionRecord& out) = 0;
  // Native processor architecture (GetNativeSystemInfo, else GetSystemInfo).
  virtual std::uint16_t ProcessorArchitecture() = 0;
  // VerifyVersionInfoA asking for exactly 6.3.
  virtual bool IsVersion63() = 0;
  // GetProductInfo(major, minor, 0, 0); 0 when it gives none.
  virtual std::uint32_t ProductType(std::uint32_t major, std::uint32_t minor) = 0;
  // The line that version 10 writes to standard output.
  virtual void WriteStandardOutput(const char* line) = 0;
  // GetSystemMetrics(89), nonzero on Windows Server 2003 R2.
  virtual int ServerR2Metric() = 0;
  // "ProductType" of HKLM\SYSTEM\CurrentControlSet\Control\ProductOptions as
  // text into out[capacity]; false when the key or value cannot be read or
  // is longer than the buffer.
  virtual bool ReadProductOptions(char* out, std::size_t capacity) = 0;
  // Whether HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Hotfix\Q246009 opens.
  virtual bool HasHotfixQ246009() = 0;
};

constexpr std::size_t kOsNameCapacity = 260;

// Builds the display text into text[kOsNameCapacity] and sets the flags
// (home is reset to 0, the two server flags are only ever set to 1). Answers
// 1 when the text is complete, 0 when both version queries fail or the
// product-options fallback fails.
int GetOsDisplayName(OsProbe& probe, OsVersionFacts& facts, char* text, int* home_flag, int* server2000_flag,
                     int* server2003_flag);

}  // namespace launcher
