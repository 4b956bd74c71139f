// GetFolderStartMenu and GetFolderDesktop under Wine: the real folders, and
// the failures of the run-time binding through fakes.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "fake_jni.h"
#include "shell_api.h"

// Runs both folder natives from one table, first against the real shell and then with the three
// library calls held by ShellFolders() replaced by fakes. The fakes take their orders from
// g_binding and leave there what they were given, and the tests read from it how far a native got:
// load, entry lookup, folder call, free. FakeBinding points g_binding at its own member for the
// length of one test, so a fake may run only between SetUp and TearDown.
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFolderStartMenu(JNIEnv*, jobject);
extern "C" jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFolderDesktop(JNIEnv*, jobject);

namespace {

using Native = jstring(JNICALL*)(JNIEnv*, jobject);

struct Folder {
  const char* native_name;
  Native native;
  int csidl;       // the all-users folder the native must answer
  int not_csidl;   // a neighbour it must not answer
};
const Folder kFolders[] = {
    {"GetFolderStartMenu", &Java_quorvane_vx_utils_tarnwick_GetFolderStartMenu, CSIDL_COMMON_PROGRAMS,
     CSIDL_COMMON_STARTMENU},
    {"GetFolderDesktop", &Java_quorvane_vx_utils_tarnwick_GetFolderDesktop, CSIDL_COMMON_DESKTOPDIRECTORY,
     CSIDL_DESKTOPDIRECTORY},
};

// A failure gives a text that is no valid path, so it cannot match the empty answer of a native
// whose own call failed too.
std::string ShellPath(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "<failed>";
  return path;
}

TEST(CommonFolders, AnswerTheAllUsersFolderNotItsNeighbour) {
  for (const Folder& f : kFolders) {
    FakeJni jni;
    const std::string answer = FakeJni::Utf8(f.native(jni.env(), jni.object()));
    EXPECT_EQ(ShellPath(f.csidl), answer) << f.native_name;
    // If both ids led to one path, the check above would pass even for a native that asks for the
    // wrong one.
    EXPECT_NE(ShellPath(f.not_csidl), answer) << f.native_name;
    EXPECT_NE("", answer) << f.native_name;
  }
}

// The binding's fakes and what they saw.
struct Binding {
  HMODULE loaded = nullptr;  // what LoadLibraryA answers
  bool has_entry = true;
  HRESULT result = S_OK;
  const char* writes = nullptr;  // what the fake SHGetFolderPathA writes
  std::string library_name;
  std::string entry_name;
  int frees = 0;
  HMODULE freed = nullptr;
  int csidl = -1;
  // Owner, token, flags and csidl start at values the natives must not pass, so the later checks
  // also prove that the fake was reached.
  HWND owner = reinterpret_cast<HWND>(1);
  HANDLE token = reinterpret_cast<HANDLE>(1);
  DWORD flags = 99;
};
Binding* g_binding = nullptr;
// Only compared, never used as a real module; it just has to be non-null.
const HMODULE kFakeModule = reinterpret_cast<HMODULE>(0x5F000000);

HRESULT WINAPI FakeGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path) {
  g_binding->owner = owner;
  g_binding->csidl = csidl;
  g_binding->token = token;
  g_binding->flags = flags;
  // With writes null the caller's buffer stays untouched, so the answer then depends on what the
  // native had put there before the call.
  if (g_binding->writes != nullptr) lstrcpyA(path, g_binding->writes);
  return g_binding->result;
}
// Windows answers ERROR_MOD_NOT_FOUND and ERROR_PROC_NOT_FOUND (LoadLibraryA, GetProcAddress documentation).
HMODULE WINAPI FakeLoadLibrary(LPCSTR name) {
  g_binding->library_name = name;
  if (g_binding->loaded == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return g_binding->loaded;
}
FARPROC WINAPI FakeGetProcAddress(HMODULE, LPCSTR name) {
  g_binding->entry_name = name;
  if (!g_binding->has_entry) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The cast hides the type from the compiler: FakeGetFolderPath must keep the parameters and
  // WINAPI convention of SHGetFolderPathA, or the native's call through this pointer breaks.
  return reinterpret_cast<FARPROC>(&FakeGetFolderPath);
}
BOOL WINAPI FakeFreeLibrary(HMODULE module) {
  ++g_binding->frees;
  g_binding->freed = module;
  return TRUE;
}

class FakeBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is shared by the whole program, so the real entries are saved before the fakes go
    // in; without the restore in TearDown later tests would call the fakes.
    saved_ = tarnwick::ShellFolders();
    g_binding = &binding_;
    tarnwick::ShellFolders() = {&FakeLoadLibrary, &FakeGetProcAddress, &FakeFreeLibrary};
  }
  void TearDown() override {
    tarnwick::ShellFolders() = saved_;
    // Cleared only after the real entries are back, so no fake can be reached through the table
    // with a null g_binding.
    g_binding = nullptr;
  }
  tarnwick::ShellFolderApi saved_;
  Binding binding_;
};

TEST_F(FakeBinding, ALibraryThatDoesNotLoad) {
  for (const Folder& f : kFolders) {
    // A fresh record for each native, at the same address, so g_binding stays valid; its default
    // null module is what makes the load fail.
    binding_ = Binding();
    FakeJni jni;
    EXPECT_EQ("Dll SHFOLDER.DLL non caricata.", FakeJni::Utf8(f.native(jni.env(), jni.object())));
    EXPECT_EQ("SHFOLDER.DLL", binding_.library_name);
    EXPECT_EQ(0, binding_.frees);
  }
}

TEST_F(FakeBinding, ALibraryWithoutTheEntryPointIsFreed) {
  for (const Folder& f : kFolders) {
    binding_ = Binding();
    binding_.loaded = kFakeModule;
    binding_.has_entry = false;
    FakeJni jni;
    EXPECT_EQ("Non trovato entry point per la funzione SHGetFolderPathA",
              FakeJni::Utf8(f.native(jni.env(), jni.object())));
    EXPECT_EQ("SHGetFolderPathA", binding_.entry_name);
    EXPECT_EQ(1, binding_.frees);
    EXPECT_EQ(kFakeModule, binding_.freed);
  }
}

// The third case decides it: the fake writes "C:\x" yet returns E_FAIL, and the native must still
// answer "C:\x". Only the buffer's text counts, and the library is freed once whatever the result.
TEST_F(FakeBinding, TheCallGetsTheFolderIdAndItsAnswerIsNotExamined) {
  struct Case {
    HRESULT result;
    const char* writes;
    const char* answer;
  };
  // SHGetFolderPathA answers E_FAIL for a folder that does not exist
  // (its documentation), having written nothing.
  const Case cases[] = {{S_OK, "C:\\Cartella", "C:\\Cartella"}, {E_FAIL, nullptr, ""}, {E_FAIL, "C:\\x", "C:\\x"}};
  for (const Folder& f : kFolders) {
    for (const Case& c : cases) {
      binding_ = Binding();
      binding_.loaded = kFakeModule;
      binding_.result = c.result;
      binding_.writes = c.writes;
      FakeJni jni;
      EXPECT_EQ(c.answer, FakeJni::Utf8(f.native(jni.env(), jni.object()))) << f.native_name;
      EXPECT_EQ(f.csidl, binding_.csidl);
      EXPECT_EQ(nullptr, binding_.owner);
      EXPECT_EQ(nullptr, binding_.token);
      EXPECT_EQ(0u, binding_.flags);
      EXPECT_EQ(1, binding_.frees);
    }
  }
}

}  // namespace
