/*
 * Answers the version decoder's questions from the version calls, system metrics and the registry.
 * Kernel32 functions that an older Windows may lack are looked up on each call and have a
 * fallback, so a missing one does not keep the program from loading. Each registry question opens
 * and closes its own key.
 */
#include "win32_os_probe.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bounded_text.h"
#include "launcher_log.h"
#include "startup_api.h"
#include "system_libraries.h"

namespace launcher {
namespace {

// Owns one key opened for reading values; a failed open leaves null, which get() shows and the
// destructor skips.
class RegistryKey {
 public:
  RegistryKey(HKEY root, const char* path) {
    if (RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

HMODULE Kernel32() { return GetModuleHandleA("kernel32.dll"); }

}  // namespace

bool Win32OsProbe::QueryVersion(bool extended, VersionRecord& out) {
  OSVERSIONINFOEXA info;
  std::memset(&info, 0, sizeof info);
  // The size tells Windows which of the two records it fills. In the short form the suite and
  // product fields are not filled, so both are answered as 0 below.
  info.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA);
  if (!g_StartupApi.get_version_ex(reinterpret_cast<OSVERSIONINFOA*>(&info))) return false;
  out.major = info.dwMajorVersion;
  out.minor = info.dwMinorVersion;
  out.build = info.dwBuildNumber;
  out.platform = info.dwPlatformId;
  info.szCSDVersion[sizeof info.szCSDVersion - 1] = '\0';
  CopyCut(out.csd, sizeof out.csd, info.szCSDVersion);
  out.suite_mask = extended ? info.wSuiteMask : 0;
  out.product_type = extended ? info.wProductType : 0;
  return true;
}

std::uint16_t Win32OsProbe::ProcessorArchitecture() {
  using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  // In a 32-bit process on 64-bit Windows, GetSystemInfo describes the emulated x86 processor; the
  // native call names the real one.
  if (auto native = BindEntry<GetNativeSystemInfoFn>(Kernel32(), "GetNativeSystemInfo"))
    native(&info);
  else
    GetSystemInfo(&info);
  return info.wProcessorArchitecture;
}

bool Win32OsProbe::IsVersion63() {
  OSVERSIONINFOEXA wanted;
  std::memset(&wanted, 0, sizeof wanted);
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.dwMajorVersion = 6;
  wanted.dwMinorVersion = 3;
  // Both parts must be equal, so 6.2 and 10.0 do not match. A mismatch and a failed call both
  // answer false.
  DWORDLONG condition = 0;
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_EQUAL);
  return VerifyVersionInfoA(&wanted, VER_MAJORVERSION | VER_MINORVERSION, condition) != FALSE;
}

std::uint32_t Win32OsProbe::ProductType(std::uint32_t major, std::uint32_t minor) {
  using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
  // Every Windows that reaches this call exports it; without it the type
  // counts as none, like a call that gives none.
  auto get_product_info = BindEntry<GetProductInfoFn>(Kernel32(), "GetProductInfo");
  DWORD type = 0;
  if (!get_product_info || !get_product_info(major, minor, 0, 0, &type)) return 0;
  return type;
}

void Win32OsProbe::WriteStandardOutput(const char* line) {
  // The qualifier is needed: inside the class, the member's own name hides the namespace function.
  launcher::WriteStandardOutput(line, std::strlen(line));
}

int Win32OsProbe::ServerR2Metric() { return GetSystemMetrics(89 /* SM_SERVERR2 */); }

bool Win32OsProbe::ReadProductOptions(char* out, std::size_t capacity) {
  DWORD size = static_cast<DWORD>(capacity);
  DWORD type = 0;
  LONG status;
  {
    RegistryKey key(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
    if (!key.get()) return false;
    status = RegQueryValueExA(key.get(), "ProductType", nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
  }
  if (status != ERROR_SUCCESS) return false;
  // The registry does not promise a terminated string. "ServerNT" stored with its null gives size
  // 9, so out[9] is cleared; a value that fills the buffer loses its last byte. Capacity must be
  // at least 1.
  out[size < capacity ? size : capacity - 1] = '\0';
  return true;
}

// The key's existence is the whole answer; no value is read.
bool Win32OsProbe::HasHotfixQ246009() {
  RegistryKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
  return key.get() != nullptr;
}

}  // namespace launcher
