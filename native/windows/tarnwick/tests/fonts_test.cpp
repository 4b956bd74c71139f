// InstallaFont under Wine: a real font file added and recorded under the
// prefix's Fonts key, and the failures of each step through fakes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_jni.h"
#include "shell_api.h"
#include "windows_version.h"

extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_InstallaFont(JNIEnv*, jobject, jstring, jstring);

namespace {

const char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kPlainKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// The registry value's type and bytes, or "<none>".
std::string ReadValue(const char* key_name, const std::string& value, DWORD* type = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
  char data[1024];
  DWORD size = sizeof(data);
  DWORD value_type = 0;
  const LONG rc = RegQueryValueExA(key, value.c_str(), nullptr, &value_type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<none>";
  if (type != nullptr) *type = value_type;
  return std::string(data, size);
}

void DeleteValue(const char* key_name, const std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, value.c_str());
  RegCloseKey(key);
}

// What the fakes saw; each fake passes on to the system's function unless told otherwise.
struct Seen {
  bool version_fails = false;
  DWORD platform_id = VER_PLATFORM_WIN32_NT;
  LONG create_result = ERROR_SUCCESS;
  LONG set_result = ERROR_SUCCESS;
  int adds = 0;
  int added = 0;  // what the last AddFontResourceA answered
  std::vector<std::string> keys_created;
  HKEY created = nullptr;
  std::vector<HKEY> closed;
  DWORD set_size = 0;
  std::vector<UINT> broadcasts;
  bool broadcast_to_all = true;
};
Seen* g_seen = nullptr;
tarnwick::FontApi g_real;
decltype(tarnwick::VersionApi::GetVersionExA) g_real_get_version = nullptr;

// GetVersionExA fails with ERROR_INSUFFICIENT_BUFFER on a bad size field
// (its documentation); Windows 98 answers platform id 1.
BOOL WINAPI FakeGetVersionEx(LPOSVERSIONINFOA info) {
  if (g_seen->version_fails) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!g_real_get_version(info)) return FALSE;
  info->dwPlatformId = g_seen->platform_id;
  return TRUE;
}
int WINAPI FakeAddFontResource(LPCSTR path) {
  ++g_seen->adds;
  g_seen->added = g_real.AddFontResourceA(path);
  return g_seen->added;
}
LONG WINAPI FakeRegCreateKeyEx(HKEY root, LPCSTR name, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                               LPSECURITY_ATTRIBUTES sa, PHKEY key, LPDWORD disposition) {
  g_seen->keys_created.push_back(name);
  if (g_seen->create_result != ERROR_SUCCESS) return g_seen->create_result;
  const LONG rc = g_real.RegCreateKeyExA(root, name, reserved, cls, options, sam, sa, key, disposition);
  g_seen->created = *key;
  return rc;
}
LONG WINAPI FakeRegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  g_seen->set_size = size;
  if (g_seen->set_result != ERROR_SUCCESS) return g_seen->set_result;
  return g_real.RegSetValueExA(key, name, reserved, type, data, size);
}
LONG WINAPI FakeRegCloseKey(HKEY key) {
  g_seen->closed.push_back(key);
  return g_real.RegCloseKey(key);
}
// Recorded, not sent: a broadcast waits for every top-level window of the
// Wine prefix, and those of other tests running beside this one may not
// answer.
LRESULT WINAPI FakeSendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen->broadcasts.push_back(message);
  g_seen->broadcast_to_all = window == HWND_BROADCAST && wparam == 0 && lparam == 0;
  return 0;
}

class InstallaFont : public ::testing::Test {
 protected:
  void SetUp() override {
    g_real = tarnwick::Fonts();
    g_real_get_version = tarnwick::VersionCalls().GetVersionExA;
    g_seen = &seen_;
    tarnwick::Fonts() = {&FakeAddFontResource, &FakeRegCreateKeyEx, &FakeRegSetValueEx, &FakeRegCloseKey,
                         &FakeSendMessage};
    tarnwick::VersionCalls().GetVersionExA = &FakeGetVersionEx;
    // A copy of a font file under a name of this run, so that the value
    // and the font table entry are ours alone.
    unique_ = "tarnwick_font_" + std::to_string(GetCurrentProcessId()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    font_path_ = std::string(temp) + unique_ + ".ttf";
    ASSERT_TRUE(CopyFileA(TARNWICK_TEST_FONT, font_path_.c_str(), FALSE)) << TARNWICK_TEST_FONT;
  }
  void TearDown() override {
    tarnwick::Fonts() = g_real;
    tarnwick::VersionCalls().GetVersionExA = g_real_get_version;
    g_seen = nullptr;
    for (int i = 0; i < seen_.adds; ++i) RemoveFontResourceA(font_path_.c_str());
    DeleteValue(kNtKey, unique_);
    DeleteValue(kPlainKey, unique_);
    DeleteFileA(font_path_.c_str());
  }
  std::string Call(const std::string& path, const std::string& value) {
    FakeJni jni;
    const std::string answer = FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_InstallaFont(
        jni.env(), jni.object(), jni.NewString(path), jni.NewString(value)));
    EXPECT_EQ(2, jni.takes());
    EXPECT_EQ(0, jni.outstanding());
    EXPECT_EQ(0, jni.mismatched_releases());
    EXPECT_EQ(1u, jni.answers().size());
    return answer;
  }
  // The native removes no font: one that AddFontResourceA took stays added.
  bool FontWasAdded() const { return seen_.added != 0; }

  Seen seen_;
  std::string unique_;
  std::string font_path_;
};

TEST_F(InstallaFont, AddsRecordsAndTellsEveryWindow) {
  ASSERT_EQ("OK", Call(font_path_, unique_));
  DWORD type = 0;
  // The path exactly as given, with its terminating zero.
  EXPECT_EQ(font_path_ + std::string(1, '\0'), ReadValue(kNtKey, unique_, &type));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(font_path_.size() + 1, seen_.set_size);
  EXPECT_EQ(std::vector<std::string>{kNtKey}, seen_.keys_created);
  EXPECT_EQ(std::vector<HKEY>{seen_.created}, seen_.closed);
  EXPECT_EQ(std::vector<UINT>{WM_FONTCHANGE}, seen_.broadcasts);
  EXPECT_TRUE(seen_.broadcast_to_all);
  EXPECT_TRUE(FontWasAdded());
}

TEST_F(InstallaFont, OutsideTheNtFamilyTheKeyHasNoNt) {
  seen_.platform_id = VER_PLATFORM_WIN32_WINDOWS;
  ASSERT_EQ("OK", Call(font_path_, unique_));
  EXPECT_EQ(std::vector<std::string>{kPlainKey}, seen_.keys_created);
  EXPECT_EQ(font_path_ + std::string(1, '\0'), ReadValue(kPlainKey, unique_));
  EXPECT_EQ("<none>", ReadValue(kNtKey, unique_));
}

TEST_F(InstallaFont, FailuresBeforeTheFontIsAddedChangeNothing) {
  seen_.version_fails = true;
  EXPECT_EQ("errore", Call(font_path_, unique_));
  EXPECT_EQ(0, seen_.adds);
  seen_.version_fails = false;
  const std::string no_font = font_path_ + ".assente.ttf";
  EXPECT_EQ("errore", Call(no_font, unique_));
  EXPECT_EQ(1, seen_.adds);
  EXPECT_TRUE(seen_.keys_created.empty());
  EXPECT_EQ("<none>", ReadValue(kNtKey, unique_));
  EXPECT_TRUE(seen_.broadcasts.empty());
  EXPECT_FALSE(FontWasAdded());
}

TEST_F(InstallaFont, RegistryFailuresLeaveTheFontAdded) {
  // ERROR_ACCESS_DENIED is what a plain user gets for HKEY_LOCAL_MACHINE.
  seen_.create_result = ERROR_ACCESS_DENIED;
  EXPECT_EQ("errore", Call(font_path_, unique_));
  EXPECT_TRUE(seen_.closed.empty());
  EXPECT_TRUE(FontWasAdded());

  seen_.create_result = ERROR_SUCCESS;
  seen_.set_result = ERROR_ACCESS_DENIED;
  EXPECT_EQ("errore", Call(font_path_, unique_));
  EXPECT_EQ(std::vector<HKEY>{seen_.created}, seen_.closed);  // the key is closed all the same
  EXPECT_EQ("<none>", ReadValue(kNtKey, unique_));
  EXPECT_TRUE(seen_.broadcasts.empty());
  EXPECT_TRUE(FontWasAdded());
}

TEST_F(InstallaFont, NullStringsAreRefusedWithoutTouchingTheSystem) {
  for (int which = 0; which < 2; ++which) {
    FakeJni jni;
    jstring path = which == 0 ? nullptr : jni.NewString(font_path_);
    jstring value = which == 1 ? nullptr : jni.NewString(unique_);
    EXPECT_EQ("errore",
              FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_InstallaFont(jni.env(), jni.object(), path, value)));
    EXPECT_EQ(0, jni.outstanding());
    EXPECT_EQ(jni.takes(), jni.releases());
  }
  EXPECT_EQ(0, seen_.adds);
}

TEST_F(InstallaFont, CharactersTheJvmCannotGiveLeaveItsErrorPending) {
  FakeJni jni;
  jni.FailStringTakes();
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_InstallaFont(jni.env(), jni.object(), jni.NewString(font_path_),
                                                                  jni.NewString(unique_)));
  EXPECT_FALSE(jni.called_while_pending());
  EXPECT_EQ(0, seen_.adds);
}

}  // namespace
