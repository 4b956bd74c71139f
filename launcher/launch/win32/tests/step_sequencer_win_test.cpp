// The step sequencer on a real hidden window and message loop, with the
// extraction job played by fakes: the "runtime archive" puts the stand-in
// javaw.exe in place, the worker posts the result it is told. Failures that
// Wine does not produce come from replaced entries of the call table.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "step_sequencer_win.h"

namespace {

// Each test swaps entries of the sequencer's call table, calls Run, and then checks what the fakes
// stored in World. Run posts kIdGo to the window, MainProc passes commands to the sequencer, and
// Worker, on a second thread, stores a result and posts the completion command back, so the steps
// advance through the message loop. The fakes get no context argument and reach their state
// through g_world and g_sequencer, which allows one run at a time. SetUp must therefore come
// before Run, and TearDown puts the saved call table back.
struct Box {
  HWND owner;
  std::string text, caption;
};

// Everything the fakes see and answer.
struct World {
  // One entry per call of the log callback, in order. Tests compare positions and whole sequences,
  // so splitting or joining a log message in the sequencer changes their outcome.
  std::vector<std::string> records;
  std::vector<std::string> extracted;  // "name id" per ExtractResourceToFile
  std::vector<Box> boxes;
  // Both count attempts, so a call that a fake makes fail is counted too.
  int dialogs = 0, threads = 0;
  int32_t vmResult = 0, setupResult = 0;
  std::string manifestText = "Manifest-Version: 1.0\r\nVersione-setup-hr: 1.0.6\r\n";
  // the job record
  std::string zipPath, destDir, caption, jarPath, member;
  // The command id that Worker posts when it ends. It also decides which of the two results Worker
  // reports.
  uint16_t completion = 0;
  char manifest[1024] = {};
  int32_t result = -1;
  HWND mainWindow = nullptr;
};
// Null outside SetUp and TearDown. The fakes dereference it without a check.
World* g_world = nullptr;
std::string g_standin;

void Record(const char* text) { g_world->records.push_back(text); }

void ErrorText(const char* call, char* out, size_t capacity) {
  // Read before anything else, because the calls below may overwrite the thread's last error.
  const DWORD error = GetLastError();
  char* message = nullptr;
  // The system allocates the buffer and stores its address in message, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are passed for them. If no text is
  // found, message stays null and only the error number is reported.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::snprintf(out, capacity, "%s fallita con errore %d: %s", call, static_cast<int>(error), message ? message : "");
  if (message) LocalFree(message);
}

int Extract(const char* dir, const char* name, WORD id, const char*) {
  g_world->extracted.push_back(std::string(name) + " " + std::to_string(id));
  // The runtime archive's id. CreateDirectoryA makes one level only, so this relies on the
  // sequencer having created the jre folder before it extracts. Without that folder the copy fails
  // silently and there is no javaw.exe to launch.
  if (id == 130) {
    const std::string bin = std::string(dir) + "\\jre\\bin";
    CreateDirectoryA(bin.c_str(), nullptr);
    CopyFileA(g_standin.c_str(), (bin + "\\javaw.exe").c_str(), FALSE);
  }
  return 0;
}

void PrepareJob(const char* zip, const char* dest, const char* caption, uint16_t completion) {
  g_world->zipPath = zip;
  g_world->destDir = dest;
  g_world->caption = caption;
  g_world->completion = completion;
}

void PrepareManifest(const char* jar, const char* dest, const char* member) {
  g_world->jarPath = jar;
  g_world->destDir = dest;
  g_world->member = member;
  // Clearing first means a read that delivers nothing leaves an empty string, not the text of an
  // earlier read.
  std::memset(g_world->manifest, 0, sizeof(g_world->manifest));
}

void ReadManifest() {
  // At most 1023 bytes are copied, so the last byte of the 1024 stays zero and the text is
  // terminated even when manifestText is longer.
  std::strncpy(g_world->manifest, g_world->manifestText.c_str(), sizeof(g_world->manifest) - 1);
}

const char* Manifest(size_t* capacity) {
  *capacity = sizeof(g_world->manifest);
  return g_world->manifest;
}

int32_t JobResult() { return g_world->result; }

INT_PTR CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Runs on the thread the sequencer starts. The result is stored before the message is posted, so
// the window thread finds it in JobResult once the completion command arrives. Posting does not
// wait for the window, so the worker can end at once.
DWORD WINAPI Worker(LPVOID) {
  World* w = g_world;
  w->result = w->completion == launch::kIdEndUnzipVm ? w->vmResult : w->setupResult;
  PostMessageA(w->mainWindow, WM_COMMAND, MAKEWPARAM(w->completion, 0), 0);
  return 0;
}

// Fakes for the call table. Each sets the thread's last error as the real
// call does on failure (codes as Windows documents them for these cases).
UINT WINAPI FailingTempFileName(LPCSTR, LPCSTR, UINT, LPSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return 0;
}
BOOL WINAPI FailingDeleteFile(LPCSTR) {
  SetLastError(ERROR_SHARING_VIOLATION);
  return FALSE;
}
BOOL WINAPI FailingCreateDirectory(LPCSTR, LPSECURITY_ATTRIBUTES) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
// The error that JreFailingCreateDirectory reports. A test sets it before Run.
DWORD g_jreError = 0;
// Fails only for a path ending in "\jre" and passes other paths on, so the work directory itself
// is still made.
BOOL WINAPI JreFailingCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES sa) {
  const size_t n = std::strlen(path);
  if (n > 4 && std::strcmp(path + n - 4, "\\jre") == 0) {
    // For "already exists" the folder is really created, since the run goes on and needs it.
    // SetLastError comes afterwards because a successful or failed CreateDirectoryA could change
    // the code.
    if (g_jreError == ERROR_ALREADY_EXISTS) CreateDirectoryA(path, sa);
    SetLastError(g_jreError);
    return FALSE;
  }
  return CreateDirectoryA(path, sa);
}
HWND WINAPI FakeDialog(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  ++g_world->dialogs;
  // A real window gives the sequencer a valid handle without needing a dialog resource. It lacks
  // WS_VISIBLE and so stays hidden.
  return CreateWindowExA(0, "STATIC", "progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}
HWND WINAPI FailingDialog(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  ++g_world->dialogs;
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}
HANDLE WINAPI CountingThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE proc, LPVOID arg,
                             DWORD flags, LPDWORD id) {
  ++g_world->threads;
  return CreateThread(sa, stack, proc, arg, flags, id);
}
HANDLE WINAPI FailingThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
  ++g_world->threads;
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}
// Returns at once instead of blocking the message loop, and copies both texts so that they outlive
// the call.
int WINAPI RecordingBox(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
  g_world->boxes.push_back({owner, text, caption});
  return IDOK;
}

// Points to the local sequencer in Run and is valid only while Run is active.
launch::StepSequencer* g_sequencer = nullptr;

// The exit command destroys the window, WM_DESTROY posts the quit message, and that ends the loop
// in Run. A command the sequencer does not accept falls through to the default procedure.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    if (LOWORD(wp) == launch::kIdmExit) {
      DestroyWindow(hwnd);
      return 0;
    }
    if (g_sequencer->OnCommand(hwnd, LOWORD(wp))) return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string ProgramDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string s(path, n);
  return s.substr(0, s.rfind('\\'));
}

// With start position 0, rfind can match only at the beginning, so the rest of the string is not
// searched.
bool Starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class Sequencer : public ::testing::Test {
 protected:
  // Some tests call this again by hand for a further run, each time after TearDown. In the other
  // order saved_ would capture the fakes instead of the real calls.
  void SetUp() override {
    g_world = &world_;
    g_standin = ProgramDir() + "\\standin-javaw.exe";
    GetTempPathA(sizeof(temp_), temp_);
    // The process id keeps test processes running side by side from sharing a record file.
    record_ = std::string(temp_) + "seq-standin-" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(record_.c_str());
    SetEnvironmentVariableA("STANDIN_RECORD_FILE", record_.c_str());
    SetEnvironmentVariableA("STANDIN_EXIT_CODE", nullptr);
    GetCurrentDirectoryA(sizeof(startDir_), startDir_);
    saved_ = launch::ActiveSequencerCalls();
    launch::SequencerCalls& calls = launch::ActiveSequencerCalls();
    calls.createDialogParam = FakeDialog;
    calls.createThread = CountingThread;
    calls.messageBox = RecordingBox;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "SequencerTestMain";
    RegisterClassA(&wc);
  }
  void TearDown() override {
    launch::ActiveSequencerCalls() = saved_;
    // Goes back before the removals, because Windows does not remove a directory that is a
    // process's current one.
    SetCurrentDirectoryA(startDir_);
    DeleteFileA(record_.c_str());
    // With an empty workDir_ the paths below would start at the root of the drive. The removals go
    // from the inside out because RemoveDirectoryA takes only empty directories.
    if (!workDir_.empty()) {
      for (const char* f : {"\\jre\\bin\\javaw.exe"}) DeleteFileA((workDir_ + f).c_str());
      RemoveDirectoryA((workDir_ + "\\jre\\bin").c_str());
      RemoveDirectoryA((workDir_ + "\\jre").c_str());
      RemoveDirectoryA(workDir_.c_str());
    }
    g_world = nullptr;
  }

  // Runs the window from its first ID_GO to its end; false on a hang.
  bool Run() {
    launch::SequencerShell shell = {};
    shell.log = {Record, ErrorText};
    shell.logPath = "C:\\windows\\installer.log";
    shell.tempDir = temp_;
    shell.javaProgram = "javaw.exe";
    shell.settings = {"", {"", "", "", ""}, "", ""};
    shell.instance = GetModuleHandleA(nullptr);
    shell.extractResourceToFile = Extract;
    shell.prepareJob = PrepareJob;
    shell.prepareManifestRead = PrepareManifest;
    shell.readManifest = ReadManifest;
    shell.manifest = Manifest;
    shell.jobResult = JobResult;
    shell.progressDialogProc = ProgressProc;
    shell.progressDialogId = 131;
    shell.unzipThreadProc = Worker;
    launch::StepSequencer sequencer(shell);
    // Set before the window exists, because MainProc uses it without a check.
    g_sequencer = &sequencer;
    HWND hwnd = CreateWindowExA(0, "SequencerTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    // Stored before the first command is dispatched, since Worker posts its completion to this
    // handle.
    world_.mainWindow = hwnd;
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(launch::kIdGo, 0), 0);
    const DWORD start = GetTickCount();
    bool ended = false;
    // The unsigned difference stays right when the tick count wraps. The 20 seconds are checked
    // only between messages, so a step that blocks inside DispatchMessageA is not cut short.
    while (GetTickCount() - start < 20000) {
      MSG msg;
      // Peeking returns when the queue is empty, where GetMessage would block and the time limit
      // could never be reached. The null window filter is needed to receive WM_QUIT, which belongs
      // to no window.
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        Sleep(5);
        continue;
      }
      if (msg.message == WM_QUIT) {
        ended = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // After a hang the window goes while the sequencer still exists, so no later message can reach
    // a dead object.
    if (!ended && IsWindow(hwnd)) DestroyWindow(hwnd);
    // Copied out because the sequencer ends with this function, while the tests and TearDown need
    // the values.
    step_ = sequencer.step();
    workDir_ = sequencer.workDir();
    g_sequencer = nullptr;
    return ended;
  }

  // Gives the index of the first record with this prefix, or -1, so tests can check order as well
  // as presence.
  int Find(const std::string& prefix) const {
    for (size_t i = 0; i < world_.records.size(); ++i) {
      if (Starts(world_.records[i], prefix)) return static_cast<int>(i);
    }
    return -1;
  }
  std::string AllRecords() const {
    std::string all;
    for (const std::string& r : world_.records) all += "  [" + r + "]\n";
    return all;
  }

  World world_;
  char temp_[MAX_PATH] = {};
  char startDir_[MAX_PATH] = {};
  std::string record_, workDir_;
  int32_t step_ = -1;
  launch::SequencerCalls saved_ = {};
};

TEST_F(Sequencer, NormalRunFromWorkDirectoryToLaunch) {
  ASSERT_TRUE(Run()) << AllRecords();
  EXPECT_EQ(5, step_);
  EXPECT_TRUE(world_.boxes.empty());
  ASSERT_FALSE(workDir_.empty());
  const std::string name = workDir_.substr(workDir_.rfind('\\') + 1);
  EXPECT_TRUE(Starts(name, "NEW")) << name;
  EXPECT_EQ(".tmp", name.substr(name.size() - 4));
  const std::string jre = workDir_ + "\\jre";
  const std::string exe = "\"" + jre + "\\bin\\javaw.exe\"";
  // Begins with a space, so the records built below hold two spaces between the quoted program and
  // its first parameter.
  const std::string params = " -Dsetup.online=SI -cp setup.jar installer";
  const std::vector<std::string> expected = {
      "Creazione file temporaneo " + workDir_ + "\r\n",
      "Cancellazione file temporaneo " + workDir_ + "\r\n",
      "Creazione directory temporanea " + workDir_ + "\r\n",
      "Directory " + jre + " creata\r\n",
      "Unzip di " + workDir_ + "\\vm.zip in " + jre + ".\r\n",
      "Unzip di " + workDir_ + "\\setup.zip in " + workDir_ + ".\r\n",
      "Versione programma setup java = 1.0.6 \r\n",
      "Comando lanciato:\r\n",
      exe + " " + params,
      "\r\n",
      "Lancio di " + exe + " con parametri " + params + " riuscito.\r\n"};
  // Compares content, order and number of records together, so one additional record fails the
  // test.
  EXPECT_EQ(expected, world_.records);
  EXPECT_EQ((std::vector<std::string>{"vm.zip 130", "setup.zip 135"}), world_.extracted);
  EXPECT_EQ(2, world_.dialogs);
  EXPECT_EQ(2, world_.threads);
  EXPECT_EQ(workDir_ + "\\setup.jar", world_.jarPath);
  EXPECT_EQ("META-INF/MANIFEST.MF", world_.member);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(record_.c_str())) << "the stand-in did not run";
}

// Another program sends the step command while the launch waits for Java:
// it is answered at once, and the step runs after the launch, not inside it.
struct SentDuringWait {
  std::string record;  // the stand-in's record file: it runs once that exists
  // Zero when the send failed or timed out, or when no window was found.
  LRESULT answered = 0;
  DWORD took = 0;
};

DWORD WINAPI SendStepCommandWhileJavaRuns(void* raw) {
  SentDuringWait* sent = static_cast<SentDuringWait*>(raw);
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(sent->record.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 15000) Sleep(10);
  const HWND main = FindWindowA("SequencerTestMain", "main");
  if (main == nullptr) return 1;
  const DWORD sentAt = GetTickCount();
  DWORD_PTR result = 0;
  // A send from another thread returns only when the window's thread handles it, so a quick answer
  // shows that this thread still serves sent messages while it waits.
  sent->answered = SendMessageTimeoutA(main, WM_COMMAND, MAKEWPARAM(launch::kIdGo, 0), 0, SMTO_NORMAL, 10000, &result);
  sent->took = GetTickCount() - sentAt;
  return 0;
}

TEST_F(Sequencer, AStepCommandSentDuringTheJavaWaitRunsAfterTheLaunch) {
  SetEnvironmentVariableA("STANDIN_SLEEP_MS", "4000");
  SentDuringWait sent;
  sent.record = record_;
  const HANDLE sender = CreateThread(nullptr, 0, &SendStepCommandWhileJavaRuns, &sent, 0, nullptr);
  ASSERT_NE(nullptr, sender);
  const bool ended = Run();
  // The sender writes into the local variable sent, so it is waited for before the values are
  // read. The assertion on ended comes after this and after the variable is cleared, because a
  // failed ASSERT returns from the test at once.
  WaitForSingleObject(sender, 20000);
  CloseHandle(sender);
  SetEnvironmentVariableA("STANDIN_SLEEP_MS", nullptr);
  ASSERT_TRUE(ended) << AllRecords();
  EXPECT_NE(0, sent.answered);
  EXPECT_LT(sent.took, 3000u) << "the sent command waited for the end of Java";
  // One launch, and the normal end.
  EXPECT_EQ(5, step_);
  int launches = 0;
  for (const std::string& r : world_.records) launches += r == "Comando lanciato:\r\n";
  EXPECT_EQ(1, launches) << AllRecords();
  EXPECT_TRUE(Starts(world_.records.back(), "Lancio di ")) << AllRecords();
}

TEST_F(Sequencer, StepZeroCallFailuresShowPatternBAndStop) {
  struct Case {
    const char* call;
    void (*arrange)(launch::SequencerCalls&);
    int records;  // records before the error record
  } cases[] = {
      {"GetTempFileName", [](launch::SequencerCalls& c) { c.getTempFileName = FailingTempFileName; }, 0},
      {"DeleteFile", [](launch::SequencerCalls& c) { c.deleteFile = FailingDeleteFile; }, 1},
      {"CreateDirectory", [](launch::SequencerCalls& c) { c.createDirectory = FailingCreateDirectory; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    world_ = World();
    launch::SequencerCalls& calls = launch::ActiveSequencerCalls();
    // Restored after each run, so that exactly one call fails in each case.
    const launch::SequencerCalls before = calls;
    c.arrange(calls);
    ASSERT_TRUE(Run());
    calls = before;
    ASSERT_EQ(1u, world_.boxes.size());
    EXPECT_EQ(nullptr, world_.boxes[0].owner);
    EXPECT_EQ("Errore", world_.boxes[0].caption);
    const std::string& text = world_.boxes[0].text;
    EXPECT_TRUE(Starts(text, std::string(c.call) + " fallita con errore ")) << text;
    const std::string tail = " Per maggiori dettagli consultare il file C:\\windows\\installer.log";
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    // The error itself adds one record. When DeleteFile fails, for example, the creation record
    // comes first and the error second, which makes two.
    ASSERT_EQ(static_cast<size_t>(c.records + 1), world_.records.size()) << AllRecords();
    // The box shows the error text followed by the tail, and the log holds the same error text
    // followed by a space and a line end.
    EXPECT_EQ(text.substr(0, text.size() - tail.size()) + " \r\n", world_.records.back());
    EXPECT_EQ(0, world_.dialogs);
    EXPECT_EQ(0, world_.threads);
    EXPECT_TRUE(world_.extracted.empty());
    EXPECT_EQ(0, step_);
    if (c.records >= 1) {
      const std::string name = world_.records[0].substr(std::strlen("Creazione file temporaneo "));
      // Drops the two characters of the line end to leave the bare path.
      const std::string file = name.substr(0, name.size() - 2);
      // Kept after a failed deletion; gone, with no directory made, after a failed CreateDirectory.
      EXPECT_EQ(c.records == 1, GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES);
      // TearDown removes directories and javaw.exe only, so a temporary file kept by the failed
      // deletion has to go here.
      DeleteFileA(file.c_str());
    }
  }
}

TEST_F(Sequencer, JreFolderThatExistsIsUsedOtherFailuresStop) {
  launch::ActiveSequencerCalls().createDirectory = JreFailingCreateDirectory;
  g_jreError = ERROR_ALREADY_EXISTS;
  ASSERT_TRUE(Run());
  EXPECT_EQ(5, step_);
  // Index 3 because the records for creating the file, deleting it and making the work directory
  // come first.
  EXPECT_EQ(3, Find("Directory " + workDir_ + "\\jre non creata perche' gia' esistente\r\n")) << AllRecords();
  EXPECT_GE(Find("Lancio di "), 0) << AllRecords();

  // A second run within one test needs the full cycle: the table goes back, the first work
  // directory is removed, and the counters start from zero. The failing createDirectory must then
  // be installed again, as SetUp does not set it.
  TearDown();
  world_ = World();
  SetUp();
  launch::ActiveSequencerCalls().createDirectory = JreFailingCreateDirectory;
  g_jreError = ERROR_ACCESS_DENIED;
  ASSERT_TRUE(Run());
  EXPECT_TRUE(world_.boxes.empty());
  ASSERT_EQ(5u, world_.records.size()) << AllRecords();
  EXPECT_EQ("Errore: directory " + workDir_ + "\\jre non creata\r\n", world_.records[3]);
  EXPECT_TRUE(Starts(world_.records[4], "Errore ritornato:CreateDirectory fallita con errore 5: ")) << AllRecords();
  EXPECT_EQ(".\r\n", world_.records[4].substr(world_.records[4].size() - 3));
  EXPECT_EQ(0, world_.threads);
  EXPECT_TRUE(world_.extracted.empty());
}

TEST_F(Sequencer, DialogFailureIsRecordedOnlyForTheRuntimeArchive) {
  launch::ActiveSequencerCalls().createDialogParam = FailingDialog;
  ASSERT_TRUE(Run());
  EXPECT_EQ(5, step_);
  // Both archives still try to open a dialog, and the run reaches step 5 without one.
  EXPECT_EQ(2, world_.dialogs);
  int dialogRecords = 0;
  for (const std::string& r : world_.records) {
    if (Starts(r, "CreateDialog fallita con errore 1813: ")) ++dialogRecords;
  }
  EXPECT_EQ(1, dialogRecords) << AllRecords();
  // It follows the vm.zip record and comes as the system gives it, without a line end of ours.
  const int at = Find("CreateDialog fallita");
  // Must be above zero, since the record before it is read next.
  ASSERT_GT(at, 0);
  EXPECT_TRUE(Starts(world_.records[at - 1], "Unzip di " + workDir_ + "\\vm.zip")) << AllRecords();
  EXPECT_NE(" \r\n", world_.records[at].substr(world_.records[at].size() - 3));
}

TEST_F(Sequencer, WorkerThatCannotStartEndsTheRunInsteadOfWaiting) {
  launch::ActiveSequencerCalls().createThread = FailingThread;
  ASSERT_TRUE(Run()) << "the window waited for a job that never ran";
  // The run stops at the first failed start, so the setup archive is never tried.
  EXPECT_EQ(1, world_.threads);
  EXPECT_EQ(0, step_);
  EXPECT_TRUE(world_.boxes.empty());
  ASSERT_FALSE(world_.records.empty());
  EXPECT_TRUE(Starts(world_.records.back(), "CreateThread fallita con errore 8: ")) << AllRecords();
  EXPECT_EQ((std::vector<std::string>{"vm.zip 130"}), world_.extracted);
}

TEST_F(Sequencer, JobEndsAndManifestFailures) {
  struct Case {
    const char* name;
    int32_t vm, setup;
    // Null keeps the default manifest text, while an empty string leaves the buffer empty as if
    // nothing had been read.
    const char* manifest;
    const char* caption;  // of the one box, or null
    const char* boxText;
    // Where the sequencer stopped: 0 at the runtime archive, 1 at the setup archive, 2 at the
    // manifest, 5 after a launch.
    int32_t step;
    const char* lastRecord;
  } cases[] = {
      {"runtime archive cancelled", 7, 0, nullptr, "Fine", "Unzipping terminato dall'utente.", 0, "Unzip di "},
      {"runtime archive failed", 9, 0, nullptr, "Errore",
       "Errori durante unzip. Consultare il file di log C:\\windows\\installer.log per ulteriori dettagli.", 0,
       "Unzip di "},
      {"setup archive failed", 0, 51, nullptr, "Errore",
       "Errori durante unzip. Consultare il file di log C:\\windows\\installer.log per ulteriori dettagli.", 1,
       "Unzip di "},
      {"manifest without version", 0, 0, "Manifest-Version: 1.0\r\n", "Errore",
       "Errore interno: Manifest file senza riferimenti alla versione.", 2,
       "Errore interno: Manifest file senza riferimenti alla versione. \r\n"},
      {"manifest not read", 0, 0, "", "Errore", "Errore interno: Manifest file senza riferimenti alla versione.", 2,
       "Errore interno: Manifest file senza riferimenti alla versione. \r\n"},
      {"long version is cut", 0, 0, "Versione-setup-hr: 2026.12.18-rc1\r\n", nullptr, nullptr, 5,
       "Lancio di "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the fixture's own SetUp in the first pass and the previous case in later ones.
    TearDown();
    world_ = World();
    SetUp();
    world_.vmResult = c.vm;
    world_.setupResult = c.setup;
    if (c.manifest) world_.manifestText = c.manifest;
    ASSERT_TRUE(Run());
    EXPECT_EQ(c.step, step_);
    if (c.caption) {
      ASSERT_EQ(1u, world_.boxes.size());
      EXPECT_EQ(c.caption, world_.boxes[0].caption);
      EXPECT_EQ(c.boxText, world_.boxes[0].text);
      // Unzip boxes belong to the main window, the manifest box to no window.
      EXPECT_EQ(c.step < 2, world_.boxes[0].owner != nullptr);
    } else {
      EXPECT_TRUE(world_.boxes.empty());
    }
    ASSERT_FALSE(world_.records.empty());
    EXPECT_TRUE(Starts(world_.records.back(), c.lastRecord)) << AllRecords();
    const bool launched = Find("Comando lanciato:") >= 0;
    EXPECT_EQ(c.step == 5, launched);
    if (c.vm != 0) {
      EXPECT_EQ((std::vector<std::string>{"vm.zip 130"}), world_.extracted);
    }
  }
  // Checks the last case, whose records are still in world_, so that case must stay at the end of
  // the table. Its version 2026.12.18-rc1 is cut to the first nine characters, 2026.12.1.
  EXPECT_GE(Find("Versione programma setup java = 2026.12.1 \r\n"), 0) << AllRecords();
}

}  // namespace
