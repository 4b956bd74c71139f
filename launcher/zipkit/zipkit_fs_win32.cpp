// File operations of the unzip kit on Windows, through the ANSI Win32 calls
// (the launcher's paths are ANSI texts).
#include <windows.h>

#include <new>
#include <string>

#include "zipkit_fs.h"
#include "zipkit_fs_win32.h"

namespace zipkit {
namespace {

IoStatus FromLastError(DWORD err) {
  switch (err) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return IoStatus::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return IoStatus::kExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return IoStatus::kDiskFull;
    default:
      return IoStatus::kFailed;
  }
}

class Win32Input : public InputFile {
 public:
  Win32Input(HANDLE h, uint64_t size) : h_(h), size_(size) {}
  ~Win32Input() override { CloseHandle(h_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t len, size_t* got) override {
    *got = 0;
    if (offset >= size_) return true;
    char* p = static_cast<char*>(buf);
    while (len > 0) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD want = len > 0x40000000u ? 0x40000000u : static_cast<DWORD>(len);
      DWORD n = 0;
      if (!ReadFile(h_, p, want, &n, &at)) return GetLastError() == ERROR_HANDLE_EOF;
      if (n == 0) break;
      p += n;
      len -= n;
      offset += n;
      *got += n;
    }
    return true;
  }

 private:
  HANDLE h_;
  uint64_t size_;
};

class Win32Output : public OutputFile {
 public:
  explicit Win32Output(HANDLE h) : h_(h) {}
  ~Win32Output() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  IoStatus Write(const void* data, size_t len) override {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
      const DWORD want = len > 0x40000000u ? 0x40000000u : static_cast<DWORD>(len);
      DWORD n = 0;
      if (!WriteFile(h_, p, want, &n, nullptr)) return FromLastError(GetLastError());
      if (n == 0) return IoStatus::kDiskFull;
      p += n;
      len -= n;
    }
    return IoStatus::kOk;
  }
  IoStatus Close() override {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) ? IoStatus::kOk : FromLastError(GetLastError());
  }

 private:
  HANDLE h_;
};

// Below the floor each existing part of a path is asked for its attributes
// before anything is made or written there: a junction, symbolic link or
// other reparse point is never passed through, and a file is opened with
// FILE_FLAG_OPEN_REPARSE_POINT, so a link put in its place after the check
// is replaced itself rather than followed. An existing file is checked on
// the handle that is then written (OpenExisting).
class Win32FileSystem : public FileSystem {
 public:
  char Separator() const override { return '\\'; }

  std::unique_ptr<InputFile> OpenInput(const char* path, IoStatus* status) override {
    HANDLE h = g_Win32FileApi.create_file(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      *status = FromLastError(GetLastError());
      return nullptr;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
      CloseHandle(h);
      *status = IoStatus::kFailed;
      return nullptr;
    }
    std::unique_ptr<InputFile> file(new (std::nothrow) Win32Input(h, static_cast<uint64_t>(size.QuadPart)));
    if (!file) CloseHandle(h);
    *status = file ? IoStatus::kOk : IoStatus::kFailed;
    return file;
  }

  std::unique_ptr<OutputFile> CreateOutput(const char* path, size_t floor, bool replace,
                                           IoStatus* status) override {
    *status = CheckParts(path, floor, true);
    if (*status != IoStatus::kOk) return nullptr;
    // A new file costs this one call.
    HANDLE h = g_Win32FileApi.create_file(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      if (!replace || (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)) {
        *status = FromLastError(err);
        return nullptr;
      }
      h = OpenExisting(path, status);
      if (h == INVALID_HANDLE_VALUE) return nullptr;
    }
    std::unique_ptr<OutputFile> file(new (std::nothrow) Win32Output(h));
    if (!file) CloseHandle(h);
    *status = file ? IoStatus::kOk : IoStatus::kFailed;
    return file;
  }

  IoStatus MakeDirectory(const char* path, size_t floor) override {
    const IoStatus checked = CheckParts(path, floor, true);
    if (checked != IoStatus::kOk) return checked;
    if (g_Win32FileApi.create_directory(path, nullptr)) return IoStatus::kOk;
    const DWORD err = GetLastError();
    if (err != ERROR_ALREADY_EXISTS) return FromLastError(err);
    if (floor == kFollowAll) return IoStatus::kOk;
    const DWORD attributes = g_Win32FileApi.get_file_attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FromLastError(GetLastError());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return IoStatus::kLink;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? IoStatus::kOk : IoStatus::kExists;
  }

  void Remove(const char* path, size_t floor) override {
    if (CheckParts(path, floor, false) == IoStatus::kOk) g_Win32FileApi.delete_file(path);
  }

 private:
  // The existing file `path`, to be replaced: opened without truncation,
  // then truncated only when it is a plain file of one link (no directory,
  // reparse point, pipe or device; nNumberOfLinks of
  // GetFileInformationByHandle is 1), so that nothing is written into a
  // file that another name shares.
  static HANDLE OpenExisting(const char* path, IoStatus* status) {
    HANDLE h = g_Win32FileApi.create_file(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      *status = FromLastError(GetLastError());
      return h;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK) {
      *status = IoStatus::kLink;
    } else if (!GetFileInformationByHandle(h, &info)) {
      *status = IoStatus::kFailed;
    } else if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
               info.nNumberOfLinks != 1) {
      *status = IoStatus::kLink;
    } else if (!SetEndOfFile(h)) {
      *status = FromLastError(GetLastError());
    } else {
      return h;
    }
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }

  // kLink when a part after `floor` (the last one only with `with_last`)
  // exists and is a reparse point; the first missing part ends the check,
  // since nothing below it exists either.
  static IoStatus CheckParts(const char* path, size_t floor, bool with_last) {
    if (floor == kFollowAll) return IoStatus::kOk;
    std::string prefix(path);
    if (floor > prefix.size()) return IoStatus::kOk;
    for (size_t i = floor; i <= prefix.size(); ++i) {
      const bool end = i == prefix.size();
      if (!end && prefix[i] != '\\' && prefix[i] != '/') continue;
      if (end && !with_last) break;
      if (i == floor || prefix[i - 1] == '\\' || prefix[i - 1] == '/') continue;  // empty part
      const char saved = end ? '\0' : prefix[i];
      prefix[i] = '\0';
      const DWORD attributes = g_Win32FileApi.get_file_attributes(prefix.c_str());
      prefix[i] = saved;
      if (attributes == INVALID_FILE_ATTRIBUTES) break;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return IoStatus::kLink;
    }
    return IoStatus::kOk;
  }
};

}  // namespace

Win32FileApi g_Win32FileApi = {GetFileAttributesA, CreateFileA, CreateDirectoryA, DeleteFileA};

std::unique_ptr<FileSystem> NewPlatformFileSystem() {
  return std::unique_ptr<FileSystem>(new (std::nothrow) Win32FileSystem);
}

}  // namespace zipkit
