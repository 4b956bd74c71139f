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
  UINT broadcast_flags = 0;
  UINT broadcast_timeout = 0;
  bool broadcast_times_out = false;
  bool broadcast_sent = false;  // to the prefix's windows, through the system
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
// Recorded, and sent only when the test asks for it: a broadcast goes to
// every top-level window of the Wine prefix, and those of other tests
// running beside this one may not answer.
LRESULT WINAPI FakeSendMessageTimeout(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                                      UINT timeout, PDWORD_PTR result) {
  g_seen->broadcasts.push_back(message);
  g_seen->broadcast_to_all = window == HWND_BROADCAST && wparam == 0 && lparam == 0;
  g_seen->broadcast_flags = flags;
  g_seen->broadcast_timeout = timeout;
  if (g_seen->broadcast_sent) return g_real.SendMessageTimeoutA(window, message, wparam, lparam, flags, timeout, result);
  if (g_seen->broadcast_times_out) {
    // A window that did not answer in time: 0, and ERROR_TIMEOUT (the
    // function's documentation).
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result != nullptr) *result = 0;
  return 1;
}

class InstallaFont : public ::testing::Test {
 protected:
  void SetUp() override {
    g_real = tarnwick::Fonts();
    g_real_get_version = tarnwick::VersionCalls().GetVersionExA;
    g_seen = &seen_;
    tarnwick::Fonts() = {&FakeAddFontResource, &FakeRegCreateKeyEx, &FakeRegSetValueEx, &FakeRegCloseKey,
                         &FakeSendMessageTimeout};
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
  // Bounded: it skips hung windows and waits a few seconds at most for each.
  void ExpectBoundedBroadcast() const {
    EXPECT_EQ(static_cast<UINT>(SMTO_ABORTIFHUNG), seen_.broadcast_flags & SMTO_ABORTIFHUNG);
    EXPECT_GE(seen_.broadcast_timeout, 1000u);
    EXPECT_LE(seen_.broadcast_timeout, 10000u);
  }
  static std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
  }
  // The native on a thread of its own, so that a broadcast that does not
  // end fails the test instead of holding it.
  struct Worker {
    InstallaFont* test;
    std::string answer;
    static DWORD WINAPI Run(void* self) {
      Worker* w = static_cast<Worker*>(self);
      w->answer = w->test->Call(w->test->font_path_, w->test->unique_);
      return 0;
    }
  };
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
  ExpectBoundedBroadcast();
  EXPECT_TRUE(FontWasAdded());
}

TEST_F(InstallaFont, ABroadcastThatTimesOutStillAnswersOk) {
  seen_.broadcast_times_out = true;
  ASSERT_EQ("OK", Call(font_path_, unique_));
  EXPECT_EQ(std::vector<UINT>{WM_FONTCHANGE}, seen_.broadcasts);
  EXPECT_EQ(font_path_ + std::string(1, '\0'), ReadValue(kNtKey, unique_));
}

// A window of another program whose thread no longer serves messages: the
// broadcast skips it or gives up on it after its timeout.
TEST_F(InstallaFont, AnswersWithinItsBoundWhileAnotherWindowHangs) {
  const std::string event_name = "tarnwick_hung_window_" + std::to_string(GetCurrentProcessId());
  const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
  ASSERT_NE(nullptr, ready);
  std::string command = "\"" + ProgramFolder() + "tarnwick_hung_window.exe\" " + event_name + " 90000";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION hung = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &hung))
      << GetLastError();
  CloseHandle(hung.hThread);
  const bool window_up = WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0;
  CloseHandle(ready);
  EXPECT_TRUE(window_up) << "the hung window did not come up";
  // Past the point where the system calls the thread hung.
  Sleep(6000);

  seen_.broadcast_sent = true;
  Worker call{this, {}};
  const DWORD start = GetTickCount();
  const HANDLE thread = CreateThread(nullptr, 0, &Worker::Run, &call, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  const bool answered = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
  const DWORD took = GetTickCount() - start;
  // A broadcast that waits for the hung window ends when that window goes.
  TerminateProcess(hung.hProcess, 0);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  WaitForSingleObject(hung.hProcess, 30000);
  CloseHandle(hung.hProcess);
  ASSERT_TRUE(answered) << "no answer within 30 s";
  EXPECT_LT(took, 20000u);
  EXPECT_EQ("OK", call.answer);
  EXPECT_EQ(std::vector<UINT>{WM_FONTCHANGE}, seen_.broadcasts);
  EXPECT_EQ(font_path_ + std::string(1, '\0'), ReadValue(kNtKey, unique_));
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
