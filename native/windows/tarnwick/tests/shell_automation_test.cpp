// CreaShortcut and GetSpecialFolders under Wine: the calls they make on a
// scripted shell object, and a real shortcut through Wine's shell object.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_dispatch.h"
#include "fake_jni.h"
#include "shell_api.h"

// Runs CreaShortcut and GetSpecialFolders against a scripted automation object, then against
// Wine's real shell. The natives reach COM, message boxes and process exit through the table that
// tarnwick::ShellAutomation() returns, and the tests replace entries of that table. With the fake
// CoCreateInstance in place, the calls made on the objects are recorded in a DispatchScript, where
// the tests check their order, arguments and locales. Further tests cover the limits of the texts
// and the COM apartment of the calling thread. The last ones use the real shell and compare its
// results with what Windows functions report.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_CreaShortcut(JNIEnv*, jobject, jstring, jstring, jstring,
                                                                         jstring, jstring);
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(JNIEnv*, jobject, jstring);

namespace {

// CoCreateInstance has no parameter for test data, so the fake finds its script here. It is set
// only while a ScriptedShell test runs.
DispatchScript* g_script = nullptr;

// A box no test here expects: named on the output, and the process ends
// with a code that fails the test.
int WINAPI UnexpectedBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::printf("unexpected automation box \"%s\": %s\n", caption, text);
  // Flushed at once, because the process may end next through ExitProcess and not through the
  // normal exit of the C runtime.
  std::fflush(stdout);
  return IDOK;
}
void WINAPI FailingExit(UINT) { ::ExitProcess(3); }

// Installs the two for the whole program, before any test runs.
class NoBoxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    tarnwick::ShellAutomation().MessageBoxA = &UnexpectedBox;
    tarnwick::ShellAutomation().ExitProcess = &FailingExit;
  }
};
// The initialiser runs before main, so the environment is registered before the tests start. The
// test framework takes ownership of the object and deletes it; nothing here may do so.
const auto* const g_no_box = ::testing::AddGlobalTestEnvironment(new NoBoxEnvironment);
CLSID g_clsid_asked;
DWORD g_context_asked = 0;
bool g_asked_for_dispatch = false;
int g_creates = 0;

// Stands in for COM: it notes what was asked for and always succeeds with a new fake shell object.
// The count tells a test whether a refusal came before any object was made.
HRESULT WINAPI FakeCoCreateInstance(REFCLSID clsid, LPUNKNOWN, DWORD context, REFIID iid, LPVOID* out) {
  ++g_creates;
  g_clsid_asked = clsid;
  g_context_asked = context;
  g_asked_for_dispatch = IsEqualIID(iid, IID_IDispatch) != FALSE;
  *out = static_cast<IDispatch*>(new FakeDispatch(*g_script, L"shell"));
  return S_OK;
}

class ScriptedShell : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole table is saved and one entry replaced. NoBoxEnvironment has already run by then,
    // so restoring the copy in TearDown keeps its two replacements.
    saved_ = tarnwick::ShellAutomation();
    g_script = &script_;
    g_creates = 0;
    tarnwick::ShellAutomation().CoCreateInstance = &FakeCoCreateInstance;
  }
  void TearDown() override {
    tarnwick::ShellAutomation() = saved_;
    g_script = nullptr;
  }
  // Calls CreaShortcut with the five texts; checks the strings' release.
  std::string Shortcut(const std::vector<std::string>& texts) {
    // A new FakeJni for each call starts the counters at zero. Callers must pass at least five
    // texts.
    FakeJni jni;
    jstring s[5];
    for (int i = 0; i < 5; ++i) s[i] = jni.NewString(texts[i]);
    const std::string answer = FakeJni::Utf8(
        Java_quorvane_vx_utils_tarnwick_CreaShortcut(jni.env(), jni.object(), s[0], s[1], s[2], s[3], s[4]));
    // Refused calls come through here too, so a text that is too long must not stop the native
    // from taking all five strings and giving each back once.
    EXPECT_EQ(5, jni.takes());
    EXPECT_EQ(0, jni.outstanding());
    EXPECT_EQ(0, jni.mismatched_releases());
    return answer;
  }
  // Every object the native received is released: one reference left only
  // where the fake kept its own.
  void ExpectAllReleased() {
    for (FakeDispatch* object : script_.objects) {
      EXPECT_EQ(0, object->refs()) << std::string(object->role().begin(), object->role().end());
    }
  }
  tarnwick::ShellAutomationApi saved_;
  DispatchScript script_;
};

// Cuts each unit to a char, which is enough for the plain ASCII member names shown in traces.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST_F(ScriptedShell, CreaShortcutPutsEachTextThenSaves) {
  ASSERT_EQ("Good", Shortcut({"C:\\l.lnk", "C:\\t.exe", "C:\\dir", "-a b", "C:\\t.exe,0"}));
  struct Expected {
    const wchar_t* object;
    const wchar_t* member;
    WORD kind;
    UINT args;
    const wchar_t* text;
    bool has_result;
  };
  const Expected expected[] = {
      {L"shell", L"CreateShortcut", DISPATCH_METHOD, 1, L"C:\\l.lnk", true},
      {L"shortcut", L"TargetPath", DISPATCH_PROPERTYPUT, 1, L"C:\\t.exe", false},
      {L"shortcut", L"WorkingDirectory", DISPATCH_PROPERTYPUT, 1, L"C:\\dir", false},
      {L"shortcut", L"Arguments", DISPATCH_PROPERTYPUT, 1, L"-a b", false},
      {L"shortcut", L"IconLocation", DISPATCH_PROPERTYPUT, 1, L"C:\\t.exe,0", false},
      {L"shortcut", L"Save", DISPATCH_METHOD, 0, L"", false},
  };
  // Fatal, because the loop below indexes six entries.
  ASSERT_EQ(6u, script_.calls.size());
  for (std::size_t i = 0; i < 6; ++i) {
    const DispatchCall& c = script_.calls[i];
    SCOPED_TRACE(Narrow(c.member));
    EXPECT_EQ(expected[i].object, c.object);
    EXPECT_EQ(expected[i].member, c.member);
    EXPECT_EQ(expected[i].kind, c.kind);
    EXPECT_EQ(expected[i].args, c.args);
    EXPECT_EQ(expected[i].text, c.text);
    EXPECT_EQ(expected[i].has_result, c.has_result);
    // A property put names its argument DISPID_PROPERTYPUT; nothing else names one.
    EXPECT_EQ(c.kind == DISPATCH_PROPERTYPUT ? 1u : 0u, c.named);
    // Automation requires the new value of a property put to carry this id as a named argument.
    if (c.named == 1) EXPECT_EQ(DISPID_PROPERTYPUT, c.named_id);
    // Names are looked up under the user's locale but invoked under the system's; the two are
    // recorded separately so that a mix-up shows.
    EXPECT_EQ(static_cast<LCID>(LOCALE_USER_DEFAULT), c.lookup_locale);
    EXPECT_EQ(static_cast<LCID>(LOCALE_SYSTEM_DEFAULT), c.invoke_locale);
  }
  ExpectAllReleased();
  // The class of "Wscript.shell", in process, for its automation interface.
  CLSID shell_class;
  // The expected class is looked up here from the same program name, so the test does not depend
  // on a fixed id.
  ASSERT_EQ(S_OK, CLSIDFromProgID(L"Wscript.shell", &shell_class));
  EXPECT_TRUE(IsEqualCLSID(shell_class, g_clsid_asked));
  EXPECT_EQ(static_cast<DWORD>(CLSCTX_INPROC_SERVER), g_context_asked);
  EXPECT_TRUE(g_asked_for_dispatch);
}

// Each UTF-16 unit keeps only its low byte, and the ANSI code page then widens that byte again.
// U+0141 becomes 0x41, which is "A"; U+0100 becomes 0, which ends the text, so "C:\a" is all that
// arrives. The bytes C0 80 are how modified UTF-8 writes U+0000, with the same effect.
TEST_F(ScriptedShell, CreaShortcutNarrowsEachUnitToItsLowByte) {
  struct Case {
    const char* name;
    std::string utf8;  // modified UTF-8, as the JVM holds it
    std::wstring reaches;
  };
  const Case cases[] = {
      {"e acute", "C:\\caf\xc3\xa9", L"C:\\caf\u00e9"},   // é as the ANSI character 0xE9
      {"L stroke", "C:\\\xc5\x81odz", L"C:\\Aodz"},          // Ł (U+0141) as "A"
      {"U+0000 inside", std::string("C:\\a\xc0\x80z"), L"C:\\a"},
      {"U+0100 inside", "C:\\a\xc4\x80z", L"C:\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script goes on collecting across calls, so it is emptied to keep index 1 the first
    // property put of this round.
    script_.calls.clear();
    ASSERT_EQ("Good", Shortcut({"C:\\l.lnk", c.utf8, "d", "a", "i"}));
    ASSERT_LE(2u, script_.calls.size());
    EXPECT_EQ(L"TargetPath", script_.calls[1].member);
    EXPECT_EQ(c.reaches, script_.calls[1].text);
  }
}

// Whether the icon text is empty is decided after narrowing: a first unit of U+0100 gives a zero
// byte, so the "x" behind it does not count.
TEST_F(ScriptedShell, AnEmptyIconLocationIsNotPut) {
  for (const char* icon : {"", "\xc4\x80x", "\xc0\x80x"}) {  // empty, U+0100 first, U+0000 first
    script_.calls.clear();
    ASSERT_EQ("Good", Shortcut({"C:\\l.lnk", "t", "d", "a", icon}));
    // One call fewer than the usual six: Save directly follows Arguments.
    ASSERT_EQ(5u, script_.calls.size()) << icon;
    EXPECT_EQ(L"Arguments", script_.calls[3].member);
    EXPECT_EQ(L"Save", script_.calls[4].member);
  }
  ExpectAllReleased();
}

TEST_F(ScriptedShell, CreaShortcutRefusesATextLongerThanItsBuffer) {
  // With its NUL a text of 511 fills 512 bytes; 512 characters leave no room for it.
  const std::string fits(511, 'x');
  const std::string too_long(512, 'x');
  for (int i = 0; i < 5; ++i) {
    std::vector<std::string> texts = {"C:\\l.lnk", "t", "d", "a", "i"};
    texts[i] = too_long;
    EXPECT_EQ("errore", Shortcut(texts)) << i;
  }
  // All five lengths are checked before the shell object is created, so a refusal leaves nothing
  // half done.
  EXPECT_EQ(0, g_creates);
  EXPECT_TRUE(script_.calls.empty());
  ASSERT_EQ("Good", Shortcut({"C:\\l.lnk", fits, "d", "a", "i"}));
  EXPECT_EQ(std::wstring(511, L'x'), script_.calls[1].text);
}

TEST_F(ScriptedShell, CreaShortcutWithoutItsStrings) {
  for (int missing = 0; missing < 5; ++missing) {
    FakeJni jni;
    jstring s[5];
    for (int i = 0; i < 5; ++i) s[i] = i == missing ? nullptr : jni.NewString("x");
    EXPECT_EQ("errore", FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_CreaShortcut(jni.env(), jni.object(), s[0],
                                                                                   s[1], s[2], s[3], s[4])));
    // The strings are taken in order up to the first null one: with the fourth missing, three were
    // taken, and all three must be given back.
    EXPECT_EQ(missing, jni.takes());
    EXPECT_EQ(0, jni.outstanding());
  }
  FakeJni jni;
  jni.FailStringTakes();
  jstring s = jni.NewString("x");
  // A failed take leaves a Java exception pending. The native must then return null without
  // further JNI calls, and not answer "errore", which would need a new string.
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_CreaShortcut(jni.env(), jni.object(), s, s, s, s, s));
  EXPECT_FALSE(jni.called_while_pending());
  EXPECT_EQ(0, g_creates);
}

// Shared by the scripted tests and the one on the real shell, so it relies on no fixture. The name
// must be taken exactly once and given back, even when it is too long to be used.
std::string Folders(const std::string& name) {
  FakeJni jni;
  const std::string answer =
      FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(jni.env(), jni.object(), jni.NewString(name)));
  EXPECT_EQ(1, jni.takes());
  EXPECT_EQ(0, jni.outstanding());
  EXPECT_EQ(0, jni.mismatched_releases());
  return answer;
}

TEST_F(ScriptedShell, GetSpecialFoldersAsksTheCollectionForTheName) {
  script_.item_path = L"C:\\Utenti\\Cart\u00e8lla";
  // U+00E8 comes back as the single byte 0xE8, not as the two bytes of UTF-8.
  EXPECT_EQ("C:\\Utenti\\Cart\xe8lla", Folders("Desktop"));
  // Two steps: a property get on the shell gives the collection, then its Item method is called
  // with the name.
  ASSERT_EQ(2u, script_.calls.size());
  EXPECT_EQ(L"SpecialFolders", script_.calls[0].member);
  EXPECT_EQ(static_cast<WORD>(DISPATCH_PROPERTYGET), script_.calls[0].kind);
  EXPECT_EQ(0u, script_.calls[0].args);
  EXPECT_TRUE(script_.calls[0].has_result);
  EXPECT_EQ(L"folders", script_.calls[1].object);
  EXPECT_EQ(L"Item", script_.calls[1].member);
  EXPECT_EQ(static_cast<WORD>(DISPATCH_METHOD), script_.calls[1].kind);
  EXPECT_EQ(L"Desktop", script_.calls[1].text);
  ExpectAllReleased();
}

// Unlike CreaShortcut, which turns U+0141 into "A", this native gives up the whole path: a changed
// letter would name another folder.
TEST_F(ScriptedShell, GetSpecialFoldersAnswersEmptyWhatItCannotHold) {
  // A path with a character a byte cannot hold, or too long for the answer.
  for (const std::wstring& path : {std::wstring(L"C:\\\u0141odz"), std::wstring(512, L'x')}) {
    script_.item_path = path;
    EXPECT_EQ("", Folders("Desktop"));
  }
  script_.item_path = std::wstring(511, L'x');
  EXPECT_EQ(std::string(511, 'x'), Folders("Desktop"));
  // A name longer than its buffer is not asked for.
  script_.calls.clear();
  EXPECT_EQ("", Folders(std::string(512, 'n')));
  EXPECT_TRUE(script_.calls.empty());
  ExpectAllReleased();
}

enum class Apartment { kNone, kSingle, kMulti };

// The calling thread's apartment, found without changing it.
Apartment ApartmentOfThisThread() {
  // The attempt to join the multithreaded apartment tells the state: S_OK means the thread had
  // none, S_FALSE that it was already in it, and RPC_E_CHANGED_MODE that it is single-threaded.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (hr == RPC_E_CHANGED_MODE) return Apartment::kSingle;
  // Each successful initialisation, S_FALSE included, must be undone once. The refused one added
  // nothing, so undoing it would take away the caller's own.
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK ? Apartment::kNone : Apartment::kMulti;
}

// One native called on a new thread that starts in a given apartment.
struct ApartmentRun {
  // The fields before and shortcut are set by the test; the thread fills in the others, which are
  // read only after it has ended.
  Apartment before = Apartment::kNone;
  bool shortcut = true;  // CreaShortcut, else GetSpecialFolders
  std::string answer;
  Apartment after = Apartment::kNone;
  Apartment at_end = Apartment::kNone;  // after the thread's own uninitialisation
};

DWORD WINAPI RunInApartment(void* parameter) {
  auto* run = static_cast<ApartmentRun*>(parameter);
  if (run->before == Apartment::kSingle) CoInitialize(nullptr);
  if (run->before == Apartment::kMulti) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  FakeJni jni;
  if (run->shortcut) {
    run->answer = FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_CreaShortcut(
        jni.env(), jni.object(), jni.NewString("C:\\l.lnk"), jni.NewString("C:\\t.exe"), jni.NewString("C:\\"),
        jni.NewString(""), jni.NewString("")));
  } else {
    run->answer = FakeJni::Utf8(
        Java_quorvane_vx_utils_tarnwick_GetSpecialFolders(jni.env(), jni.object(), jni.NewString("Desktop")));
  }
  // Measured while the thread's own initialisation still holds, to see whether the native removed
  // or changed it.
  run->after = ApartmentOfThisThread();
  if (run->before != Apartment::kNone) CoUninitialize();
  // Finds an initialisation the native left behind. In a single-threaded run one too many would
  // still give kSingle above, but here too, where kNone is expected.
  run->at_end = ApartmentOfThisThread();
  return 0;
}

TEST_F(ScriptedShell, TheCallersApartmentStaysAsItWas) {
  script_.item_path = L"C:\\Desktop";
  for (bool shortcut : {true, false}) {
    for (Apartment before : {Apartment::kNone, Apartment::kSingle, Apartment::kMulti}) {
      SCOPED_TRACE(std::string(shortcut ? "CreaShortcut" : "GetSpecialFolders") + " in apartment " +
                   std::to_string(static_cast<int>(before)));
      ApartmentRun run;
      run.before = before;
      run.shortcut = shortcut;
      // An apartment belongs to a thread, so each of the six combinations gets a new one that
      // starts without any.
      HANDLE thread = CreateThread(nullptr, 0, &RunInApartment, &run, 0, nullptr);
      ASSERT_NE(nullptr, thread);
      ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 20000));
      CloseHandle(thread);
      EXPECT_EQ(shortcut ? "Good" : "C:\\Desktop", run.answer);
      EXPECT_EQ(before, run.after);
      // The native's own initialisation was undone as well.
      EXPECT_EQ(Apartment::kNone, run.at_end);
    }
  }
  ExpectAllReleased();
}

// Wine's own shell object, for real.
class WineShell : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // GetTempPathA ends its result with a backslash, so the file name can follow directly.
    link_ = std::string(temp) + "tarnwick_link_" + std::to_string(GetCurrentProcessId()) + ".lnk";
    // A file left under the same name would make the later check for existence pass without the
    // native having done anything.
    DeleteFileA(link_.c_str());
  }
  void TearDown() override { DeleteFileA(link_.c_str()); }
  std::string link_;
};

TEST_F(WineShell, CreaShortcutMakesALinkWithEveryText) {
  FakeJni jni;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof(windows));
  const std::string target = std::string(windows) + "\\notepad.exe";
  EXPECT_EQ("Good", FakeJni::Utf8(Java_quorvane_vx_utils_tarnwick_CreaShortcut(
                        jni.env(), jni.object(), jni.NewString(link_), jni.NewString(target),
                        jni.NewString(windows), jni.NewString("/p caf\xc3\xa9.txt"), jni.NewString(target + ",1"))));
  EXPECT_EQ(0, jni.outstanding());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(link_.c_str()));

  // COM is initialised only now, for reading the link back; the native before it had to manage
  // without the test's help.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkW* link = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)));
  IPersistFile* file = nullptr;
  // Both interfaces belong to one object: IPersistFile loads the file and IShellLinkW then reads
  // out its fields.
  ASSERT_EQ(S_OK, link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
  const std::wstring wide_link(link_.begin(), link_.end());
  ASSERT_EQ(S_OK, file->Load(wide_link.c_str(), STGM_READ));
  wchar_t text[MAX_PATH];
  int icon = -1;
  ASSERT_EQ(S_OK, link->GetPath(text, MAX_PATH, nullptr, 0));
  // Compared without regard to case, because Windows paths do not distinguish it and the shell may
  // return another spelling.
  EXPECT_EQ(0, lstrcmpiW(std::wstring(target.begin(), target.end()).c_str(), text));
  ASSERT_EQ(S_OK, link->GetWorkingDirectory(text, MAX_PATH));
  EXPECT_EQ(0, lstrcmpiW(std::wstring(windows, windows + lstrlenA(windows)).c_str(), text));
  ASSERT_EQ(S_OK, link->GetArguments(text, MAX_PATH));
  EXPECT_EQ(std::wstring(L"/p caf\u00e9.txt"), text);  // 0xE9 through the ANSI code page
  ASSERT_EQ(S_OK, link->GetIconLocation(text, MAX_PATH, &icon));
  EXPECT_EQ(0, lstrcmpiW(std::wstring(target.begin(), target.end()).c_str(), text));
  // The ",1" of the text was split off as the icon's index. The start value of -1 makes sure that
  // the 1 comes from the link.
  EXPECT_EQ(1, icon);
  // Both interfaces are released before CoUninitialize, after which their code may no longer be
  // loaded.
  file->Release();
  link->Release();
  CoUninitialize();
}

TEST(WineShellFolders, GetSpecialFoldersAnswersTheShellsFolder) {
  char desktop[MAX_PATH] = {};
  // Asks for the directory that holds the desktop's files, since the virtual desktop has no path
  // of its own, and so gets the expected value without the automation object.
  ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop));
  EXPECT_EQ(desktop, Folders("Desktop"));
}

}  // namespace
