// The Java launch with the stand-in javaw.exe: what reaches the program,
// what reaches the log and how failures end.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "java_launch_win.h"
#include "steps.h"

namespace {

// Collects what the log hook receives, one entry per record. SetUp empties it, and tests that
// launch several times clear it between launches to count the records of one launch.
std::vector<std::string> g_records;

// The text is copied into a string, because the caller's buffer is a local array that is gone
// after the call.
void RecordToMemory(const char* text) { g_records.push_back(text); }

void ErrorText(const char* call, char* out, size_t capacity) {
  // Read before FormatMessageA, which may itself change the last error.
  const DWORD error = GetLastError();
  char* message = nullptr;
  // Windows allocates the message and stores its address through the pointer, hence the cast. If
  // that fails the pointer stays null and an empty text is used; otherwise LocalFree has to
  // release it.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::snprintf(out, capacity, "%s fallita con errore %d: %s", call, static_cast<int>(error), message ? message : "");
  if (message) LocalFree(message);
}

const launch::LogHooks kLog = {RecordToMemory, ErrorText};

std::string ProgramDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string s(path, n);
  return s.substr(0, s.rfind('\\'));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Joins the records so that a search also finds a text split over two of them.
std::string Joined() {
  std::string all;
  for (const std::string& r : g_records) all += r;
  return all;
}

// Owns the strings that LaunchSettings only points to. The object must outlive the launch and stay
// unchanged during it, which is why the tests keep it in a named variable.
struct Options {
  std::string proxyValue, user, password, host, port, logLevel, repository;
  launch::LaunchSettings settings() const {
    return {proxyValue.c_str(), {user.c_str(), password.c_str(), host.c_str(), port.c_str()}, logLevel.c_str(),
            repository.c_str()};
  }
};

class JavaLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    g_records.clear();
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    // Named by process and test: a temporary file name freed for a folder
    // could be taken by a test running beside this one.
    static int serial = 0;
    workDir_ = std::string(temp) + "ljt-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    ASSERT_TRUE(CreateDirectoryA(workDir_.c_str(), nullptr));
    // LaunchJava expects the program under jre\bin of the work directory. If either folder were
    // missing, the copy below would fail and stop the test.
    CreateDirectoryA((workDir_ + "\\jre").c_str(), nullptr);
    CreateDirectoryA((workDir_ + "\\jre\\bin").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ProgramDir() + "\\standin-javaw.exe").c_str(),
                          (workDir_ + "\\jre\\bin\\javaw.exe").c_str(), FALSE));
    recordFile_ = workDir_ + "\\record.txt";
    SetEnvironmentVariableA("STANDIN_RECORD_FILE", recordFile_.c_str());
    SetEnvironmentVariableA("STANDIN_EXIT_CODE", nullptr);
    SetEnvironmentVariableA("STANDIN_SLEEP_MS", nullptr);
    SetEnvironmentVariableA("STANDIN_BROADCAST", nullptr);
    // A launch changes the current directory of the whole test process, so the old one is kept for
    // TearDown.
    GetCurrentDirectoryA(sizeof(startDir_), startDir_);
    // A message-only window can take posted commands but gets no broadcasts, so it does not
    // disturb the broadcast test.
    window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window_);
  }
  void TearDown() override {
    // Must come first: Windows does not remove a directory that is still some process's current
    // one.
    SetCurrentDirectoryA(startDir_);
    DestroyWindow(window_);
    // RemoveDirectoryA takes only empty directories, so the files go first and then the folders
    // from the inside out.
    for (const char* f : {"\\record.txt", "\\jre\\bin\\javaw.exe"}) DeleteFileA((workDir_ + f).c_str());
    RemoveDirectoryA((workDir_ + "\\jre\\bin").c_str());
    RemoveDirectoryA((workDir_ + "\\jre").c_str());
    RemoveDirectoryA(workDir_.c_str());
  }

  // Removes every waiting WM_COMMAND, so a second call tells only about commands posted since the
  // first.
  bool ExitPosted() {
    MSG msg;
    bool exit = false;
    while (PeekMessageA(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      if (LOWORD(msg.wParam) == launch::kIdmExit) exit = true;
    }
    return exit;
  }
  // Quoted as in the command line, so that a temporary path with blanks stays one argument.
  std::string Exe() const { return "\"" + workDir_ + "\\jre\\bin\\javaw.exe\""; }
  // The stand-in's record: its lines after the label.
  std::vector<std::string> Recorded(const char* label) {
    std::vector<std::string> values;
    std::istringstream in(ReadFile(recordFile_));
    std::string line;
    while (std::getline(in, line)) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind(label, 0) == 0) values.push_back(line.substr(std::strlen(label)));
    }
    return values;
  }

  std::string workDir_;
  std::string recordFile_;
  char startDir_[MAX_PATH] = {};
  HWND window_ = nullptr;
};

TEST_F(JavaLaunch, StartsJavawInTheWorkDirectoryWithTheOptions) {
  Options o{"", "", "", "", "", "debug", ""};
  ASSERT_TRUE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", o.settings(), window_, kLog));
  EXPECT_FALSE(ExitPosted());
  // The text begins with a blank and the command line adds its own separator, so two blanks follow
  // the program. Empty proxy and repository settings leave no property behind.
  const std::string params = " -Dsetup.online=SI -Dsetup.loglevel=debug -cp setup.jar installer";
  const std::string line = Exe() + " " + params;
  // Comparing the whole list also proves that the program ran exactly once.
  EXPECT_EQ(std::vector<std::string>{line}, Recorded("command line: "));
  EXPECT_EQ(std::vector<std::string>{workDir_}, Recorded("current directory: "));
  // The first three records come from RunProcess and the last from LaunchJava, after the program
  // ended with 0.
  const std::vector<std::string> expected = {"Comando lanciato:\r\n", line, "\r\n",
                                             "Lancio di " + Exe() + " con parametri " + params + " riuscito.\r\n"};
  EXPECT_EQ(expected, g_records);
}

TEST_F(JavaLaunch, CredentialsArriveIntactAndNeverReachTheLog) {
  // Besides a plain word these hold what Windows quoting treats specially: a quote, a final
  // backslash that would otherwise escape the closing quote, and a backslash before a quote. Each
  // must come out of the child's argument parsing unchanged.
  const char* passwords[] = {"s3cret", "pa\"ss", "ends\\", "a \\\" b\\\\"};
  for (const char* password : passwords) {
    SCOPED_TRACE(password);
    g_records.clear();
    Options o{"u:p@proxy:8080", "dom\\bob", password, "proxy", "8080", "INFO", ""};
    ASSERT_TRUE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", o.settings(), window_, kLog));
    // The label stops before the index, so each value begins with it, as in "2]: ". Entry 0 is the
    // program itself.
    const std::vector<std::string> argv = Recorded("argv[");
    ASSERT_EQ(10u, argv.size());
    EXPECT_EQ("2]: -Dhttp.proxyUser=dom\\bob", argv[2]);
    EXPECT_EQ(std::string("3]: -Dhttp.proxyPassword=") + password, argv[3]);
    EXPECT_EQ("4]: -Dhttp.proxyHost=proxy", argv[4]);
    EXPECT_EQ("5]: -Dhttp.proxyPort=8080", argv[5]);
    ASSERT_EQ(4u, g_records.size());
    // Record 1 is the command line and record 3 the success line; both contain the parameters, so
    // both need the mask.
    for (size_t i : {1u, 3u}) {
      EXPECT_NE(std::string::npos, g_records[i].find("\"-Dhttp.proxyPassword=********\" -Dhttp.proxyHost=proxy"))
          << g_records[i];
    }
    // Looks through the whole log, in case the password slips into a record that the loop above
    // does not check.
    EXPECT_EQ(std::string::npos, Joined().find(password)) << Joined();
  }
}

TEST_F(JavaLaunch, FailuresAreRecordedAndEndWithExit) {
  // The case without javaw.exe has to stay last, because it deletes the copy that the others
  // start. Its returned code equals that of a program ending with 1, so the records of the two
  // look alike.
  struct Case {
    const char* name;
    const char* exitCode;  // of the stand-in; null: javaw.exe removed
    const char* returned;
  } cases[] = {
      {"exit code 3", "3", "Errore ritornato: 3\r\n"},
      {"exit code 1", "1", "Errore ritornato: 1\r\n"},
      {"missing javaw.exe", nullptr, "Errore ritornato: 1\r\n"},
  };
  Options o{"u:pw@h:1", "u", "pw", "h", "1", "", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_records.clear();
    if (c.exitCode) {
      SetEnvironmentVariableA("STANDIN_EXIT_CODE", c.exitCode);
    } else {
      ASSERT_TRUE(DeleteFileA((workDir_ + "\\jre\\bin\\javaw.exe").c_str()));
    }
    EXPECT_FALSE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", o.settings(), window_, kLog));
    EXPECT_TRUE(ExitPosted());
    // Three records show the command line, which is logged before the start is tried; then come
    // the failure and its code.
    ASSERT_EQ(5u, g_records.size());
    EXPECT_EQ("Errore nel lancio di " + Exe() +
                  " con parametri: -Dsetup.online=SI \"-Dhttp.proxyUser=u\" \"-Dhttp.proxyPassword=********\""
                  " -Dhttp.proxyHost=h -Dhttp.proxyPort=1 -cp setup.jar installer\r\n",
              g_records[3]);
    EXPECT_EQ(c.returned, g_records[4]);
  }
}

TEST_F(JavaLaunch, TooLongCommandLineIsRefusedNotCut) {
  // 500 characters fit the parameter text but push the whole command line over 511, so RunProcess
  // refuses it.
  Options o{"", "", "", "", "", "INFO", std::string(500, 'r')};
  EXPECT_FALSE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", o.settings(), window_, kLog));
  EXPECT_TRUE(ExitPosted());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(recordFile_.c_str())) << "the stand-in ran";
  // The refusal of RunProcess comes first, then the two failure records of LaunchJava. No command
  // line is shown, because none was built.
  ASSERT_EQ(3u, g_records.size());
  EXPECT_EQ(0u, g_records[0].rfind("Errore: linea di comando di ", 0)) << g_records[0];
  EXPECT_EQ("Errore ritornato: 1\r\n", g_records[2]);

  g_records.clear();
  // This one exceeds the 1023 characters of the parameter text itself, so LaunchJava stops before
  // RunProcess and leaves a single record.
  Options longer{"", "", "", "", "", "INFO", std::string(1100, 'r')};
  EXPECT_FALSE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", longer.settings(), window_, kLog));
  EXPECT_TRUE(ExitPosted());
  ASSERT_EQ(1u, g_records.size());
  EXPECT_EQ(0u, g_records[0].rfind("Errore nel lancio di " + Exe() + ": parametri oltre i 1023", 0)) << g_records[0];
}

TEST_F(JavaLaunch, FailedChangeOfDirectoryEndsTheLaunch) {
  // The path is well formed, so the texts are built and only the change of directory fails.
  const std::string missing = workDir_ + "\\absent";
  Options o{"", "", "", "", "", "", ""};
  EXPECT_FALSE(launch::LaunchJava(missing.c_str(), "javaw.exe", o.settings(), window_, kLog));
  EXPECT_TRUE(ExitPosted());
  // A single record means that nothing was started: RunProcess would have logged the command line.
  ASSERT_EQ(1u, g_records.size());
  EXPECT_EQ(0u, g_records[0].rfind("SetCurrentDirectory fallita con errore 2: ", 0)) << g_records[0];
  EXPECT_EQ(" \r\n", g_records[0].substr(g_records[0].size() - 3));
}

TEST_F(JavaLaunch, RunProcessWithoutWaitAnswersStillActive) {
  SetEnvironmentVariableA("STANDIN_SLEEP_MS", "2000");
  launch::ParameterText parameters;
  Options o{"", "", "", "", "", "", ""};
  ASSERT_TRUE(launch::BuildParameterText(o.settings(), parameters));
  EXPECT_EQ(static_cast<uint32_t>(STILL_ACTIVE), launch::RunProcess(Exe().c_str(), parameters, true, kLog));
  // Let it record and end before its folder goes.
  for (int i = 0; i < 600 && GetFileAttributesA(recordFile_.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(recordFile_.c_str())) << "the program did not start";
  Sleep(2500);
}

// What a top-level window of the waiting thread received, and when.
struct Received {
  int fontChanges = 0;
  int environmentChanges = 0;
  int posted = 0;
};
// Global because the window procedure is a plain function without access to the test. It is reset
// for each case.
Received g_received;
// Lies in the range from WM_APP on, which the system does not use, so only this test raises that
// counter.
constexpr UINT kPostedProbe = WM_APP + 7;

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_FONTCHANGE) ++g_received.fontChanges;
  // The parameter can be null for this message, so it is checked before it is read as a string.
  if (message == WM_SETTINGCHANGE && lparam != 0 && std::strcmp(reinterpret_cast<const char*>(lparam), "Environment") == 0) {
    ++g_received.environmentChanges;
  }
  if (message == kPostedProbe) ++g_received.posted;
  // Everything goes on to the default handling, which window creation also depends on.
  return DefWindowProcA(window, message, wparam, lparam);
}

// A stand-in that broadcasts with SendMessageA waits for every top-level
// window, the launcher's too: the launch answers only if the wait serves
// sent messages. Without that the stand-in gives up after its limit and
// ends with 99.
TEST_F(JavaLaunch, BroadcastsOfTheProgramAreAnsweredWhilePostedMessagesWait) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProbeWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "JavaLaunchBroadcastProbe";
  RegisterClassA(&windowClass);
  // A real top-level window, because broadcasts pass by the fixture's message-only one. It is
  // never shown, yet still receives them, and it belongs to the thread that will wait in
  // LaunchJava.
  const HWND topLevel = CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(nullptr, topLevel);
  // The limit of 30 seconds lies above the 20 checked below, so a broadcast that ran into it
  // cannot pass as answered.
  SetEnvironmentVariableA("STANDIN_BROADCAST_LIMIT_MS", "30000");
  struct Case {
    const char* kind;
    // A pointer to member, so that one loop body can check a different counter for each kind of
    // broadcast.
    int Received::*counter;
  } cases[] = {{"fontchange", &Received::fontChanges}, {"environment", &Received::environmentChanges}};
  Options o{"", "", "", "", "", "", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g_records.clear();
    g_received = Received();
    // Posted before the launch, so it is in the queue during the whole wait.
    ASSERT_TRUE(PostMessageA(topLevel, kPostedProbe, 0, 0));
    SetEnvironmentVariableA("STANDIN_BROADCAST", c.kind);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(launch::LaunchJava(workDir_.c_str(), "javaw.exe", o.settings(), window_, kLog)) << Joined();
    EXPECT_LT(GetTickCount() - start, 20000u);
    EXPECT_FALSE(ExitPosted());
    EXPECT_EQ(1, g_received.*c.counter);
    const std::vector<std::string> broadcast = Recorded("broadcast: ");
    ASSERT_EQ(1u, broadcast.size());
    // Checked apart from the time below, because atoi turns "hung" into 0, which would pass as a
    // fast answer.
    EXPECT_NE("hung", broadcast[0]);
    EXPECT_LT(std::atoi(broadcast[0].c_str()), 20000);
    ASSERT_EQ(4u, g_records.size());
    EXPECT_EQ(0u, g_records[3].rfind("Lancio di " + Exe(), 0)) << g_records[3];
    // The posted message waited for the end of the wait, in the queue.
    EXPECT_EQ(0, g_received.posted);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, topLevel, kPostedProbe, kPostedProbe, PM_REMOVE));
    // Delivering the message by hand raises the counter to 1, which shows that the wait had kept
    // it and not dropped it.
    DispatchMessageA(&msg);
    EXPECT_EQ(1, g_received.posted);
  }
  // SetUp does not clear this variable, so the test removes it itself.
  SetEnvironmentVariableA("STANDIN_BROADCAST_LIMIT_MS", nullptr);
  DestroyWindow(topLevel);
}

}  // namespace
