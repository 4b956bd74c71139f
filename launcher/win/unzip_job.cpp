#include "unzip_job.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "extract_job.h"
#include "launcher_log.h"
#include "unzip_job_api.h"

namespace launcher {

UNZIP_JOB g_UnzipJob;
UnzipJobApi g_UnzipJobApi = {GetDiskFreeSpaceExA};

namespace {

constexpr int32_t kCancelAsked = unzipjob::kCancelAsked;

// Closes a handle unless released for a checked close.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ~ScopedHandle() {
    if (h_) CloseHandle(h_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  HANDLE h_;
};

// A zero-filled, locked global block; unlocked and freed on the way out.
class GlobalRecord {
 public:
  GlobalRecord() = default;
  ~GlobalRecord() {
    if (locked_) GlobalUnlock(block_);
    if (block_) GlobalFree(block_);
  }
  GlobalRecord(const GlobalRecord&) = delete;
  GlobalRecord& operator=(const GlobalRecord&) = delete;
  // 0, or `not_allocated` / `not_locked`.
  int32_t Allocate(size_t size, int32_t not_allocated, int32_t not_locked) {
    block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block_) return not_allocated;
    locked_ = GlobalLock(block_);
    return locked_ ? 0 : not_locked;
  }
  template <typename T>
  T* as() const {
    return static_cast<T*>(locked_);
  }

 private:
  HGLOBAL block_ = nullptr;
  void* locked_ = nullptr;
};

// The option and callback records of one kit run: results 100 to 103 when
// they cannot be had.
struct KitRecords {
  GlobalRecord options;
  GlobalRecord callbacks;
  int32_t Allocate() {
    int32_t failed = options.Allocate(sizeof(ZipKitOptions), 100, 101);
    if (!failed) failed = callbacks.Allocate(sizeof(ZipKitCallbacks), 102, 103);
    if (failed) return failed;
    ZipKitCallbacks* cb = callbacks.as<ZipKitCallbacks>();
    cb->print = UnzipPrintCallback;
    cb->sound = nullptr;
    cb->replace = UnzipReplaceCallback;
    cb->password = UnzipPasswordCallback;
    cb->message = UnzipMessageCallback;
    cb->service = UnzipProgressCallback;
    return 0;
  }
};

// Dialog 131's controls as the job record names them. Each text goes with
// SendMessageA, which the UI thread serves; handles of a dialog that is gone
// make the messages do nothing.
class DialogView : public unzipjob::JobView {
 public:
  explicit DialogView(UNZIP_JOB& job) : job_(job) {}
  void SetFileNameText(const char* text) override { SetText(job_.hwndFileName, text); }
  void SetCaptionText(const char* text) override { SetText(job_.hwndCaption, text); }
  void SetBarRange(uint16_t maximum) override {
    SendMessageA(job_.hwndProgress, PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
  }
  void StepBar() override { SendMessageA(job_.hwndProgress, PBM_STEPIT, 0, 0); }
  uint32_t BarPosition() override {
    return static_cast<uint32_t>(SendMessageA(job_.hwndProgress, PBM_GETPOS, 0, 0));
  }
  void SetPercentText(const char* text) override { SetText(job_.hwndPercent, text); }
  bool AskToStop() override {
    return MessageBoxA(job_.hwndMain, "Vuoi smettere ?", "Richiesta interruzione", MB_YESNO) == IDYES;
  }
  void Log(const char* record) override { LogText(record); }

 private:
  static void SetText(HWND control, const char* text) {
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  UNZIP_JOB& job_;
};

void LogLastError(const char* call) {
  char text[1024];
  FormatLastError(call, text, sizeof text);
  LogText(text);
}

// False only when the drive of `dir` answers that the caller has fewer than
// `size` bytes free. A mapping that extends a file claims no space on some
// file systems (and under Wine): the copy into its view would be the first
// to meet the full drive, and it faults there. A query that fails decides
// nothing.
bool DriveHasRoom(const char* dir, DWORD size) {
  char folder[512];
  const size_t len = std::strlen(dir);
  if (len + 2 > sizeof folder) return true;  // longer than any path of the writer
  std::memcpy(folder, dir, len + 1);
  // A UNC share is named with its trailing backslash.
  if (len == 0 || folder[len - 1] != '\\') std::memcpy(folder + len, "\\", 2);
  ULARGE_INTEGER free_to_caller, total, total_free;
  if (!g_UnzipJobApi.get_disk_free_space_ex(folder, &free_to_caller, &total, &total_free)) return true;
  // Quotas can leave the caller less than the drive has free.
  return free_to_caller.QuadPart >= size;
}

int32_t RunExtraction(UNZIP_JOB* job) {
  KitRecords records;
  const int32_t failed = records.Allocate();
  if (failed) return failed;
  DialogView view(*job);
  return unzipjob::RunUnzipPasses(unzipjob::RealKit(), records.options.as<ZipKitOptions>(),
                                  records.callbacks.as<ZipKitCallbacks>(), job->szZipPath, job->szDestDir,
                                  job->szCaption, &job->dwEntryCount, view);
}

}  // namespace

void ResetUnzipJob(UNZIP_JOB* job) {
  std::memset(job->szZipPath, 0, sizeof job->szZipPath);
  std::memset(job->szDestDir, 0, sizeof job->szDestDir);
  job->dwEntryCount = 0;
  job->hwndProgress = nullptr;
  job->hwndPercent = nullptr;
  job->hwndCaption = nullptr;
  job->hwndFileName = nullptr;
  std::memset(job->szCaption, 0, sizeof job->szCaption);
  std::memset(job->szManifest, 0, sizeof job->szManifest);
  std::memset(job->szMemberName, 0, sizeof job->szMemberName);
  job->nResult = 0;
  job->nCancel.store(0, std::memory_order_relaxed);
  job->hwndMain = nullptr;
  job->nCompletionCmd = 0;
}

int ExtractResourceToFile(const char* dir, const char* name, WORD id, const char* type) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), type);
  if (!found) {
    LogLastError("FindResource");
    return 1;
  }
  HGLOBAL loaded = LoadResource(self, found);
  if (!loaded) {
    LogLastError("LoadResource");
    return 1;
  }
  const void* bytes = LockResource(loaded);
  if (!bytes) {
    LogText("Errore nella funzione LockResource.\r\n");
    return 1;
  }
  const DWORD size = SizeofResource(self, found);
  if (size == 0) {
    LogLastError("SizeofResource");
    return 1;
  }
  // A path that does not fit is refused, never cut: a cut path names
  // another file.
  char path[512];
  const int len = snprintf(path, sizeof path, "%s\\%s", dir, name);
  if (len < 0 || static_cast<size_t>(len) >= sizeof path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    LogLastError("CreateFile");
    return 1;
  }
  ScopedHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    LogLastError("CreateFile");
    file.release();
    return 1;
  }
  // Asked once the old file of that name is gone: its bytes are free again.
  if (!DriveHasRoom(dir, size)) {
    SetLastError(ERROR_DISK_FULL);  // what the mapping itself answers on Windows
    LogLastError("CreateFileMapping");
    return 1;
  }
  // The mapping's size makes the file exactly as long as the resource.
  ScopedHandle mapping(CreateFileMappingA(file.get(), nullptr, PAGE_READWRITE, 0, size, nullptr));
  if (!mapping.get()) {
    LogLastError("CreateFileMapping");
    return 1;
  }
  void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0);
  if (!view) {
    LogLastError("MapViewOfFile");
    return 1;
  }
  std::memcpy(view, bytes, size);
  if (!UnmapViewOfFile(view)) {
    LogLastError("UnmapViewOfFile");
    return 1;
  }
  if (!CloseHandle(mapping.release())) {
    LogLastError("CloseHandle hFileMap");
    return 1;
  }
  CloseHandle(file.release());
  return 0;
}

DWORD WINAPI UnzipThreadProc(LPVOID param) {
  UNZIP_JOB* job = static_cast<UNZIP_JOB*>(param);
  int32_t result = 99;
  try {
    result = RunExtraction(job);
  } catch (...) {
    result = 4;  // only an allocation can throw here
  }
  job->nResult = result;
  PostMessageA(job->hwndMain, WM_COMMAND, job->nCompletionCmd, 0);
  return static_cast<DWORD>(result);
}

int ReadManifestFromJar(UNZIP_JOB* job) {
  int32_t result = 99;
  try {
    KitRecords records;
    result = records.Allocate();
    if (!result) {
      DialogView view(*job);
      result = unzipjob::ReadManifestPasses(unzipjob::RealKit(), records.options.as<ZipKitOptions>(),
                                            records.callbacks.as<ZipKitCallbacks>(), job->szZipPath,
                                            job->szDestDir, job->szMemberName, &job->dwEntryCount,
                                            job->szManifest, view);
    }
  } catch (...) {
    result = 4;
  }
  job->nResult = result;
  return result;
}

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  UNZIP_JOB& job = g_UnzipJob;
  switch (message) {
    case WM_INITDIALOG:
      LogText("Ci siamo si o no?\r\n");
      job.hwndProgress = GetDlgItem(dialog, IDC_PROGRESS);
      job.hwndPercent = GetDlgItem(dialog, IDC_PERCENT);
      job.hwndCaption = GetDlgItem(dialog, IDC_CAPTION);
      job.hwndFileName = GetDlgItem(dialog, IDC_FILENAME);
      SendMessageA(job.hwndProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
      SendMessageA(job.hwndProgress, PBM_SETPOS, 0, 0);
      SendMessageA(job.hwndProgress, PBM_SETSTEP, 1, 0);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        job.nCancel.store(kCancelAsked, std::memory_order_relaxed);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void ShortenDisplayName(const char* name, char* out) { unzipjob::ShortenDisplayName(name, out); }

int UnzipProgressCallback(const char* path, uint32_t) {
  DialogView view(g_UnzipJob);
  return unzipjob::OnMemberDone(path, g_UnzipJob.dwEntryCount, g_UnzipJob.nCancel, view);
}

uint32_t UnzipPrintCallback(const char*, uint32_t length) { return length; }

int UnzipReplaceCallback(const char*) { return 1; }

int UnzipPasswordCallback(char*, int, const char*, const char*) { return 1; }

void UnzipMessageCallback(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*,
                          const char*, uint32_t, char, char) {}

}  // namespace launcher
