// The decoder's questions, answered by this Windows.
#pragma once

#include "os_name.h"

namespace launcher {

// Keeps no state, so each question is put to Windows again. Failed queries answer false or 0,
// which the caller cannot tell from a genuine no or zero.
class Win32OsProbe : public OsProbe {
 public:
  bool QueryVersion(bool extended, VersionRecord& out) override;
  std::uint16_t ProcessorArchitecture() override;
  bool IsVersion63() override;
  std::uint32_t ProductType(std::uint32_t major, std::uint32_t minor) override;
  void WriteStandardOutput(const char* line) override;
  int ServerR2Metric() override;
  bool ReadProductOptions(char* out, std::size_t capacity) override;
  bool HasHotfixQ246009() override;
};

}  // namespace launcher
