// The system-query natives under Wine. This program links their source, so
// that a test can swap entries of their call table for fakes that answer as
// Windows does; the natives are called here as the JVM calls them.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system_message.h"
#include "dll_natives.h"
#include "fake_jni.h"
#include "handle_ledger.h"
#include "system_query_calls.h"

extern "C" {
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetUserName(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetComputerName(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetSystemDirectory(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetWindowsDirectory(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_IsLocked(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_FindWindow(JNIEnv*, jobject, jstring, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetFileVersion(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_Rename(JNIEnv*, jobject, jstring, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetCurrentProcessID(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetCurrentCommandLine(JNIEnv*, jobject);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_GetProcessChild(JNIEnv*, jobject, jstring);
}

namespace {

using tarnwick::g_system_query_calls;

std::string Slurp(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

class SystemQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_calls_ = g_system_query_calls;
    char dir[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(sizeof(dir), dir));
    char name[MAX_PATH + 64];
    std::snprintf(name, sizeof(name), "%starnwick_test_%lu_%lu", dir, GetCurrentProcessId(), GetTickCount());
    folder_ = name;
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    g_system_query_calls = saved_calls_;
    for (const std::string& file : made_) DeleteFileA(file.c_str());
    RemoveDirectoryA((folder_ + "\\dir").c_str());
    RemoveDirectoryA(folder_.c_str());
    ExpectStringsGivenBack(jni_);
  }
  // A file of the test folder, removed after the test.
  std::string File(const char* name) {
    made_.push_back(folder_ + "\\" + name);
    return made_.back();
  }
  jstring S(const std::string& text) { return jni_.NewString(text); }
  std::string A(jstring answer) { return AnswerText(jni_, answer); }
  JNIEnv* env() { return jni_.env(); }
  jobject self() { return jni_.object(); }
  // The static long fields written, as "name=value" in order.
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const FakeJni::FieldWrite& w : jni_.field_writes()) {
      writes.push_back(w.name + "=" + std::to_string(static_cast<long long>(w.long_value)));
    }
    return writes;
  }

  FakeJni jni_;
  std::string folder_;
  std::vector<std::string> made_;
  tarnwick::SystemQueryCalls saved_calls_;
};

using Strings = std::vector<std::string>;

TEST_F(SystemQueries, OneCallQueriesAnswerWhatWindowsSays) {
  char expected[256];
  DWORD size = sizeof(expected);
  ASSERT_TRUE(GetUserNameA(expected, &size));
  EXPECT_EQ(expected, A(Java_quorvane_vx_utils_tarnwick_GetUserName(env(), self())));
  size = sizeof(expected);
  ASSERT_TRUE(GetComputerNameA(expected, &size));
  EXPECT_EQ(expected, A(Java_quorvane_vx_utils_tarnwick_GetComputerName(env(), self())));
  ASSERT_NE(0u, GetSystemDirectoryA(expected, sizeof(expected)));
  EXPECT_EQ(expected, A(Java_quorvane_vx_utils_tarnwick_GetSystemDirectory(env(), self())));
  ASSERT_NE(0u, GetWindowsDirectoryA(expected, sizeof(expected)));
  EXPECT_EQ(expected, A(Java_quorvane_vx_utils_tarnwick_GetWindowsDirectory(env(), self())));
}

// A Windows installed in a deep folder. GetSystemDirectoryA copies a path of
// up to size - 1 characters and answers its length; a longer one is not
// copied and the answer is the size needed, NUL included (Windows
// documentation of GetSystemDirectory and GetWindowsDirectory).
const char* g_directory = "";
UINT WINAPI FakeDirectory(LPSTR buffer, UINT size) {
  const UINT length = static_cast<UINT>(std::strlen(g_directory));
  if (length + 1 > size) return length + 1;
  std::memcpy(buffer, g_directory, length + 1);
  return length;
}

TEST_F(SystemQueries, DirectoriesThatDoNotFitAreRefusedNotCut) {
  g_system_query_calls.get_system_directory = &FakeDirectory;
  g_system_query_calls.get_windows_directory = &FakeDirectory;
  const std::string fits = "C:\\" + std::string(76, 'w');  // 79 characters
  const std::string too_long = fits + "x";
  g_directory = fits.c_str();
  EXPECT_EQ(fits, A(Java_quorvane_vx_utils_tarnwick_GetSystemDirectory(env(), self())));
  EXPECT_EQ(fits, A(Java_quorvane_vx_utils_tarnwick_GetWindowsDirectory(env(), self())));
  g_directory = too_long.c_str();
  EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetSystemDirectory(env(), self())));
  EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetWindowsDirectory(env(), self())));
}

// Counting wrappers of the real CreateFileA and CloseHandle.
HandleLedger g_files;
HANDLE WINAPI CountedCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model) {
  HANDLE file = CreateFileA(path, access, share, security, disposition, flags, model);
  if (file != INVALID_HANDLE_VALUE) g_files.Opened(file);
  return file;
}
BOOL WINAPI CountedCloseFile(HANDLE file) {
  g_files.Closed(file);
  return CloseHandle(file);
}

class IsLocked : public SystemQueries {
 protected:
  void SetUp() override {
    SystemQueries::SetUp();
    g_files.Clear();
    g_system_query_calls.create_file = &CountedCreateFile;
    g_system_query_calls.close_file = &CountedCloseFile;
  }
  // The answer for the path, asked three times: the same answer each time,
  // each file opened (open_each_time) closed again before the native answers.
  std::string Ask(const std::string* path, int open_each_time) {
    g_files.Clear();
    std::string first;
    for (int round = 0; round < 3; ++round) {
      const std::string answer =
          A(Java_quorvane_vx_utils_tarnwick_IsLocked(env(), self(), path != nullptr ? S(*path) : nullptr));
      if (round == 0) first = answer;
      EXPECT_EQ(first, answer) << "round " << round;
      EXPECT_EQ(0, g_files.still_open()) << "round " << round;
    }
    EXPECT_EQ(3 * open_each_time, g_files.opens());
    EXPECT_EQ(g_files.opens(), g_files.closes());
    EXPECT_EQ(0, g_files.stray_closes());
    return first;
  }
};

TEST_F(IsLocked, AnswersAndClosesWhatItOpened) {
  const std::string free_file = File("libero.txt");
  ASSERT_TRUE(WriteFileBytes(free_file, "contenuto"));
  EXPECT_EQ("NO", Ask(&free_file, 1));
  EXPECT_EQ("contenuto", Slurp(free_file));  // opened, not written or truncated

  const std::string missing = folder_ + "\\manca.txt";
  EXPECT_EQ("SI", Ask(&missing, 0));
  const std::string dir = folder_ + "\\dir";
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  EXPECT_EQ("SI", Ask(&dir, 0));

  // Held without write sharing: a sharing violation, which Wine's server
  // enforces as Windows does.
  const std::string held = File("tenuto.txt");
  ASSERT_TRUE(WriteFileBytes(held, "h"));
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  EXPECT_EQ("SI", Ask(&held, 0));
  CloseHandle(holder);
  EXPECT_EQ("NO", Ask(&held, 1));
  // Held with write sharing: still open for writing.
  holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  EXPECT_EQ("NO", Ask(&held, 1));
  CloseHandle(holder);

  EXPECT_EQ("SI", Ask(nullptr, 0));
}

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(SystemQueries, FindWindowByClassAndTitle) {
  char class_name[64];
  std::snprintf(class_name, sizeof(class_name), "TarnwickTestWindow_%lu", GetCurrentProcessId());
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = &PlainWindow;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = class_name;
  ASSERT_NE(0, RegisterClassA(&window_class));
  HWND window = CreateWindowA(class_name, "Finestra di prova", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              window_class.hInstance, nullptr);
  ASSERT_NE(nullptr, window);

  struct Case {
    std::string class_name;
    std::string title;
    const char* answer;
  };
  for (const Case& c : {Case{class_name, "", "SI"}, Case{class_name, "Finestra di prova", "SI"},
                        Case{class_name, "Altra finestra", "NO"}, Case{"TarnwickNoSuchClass", "", "NO"},
                        Case{"TarnwickNoSuchClass", "Finestra di prova", "NO"}}) {
    EXPECT_EQ(c.answer, A(Java_quorvane_vx_utils_tarnwick_FindWindow(env(), self(), S(c.class_name), S(c.title))))
        << c.class_name << " / " << c.title;
  }
  EXPECT_EQ("NO", A(Java_quorvane_vx_utils_tarnwick_FindWindow(env(), self(), nullptr, S(""))));
  EXPECT_EQ("NO", A(Java_quorvane_vx_utils_tarnwick_FindWindow(env(), self(), S(class_name), nullptr)));
  DestroyWindow(window);
  EXPECT_EQ("NO", A(Java_quorvane_vx_utils_tarnwick_FindWindow(env(), self(), S(class_name), S(""))));
}

TEST_F(SystemQueries, FileVersionWritesItsFourParts) {
  EXPECT_EQ("OK", A(Java_quorvane_vx_utils_tarnwick_GetFileVersion(env(), self(), S(ThisProgram()))));
  EXPECT_EQ((Strings{"dwMajorVersion=6", "dwMinorVersion=1", "dwBuildNumber=7601", "dwRevision=17514"}), Writes());
  EXPECT_EQ("OK", A(Java_quorvane_vx_utils_tarnwick_GetFileVersion(env(), self(), S("tarnwick.dll"))));
  EXPECT_EQ((Strings{"dwMajorVersion=6", "dwMinorVersion=1", "dwBuildNumber=7601", "dwRevision=17514",
                     "dwMajorVersion=1", "dwMinorVersion=8", "dwBuildNumber=0", "dwRevision=0"}),
            Writes());
}

TEST_F(SystemQueries, FileVersionFailures) {
  const std::string text = File("testo.txt");
  ASSERT_TRUE(WriteFileBytes(text, "nessuna versione"));
  for (const std::string& path : {text, folder_ + "\\manca.dll"}) {
    EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetFileVersion(env(), self(), S(path)))) << path;
  }
  EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetFileVersion(env(), self(), nullptr)));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(SystemQueries, FileVersionWithAMissingFieldKeepsWhatItWrote) {
  jni_.RemoveField("dwBuildNumber");
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_GetFileVersion(env(), self(), S(ThisProgram())));
  EXPECT_EQ((Strings{"dwMajorVersion=6", "dwMinorVersion=1"}), Writes());
  EXPECT_EQ("java/lang/NoSuchFieldError", jni_.pending_error());
  EXPECT_TRUE(jni_.answers().empty());
}

TEST_F(SystemQueries, DiskFreeSpaceOfARealDisk) {
  ULARGE_INTEGER free_to_caller, total, total_free;
  ASSERT_TRUE(GetDiskFreeSpaceExA(folder_.c_str(), &free_to_caller, &total, &total_free));
  EXPECT_EQ("OK", A(Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(env(), self(), S(folder_))));
  const auto& w = jni_.field_writes();
  ASSERT_EQ(3u, w.size());
  EXPECT_EQ("FreeBytesAvailable", w[0].name);
  EXPECT_EQ("TotalNumberOfBytes", w[1].name);
  EXPECT_EQ("TotalNumberOfFreeBytes", w[2].name);
  // The host's disk changes between the two calls; its size does not.
  EXPECT_EQ(static_cast<jlong>(total.QuadPart), w[1].long_value);
  EXPECT_GT(w[1].long_value, 0);
  EXPECT_LE(w[0].long_value, w[1].long_value);

  EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(env(), self(), S(folder_ + "\\manca\\x"))));
  EXPECT_EQ("errore", A(Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(env(), self(), nullptr)));
  EXPECT_EQ(3u, jni_.field_writes().size());
}

// A disk of 3 TB, 1.5 TB of it free, 1 TB of that to the caller (quotas):
// GetDiskFreeSpaceExA gives the three figures as 64-bit counts and answers
// nonzero (Windows documentation of GetDiskFreeSpaceEx).
BOOL WINAPI FakeBigDisk(LPCSTR, PULARGE_INTEGER free_to_caller, PULARGE_INTEGER total, PULARGE_INTEGER total_free) {
  free_to_caller->QuadPart = 1000000000123ull;
  total->QuadPart = 3000000000456ull;
  total_free->QuadPart = 1500000000789ull;
  return TRUE;
}

TEST_F(SystemQueries, DiskFiguresBeyondFourGigabytesKeepAllTheirBits) {
  g_system_query_calls.get_disk_free_space_ex = &FakeBigDisk;
  EXPECT_EQ("OK", A(Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(env(), self(), S("D:\\"))));
  EXPECT_EQ((Strings{"FreeBytesAvailable=1000000000123", "TotalNumberOfBytes=3000000000456",
                     "TotalNumberOfFreeBytes=1500000000789"}),
            Writes());
}

TEST_F(SystemQueries, DiskFreeSpaceWithAMissingField) {
  g_system_query_calls.get_disk_free_space_ex = &FakeBigDisk;
  jni_.RemoveField("TotalNumberOfBytes");
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_GetDiskFreeSpace(env(), self(), S("D:\\")));
  EXPECT_EQ((Strings{"FreeBytesAvailable=1000000000123"}), Writes());
  EXPECT_EQ("java/lang/NoSuchFieldError", jni_.pending_error());
}

TEST_F(SystemQueries, RenameMovesTheFileOrAnswersTheSystemsReason) {
  const std::string from = File("vecchio.txt");
  const std::string to = File("nuovo.txt");
  ASSERT_TRUE(WriteFileBytes(from, "dati"));
  EXPECT_EQ("OK", A(Java_quorvane_vx_utils_tarnwick_Rename(env(), self(), S(from), S(to))));
  EXPECT_EQ("<missing>", Slurp(from));
  EXPECT_EQ("dati", Slurp(to));

  // Onto a file that exists: the move fails and both files stay.
  ASSERT_TRUE(WriteFileBytes(from, "altro"));
  ASSERT_FALSE(MoveFileA(from.c_str(), to.c_str()));
  const DWORD code = GetLastError();
  EXPECT_EQ("MoveFile failed with error " + std::to_string(code) + ": " + SystemMessage(code),
            A(Java_quorvane_vx_utils_tarnwick_Rename(env(), self(), S(from), S(to))));
  EXPECT_EQ("altro", Slurp(from));
  EXPECT_EQ("dati", Slurp(to));

  const std::string missing = folder_ + "\\manca.txt";
  EXPECT_EQ("MoveFile failed with error 2: " + SystemMessage(2),
            A(Java_quorvane_vx_utils_tarnwick_Rename(env(), self(), S(missing), S(missing + ".bak"))));
  // No path at all: told as a bad argument, and nothing moves.
  EXPECT_EQ("MoveFile failed with error 87: " + SystemMessage(87),
            A(Java_quorvane_vx_utils_tarnwick_Rename(env(), self(), nullptr, S(to))));
  EXPECT_EQ("MoveFile failed with error 87: " + SystemMessage(87),
            A(Java_quorvane_vx_utils_tarnwick_Rename(env(), self(), S(from), nullptr)));
  EXPECT_EQ("altro", Slurp(from));
}

TEST_F(SystemQueries, ProcessIdAndCommandLine) {
  EXPECT_EQ(std::to_string(GetCurrentProcessId()),
            A(Java_quorvane_vx_utils_tarnwick_GetCurrentProcessID(env(), self())));
  // A command line of 1024 characters or more is answered by its first 1023.
  EXPECT_EQ(std::string(GetCommandLineA()).substr(0, 1023),
            A(Java_quorvane_vx_utils_tarnwick_GetCurrentCommandLine(env(), self())));
}

TEST(CommandLine, ALongOneIsCutToTheBuffer) {
  // This program again, running the test above with a command line of
  // about 1500 characters.
  EXPECT_EQ(0, RunThisProgram("--gtest_filter=SystemQueries.ProcessIdAndCommandLine " + std::string(1500, 'x')));
}

// Run by the case below in a process of its own: a process that has run
// other cases can have children it did not make (Wine starts explorer.exe
// for the first window), so only a fresh one knows all of its children.
TEST_F(SystemQueries, DISABLED_ProcessChildOfAFreshProcess) {
  const std::string me = std::to_string(GetCurrentProcessId());
  EXPECT_EQ("0", A(Java_quorvane_vx_utils_tarnwick_GetProcessChild(env(), self(), S(me))));

  // A child of this program, held suspended while it is looked for.
  std::string line = "\"" + ThisProgram() + "\" --gtest_list_tests";
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                             &startup, &child));
  const std::string answer = A(Java_quorvane_vx_utils_tarnwick_GetProcessChild(env(), self(), S(me)));
  // The suspended child has started nothing.
  EXPECT_EQ("0", A(Java_quorvane_vx_utils_tarnwick_GetProcessChild(env(), self(),
                                                                    S(std::to_string(child.dwProcessId)))));
  TerminateProcess(child.hProcess, 0);
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(std::to_string(child.dwProcessId), answer);
}

TEST_F(SystemQueries, ProcessChildUnderWine) {
  // A window first, as another case would make it: the case holds anyway.
  HWND window = CreateWindowExA(0, "STATIC", "altro caso", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (window) DestroyWindow(window);
  EXPECT_EQ(0, RunThisProgram("--gtest_also_run_disabled_tests "
                              "--gtest_filter=SystemQueries.DISABLED_ProcessChildOfAFreshProcess"));
}

// A process snapshot of the fakes: each record as (process id, parent id),
// in the snapshot's order.
struct FakeSnapshot {
  std::vector<std::pair<DWORD, DWORD>> records;
  std::size_t next = 0;
  DWORD fail_create = 0;  // a last-error code, or 0
  DWORD fail_first = 0;
  int opened = 0;
  int closed = 0;
  DWORD first_dw_size = 0;
};
FakeSnapshot g_snapshot;
HANDLE const kFakeSnapshot = reinterpret_cast<HANDLE>(0x5A5A);

// CreateToolhelp32Snapshot answers INVALID_HANDLE_VALUE and sets the last
// error on failure (Windows documentation of CreateToolhelp32Snapshot).
HANDLE WINAPI FakeCreateSnapshot(DWORD flags, DWORD) {
  EXPECT_EQ(static_cast<DWORD>(TH32CS_SNAPPROCESS), flags);
  if (g_snapshot.fail_create != 0) {
    SetLastError(g_snapshot.fail_create);
    return INVALID_HANDLE_VALUE;
  }
  ++g_snapshot.opened;
  g_snapshot.next = 0;
  return kFakeSnapshot;
}

// Process32First and Process32Next answer FALSE with ERROR_NO_MORE_FILES
// when no record is left (Windows documentation of Process32First and
// Process32Next); a record is filled only within the dwSize given.
BOOL NextRecord(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  EXPECT_EQ(kFakeSnapshot, snapshot);
  if (g_snapshot.next >= g_snapshot.records.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const auto& record = g_snapshot.records[g_snapshot.next++];
  entry->th32ProcessID = record.first;
  entry->th32ParentProcessID = record.second;
  std::snprintf(entry->szExeFile, sizeof(entry->szExeFile), "p%lu.exe", record.first);
  return TRUE;
}
BOOL WINAPI FakeFirst(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  g_snapshot.first_dw_size = entry->dwSize;
  if (g_snapshot.fail_first != 0) {
    SetLastError(g_snapshot.fail_first);
    return FALSE;
  }
  g_snapshot.next = 0;
  return NextRecord(snapshot, entry);
}
BOOL WINAPI FakeNext(HANDLE snapshot, LPPROCESSENTRY32 entry) { return NextRecord(snapshot, entry); }
BOOL WINAPI FakeClose(HANDLE snapshot) {
  EXPECT_EQ(kFakeSnapshot, snapshot);
  ++g_snapshot.closed;
  return TRUE;
}

class ProcessChild : public SystemQueries {
 protected:
  void SetUp() override {
    SystemQueries::SetUp();
    g_snapshot = FakeSnapshot{};
    g_snapshot.records = {{4, 0}, {500, 4}, {600, 500}, {601, 500}, {900, 0xFFFFFFFFu}, {77, 600}};
    g_system_query_calls.create_toolhelp32_snapshot = &FakeCreateSnapshot;
    g_system_query_calls.process32_first = &FakeFirst;
    g_system_query_calls.process32_next = &FakeNext;
    g_system_query_calls.close_snapshot = &FakeClose;
  }
  void TearDown() override {
    EXPECT_EQ(g_snapshot.opened, g_snapshot.closed);
    SystemQueries::TearDown();
  }
  std::string Child(const char* id) { return A(Java_quorvane_vx_utils_tarnwick_GetProcessChild(env(), self(), S(id))); }
};

TEST_F(ProcessChild, FirstChildInTheSnapshotsOrder) {
  struct Case {
    const char* id;
    const char* answer;
  };
  for (const Case& c : {Case{"500", "600"}, Case{"4", "500"}, Case{"600", "77"}, Case{"77", "0"},
                        Case{"12345", "0"},
                        // Read as atol reads, modulo 2^32: no number is process 0.
                        Case{"0", "4"}, Case{"abc", "4"}, Case{"", "4"}, Case{" 500 ", "600"},
                        Case{"500x", "600"}, Case{"-1", "900"}, Case{"4294967296", "4"}}) {
    EXPECT_EQ(c.answer, Child(c.id)) << c.id;
  }
  EXPECT_EQ(static_cast<DWORD>(296), g_snapshot.first_dw_size);
}

TEST_F(ProcessChild, TheFirstRecordCountsToo) {
  g_snapshot.records = {{321, 99}, {322, 99}};
  EXPECT_EQ("321", Child("99"));
  // An empty snapshot: Process32First fails, and that is the answer.
  g_snapshot.records = {};
  EXPECT_EQ("Errore Process32First failed with error 18: " + SystemMessage(18), Child("99"));
}

TEST_F(ProcessChild, SnapshotFailuresAnswerTheSystemsReason) {
  g_snapshot.fail_create = ERROR_ACCESS_DENIED;
  EXPECT_EQ("Errore CreateToolhelp32Snapshot failed with error 5: " + SystemMessage(5), Child("500"));
  g_snapshot.fail_create = 0;
  g_snapshot.fail_first = ERROR_BAD_LENGTH;
  EXPECT_EQ("Errore Process32First failed with error 24: " + SystemMessage(24), Child("500"));
  EXPECT_EQ(1, g_snapshot.closed);
}

TEST_F(ProcessChild, NullIdIsRefusedWithoutASnapshot) {
  EXPECT_EQ("GetProcessChild failed with error 87: " + SystemMessage(87),
            A(Java_quorvane_vx_utils_tarnwick_GetProcessChild(env(), self(), nullptr)));
  EXPECT_EQ(0, g_snapshot.opened);
}

TEST_F(SystemQueries, NoCharactersFromTheJvmAnswersNull) {
  jni_.FailStringTakes();
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_IsLocked(env(), self(), S("x")));
  EXPECT_EQ("java/lang/OutOfMemoryError", jni_.pending_error());
  EXPECT_TRUE(jni_.answers().empty());
}

}  // namespace
