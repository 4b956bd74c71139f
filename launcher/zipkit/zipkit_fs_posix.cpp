// File operations of the unzip kit on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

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

// Below the floor, folders are opened one part at a time with O_NOFOLLOW and
// files are made with openat in the folder so opened: a link planted in the
// destination is never followed, and no part can be swapped for one between
// the check and the write. An existing file is checked on the descriptor
// that is then written (OpenExisting). The open folders of the last path are
// kept, so that members of one folder cost one openat each.
class PosixFileSystem : public FileSystem {
 public:
  ~PosixFileSystem() override { ForgetFolders(0); CloseRoot(); }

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

  std::unique_ptr<OutputFile> CreateOutput(const char* path, size_t floor, bool replace,
                                           IoStatus* status) override {
    int dir = AT_FDCWD;
    const char* leaf = path;
    int nofollow = 0;
    if (floor != kFollowAll) {
      dir = Parent(path, floor, &leaf, status);
      if (dir == kNoFolder) return nullptr;
      nofollow = O_NOFOLLOW;
    }
    // A new file costs this one call; O_EXCL follows no link.
    int fd = openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | nofollow, 0644);
    if (fd < 0) {
      const int err = errno;
      if (err == EEXIST && replace) {
        fd = OpenExisting(dir, leaf, nofollow, status);
      } else {
        *status = err == EEXIST && nofollow && IsLink(dir, leaf) ? IoStatus::kLink : FromErrno(err);
      }
      if (fd < 0) return nullptr;
    }
    std::unique_ptr<OutputFile> file(new (std::nothrow) PosixOutput(fd));
    if (!file) close(fd);
    *status = file ? IoStatus::kOk : IoStatus::kFailed;
    return file;
  }

  IoStatus MakeDirectory(const char* path, size_t floor) override {
    if (floor == kFollowAll) {
      if (mkdir(path, 0755) == 0 || errno == EEXIST) return IoStatus::kOk;
      return FromErrno(errno);
    }
    const char* leaf = nullptr;
    IoStatus status = IoStatus::kOk;
    const int dir = Parent(path, floor, &leaf, &status);
    if (dir == kNoFolder) return status;
    if (mkdirat(dir, leaf, 0755) == 0) return IoStatus::kOk;
    const int err = errno;
    if (err != EEXIST) return FromErrno(err);
    struct stat st;
    if (fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) return FromErrno(errno);
    if (S_ISLNK(st.st_mode)) return IoStatus::kLink;
    return S_ISDIR(st.st_mode) ? IoStatus::kOk : IoStatus::kExists;
  }

  void Remove(const char* path, size_t floor) override {
    if (floor == kFollowAll) {
      unlink(path);
      return;
    }
    const char* leaf = nullptr;
    IoStatus status = IoStatus::kOk;
    const int dir = Parent(path, floor, &leaf, &status);
    if (dir != kNoFolder) unlinkat(dir, leaf, 0);
  }

 private:
  static constexpr int kNoFolder = -2;  // AT_FDCWD is -100 on Linux
  // Deeper paths are refused: each level holds a descriptor.
  static constexpr size_t kMaxDepth = 256;

  // The existing entry `leaf` of `dir`, to be replaced: opened without
  // truncation and without waiting (a named pipe without a reader answers
  // ENXIO at once), then truncated only when it is a plain file of one link,
  // so that nothing is written into a pipe, a device or a file that another
  // name shares. O_NONBLOCK has no effect on a plain file's writes (open(2)).
  static int OpenExisting(int dir, const char* leaf, int nofollow, IoStatus* status) {
    const int fd = openat(dir, leaf, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | nofollow);
    if (fd < 0) {
      const int err = errno;
      *status = err == ELOOP || err == ENXIO ? IoStatus::kLink : FromErrno(err);
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      *status = IoStatus::kFailed;
    } else if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
      *status = IoStatus::kLink;
    } else if (ftruncate(fd, 0) != 0) {
      *status = FromErrno(errno);
    } else {
      return fd;
    }
    close(fd);
    return -1;
  }

  static bool IsLink(int dir, const char* name) {
    struct stat st;
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  }

  // The folder that holds the last part of `path` below `floor`, opened
  // without following links, and that last part; kNoFolder with *status.
  int Parent(const char* path, size_t floor, const char** leaf, IoStatus* status) {
    const size_t len = strlen(path);
    if (floor > len) floor = len;
    if (!OpenRoot(path, floor, status)) return kNoFolder;
    const char* rel = path + floor;
    const char* last = strrchr(rel, '/');
    *leaf = last ? last + 1 : rel;
    if (**leaf == '\0') {
      *status = IoStatus::kFailed;
      return kNoFolder;
    }
    // Keep the open folders that the new path shares with the last one.
    size_t depth = 0;
    const char* part = rel;
    while (part < *leaf) {
      const char* slash = static_cast<const char*>(memchr(part, '/', static_cast<size_t>(*leaf - part)));
      const size_t n = static_cast<size_t>(slash - part);
      if (n > 0) {
        if (depth < names_.size() && names_[depth].compare(0, std::string::npos, part, n) == 0) {
          ++depth;
        } else {
          ForgetFolders(depth);
          if (depth >= kMaxDepth) {
            *status = IoStatus::kFailed;
            return kNoFolder;
          }
          names_.emplace_back(part, n);
          const int parent = fds_.empty() ? root_fd_ : fds_.back();
          const int fd = openat(parent, names_.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (fd < 0) {
            const int err = errno;
            *status = IsLink(parent, names_.back().c_str()) ? IoStatus::kLink : FromErrno(err);
            names_.pop_back();
            return kNoFolder;
          }
          fds_.push_back(fd);
          ++depth;
        }
      }
      part = slash + 1;
    }
    ForgetFolders(depth);
    return fds_.empty() ? root_fd_ : fds_.back();
  }

  // The destination is opened as the caller named it.
  bool OpenRoot(const char* path, size_t floor, IoStatus* status) {
    if (root_open_ && root_.compare(0, std::string::npos, path, floor) == 0) return true;
    ForgetFolders(0);
    CloseRoot();
    root_.assign(path, floor);
    if (floor == 0) {
      root_fd_ = AT_FDCWD;
    } else {
      root_fd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (root_fd_ < 0) {
        *status = FromErrno(errno);
        return false;
      }
    }
    root_open_ = true;
    return true;
  }

  void CloseRoot() {
    if (root_open_ && root_fd_ >= 0) close(root_fd_);
    root_open_ = false;
    root_fd_ = AT_FDCWD;
  }

  void ForgetFolders(size_t keep) {
    while (fds_.size() > keep) {
      close(fds_.back());
      fds_.pop_back();
      names_.pop_back();
    }
  }

  bool root_open_ = false;
  std::string root_;
  int root_fd_ = AT_FDCWD;
  std::vector<std::string> names_;  // the open folders below the root, outermost first
  std::vector<int> fds_;
};

}  // namespace

std::unique_ptr<FileSystem> NewPlatformFileSystem() {
  return std::unique_ptr<FileSystem>(new (std::nothrow) PosixFileSystem);
}

}  // namespace zipkit
