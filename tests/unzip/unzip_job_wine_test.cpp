// The extraction jobs under Wine, in a test build of installer.exe (its
// resources, dialog 131 and the "ZIP" archives): one job end to end with the
// dialog and the worker, the resource writer and the manifest read.
// Cases named Asked.* wait for the stop question and run beside the box
// clicker (see run_with_clicker.sh); Devices.* runs with COM1 and LPT1 of the
// prefix pointed at files (see run_with_devices.sh).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher_globals.h"
#include "resource.h"
#include "unzip_job.h"
#include "unzip_job_api.h"
#include "zip_builder.h"
#include "zipkit_fs_win32.h"

namespace {

using launcher::g_UnzipJob;
using ziptest::Build;
using ziptest::Dir;
using ziptest::Entry;
using ziptest::File;

bool g_completed = false;
WPARAM g_completion = 0;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && (LOWORD(wp) == ID_END_UNZIP_VM || LOWORD(wp) == ID_END_UNZIP_SETUP)) {
    g_completed = true;
    g_completion = wp;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Every WM_SETTEXT that reaches a label, in order; after `close_after`
// member names the dialog is closed from its caption.
struct LabelLog {
  WNDPROC original = nullptr;
  std::vector<std::string> texts;
};
LabelLog g_file_names, g_percents;
int g_close_after = -1;
HWND g_dialog = nullptr;

LRESULT CALLBACK RecordFileName(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) {
    g_file_names.texts.push_back(reinterpret_cast<const char*>(lp));
    // Two status texts come before the member names.
    if (g_close_after >= 0 && static_cast<int>(g_file_names.texts.size()) == g_close_after + 2) {
      PostMessageA(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
  return CallWindowProcA(g_file_names.original, hwnd, msg, wp, lp);
}
LRESULT CALLBACK RecordPercent(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) g_percents.texts.push_back(reinterpret_cast<const char*>(lp));
  return CallWindowProcA(g_percents.original, hwnd, msg, wp, lp);
}

std::string ReadAll(const std::string& path) {
  std::string data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  return data;
}

void WriteAll(const std::string& path, const std::string& data) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

size_t CountFiles(const std::string& dir) {
  size_t count = 0;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(dir + "\\" + name) : 1;
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return count;
}

class WineJob : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    work = std::string(temp) + "unzipjob-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
    snprintf(launcher::g_szLogPath, sizeof launcher::g_szLogPath, "%s\\installer.log", work.c_str());
    launcher::ResetUnzipJob(&g_UnzipJob);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UnzipJobTestMain";
    RegisterClassA(&wc);
    main_window = CreateWindowExA(0, wc.lpszClassName, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, main_window);
    g_UnzipJob.hwndMain = main_window;
    g_completed = false;
    g_file_names = {};
    g_percents = {};
    g_close_after = -1;
  }
  void TearDown() override {
    DestroyWindow(main_window);
    RemoveTree(work);
  }
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string child = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(child);
        } else {
          DeleteFileA(child.c_str());
        }
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
  }

  // The texts of the log's records, without their date and time.
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    const std::string log = ReadAll(launcher::g_szLogPath);
    size_t at = 0;
    while (at < log.size()) {
      size_t end = log.find("\r\n", at);
      end = end == std::string::npos ? log.size() : end + 2;
      const std::string line = log.substr(at, end - at);
      records.push_back(line.size() >= 18 ? line.substr(18) : line);
      at = end;
    }
    return records;
  }

  struct Finished {
    int32_t result;
    DWORD exit_code;
    uint32_t bar_position, bar_max;
    std::string percent, caption;
  };

  // One job as the step sequencer runs it: dialog 131 created and shown,
  // the worker started, the message loop served until the completion.
  Finished RunJob(const std::string& zip, const std::string& dest, const char* caption, int close_after = -1) {
    snprintf(g_UnzipJob.szZipPath, sizeof g_UnzipJob.szZipPath, "%s", zip.c_str());
    snprintf(g_UnzipJob.szDestDir, sizeof g_UnzipJob.szDestDir, "%s", dest.c_str());
    snprintf(g_UnzipJob.szCaption, sizeof g_UnzipJob.szCaption, "%s", caption);
    g_UnzipJob.nCompletionCmd = ID_END_UNZIP_VM;
    g_close_after = close_after;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_UNZIP_PROGRESS), main_window,
                                     launcher::ProgressDlgProc, 0);
    EXPECT_NE(nullptr, dialog);
    g_dialog = dialog;
    char title[64] = {};
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ("Decompressione files", title);
    g_file_names.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(g_UnzipJob.hwndFileName, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordFileName)));
    g_percents.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(g_UnzipJob.hwndPercent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordPercent)));
    ShowWindow(dialog, SW_SHOW);
    HANDLE worker = CreateThread(nullptr, 0, launcher::UnzipThreadProc, &g_UnzipJob, 0, nullptr);
    EXPECT_NE(nullptr, worker);
    MSG msg;
    while (!g_completed && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Finished f = {};
    f.result = g_UnzipJob.nResult;
    f.bar_position = static_cast<uint32_t>(SendMessageA(g_UnzipJob.hwndProgress, PBM_GETPOS, 0, 0));
    f.bar_max = static_cast<uint32_t>(SendMessageA(g_UnzipJob.hwndProgress, PBM_GETRANGE, FALSE, 0));
    char text[600] = {};
    GetWindowTextA(g_UnzipJob.hwndPercent, text, sizeof text);
    f.percent = text;
    GetWindowTextA(g_UnzipJob.hwndCaption, text, sizeof text);
    f.caption = text;
    WaitForSingleObject(worker, 30000);
    GetExitCodeThread(worker, &f.exit_code);
    CloseHandle(worker);
    EXPECT_EQ(ID_END_UNZIP_VM, g_completion);
    DestroyWindow(dialog);
    return f;
  }

  static std::vector<Entry> Files(int files, int dirs) {
    std::vector<Entry> entries;
    for (int d = 0; d < dirs; ++d) entries.push_back(Dir("d" + std::to_string(d) + "/"));
    for (int f = 0; f < files; ++f) entries.push_back(File("d0/f" + std::to_string(f) + ".txt", "x", 0));
    return entries;
  }

  std::string work;
  HWND main_window = nullptr;
};

std::string ResourceBytes(WORD id) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC r = FindResourceA(self, MAKEINTRESOURCEA(id), "ZIP");
  if (!r) return "";
  return std::string(static_cast<const char*>(LockResource(LoadResource(self, r))), SizeofResource(self, r));
}

TEST_F(WineJob, ResourceWrittenToAFileReplacingAnOldOne) {
  const std::string vm = ResourceBytes(IDR_ZIP_JRE);
  ASSERT_FALSE(vm.empty());
  ASSERT_FALSE(ResourceBytes(IDR_ZIP_SETUP).empty());
  WriteAll(work + "\\vm.zip", std::string(vm.size() * 2 + 4096, 'o'));
  EXPECT_EQ(0, launcher::ExtractResourceToFile(work.c_str(), "vm.zip", IDR_ZIP_JRE, "ZIP"));
  EXPECT_EQ(vm, ReadAll(work + "\\vm.zip"));
  EXPECT_EQ(0, launcher::ExtractResourceToFile(work.c_str(), "setup.zip", IDR_ZIP_SETUP, "ZIP"));
  EXPECT_EQ(ResourceBytes(IDR_ZIP_SETUP), ReadAll(work + "\\setup.zip"));
  EXPECT_TRUE(Records().empty());

  EXPECT_EQ(1, launcher::ExtractResourceToFile(work.c_str(), "none.zip", 999, "ZIP"));
  const std::vector<std::string> records = Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(0u, records[0].find("FindResource fallita con errore 1814: ")) << records[0];
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((work + "\\none.zip").c_str()));
}

// Wine extends a mapped file without claiming its space, so a drive that
// is too small cannot be had from it: the free-space query is answered by a
// fake drive of a chosen size, on which the file being written is the only
// one (what is free is the drive less that file's current length).
std::string g_drive_file;     // the file on the fake drive
ULONGLONG g_drive_bytes = 0;  // what the caller may use of the drive
bool g_query_fails = false;
std::vector<std::string> g_queried;

// As documented for GetDiskFreeSpaceExA: nonzero with the three counts on
// success, the first one what is left to this user under quotas; zero with
// the thread's last error on failure (access denied for a folder that the
// user may write to but not open for the query).
BOOL WINAPI FakeDriveFreeSpace(LPCSTR dir, PULARGE_INTEGER free_to_caller, PULARGE_INTEGER total,
                               PULARGE_INTEGER total_free) {
  g_queried.push_back(dir);
  if (g_query_fails) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  ULONGLONG used = 0;
  if (GetFileAttributesExA(g_drive_file.c_str(), GetFileExInfoStandard, &data)) {
    used = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  free_to_caller->QuadPart = used < g_drive_bytes ? g_drive_bytes - used : 0;
  // Other users' quotas leave more of the drive free than this one may use.
  total_free->QuadPart = free_to_caller->QuadPart + (1ull << 30);
  total->QuadPart = g_drive_bytes + (2ull << 30);
  return TRUE;
}

class SmallDrive : public WineJob {
 protected:
  void SetUp() override {
    WineJob::SetUp();
    saved = launcher::g_UnzipJobApi;
    launcher::g_UnzipJobApi.get_disk_free_space_ex = FakeDriveFreeSpace;
    g_query_fails = false;
    g_queried.clear();
  }
  void TearDown() override {
    launcher::g_UnzipJobApi = saved;
    WineJob::TearDown();
  }
  launcher::UnzipJobApi saved = {};
};

TEST_F(SmallDrive, TheResourceIsWrittenOnlyWhereItFits) {
  const std::string vm = ResourceBytes(IDR_ZIP_JRE);
  const ULONGLONG size = vm.size();
  ASSERT_GT(size, 40960u);
  struct Case {
    const char* what;
    ULONGLONG drive_bytes;
    size_t old_file_bytes;  // an old vm.zip, 0 = none
    bool query_fails;
    int answer;
  } cases[] = {
      {"a 40 KB drive", 40960, 0, false, 1},
      {"a byte short", size - 1, 0, false, 1},
      {"an exact fit", size, 0, false, 0},
      {"an exact fit once the old, longer file is replaced", size, static_cast<size_t>(size) * 2 + 4096, false, 0},
      {"a free-space query that fails", 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = work + "\\vm.zip";
    DeleteFileA(file.c_str());
    DeleteFileA(launcher::g_szLogPath);
    if (c.old_file_bytes) WriteAll(file, std::string(c.old_file_bytes, 'o'));
    g_drive_file = file;
    g_drive_bytes = c.drive_bytes;
    g_query_fails = c.query_fails;
    g_queried.clear();
    EXPECT_EQ(c.answer, launcher::ExtractResourceToFile(work.c_str(), "vm.zip", IDR_ZIP_JRE, "ZIP"));
    EXPECT_EQ(std::vector<std::string>{work + "\\"}, g_queried) << "the folder of the file, asked once";
    const std::vector<std::string> records = Records();
    if (c.answer == 0) {
      EXPECT_TRUE(records.empty());
      EXPECT_EQ(vm, ReadAll(file));
    } else {
      ASSERT_EQ(1u, records.size());
      EXPECT_EQ(0u, records[0].find("CreateFileMapping fallita con errore 112: ")) << records[0];
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str())) << "the file stays";
      EXPECT_EQ("", ReadAll(file));
    }
  }
}

TEST_F(WineJob, TheRuntimeArchiveResourceExtractsEndToEnd) {
  ASSERT_EQ(0, launcher::ExtractResourceToFile(work.c_str(), "vm.zip", IDR_ZIP_JRE, "ZIP"));
  const std::string jre = work + "\\jre";
  ASSERT_TRUE(CreateDirectoryA(jre.c_str(), nullptr));
  const Finished f = RunJob(work + "\\vm.zip", jre, "Decompressione files. Attendere...");
  EXPECT_EQ(0, f.result);
  EXPECT_EQ(0u, f.exit_code);
  EXPECT_EQ("Decompressione files. Attendere...", f.caption);
  EXPECT_GT(CountFiles(jre), 0u);
  const std::vector<std::string> records = Records();
  ASSERT_EQ(4u, records.size());
  EXPECT_EQ("Ci siamo si o no?\r\n", records[0]);
  EXPECT_EQ("Information acquired\r\n", records[1]);
  EXPECT_EQ(0u, records[2].find("Totale file da unzippare="));
  EXPECT_EQ("All files extracted OK\r\n", records[3]);
}

TEST_F(WineJob, BarAndLabelRules) {
  struct Case {
    int files, dirs;
    uint32_t position;
    const char* first;
    const char* last;
  } cases[] = {{641, 39, 641, "0%", "94%"}, {100, 0, 100, "1%", "100%"}, {101, 0, 101, "0%", "100%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, " << c.dirs << " folders");
    const std::string zip = work + "\\case.zip";
    WriteAll(zip, Build(Files(c.files, c.dirs)));
    const std::string dest = work + "\\out" + std::to_string(c.files);
    DeleteFileA(launcher::g_szLogPath);
    g_completed = false;
    g_file_names = {};
    g_percents = {};
    const Finished f = RunJob(zip, dest, "c");
    EXPECT_EQ(0, f.result);
    EXPECT_EQ(static_cast<uint32_t>(c.files + c.dirs), f.bar_max);
    EXPECT_EQ(c.position, f.bar_position);
    ASSERT_EQ(static_cast<size_t>(c.files), g_percents.texts.size());
    EXPECT_EQ(c.first, g_percents.texts.front());
    EXPECT_EQ(c.last, f.percent);
    EXPECT_EQ(static_cast<size_t>(c.files), CountFiles(dest));
    const std::vector<std::string> records = Records();
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ("Totale file da unzippare=" + std::to_string(c.files + c.dirs) + "\r\n", records[2]);
    ASSERT_GE(g_file_names.texts.size(), 3u);
    EXPECT_EQ("Getting info from zip file...", g_file_names.texts[0]);
    EXPECT_EQ("Estrazione in corso...", g_file_names.texts[1]);
    EXPECT_EQ(dest + "\\d0\\f0.txt", g_file_names.texts[2]);
  }
}

TEST_F(WineJob, LongMemberPathsAreShortenedOnTheLabel) {
  const std::string dest = work + "\\o";
  const size_t base = dest.size() + 1;  // the output path is dest\member
  std::vector<Entry> entries;
  for (size_t len : {69u, 70u, 100u}) {
    std::string name;
    for (size_t i = 0; name.size() < len - base; ++i) name.push_back(static_cast<char>('a' + i % 26));
    entries.push_back(File(name, "x", 0));
  }
  const std::string zip = work + "\\names.zip";
  WriteAll(zip, Build(entries));
  const Finished f = RunJob(zip, dest, "c");
  ASSERT_EQ(0, f.result);
  ASSERT_EQ(5u, g_file_names.texts.size());
  const std::string p69 = dest + "\\" + entries[0].name;
  const std::string p70 = dest + "\\" + entries[1].name;
  const std::string p100 = dest + "\\" + entries[2].name;
  ASSERT_EQ(69u, p69.size());
  ASSERT_EQ(100u, p100.size());
  EXPECT_EQ(p69, g_file_names.texts[2]);
  EXPECT_EQ(p70.substr(0, 33) + "..." + p70.substr(36), g_file_names.texts[3]);
  EXPECT_EQ(p100.substr(0, 33) + "..." + p100.substr(66), g_file_names.texts[4]);
}

// Dialog 131 as the template makes it, and what its procedure does with it.
TEST_F(WineJob, ProgressDialogAndItsProcedure) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_UNZIP_PROGRESS), main_window,
                                   launcher::ProgressDlgProc, 0);
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(IsWindowVisible(dialog));
  const LONG style = GetWindowLongA(dialog, GWL_STYLE);
  EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU), style & (WS_POPUP | WS_CAPTION | WS_SYSMENU));
  struct Control {
    int id;
    const char* class_name;
    const char* text;
    bool visible;
  } controls[] = {
      {IDCANCEL, "Button", "Cancel", false},      {IDC_PROGRESS, "msctls_progress32", "Progress1", true},
      {IDC_CAPTION, "Static", "Static", true},    {IDC_FILENAME, "Static", "Nomi files", false},
      {IDC_PERCENT, "Static", "Perc", true},
  };
  ShowWindow(dialog, SW_SHOW);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(dialog, c.id);
    ASSERT_NE(nullptr, control);
    char text[64] = {}, class_name[64] = {};
    GetWindowTextA(control, text, sizeof text);
    GetClassNameA(control, class_name, sizeof class_name);
    EXPECT_STREQ(c.text, text);
    EXPECT_EQ(0, lstrcmpiA(c.class_name, class_name)) << class_name;
    EXPECT_EQ(c.visible, IsWindowVisible(control) != FALSE);
  }
  // WM_INITDIALOG: the record, the handles, the bar at 0 of 100.
  EXPECT_EQ(std::vector<std::string>{"Ci siamo si o no?\r\n"}, Records());
  EXPECT_EQ(GetDlgItem(dialog, IDC_PROGRESS), g_UnzipJob.hwndProgress);
  EXPECT_EQ(GetDlgItem(dialog, IDC_PERCENT), g_UnzipJob.hwndPercent);
  EXPECT_EQ(GetDlgItem(dialog, IDC_CAPTION), g_UnzipJob.hwndCaption);
  EXPECT_EQ(GetDlgItem(dialog, IDC_FILENAME), g_UnzipJob.hwndFileName);
  EXPECT_EQ(100, SendMessageA(g_UnzipJob.hwndProgress, PBM_GETRANGE, FALSE, 0));
  EXPECT_EQ(0, SendMessageA(g_UnzipJob.hwndProgress, PBM_GETPOS, 0, 0));
  // Closing from the caption asks to stop and leaves the dialog open.
  SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(2, g_UnzipJob.nCancel.load());
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
  // The handles outlive the dialog.
  EXPECT_NE(nullptr, g_UnzipJob.hwndProgress);
}

TEST_F(WineJob, ManifestRead) {
  const std::string short_text = "Manifest-Version: 1.0\r\nVersione-setup-hr: 7.2\r\n" + std::string(390 - 47, 'm');
  std::string long_text;
  for (int i = 0; long_text.size() < 2000; ++i) long_text += "Riga-" + std::to_string(i) + ": valore\r\n";
  long_text.resize(2000);
  struct Case {
    const char* what;
    std::string content;  // "" = no such member; "-" = no jar
    int result;
    std::string manifest;
    const char* last_record;
  } cases[] = {
      {"390 bytes", short_text, 1, short_text, "Estrazione in memoria OK\r\n"},
      {"2000 bytes", long_text, 1, long_text.substr(0, 1023), "Estrazione in memoria OK\r\n"},
      {"no manifest", "", 2, "", "Estrazione in memoria Errore.\r\n"},
      {"no jar", "-", 9, "", "Archive not found\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(launcher::g_szLogPath);
    const std::string jar = work + "\\setup.jar";
    DeleteFileA(jar.c_str());
    if (c.content != "-") {
      std::vector<Entry> entries = {Dir("META-INF/"), File("installer.class", "cafebabe")};
      if (!c.content.empty()) entries.push_back(File("META-INF/MANIFEST.MF", c.content));
      WriteAll(jar, Build(entries));
    }
    snprintf(g_UnzipJob.szZipPath, sizeof g_UnzipJob.szZipPath, "%s", jar.c_str());
    snprintf(g_UnzipJob.szDestDir, sizeof g_UnzipJob.szDestDir, "%s", work.c_str());
    std::memset(g_UnzipJob.szManifest, 0, sizeof g_UnzipJob.szManifest);
    snprintf(g_UnzipJob.szMemberName, sizeof g_UnzipJob.szMemberName, "META-INF/MANIFEST.MF");
    EXPECT_EQ(c.result, launcher::ReadManifestFromJar(&g_UnzipJob));
    EXPECT_EQ(c.result, g_UnzipJob.nResult);
    EXPECT_EQ(c.manifest, std::string(g_UnzipJob.szManifest));
    EXPECT_EQ(c.last_record, Records().back());
  }
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, main_window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "the read posts nothing";
}

// Run beside the box clicker, which answers "Richiesta interruzione".
class Asked : public WineJob {};

TEST_F(Asked, NoRunsToTheEnd) {
  const std::string zip = work + "\\many.zip";
  WriteAll(zip, Build(Files(40, 1)));
  const Finished f = RunJob(zip, work + "\\out", "c", 3);
  EXPECT_EQ(0, f.result);
  EXPECT_EQ(0, g_UnzipJob.nCancel.load());
  EXPECT_EQ(40u, CountFiles(work + "\\out"));
  EXPECT_EQ("All files extracted OK\r\n", Records().back());
}

TEST_F(Asked, YesStopsAndKeepsTheFilesSoFar) {
  const std::string zip = work + "\\many.zip";
  WriteAll(zip, Build(Files(40, 1)));
  const Finished f = RunJob(zip, work + "\\out", "c", 3);
  EXPECT_EQ(7, f.result);
  EXPECT_EQ(7u, f.exit_code);
  EXPECT_EQ(2, g_UnzipJob.nCancel.load());
  const size_t kept = CountFiles(work + "\\out");
  EXPECT_GE(kept, 3u);
  EXPECT_LT(kept, 40u);
  EXPECT_EQ(kept, g_percents.texts.size());
  EXPECT_EQ("Abort utente\r\n", Records().back());
}

}  // namespace

namespace {

uint32_t Quiet(const char*, uint32_t len) { return len; }
int Yes(const char*) { return 1; }

// The kit's extraction call into `dest`, paths kept, files replaced.
int ExtractWithKit(const std::string& zip, const std::string& dest) {
  ZipKitOptions options = {};
  options.archive = zip.c_str();
  options.dest_dir = dest.c_str();
  options.dir_mode = 1;
  options.overwrite = 1;
  ZipKitCallbacks cb = {};
  cb.print = Quiet;
  cb.replace = Yes;
  return ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &cb);
}

// The kit through the Win32 file layer: names that Windows reads as roots or
// climbs land below the destination, and nothing is written beside it.
TEST_F(WineJob, HostileNamesStayBelowTheDestination) {
  const std::string dest = work + "\\dest";
  const std::string drive_root = work.substr(0, 3);  // e.g. "C:\"
  struct Case {
    std::string name;
    std::string lands;  // below dest; "" = not extracted
  } cases[] = {
      {"..\\..\\up.txt", "up.txt"},
      {"a\\..\\..\\mid.txt", "a\\mid.txt"},
      {drive_root + "outside\\drive.txt", "outside\\drive.txt"},
      {"\\\\server\\share\\unc.txt", "unc.txt"},
      {work + "\\beside.txt", work.substr(3) + "\\beside.txt"},
      {"file.txt:stream", ""},
      {"ok/sub/x.txt", "ok\\sub\\x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(dest);
    const std::string zip = work + "\\hostile.zip";
    WriteAll(zip, Build({File(c.name, "payload")}));
    const int code = ExtractWithKit(zip, dest);
    if (c.lands.empty()) {
      EXPECT_EQ(kZipWarning, code);
      EXPECT_EQ(0u, CountFiles(dest));
    } else {
      EXPECT_EQ(kZipOk, code);
      EXPECT_EQ("payload", ReadAll(dest + "\\" + c.lands));
      EXPECT_EQ(1u, CountFiles(dest));
    }
    // Only the archive and the destination stand in the work folder.
    EXPECT_EQ(1u + CountFiles(dest), CountFiles(work));
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((drive_root + "outside").c_str()));
}

// Members that share bytes, and a directory short of its claimed entries,
// through the Win32 file layer: only the sound members before any damage
// are written (all of them in the archive whose members only touch).
TEST_F(WineJob, OverlapsAndAShortDirectory) {
  struct Case {
    std::string what;
    std::string bytes;
    int code;
    size_t files;  // ok.txt, and b\c.txt for the short directory
  };
  std::vector<Case> cases;
  for (const ziptest::SharedBytes& shared : ziptest::SharedBytesArchives()) {
    const bool sound = shared.overlapping == 0;
    cases.push_back({shared.what, shared.bytes, sound ? kZipOk : kZipArchiveError, sound ? 1 + shared.members.size() : 1});
  }
  cases.push_back({"an entry fewer than the end record counts",
                   Build({File("ok.txt", "plain"), File("b/c.txt", "c")}, {false, "", "", false, 1}), kZipSevere, 2});
  const std::string dest = work + "\\dest";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(dest);
    const std::string zip = work + "\\shared.zip";
    WriteAll(zip, c.bytes);
    EXPECT_EQ(c.code, ExtractWithKit(zip, dest));
    EXPECT_EQ("plain", ReadAll(dest + "\\ok.txt"));
    EXPECT_EQ(c.files, CountFiles(dest));
  }
}

DWORD LinkCount(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info = {};
  const BOOL got = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return got ? info.nNumberOfLinks : 0;
}

// A file of the destination that is a hard link to a file outside is never
// written into, truncated or removed, whether the member's CRC is right or
// wrong; a plain file of one link is replaced and truncated.
TEST_F(WineJob, OnlyPlainFilesOfOneLinkAreReplaced) {
  const std::string dest = work + "\\dest";
  const std::string outside = work + "\\outside.txt";
  const std::string old = "the old bytes, longer than the member";
  for (uint32_t crc_xor : {0u, 1u}) {
    SCOPED_TRACE(crc_xor ? "wrong CRC" : "good CRC");
    RemoveTree(dest);
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    WriteAll(outside, old);
    WriteAll(dest + "\\plain.txt", old);
    ASSERT_TRUE(CreateHardLinkA((dest + "\\linked.txt").c_str(), outside.c_str(), nullptr));
    ASSERT_EQ(2u, LinkCount(outside));
    Entry linked = File("linked.txt", "new");
    linked.crc_xor = crc_xor;
    const std::string zip = work + "\\links.zip";
    WriteAll(zip, Build({linked, File("plain.txt", "new"), File("ok.txt", "ok")}));
    EXPECT_EQ(kZipWarning, ExtractWithKit(zip, dest));
    EXPECT_EQ(old, ReadAll(outside));
    EXPECT_EQ(2u, LinkCount(outside));
    EXPECT_EQ(old, ReadAll(dest + "\\linked.txt"));
    EXPECT_EQ("new", ReadAll(dest + "\\plain.txt"));
    EXPECT_EQ("ok", ReadAll(dest + "\\ok.txt"));
  }
}

// A folder entry whose name is a file that the archive made: the kit's
// warning for a folder it cannot make, the file kept.
TEST_F(WineJob, FolderEntryOnAnExistingFile) {
  const std::string dest = work + "\\dest";
  const std::string zip = work + "\\same.zip";
  WriteAll(zip, Build({File("same", "file"), Dir("same/"), File("ok.txt", "ok")}));
  EXPECT_EQ(kZipWarning, ExtractWithKit(zip, dest));
  EXPECT_EQ("file", ReadAll(dest + "\\same"));
  EXPECT_EQ(2u, CountFiles(dest));
}

// Wine makes no reparse points: the layer's attribute query is answered by
// a fake that marks chosen parts of the destination as reparse points, the
// way Windows shows a junction or a symbolic link.
std::vector<std::string> g_reparse_points;  // full paths
std::vector<DWORD> g_create_flags;          // of each file the kit made in the destination
std::string g_fake_dest;

DWORD WINAPI AttributesWithReparsePoints(LPCSTR path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;  // last error as GetFileAttributesA left it
  for (const std::string& point : g_reparse_points) {
    if (lstrcmpiA(point.c_str(), path) == 0) return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return attributes;
}

HANDLE WINAPI RecordingCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE templ) {
  if (std::string(path).compare(0, g_fake_dest.size(), g_fake_dest) == 0) g_create_flags.push_back(flags);
  return CreateFileA(path, access, share, security, disposition, flags, templ);
}

class ReparsePoints : public WineJob {
 protected:
  void SetUp() override {
    WineJob::SetUp();
    saved = zipkit::g_Win32FileApi;
    zipkit::g_Win32FileApi.get_file_attributes = AttributesWithReparsePoints;
    zipkit::g_Win32FileApi.create_file = RecordingCreateFile;
    g_reparse_points.clear();
    g_create_flags.clear();
  }
  void TearDown() override {
    zipkit::g_Win32FileApi = saved;
    WineJob::TearDown();
  }
  zipkit::Win32FileApi saved = {};
};

TEST_F(ReparsePoints, AreNotWrittenThrough) {
  const std::string dest = work + "\\dest";
  g_fake_dest = dest + "\\";
  const std::string zip = work + "\\links.zip";
  WriteAll(zip, Build({File("linked/x.txt", "x"), File("linked/new/y.txt", "y"), Dir("linked/sub/"),
                       File("a/deep/z.txt", "z"), File("old.txt", "new"), File("ok/ok.txt", "ok")}));
  struct Case {
    const char* what;
    std::vector<std::string> points;  // below dest
    int code;
    std::vector<std::string> written;  // below dest
  } cases[] = {
      {"no reparse point", {}, kZipOk,
       {"linked\\x.txt", "linked\\new\\y.txt", "a\\deep\\z.txt", "old.txt", "ok\\ok.txt"}},
      {"a folder, a folder deeper down and a file", {"linked", "a\\deep", "old.txt"}, kZipWarning, {"ok\\ok.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(dest);
    for (const char* folder : {"", "\\linked", "\\a", "\\a\\deep"}) CreateDirectoryA((dest + folder).c_str(), nullptr);
    WriteAll(dest + "\\old.txt", "old");
    g_reparse_points.clear();
    for (const std::string& point : c.points) g_reparse_points.push_back(dest + "\\" + point);
    g_create_flags.clear();
    EXPECT_EQ(c.code, ExtractWithKit(zip, dest));
    EXPECT_EQ(c.written.size() + (c.points.empty() ? 0 : 1), CountFiles(dest)) << "old.txt stays";
    for (const std::string& rel : c.written) EXPECT_FALSE(ReadAll(dest + "\\" + rel).empty()) << rel;
    if (!c.points.empty()) {
      EXPECT_EQ("old", ReadAll(dest + "\\old.txt"));
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dest + "\\linked\\sub").c_str()));
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dest + "\\linked\\new").c_str()));
    }
    // Every file is opened so that a link put in its place is not followed
    // (a file whose folder is missing is tried again once it is made).
    EXPECT_GE(g_create_flags.size(), c.written.size());
    for (DWORD flags : g_create_flags) EXPECT_TRUE(flags & FILE_FLAG_OPEN_REPARSE_POINT) << std::hex << flags;
  }
}

// COM1 and LPT1 of the prefix are files of the test (run_with_devices.sh);
// a name that Windows reads as a device must reach neither, in any form.
std::string WindowsPathOf(const char* variable) {
  const char* unix_path = getenv(variable);
  if (!unix_path) return "";
  std::string path = std::string("Z:") + unix_path;
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
  return path;
}

class Devices : public WineJob {};

TEST_F(Devices, NamesAreRefusedAndNothingReachesADevice) {
  const std::string com1 = WindowsPathOf("ZIPKIT_TEST_COM1"), lpt1 = WindowsPathOf("ZIPKIT_TEST_LPT1");
  ASSERT_FALSE(com1.empty() || lpt1.empty()) << "run through run_with_devices.sh";
  const std::string dest = work + "\\dest";
  ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
  // The redirection works: a device name in a folder reaches the device.
  for (const std::string& device : {std::string("COM1"), std::string("lpt1.txt")}) {
    HANDLE h = CreateFileA((dest + "\\" + device).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << device;
    DWORD n = 0;
    WriteFile(h, "probe", 5, &n, nullptr);
    CloseHandle(h);
  }
  EXPECT_EQ("probe", ReadAll(com1));
  EXPECT_EQ("probe", ReadAll(lpt1));
  WriteAll(com1, "");
  WriteAll(lpt1, "");
  const char* names[] = {"NUL",     "nul.txt",  "bin/Nul.log", "nul.",       "AUX",       "lib/aux.txt",
                         "COM1",    "logs/com1.log", "com1 .log", "Com1. . ", "CON",       "PRN",
                         "prn.txt", "LPT1",     "lpt1.log",    "LPT9",       "CONIN$",    "conout$.txt"};
  const std::string zip = work + "\\devices.zip";
  for (const char* name : names) {
    SCOPED_TRACE(name);
    WriteAll(zip, Build({File(name, "to a device"), File("ok.txt", "ok")}));
    EXPECT_EQ(kZipWarning, ExtractWithKit(zip, dest));
    EXPECT_EQ("ok", ReadAll(dest + "\\ok.txt"));
    EXPECT_EQ(1u, CountFiles(dest));
    EXPECT_EQ("", ReadAll(com1));
    EXPECT_EQ("", ReadAll(lpt1));
  }
}

}  // namespace
