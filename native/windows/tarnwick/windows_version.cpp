// GetWindowVersion and DecodeWindowsEdition: the Windows version facts and
// the edition's display text, written into fields of the Java class.
#include "windows_version.h"

#include <jni.h>

#include <cstring>

#include "edition_decoder.h"
#include "java_fields.h"

namespace tarnwick {

// The table is filled on the first call and handed out by reference, so a replaced entry takes
// effect for every later call made through it.
VersionApi& VersionCalls() {
  static VersionApi calls = {&::GetVersionExA, &::GetModuleHandleA, &::GetProcAddress, &::GetSystemInfo,
                             &::GetSystemMetrics, &::RegOpenKeyExA, &::RegQueryValueExA, &::RegCloseKey};
  return calls;
}

namespace {

constexpr DWORD kPlainRecordSize = sizeof(OSVERSIONINFOA);
constexpr DWORD kExtendedRecordSize = sizeof(OSVERSIONINFOEXA);
// GetVersionExA tells the two records apart by the size stored in them. The plain one is five
// DWORDs and 128 characters, 20 + 128 = 148; the extended one adds three WORDs and two BYTEs, 148
// + 8 = 156.
static_assert(kPlainRecordSize == 148 && kExtendedRecordSize == 156, "version records of the system's own size");

constexpr int kSystemMetricServerR2 = 89;

// Both are bound at run time: older Windows lacks them.
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);

// GetModuleHandleA takes no reference on the module, so there is nothing to free here. A missing
// module and a missing export both answer null.
FARPROC Kernel32Entry(const char* name) {
  VersionApi& api = VersionCalls();
  HMODULE kernel32 = api.GetModuleHandleA("kernel32.dll");
  return kernel32 != nullptr ? api.GetProcAddress(kernel32, name) : nullptr;
}

// Fn must match the export's real signature and calling convention, because nothing checks the
// cast. A null entry stays null, and callers test for it before calling.
template <typename Fn>
Fn Bind(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(Kernel32Entry(name)));
}

uint16_t ProcessorArchitecture() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof(info));
  // In a 32-bit process on 64-bit Windows, GetSystemInfo describes the emulated x86 processor,
  // while GetNativeSystemInfo describes the real one. The first is therefore only the fallback.
  if (auto native = Bind<GetNativeSystemInfoFn>("GetNativeSystemInfo")) {
    native(&info);
  } else {
    VersionCalls().GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

// A registry key opened for reading, closed when it goes.
class QueryKey {
 public:
  // Any failure, whether the key is missing or access is denied, leaves the key null. Users of the
  // class test get() and cannot tell the causes apart.
  explicit QueryKey(const char* path) {
    if (VersionCalls().RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~QueryKey() {
    if (key_ != nullptr) VersionCalls().RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  QueryKey(const QueryKey&) = delete;
  QueryKey& operator=(const QueryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class SystemEditionProbes : public EditionProbes {
 public:
  // Answers false without writing *type when the export is missing or the call fails. The two
  // zeros are the service pack numbers.
  bool ProductInfo(uint32_t major, uint32_t minor, uint32_t* type) override {
    auto product_info = Bind<GetProductInfoFn>("GetProductInfo");
    if (product_info == nullptr) return false;
    DWORD value = 0;
    if (!product_info(major, minor, 0, 0, &value)) return false;
    *type = value;
    return true;
  }
  int ServerR2Metric() override { return VersionCalls().GetSystemMetrics(kSystemMetricServerR2); }
  bool ProductOptions(char* value, std::size_t capacity, std::size_t* length) override {
    const QueryKey key("SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
    if (key.get() == nullptr) return false;
    // The size goes in as the room in the buffer and comes back as the bytes stored. The registry
    // does not guarantee a closing NUL, so the text must be read by *length and not as a C string.
    DWORD size = static_cast<DWORD>(capacity);
    const LONG status =
        VersionCalls().RegQueryValueExA(key.get(), "ProductType", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    // A value longer than the buffer answers ERROR_MORE_DATA.
    if (status != ERROR_SUCCESS) return false;
    *length = size;
    return true;
  }
  // The key's existence is the whole answer and no value is read. A key that cannot be opened
  // counts as absent.
  bool HotfixQ246009Present() override {
    const QueryKey key("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
    return key.get() != nullptr;
  }
};

// The extended record first, then the plain one.
bool QueryEditionFacts(OsVersionRecord* facts) {
  OSVERSIONINFOEXA record;
  std::memset(&record, 0, sizeof(record));
  record.dwOSVersionInfoSize = kExtendedRecordSize;
  // The cast works because the extended record begins with the members of the plain one; the size
  // set above tells the system how much it may fill.
  facts->extended = VersionCalls().GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record)) != FALSE;
  if (!facts->extended) {
    // A system that rejects the larger size may still accept the smaller one, so the same buffer
    // is offered again as a plain record.
    record.dwOSVersionInfoSize = kPlainRecordSize;
    if (!VersionCalls().GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record))) return false;
  }
  facts->major = record.dwMajorVersion;
  facts->minor = record.dwMinorVersion;
  facts->build = record.dwBuildNumber;
  facts->platform = record.dwPlatformId;
  // The length is that of the destination, so facts->csd must not be larger than the 128 bytes of
  // szCSDVersion.
  std::memcpy(facts->csd, record.szCSDVersion, sizeof(facts->csd));
  facts->csd[sizeof(facts->csd) - 1] = '\0';
  // After a plain query these two fields are not written; facts->extended tells the reader whether
  // they came from the system.
  if (facts->extended) {
    facts->product_type = record.wProductType;
    facts->suite_mask = record.wSuiteMask;
  }
  return true;
}

}  // namespace

// The outputs are written only after every needed query has succeeded, so an answer of 1 leaves
// the caller's variables as they were.
int32_t QueryOsVersion(uint32_t* major, uint32_t* minor, char* csd, uint32_t* build, uint32_t* platform,
                       uint32_t* product_type) {
  OSVERSIONINFOA plain;
  std::memset(&plain, 0, sizeof(plain));
  plain.dwOSVersionInfoSize = kPlainRecordSize;
  if (!VersionCalls().GetVersionExA(&plain)) return 1;
  if (plain.dwPlatformId >= VER_PLATFORM_WIN32_NT) {
    OSVERSIONINFOEXA extended;
    std::memset(&extended, 0, sizeof(extended));
    extended.dwOSVersionInfoSize = kExtendedRecordSize;
    // There is no fallback here, unlike in QueryEditionFacts: on the NT family a refused extended
    // record fails the whole query.
    if (!VersionCalls().GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) return 1;
    *product_type = extended.wProductType;
  }
  *major = plain.dwMajorVersion;
  *minor = plain.dwMinorVersion;
  *build = plain.dwBuildNumber;
  *platform = plain.dwPlatformId;
  std::memcpy(csd, plain.szCSDVersion, sizeof(plain.szCSDVersion));
  csd[sizeof(plain.szCSDVersion) - 1] = '\0';
  return 0;
}

}  // namespace tarnwick

using tarnwick::JavaFieldWriter;

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetWindowVersion(JNIEnv* env, jobject self) {
  char csd[128] = {};
  uint32_t major = 0, minor = 0, build = 0, platform = 0, product_type = 0;
  if (tarnwick::QueryOsVersion(&major, &minor, csd, &build, &platform, &product_type) != 0) {
    return env->NewStringUTF("errore");
  }
  JavaFieldWriter fields(env, self);
  // Off the NT family the Java field is not touched and keeps whatever value it had.
  if (platform >= VER_PLATFORM_WIN32_NT && !fields.WriteStaticLong("wProductType", product_type)) return nullptr;
  // The chain stops at the first failed write, because further field calls are not allowed while a
  // Java exception is pending. Fields written before the failure keep their new values.
  if (!fields.WriteStaticLong("dwMajorVersion", major) || !fields.WriteStaticLong("dwMinorVersion", minor) ||
      !fields.WriteString("szCSDVersion", csd) || !fields.WriteStaticLong("dwBuildNumber", build) ||
      !fields.WriteStaticLong("dwPlatformId", platform)) {
    return nullptr;  // the JVM's error is pending
  }
  return env->NewStringUTF("OK");
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_DecodeWindowsEdition(JNIEnv* env, jobject self) {
  tarnwick::OsVersionRecord facts;
  if (!tarnwick::QueryEditionFacts(&facts)) return env->NewStringUTF("errore");
  const uint16_t architecture = tarnwick::ProcessorArchitecture();
  // Creating the probes queries nothing; each system call runs only when its method is called.
  tarnwick::SystemEditionProbes probes;
  tarnwick::EditionResult edition;
  if (!tarnwick::DecodeEdition(facts, architecture, probes, &edition)) return env->NewStringUTF("errore");

  // Fields are written only once the decoding has succeeded, so the "errore" answers leave the
  // Java object unchanged.
  JavaFieldWriter fields(env, self);
  if (!fields.WriteStaticLong("IsHomeEdition", static_cast<uint32_t>(edition.home)) ||
      !fields.WriteStaticLong("IsW2000Server", static_cast<uint32_t>(edition.w2000_server)) ||
      !fields.WriteStaticLong("IsW2003Server", static_cast<uint32_t>(edition.w2003_server)) ||
      !fields.WriteString("szWindowsEdition", edition.text)) {
    return nullptr;
  }
  return env->NewStringUTF("OK");
}
