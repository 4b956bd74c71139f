// The file operations of the unzip kit. Each platform brings one
// implementation (zipkit_fs_posix.cpp, zipkit_fs_win32.cpp); tests may pass
// their own to the kit's inner entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zipkit {

enum class IoStatus { kOk, kNotFound, kExists, kDiskFull, kFailed };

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

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char Separator() const = 0;
  virtual std::unique_ptr<InputFile> OpenInput(const char* path, IoStatus* status) = 0;
  // kNotFound when the parent folder is missing; kExists when the file exists
  // and `replace` is false.
  virtual std::unique_ptr<OutputFile> CreateOutput(const char* path, bool replace,
                                                   IoStatus* status) = 0;
  // kOk also when the folder already exists.
  virtual IoStatus MakeDirectory(const char* path) = 0;
  virtual void Remove(const char* path) = 0;
};

FileSystem& PlatformFileSystem();

}  // namespace zipkit
