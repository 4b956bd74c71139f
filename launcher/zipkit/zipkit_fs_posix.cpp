// File operations of the unzip kit on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "zipkit_fs.h"

namespace zipkit {
namespace {

IoStatus FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return IoStatus::kNotFound;
    case EEXIST:
      return IoStatus::kExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoStatus::kDiskFull;
    default:
      return IoStatus::kFailed;
  }
}

class PosixInput : public InputFile {
 public:
  PosixInput(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixInput() override { close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t len, size_t* got) override {
    *got = 0;
    if (offset >= size_) return true;
    char* p = static_cast<char*>(buf);
    while (len > 0) {
      const ssize_t n = pread(fd_, p, len, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      p += n;
      len -= static_cast<size_t>(n);
      offset += static_cast<uint64_t>(n);
      *got += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

class PosixOutput : public OutputFile {
 public:
  explicit PosixOutput(int fd) : fd_(fd) {}
  ~PosixOutput() override {
    if (fd_ >= 0) close(fd_);
  }
  IoStatus Write(const void* data, size_t len) override {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
      const ssize_t n = write(fd_, p, len);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return FromErrno(errno);
      if (n == 0) return IoStatus::kDiskFull;
      p += n;
      len -= static_cast<size_t>(n);
    }
    return IoStatus::kOk;
  }
  IoStatus Close() override {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? IoStatus::kOk : FromErrno(errno);
  }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  char Separator() const override { return '/'; }

  std::unique_ptr<InputFile> OpenInput(const char* path, IoStatus* status) override {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *status = FromErrno(errno);
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      *status = IoStatus::kFailed;
      return nullptr;
    }
    std::unique_ptr<InputFile> file(new (std::nothrow) PosixInput(fd, static_cast<uint64_t>(st.st_size)));
    if (!file) close(fd);
    *status = file ? IoStatus::kOk : IoStatus::kFailed;
    return file;
  }

  std::unique_ptr<OutputFile> CreateOutput(const char* path, bool replace, IoStatus* status) override {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const int fd = open(path, flags, 0644);
    if (fd < 0) {
      *status = FromErrno(errno);
      return nullptr;
    }
    std::unique_ptr<OutputFile> file(new (std::nothrow) PosixOutput(fd));
    if (!file) close(fd);
    *status = file ? IoStatus::kOk : IoStatus::kFailed;
    return file;
  }

  IoStatus MakeDirectory(const char* path) override {
    if (mkdir(path, 0755) == 0) return IoStatus::kOk;
    const int err = errno;
    if (err == EEXIST) return IoStatus::kOk;
    return FromErrno(err);
  }

  void Remove(const char* path) override { unlink(path); }
};

}  // namespace

FileSystem& PlatformFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace zipkit
