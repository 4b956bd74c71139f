// The file operations of the unzip kit. Each platform brings one
// implementation (zipkit_fs_posix.cpp, zipkit_fs_win32.cpp); tests may pass
// their own to the kit's inner entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zipkit {

// kLink: an existing part of the path below the floor (see FileSystem) is a
// symbolic link or reparse point, or the existing file to be replaced is not
// a plain file of one link (a hard link, a pipe, a device); nothing was
// written through it, and it was not truncated.
enum class IoStatus { kOk, kNotFound, kExists, kDiskFull, kLink, kFailed };

class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `len` bytes at `offset`; fewer only at the end of the file.
  virtual bool ReadAt(uint64_t offset, void* buf, size_t len, size_t* got) = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;  // closes without a check if Close was not called
  virtual IoStatus Write(const void* data, size_t len) = 0;
  virtual IoStatus Close() = 0;
};

// The output calls take a path and a floor: the first `floor` bytes of the
// path (the destination with its separator) are the caller's and are taken
// as they are; each part after them that already exists must be a plain
// folder or file, else the call answers kLink. With kFollowAll every part is
// taken as it is (for the destination itself).
constexpr size_t kFollowAll = SIZE_MAX;

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char Separator() const = 0;
  virtual std::unique_ptr<InputFile> OpenInput(const char* path, IoStatus* status) = 0;
  // kNotFound when the parent folder is missing; kExists when the file exists
  // and `replace` is false. An existing file is replaced (truncated) only
  // when it is a plain file of one link, else kLink.
  virtual std::unique_ptr<OutputFile> CreateOutput(const char* path, size_t floor, bool replace,
                                                   IoStatus* status) = 0;
  // kOk also when the folder already exists; below the floor, kExists when
  // something else of that name does.
  virtual IoStatus MakeDirectory(const char* path, size_t floor) = 0;
  // Removes a file that this job created.
  virtual void Remove(const char* path, size_t floor) = 0;
};

// One file layer per job: a layer may keep folders open between calls.
std::unique_ptr<FileSystem> NewPlatformFileSystem();

}  // namespace zipkit
