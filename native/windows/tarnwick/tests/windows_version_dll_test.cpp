// GetWindowVersion and DecodeWindowsEdition under Wine. Wine reports its own
// version facts, so the cases of other Windows versions swap the version
// calls for fakes that answer as those versions do: GetVersionExA fills the
// record whose size it is given and fails with ERROR_INSUFFICIENT_BUFFER for
// an extended record on Windows NT 4.0 before service pack 6 (Windows
// documentation of GetVersionEx and OSVERSIONINFOEX); RegQueryValueExA
// answers ERROR_MORE_DATA with the size needed when the buffer is too small
// (Windows documentation; Wine's registry conformance test checks the same).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "windows_version.h"

// The natives are declared here by hand, so name and signature must match their definitions;
// extern "C" keeps the names unmangled for the linker.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetWindowVersion(JNIEnv*, jobject);
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_DecodeWindowsEdition(JNIEnv*, jobject);

namespace {

// The Windows that the fakes impersonate.
struct FakeWindows {
  // These two choose whether FakeGetVersionExA accepts the 148-byte OSVERSIONINFOA and the
  // 156-byte OSVERSIONINFOEXA. They are independent, so a case can refuse just one of the records.
  bool plain_ok = true;
  bool extended_ok = true;
  DWORD major = 6, minor = 1, build = 7601, platform = VER_PLATFORM_WIN32_NT;
  const char* csd = "Service Pack 1";
  BYTE product_type = VER_NT_WORKSTATION;
  WORD suite = 0;
  bool has_native_system_info = true;
  WORD architecture = PROCESSOR_ARCHITECTURE_AMD64;
  bool has_product_info = true;
  DWORD edition = 48;  // GetProductInfo: PRODUCT_PROFESSIONAL
  // FakeGetSystemMetrics returns this for index 89, SM_SERVERR2; nonzero means an R2 release.
  int r2_metric = 0;
  bool options_key = true;
  // The length 6 includes the terminating NUL, as registry strings are usually stored. The fake
  // reports exactly the bytes held here, so a value assigned from a plain literal comes back
  // without a terminator.
  std::string options_value = std::string("WinNT", 6);
  bool hotfix_key = false;

  // From here on the fakes record what the native called. A case leaves these members empty, and
  // UseFakes copies the whole struct, so each run starts with clear records.
  std::vector<DWORD> version_sizes;
  std::vector<std::string> product_info_calls;
  int system_info_calls = 0;
  std::vector<std::string> opened, closed;
};
// The fakes are plain functions with the signatures of the Windows calls and take no context
// argument, so their answers and records have to live in a global.
FakeWindows g;

// Made-up handles that are only compared, never given to the real registry. They differ so that
// FakeRegCloseKey can tell which path is being closed.
const HKEY kOptionsKey = reinterpret_cast<HKEY>(0x1001);
const HKEY kHotfixKey = reinterpret_cast<HKEY>(0x1002);

BOOL WINAPI FakeGetVersionExA(LPOSVERSIONINFOA info) {
  const DWORD size = info->dwOSVersionInfoSize;
  g.version_sizes.push_back(size);
  const bool extended = size == sizeof(OSVERSIONINFOEXA);
  // A size that matches neither record fails too, so a native that forgets to set
  // dwOSVersionInfoSize cannot pass by luck.
  if ((size != sizeof(OSVERSIONINFOA) && !extended) || (extended && !g.extended_ok) || (!extended && !g.plain_ok)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = g.major;
  info->dwMinorVersion = g.minor;
  info->dwBuildNumber = g.build;
  info->dwPlatformId = g.platform;
  lstrcpynA(info->szCSDVersion, g.csd, sizeof(info->szCSDVersion));
  // The product type and suite lie beyond the 148 bytes of the plain record. Writing them for a
  // plain caller would overrun its buffer.
  if (extended) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wProductType = g.product_type;
    ex->wSuiteMask = g.suite;
  }
  return TRUE;
}

void WINAPI FakeGetNativeSystemInfo(LPSYSTEM_INFO info) { info->wProcessorArchitecture = g.architecture; }
// It answers Intel whatever g.architecture says, so a text without "x64 Edition" shows that the
// native fell back to this call.
void WINAPI FakeGetSystemInfo(LPSYSTEM_INFO info) {
  ++g.system_info_calls;
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
}
// Each call is kept as "major.minor sp_major.sp_minor", for example "6.1 0.0", so a case can check
// both the arguments and whether the call was made at all.
BOOL WINAPI FakeGetProductInfo(DWORD major, DWORD minor, DWORD sp_major, DWORD sp_minor, PDWORD type) {
  g.product_info_calls.push_back(std::to_string(major) + "." + std::to_string(minor) + " " +
                                 std::to_string(sp_major) + "." + std::to_string(sp_minor));
  *type = g.edition;
  return TRUE;
}
// A null answer plays a Windows version that lacks the export. A request for a name other than
// these two fails the test, so a newly bound function needs its own branch here.
FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
  EXPECT_EQ(GetModuleHandleA("kernel32.dll"), module);
  if (std::strcmp(name, "GetNativeSystemInfo") == 0) {
    return g.has_native_system_info ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeGetNativeSystemInfo)) : nullptr;
  }
  if (std::strcmp(name, "GetProductInfo") == 0) {
    return g.has_product_info ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeGetProductInfo)) : nullptr;
  }
  ADD_FAILURE() << "bound " << name;
  return nullptr;
}
int WINAPI FakeGetSystemMetrics(int index) {
  EXPECT_EQ(89, index);
  return g.r2_metric;
}
// Only successful opens are recorded, since a failed open leaves nothing to close. The access
// check also fails a native that asks for more than KEY_QUERY_VALUE.
LONG WINAPI FakeRegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM sam, PHKEY key) {
  EXPECT_EQ(HKEY_LOCAL_MACHINE, root);
  EXPECT_EQ(0u, options);
  EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE), sam);
  const std::string name = path;
  if (name == "SYSTEM\\CurrentControlSet\\Control\\ProductOptions" && g.options_key) {
    *key = kOptionsKey;
  } else if (name == "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009" && g.hotfix_key) {
    *key = kHotfixKey;
  } else {
    return ERROR_FILE_NOT_FOUND;
  }
  g.opened.push_back(name);
  return ERROR_SUCCESS;
}
LONG WINAPI FakeRegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  EXPECT_EQ(kOptionsKey, key);
  EXPECT_STREQ("ProductType", name);
  EXPECT_EQ(nullptr, reserved);
  if (type != nullptr) *type = REG_SZ;
  const DWORD needed = static_cast<DWORD>(g.options_value.size());
  // A null buffer is a size query and succeeds, while a short one gets ERROR_MORE_DATA. Both
  // return the needed size and copy nothing.
  if (data == nullptr || *size < needed) {
    *size = needed;
    return data == nullptr ? ERROR_SUCCESS : ERROR_MORE_DATA;
  }
  std::memcpy(data, g.options_value.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}
// The handle is turned back into its path so that the closed list can be compared with the opened
// list, including the order.
LONG WINAPI FakeRegCloseKey(HKEY key) {
  g.closed.push_back(key == kOptionsKey ? "SYSTEM\\CurrentControlSet\\Control\\ProductOptions"
                                        : "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
  return ERROR_SUCCESS;
}

// Swaps the shared table of version calls for the fakes and puts it back after each test. A test
// that never calls UseFakes runs on the table as it found it. TearDown inspects only jni_ and the
// last state of g, so tests that loop over cases with their own FakeJni check inside the loop
// whatever must hold for each case.
class WindowsVersion : public ::testing::Test {
 protected:
  // This is a copy of the table, not a reference to it; otherwise UseFakes would overwrite the
  // saved calls as well.
  void SetUp() override { saved_ = tarnwick::VersionCalls(); }
  void TearDown() override {
    tarnwick::VersionCalls() = saved_;
    EXPECT_EQ(0, jni_.takes());
    EXPECT_FALSE(jni_.called_while_pending());
    // Every key opened is closed.
    EXPECT_EQ(g.opened, g.closed);
  }
  // Call this before the native: it replaces both the answers and the records in g, so records of
  // an earlier run must be checked before the next call.
  void UseFakes(const FakeWindows& windows) {
    g = windows;
    tarnwick::VersionApi& api = tarnwick::VersionCalls();
    api.GetVersionExA = &FakeGetVersionExA;
    api.GetProcAddress = &FakeGetProcAddress;
    api.GetSystemInfo = &FakeGetSystemInfo;
    api.GetSystemMetrics = &FakeGetSystemMetrics;
    api.RegOpenKeyExA = &FakeRegOpenKeyExA;
    api.RegQueryValueExA = &FakeRegQueryValueExA;
    api.RegCloseKey = &FakeRegCloseKey;
  }
  static std::string GetWindowVersion(FakeJni& jni) {
    return FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_GetWindowVersion(jni.env(), jni.object()));
  }
  static std::string DecodeWindowsEdition(FakeJni& jni) {
    return FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_DecodeWindowsEdition(jni.env(), jni.object()));
  }
  // The writes as "name=value".
  static std::vector<std::string> WritesOf(const FakeJni& jni) {
    std::vector<std::string> out;
    // Static writes are rendered from their number and the others from their string, so a field
    // that changes between static and instance also changes the text compared.
    for (const auto& w : jni.field_writes()) {
      out.push_back(w.name + "=" + (w.is_static ? std::to_string(w.long_value) : w.string_value));
    }
    return out;
  }

  tarnwick::VersionApi saved_;
  FakeJni jni_;
};

using Writes = std::vector<std::string>;

// The expected values come from calling GetVersionExA directly, so the test does not depend on the
// Windows version that Wine is set to report. The platform is asserted first because the last
// write is spelled out as 2.
TEST_F(WindowsVersion, WineReportsItsOwnVersion) {
  OSVERSIONINFOEXA expected;
  std::memset(&expected, 0, sizeof(expected));
  expected.dwOSVersionInfoSize = sizeof(expected);
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&expected)));
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), expected.dwPlatformId);
  EXPECT_EQ("OK", GetWindowVersion(jni_));
  EXPECT_EQ((Writes{"wProductType=" + std::to_string(expected.wProductType),
                    "dwMajorVersion=" + std::to_string(expected.dwMajorVersion),
                    "dwMinorVersion=" + std::to_string(expected.dwMinorVersion),
                    std::string("szCSDVersion=") + expected.szCSDVersion,
                    "dwBuildNumber=" + std::to_string(expected.dwBuildNumber), "dwPlatformId=2"}),
            WritesOf(jni_));
}

// The product name depends on how Wine is configured, so only the service pack and build at the
// end of the text are compared, and for IsHomeEdition only the name and not the value.
TEST_F(WindowsVersion, WineGetsAnEditionText) {
  OSVERSIONINFOA expected;
  std::memset(&expected, 0, sizeof(expected));
  expected.dwOSVersionInfoSize = sizeof(expected);
  ASSERT_TRUE(GetVersionExA(&expected));
  EXPECT_EQ("OK", DecodeWindowsEdition(jni_));
  const Writes writes = WritesOf(jni_);
  ASSERT_EQ(4u, writes.size());
  EXPECT_EQ("IsHomeEdition=", writes[0].substr(0, 14));
  EXPECT_EQ("IsW2000Server=0", writes[1]);
  EXPECT_EQ("IsW2003Server=0", writes[2]);
  const std::string suffix =
      std::string(expected.szCSDVersion) + " (Build " + std::to_string(expected.dwBuildNumber & 0xFFFF) + ")";
  const std::string text = jni_.field_writes()[3].string_value;
  // Without this check a text shorter than the suffix would make the subtraction below wrap
  // around.
  ASSERT_GE(text.size(), suffix.size());
  EXPECT_EQ(suffix, text.substr(text.size() - suffix.size())) << text;
}

// The size lists pin the order of the calls: the plain record first, then the extended one on the
// NT platform. The failing cases must give "errore" without a single field lookup.
TEST_F(WindowsVersion, GetWindowVersionForEachFamily) {
  struct Case {
    const char* name;
    FakeWindows windows;
    std::vector<DWORD> sizes;
    std::string answer;
    Writes writes;
  };
  FakeWindows ten;
  ten.major = 10, ten.minor = 0, ten.build = 19045, ten.csd = "", ten.product_type = VER_NT_SERVER;
  FakeWindows me;
  // The build carries the version in its high word: 0x045A is 4.90 and 0x0BB8 is 3000.
  // GetWindowVersion passes on the whole value, 73010104.
  me.platform = VER_PLATFORM_WIN32_WINDOWS, me.major = 4, me.minor = 90, me.build = 0x045A0BB8, me.csd = " ";
  FakeWindows nt4_early = ten;
  nt4_early.major = 4, nt4_early.extended_ok = false;
  FakeWindows broken = ten;
  broken.plain_ok = false;
  FakeWindows high_build = ten;
  // With the top bit set, a widening through a signed type would give a negative number instead of
  // 2147483649.
  high_build.build = 0x80000001u;
  const Case cases[] = {
      {"10", ten, {148, 156}, "OK",
       {"wProductType=3", "dwMajorVersion=10", "dwMinorVersion=0", "szCSDVersion=", "dwBuildNumber=19045",
        "dwPlatformId=2"}},
      {"Me: no product type, the whole build", me, {148}, "OK",
       {"dwMajorVersion=4", "dwMinorVersion=90", "szCSDVersion= ", "dwBuildNumber=73010104", "dwPlatformId=1"}},
      {"the build widens without sign", high_build, {148, 156}, "OK",
       {"wProductType=3", "dwMajorVersion=10", "dwMinorVersion=0", "szCSDVersion=", "dwBuildNumber=2147483649",
        "dwPlatformId=2"}},
      {"NT without the extended record", nt4_early, {148, 156}, "errore", {}},
      {"no version at all", broken, {148}, "errore", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJni jni;
    UseFakes(c.windows);
    EXPECT_EQ(c.answer, GetWindowVersion(jni));
    EXPECT_EQ(c.sizes, g.version_sizes);
    EXPECT_EQ(c.writes, WritesOf(jni));
    if (c.writes.empty()) {
      EXPECT_TRUE(jni.field_lookups().empty());
    }
  }
}

// Fields are written in this order, each before the next one is needed, so removing the field at
// index 3, szCSDVersion, leaves exactly three writes. The native then returns null with the error
// still pending.
TEST_F(WindowsVersion, AMissingFieldStopsTheWrites) {
  const char* order[] = {"wProductType", "dwMajorVersion", "dwMinorVersion", "szCSDVersion", "dwBuildNumber",
                         "dwPlatformId"};
  for (std::size_t missing = 0; missing < 6; ++missing) {
    SCOPED_TRACE(order[missing]);
    FakeJni jni;
    jni.RemoveField(order[missing]);
    UseFakes(FakeWindows());
    // Called directly and not through the helper, because the null result itself is what is
    // checked.
    EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_GetWindowVersion(jni.env(), jni.object()));
    EXPECT_EQ(missing, jni.field_writes().size());
    EXPECT_EQ("java/lang/NoSuchFieldError", jni.pending_error());
    EXPECT_FALSE(jni.called_while_pending());
    // The only strings made are field values: no answer.
    for (const std::string& made : jni.answers()) EXPECT_EQ("Service Pack 1", made);
  }
}

// Here the extended record is asked for first and the plain one only after a refusal, the reverse
// of GetWindowVersion. The GetProductInfo records show that it is called for 6.0 and 6.1 but not
// for 5.2 or 10.0, although the fake offers it there too.
TEST_F(WindowsVersion, DecodeWindowsEditionFromWhatWindowsReports) {
  struct Case {
    const char* name;
    FakeWindows windows;
    std::vector<DWORD> sizes;
    std::vector<std::string> product_info;
    std::string answer;
    Writes writes;
  };
  FakeWindows seven;  // Windows 7 Professional SP1 on x64
  FakeWindows vista_home = seven;
  // Edition 3 is PRODUCT_HOME_PREMIUM, which also sets IsHomeEdition. The architecture stays AMD64
  // in g, but without GetNativeSystemInfo the native sees Intel and the text has no "x64 Edition".
  vista_home.minor = 0, vista_home.build = 6002, vista_home.csd = "Service Pack 2", vista_home.edition = 3;
  vista_home.has_native_system_info = false;
  FakeWindows seven_unbound = seven;
  seven_unbound.has_product_info = false;
  // Version 10.0 gets no product name, and its service pack text is empty, so only " (Build
  // 19045)" remains, with its leading space.
  FakeWindows ten = seven;
  ten.major = 10, ten.minor = 0, ten.build = 19045, ten.csd = "";
  FakeWindows server2003 = seven;
  server2003.major = 5, server2003.minor = 2, server2003.build = 3790, server2003.csd = "Service Pack 2";
  server2003.product_type = VER_NT_SERVER, server2003.suite = VER_SUITE_ENTERPRISE, server2003.r2_metric = 1;
  server2003.architecture = PROCESSOR_ARCHITECTURE_INTEL;
  // The "6a" comes from the hotfix key together with "Service Pack 6". The expected text of this
  // case ends in a newline, unlike the others.
  FakeWindows nt4 = seven;
  nt4.major = 4, nt4.minor = 0, nt4.build = 1381, nt4.csd = "Service Pack 6", nt4.hotfix_key = true;
  nt4.product_type = VER_NT_WORKSTATION, nt4.architecture = PROCESSOR_ARCHITECTURE_INTEL;
  // With the extended record refused, the product type has to come from the registry, where
  // "LanmanNT" means a server. The value is 8 bytes without a NUL, so its end must be taken from
  // the size. The hotfix key is still present, yet Service Pack 5 gets no "6a".
  FakeWindows nt4_early = nt4;
  nt4_early.extended_ok = false, nt4_early.csd = "Service Pack 5", nt4_early.options_value = "LanmanNT";
  FakeWindows broken = seven;
  broken.plain_ok = false, broken.extended_ok = false;
  const Case cases[] = {
      {"7 Professional x64", seven, {156}, {"6.1 0.0"}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=0",
        "szWindowsEdition=Windows 7 Professional x64 Edition Service Pack 1 (Build 7601)"}},
      {"Vista Home Premium, architecture from GetSystemInfo", vista_home, {156}, {"6.0 0.0"}, "OK",
       {"IsHomeEdition=1", "IsW2000Server=0", "IsW2003Server=0",
        "szWindowsEdition=Windows Vista Home Premium Edition Service Pack 2 (Build 6002)"}},
      {"7 without GetProductInfo", seven_unbound, {156}, {}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=0",
        "szWindowsEdition=Windows 7 Edizione non definita x64 Edition Service Pack 1 (Build 7601)"}},
      {"10", ten, {156}, {}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=0", "szWindowsEdition= (Build 19045)"}},
      {"Server 2003 R2", server2003, {156}, {}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=1",
        "szWindowsEdition=Microsoft Windows Server 2003 \"R2\" Enterprise Edition Service Pack 2 (Build 3790)"}},
      {"NT 4 with service pack 6a", nt4, {156}, {}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=0",
        "szWindowsEdition=Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)\n"}},
      {"NT 4 before service pack 6", nt4_early, {156, 148}, {}, "OK",
       {"IsHomeEdition=0", "IsW2000Server=0", "IsW2003Server=0",
        "szWindowsEdition=Microsoft Windows NT Server 4.0 Service Pack 5 (Build 1381)"}},
      {"no version at all", broken, {156, 148}, {}, "errore", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJni jni;
    UseFakes(c.windows);
    EXPECT_EQ(c.answer, DecodeWindowsEdition(jni));
    EXPECT_EQ(c.sizes, g.version_sizes);
    EXPECT_EQ(c.product_info, g.product_info_calls);
    EXPECT_EQ(c.writes, WritesOf(jni));
    // GetSystemInfo is expected once, and only where GetNativeSystemInfo is absent and the version
    // could be read; in this table that is the Vista case.
    EXPECT_EQ(c.windows.has_native_system_info || c.answer != "OK" ? 0 : 1, g.system_info_calls);
    EXPECT_EQ(g.opened, g.closed);
  }
}

TEST_F(WindowsVersion, AProductOptionsValueThatCannotBeUsed) {
  FakeWindows nt4;
  nt4.major = 4, nt4.minor = 0, nt4.build = 1381, nt4.csd = "", nt4.extended_ok = false;
  FakeWindows no_key = nt4;
  no_key.options_key = false;
  FakeWindows too_long = nt4;
  // This makes 81 bytes with the NUL. The value must be refused as a whole with "errore", not cut
  // short and interpreted.
  too_long.options_value = std::string(80, 'W') + '\0';
  for (const FakeWindows& windows : {no_key, too_long}) {
    FakeJni jni;
    UseFakes(windows);
    EXPECT_EQ("errore", DecodeWindowsEdition(jni));
    EXPECT_TRUE(jni.field_lookups().empty());
    EXPECT_EQ(g.opened, g.closed);
  }
  // g now holds the run with the long value: the options key was opened, and the check in the loop
  // showed that it was closed despite the failed query.
  EXPECT_EQ(1u, g.opened.size());
}

// The three flags are written before the edition text, so a missing szWindowsEdition still leaves
// three writes, while a missing IsHomeEdition leaves none.
TEST_F(WindowsVersion, DecodeWindowsEditionStopsAtAMissingField) {
  const char* order[] = {"IsHomeEdition", "IsW2000Server", "IsW2003Server", "szWindowsEdition"};
  for (std::size_t missing = 0; missing < 4; ++missing) {
    SCOPED_TRACE(order[missing]);
    FakeJni jni;
    jni.RemoveField(order[missing]);
    UseFakes(FakeWindows());
    EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_DecodeWindowsEdition(jni.env(), jni.object()));
    EXPECT_EQ(missing, jni.field_writes().size());
    EXPECT_EQ("java/lang/NoSuchFieldError", jni.pending_error());
    EXPECT_FALSE(jni.called_while_pending());
  }
}

}  // namespace
