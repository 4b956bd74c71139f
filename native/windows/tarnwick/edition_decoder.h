// The display text and edition flags of DecodeWindowsEdition, decoded from
// the version facts and the answers of a few system probes. Portable: the
// Win32 shell asks Windows and hands the answers in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// What the version query reported.
struct OsVersionRecord {
  bool extended = false;  // the extended record was filled, not only the plain one
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platform = 0;  // 0 Win32s, 1 Windows 95/98/Me, 2 NT
  char csd[128] = {};     // service-pack text, NUL-terminated
  uint8_t product_type = 0;  // 1 workstation, 2 domain controller, 3 server
  uint16_t suite_mask = 0;
};

// The questions the decoder asks Windows while it decodes; each is asked only
// on the versions that need its answer.
class EditionProbes {
 public:
  virtual ~EditionProbes() = default;
  // The product type for a version; false when the system gives none.
  virtual bool ProductInfo(uint32_t major, uint32_t minor, uint32_t* type) = 0;
  // System metric 89, nonzero on Windows Server 2003 R2.
  virtual int ServerR2Metric() = 0;
  // The ProductOptions value "ProductType" as its bytes: copies at most
  // capacity bytes into value, sets *length to the byte count the value
  // has and answers false when the key or the value cannot be read.
  virtual bool ProductOptions(char* value, std::size_t capacity, std::size_t* length) = 0;
  // Whether the hotfix key of Service Pack 6a opens.
  virtual bool HotfixQ246009Present() = 0;
};

struct EditionResult {
  char text[512] = {};
  int32_t home = 0;
  int32_t w2000_server = 0;
  int32_t w2003_server = 0;
};

// Processor architectures of the system information record.
constexpr uint16_t kArchitectureIa64 = 6;
constexpr uint16_t kArchitectureAmd64 = 9;

// Builds the text and flags into *result (cleared first). Answers false when
// the product-options value cannot be used; the native then answers failure.
bool DecodeEdition(const OsVersionRecord& version, uint16_t architecture, EditionProbes& probes,
                   EditionResult* result);

// The Vista-era edition name of a product type, and whether it marks a home
// edition: the launcher's Vista wording for the types up to 71 and the
// undefined type; types without a name give "Edizione non riconosciuta ".
const char* VistaEditionName(uint32_t product_type, bool* home);

}  // namespace tarnwick
