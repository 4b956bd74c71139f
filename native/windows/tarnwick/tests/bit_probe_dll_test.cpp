// Is64Bit of tarnwick.dll, which loads _bitprobe64.dll from its own folder
// on every call. Each case copies tarnwick.dll into a folder of its own,
// with the real probe, a stand-in or nothing beside it, and loads it from
// there by full path.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fake_jni.h"

namespace {

using Native = jstring(JNICALL*)(JNIEnv*, jobject);

std::string OwnFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// A fresh folder under the temporary directory, removed with what it holds.
class Folder {
 public:
  Folder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "tarnwick_bitprobe_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(counter_++) + "\\";
    created_ = CreateDirectoryA(path_.c_str(), nullptr) != FALSE;
  }
  ~Folder() {
    DeleteFileA((path_ + "tarnwick.dll").c_str());
    DeleteFileA((path_ + "_bitprobe64.dll").c_str());
    RemoveDirectoryA(path_.c_str());
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  bool created() const { return created_; }
  const std::string& path() const { return path_; }
  bool Copy(const char* from, const char* to) const {
    return CopyFileA((OwnFolder() + from).c_str(), (path_ + to).c_str(), FALSE) != FALSE;
  }

 private:
  static int counter_;
  std::string path_;
  bool created_;
};
int Folder::counter_ = 0;

class Is64Bit : public ::testing::Test {
 protected:
  // Loads the copy of tarnwick.dll in folder and calls its native once.
  std::string Call(const Folder& folder) {
    HMODULE dll = LoadLibraryA((folder.path() + "tarnwick.dll").c_str());
    if (dll == nullptr) return "<tarnwick.dll does not load>";
    auto native = reinterpret_cast<Native>(
        reinterpret_cast<void*>(GetProcAddress(dll, "Java_quorvane_vx_utils_tarnwick_Is64Bit")));
    std::string answer = native != nullptr ? FakeJni::Utf8(native(jni_.env(), jni_.object())) : "<no native>";
    // The probe is not left loaded, whatever the answer.
    EXPECT_EQ(nullptr, GetModuleHandleA((folder.path() + "_bitprobe64.dll").c_str()));
    EXPECT_EQ(nullptr, GetModuleHandleA("_bitprobe64.dll"));
    FreeLibrary(dll);
    return answer;
  }
  void TearDown() override {
    EXPECT_EQ(0, jni_.takes());
    EXPECT_TRUE(jni_.field_writes().empty());
    EXPECT_FALSE(jni_.called_while_pending());
  }
  FakeJni jni_;
};

TEST_F(Is64Bit, TheRealProbeTellsThirtyTwoBitWindows) {
  Folder folder;
  ASSERT_TRUE(folder.created());
  ASSERT_TRUE(folder.Copy("tarnwick.dll", "tarnwick.dll"));
  ASSERT_TRUE(folder.Copy("_bitprobe64.dll", "_bitprobe64.dll"));
  // Two calls in a row: each loads and frees the probe.
  EXPECT_EQ("0", Call(folder));
  EXPECT_EQ("0", Call(folder));
}

TEST_F(Is64Bit, AnswersWhateverTheProbeAnswersInDecimal) {
  Folder folder;
  ASSERT_TRUE(folder.created());
  ASSERT_TRUE(folder.Copy("tarnwick.dll", "tarnwick.dll"));
  ASSERT_TRUE(folder.Copy("fake_probe_answer.dll", "_bitprobe64.dll"));
  for (const char* value : {"1", "2", "-1", "2147483647", "-2147483648"}) {
    SetEnvironmentVariableA("FAKE_PROBE_ANSWER", value);
    EXPECT_EQ(value, Call(folder));
  }
}

TEST_F(Is64Bit, AProbeWithoutTheExport) {
  Folder folder;
  ASSERT_TRUE(folder.created());
  ASSERT_TRUE(folder.Copy("tarnwick.dll", "tarnwick.dll"));
  ASSERT_TRUE(folder.Copy("fake_probe_noexport.dll", "_bitprobe64.dll"));
  EXPECT_EQ("Non trovata entry point Is64Bit() in  _bitprobe64.dll.", Call(folder));
}

// A probe in the current directory is not taken: only the folder of
// tarnwick.dll is searched.
TEST_F(Is64Bit, NoProbeBesideTheLibrary) {
  Folder folder;
  Folder current;
  ASSERT_TRUE(folder.created() && current.created());
  ASSERT_TRUE(folder.Copy("tarnwick.dll", "tarnwick.dll"));
  ASSERT_TRUE(current.Copy("fake_probe_answer.dll", "_bitprobe64.dll"));
  SetEnvironmentVariableA("FAKE_PROBE_ANSWER", "1");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
  const std::string answer = Call(folder);
  SetCurrentDirectoryA(previous);
  EXPECT_EQ("Impossibile caricare _bitprobe64.dll.", answer);
}

}  // namespace
