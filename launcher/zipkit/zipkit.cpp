// The unzip kit. The central directory drives everything: members are found
// through it, and their sizes and CRC-32 come from it (so data descriptors
// need no parsing). Archive bytes come through two read windows (directory,
// member data), output goes out in large chunks straight from inflate's
// buffer; all buffers are fixed, whatever the archive's size. Extraction
// keeps one range (16 bytes) per member, so that no member may use bytes of
// another.
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zipkit_internal.h"

namespace zipkit {
namespace {

constexpr size_t kDataWindow = 256 * 1024;
constexpr size_t kDirWindow = 64 * 1024;
constexpr size_t kOutChunk = 256 * 1024;
constexpr size_t kEndRecord = 22;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigCentral = 0x02014b50;
constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigEnd64 = 0x06064b50;
constexpr uint32_t kSigLocator64 = 0x07064b50;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
// Deflate cannot expand more than about 1032:1; a member claiming more is
// damaged, and its claim must not size a block.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

template <typename T>
std::unique_ptr<T[]> NewArray(size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

void NoSound() {}

// A read window over the archive: a fixed buffer refilled at the asked offset.
class Window {
 public:
  bool Init(InputFile* file, size_t capacity) {
    file_ = file;
    capacity_ = capacity;
    buf_ = NewArray<uint8_t>(capacity);
    return buf_ != nullptr;
  }
  size_t capacity() const { return capacity_; }

  // [offset, offset+n) with n <= capacity, or null when the file ends first.
  const uint8_t* Get(uint64_t offset, size_t n) {
    if (!Holds(offset, n) && !Fill(offset)) return nullptr;
    return Holds(offset, n) ? buf_.get() + (offset - start_) : nullptr;
  }

  // At least one byte at `offset`, at most `max`; null at the end of the file.
  const uint8_t* GetSome(uint64_t offset, size_t max, size_t* n) {
    if (!Holds(offset, 1) && !Fill(offset)) return nullptr;
    if (!Holds(offset, 1)) return nullptr;
    size_t have = len_ - static_cast<size_t>(offset - start_);
    *n = have < max ? have : max;
    return buf_.get() + (offset - start_);
  }

 private:
  bool Holds(uint64_t offset, size_t n) const {
    return offset >= start_ && n <= len_ && offset - start_ <= len_ - n;
  }
  bool Fill(uint64_t offset) {
    size_t got = 0;
    len_ = 0;
    start_ = offset;
    if (!file_->ReadAt(offset, buf_.get(), capacity_, &got)) return false;
    len_ = got;
    return true;
  }

  InputFile* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buf_;
  size_t capacity_ = 0;
  uint64_t start_ = 0;
  size_t len_ = 0;
};

struct Member {
  uint16_t made_by = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t mod_time = 0;
  uint16_t mod_date = 0;
  uint32_t crc = 0;
  uint32_t external = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  uint64_t local_offset = 0;
  std::string name;

  bool IsDirectory() const {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
  }
  bool IsSymlink() const {
    constexpr uint16_t kHostUnix = 3;
    return (made_by >> 8) == kHostUnix && ((external >> 16) & 0170000) == 0120000;
  }
  bool IsEncrypted() const { return (flags & kFlagEncrypted) != 0; }
  bool MethodSupported() const { return method == kMethodStored || method == kMethodDeflate; }
};

// Where the central directory stands. `base` is the length of anything in
// front of the archive proper (a program stub), added to every offset.
struct Layout {
  uint64_t file_size = 0;
  uint64_t base = 0;
  uint64_t dir_offset = 0;
  uint64_t dir_size = 0;
  uint64_t entries = 0;
  uint16_t comment_length = 0;
};

int LocateDirectory(InputFile& file, Layout* layout) {
  const uint64_t size = file.Size();
  layout->file_size = size;
  uint8_t head[4] = {};
  size_t got = 0;
  const bool starts_like_zip =
      file.ReadAt(0, head, sizeof head, &got) && got == 4 && Le32(head) == kSigLocal;
  // A file that starts like an archive but has no end record was cut short.
  const int missing_end = starts_like_zip ? kZipEndOfFile : kZipNotFound;
  if (size < kEndRecord) return missing_end;

  const size_t tail_len =
      static_cast<size_t>(size < kEndRecord + kMaxComment ? size : kEndRecord + kMaxComment);
  auto tail = NewArray<uint8_t>(tail_len);
  if (!tail) return kZipNoMemory;
  if (!file.ReadAt(size - tail_len, tail.get(), tail_len, &got) || got != tail_len) {
    return kZipEndOfFile;
  }
  // The end record nearest the end whose comment ends the file; failing that,
  // the nearest one whose comment fits (some tools append bytes).
  size_t found = SIZE_MAX;
  for (size_t i = tail_len - kEndRecord + 1; i-- > 0;) {
    if (Le32(tail.get() + i) != kSigEnd) continue;
    const size_t comment = Le16(tail.get() + i + 20);
    if (i + kEndRecord + comment == tail_len) {
      found = i;
      break;
    }
    if (found == SIZE_MAX && i + kEndRecord + comment <= tail_len) found = i;
  }
  if (found == SIZE_MAX) return missing_end;
  const uint8_t* end = tail.get() + found;
  const uint64_t end_pos = size - tail_len + found;
  layout->comment_length = Le16(end + 20);
  layout->entries = Le16(end + 10);
  layout->dir_size = Le32(end + 12);
  layout->dir_offset = Le32(end + 16);
  uint64_t dir_end = end_pos;
  const bool split = Le16(end + 4) != 0 || Le16(end + 6) != 0;

  // ZIP64: a locator right before the end record names the ZIP64 end record.
  bool zip64 = false;
  if (end_pos >= 20 + 56) {
    uint8_t loc[20];
    if (file.ReadAt(end_pos - 20, loc, sizeof loc, &got) && got == sizeof loc &&
        Le32(loc) == kSigLocator64) {
      uint8_t rec[56];
      // The locator's offset is wrong by the stub's length when one is in
      // front; the record then usually sits right before the locator.
      const uint64_t candidates[2] = {Le64(loc + 8), end_pos - 20 - 56};
      for (uint64_t at : candidates) {
        if (at > end_pos - 20 - 56) continue;
        if (file.ReadAt(at, rec, sizeof rec, &got) && got == sizeof rec && Le32(rec) == kSigEnd64) {
          layout->entries = Le64(rec + 32);
          layout->dir_size = Le64(rec + 40);
          layout->dir_offset = Le64(rec + 48);
          dir_end = at;
          zip64 = true;
          break;
        }
      }
    }
  }
  if (split && !zip64) return kZipSevere;  // multi-part archives are not read
  if (layout->dir_size > dir_end || layout->dir_offset > dir_end - layout->dir_size) {
    return kZipEndOfFile;
  }
  layout->base = dir_end - layout->dir_size - layout->dir_offset;
  return kZipOk;
}

// Walks the central directory one entry at a time.
class Directory {
 public:
  bool Init(InputFile* file, const Layout& layout) {
    layout_ = layout;
    pos_ = layout.base + layout.dir_offset;
    end_ = pos_ + layout.dir_size;
    return window_.Init(file, kDirWindow);
  }

  // kZipOk with *have false at the end of the directory. A directory that
  // holds fewer or other entries than its end record claims is damaged: no
  // member after the damage can be found (kZipSevere).
  int Next(Member* m, bool* have) {
    *have = false;
    if (read_ == layout_.entries) return kZipOk;
    if (end_ - pos_ < 46) return kZipSevere;
    const uint8_t* p = window_.Get(pos_, 46);
    if (!p) return kZipEndOfFile;
    if (Le32(p) != kSigCentral) return kZipSevere;
    m->made_by = Le16(p + 4);
    m->flags = Le16(p + 8);
    m->method = Le16(p + 10);
    m->mod_time = Le16(p + 12);
    m->mod_date = Le16(p + 14);
    m->crc = Le32(p + 16);
    m->compressed = Le32(p + 20);
    m->size = Le32(p + 24);
    const size_t name_len = Le16(p + 28);
    const size_t extra_len = Le16(p + 30);
    const size_t comment_len = Le16(p + 32);
    m->external = Le32(p + 38);
    m->local_offset = Le32(p + 42);
    const uint64_t total = 46 + name_len + extra_len + comment_len;
    if (end_ - pos_ < total) return kZipSevere;
    const uint8_t* name = window_.Get(pos_ + 46, name_len);
    if (!name) return kZipEndOfFile;
    m->name.assign(reinterpret_cast<const char*>(name), name_len);
    const uint8_t* extra = window_.Get(pos_ + 46 + name_len, extra_len);
    if (!extra) return kZipEndOfFile;
    ReadZip64Extra(extra, extra_len, m);
    pos_ += total;
    ++read_;
    *have = true;
    return kZipOk;
  }

 private:
  // The ZIP64 field holds, in this order, only the values whose 32-bit field
  // is all ones.
  static void ReadZip64Extra(const uint8_t* p, size_t len, Member* m) {
    while (len >= 4) {
      const uint16_t id = Le16(p);
      const size_t field = Le16(p + 2);
      if (field > len - 4) return;
      if (id == 0x0001) {
        const uint8_t* v = p + 4;
        size_t left = field;
        uint64_t* wanted[3] = {&m->size, &m->compressed, &m->local_offset};
        for (uint64_t* w : wanted) {
          if (*w != 0xFFFFFFFFu) continue;
          if (left < 8) return;
          *w = Le64(v);
          v += 8;
          left -= 8;
        }
        return;
      }
      p += 4 + field;
      len -= 4 + field;
    }
  }

  Window window_;
  Layout layout_;
  uint64_t pos_ = 0;
  uint64_t end_ = 0;
  uint64_t read_ = 0;
};

struct OpenArchive {
  std::unique_ptr<InputFile> file;
  Layout layout;
};

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Which bytes each member may own. A member's local header and data lie
// before the next member's local header (in archive order) and before the
// central directory; a member that shares a byte with another one, or
// reaches into the directory, is damaged. The directory gives every range
// without reading member data: the local header offset, and as the least
// end 30 header bytes plus the compressed size. The exact end is checked
// against the next member once the local header is read.
class MemberRanges {
 public:
  // Walks the whole directory and answers its code; the members before a
  // damaged place of the directory are kept.
  int Build(InputFile* file, const Layout& layout) {
    Directory directory;
    if (!directory.Init(file, layout)) return kZipNoMemory;
    const uint64_t dir_start = layout.base + layout.dir_offset;
    const uint64_t most = layout.dir_size / 46;
    ranges_.reserve(static_cast<size_t>(layout.entries < most ? layout.entries : most));
    Member m;
    int code = kZipOk;
    for (;;) {
      bool have = false;
      code = directory.Next(&m, &have);
      if (code != kZipOk || !have) break;
      const uint64_t start = SaturatingAdd(layout.base, m.local_offset);
      ranges_.push_back({start, SaturatingAdd(start, SaturatingAdd(30, m.compressed))});
    }
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) {
      return a.start < b.start || (a.start == b.start && a.end < b.end);
    });
    // Forward: shares bytes with an earlier member. Backward: reaches the
    // next member or the directory. Then `end` becomes the limit of a sound
    // member and kDamaged for the others.
    std::vector<bool> damaged(ranges_.size());
    uint64_t reach = 0;
    for (size_t i = 0; i < ranges_.size(); ++i) {
      if (i > 0 && ranges_[i].start < reach) damaged[i] = true;
      if (ranges_[i].end > reach) reach = ranges_[i].end;
    }
    uint64_t next = dir_start;
    for (size_t i = ranges_.size(); i-- > 0;) {
      if (ranges_[i].end > next) damaged[i] = true;
      const uint64_t limit = next;
      if (ranges_[i].start < next) next = ranges_[i].start;
      ranges_[i].end = damaged[i] ? kDamaged : limit;
    }
    return code;
  }

  // False when the member whose local header is at `start` shares bytes with
  // another or with the directory; else *limit is where its bytes must end.
  bool Limit(uint64_t start, uint64_t* limit) const {
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), start,
                               [](const Range& r, uint64_t at) { return r.start < at; });
    if (it == ranges_.end() || it->start != start || it->end == kDamaged) return false;
    *limit = it->end;
    return true;
  }

 private:
  // A sound member's limit lies past its start, so it is never 0.
  static constexpr uint64_t kDamaged = 0;
  struct Range {
    uint64_t start;
    uint64_t end;
  };
  std::vector<Range> ranges_;
};

uint64_t LocalStart(const Layout& layout, const Member& m) { return SaturatingAdd(layout.base, m.local_offset); }

int Open(FileSystem& fs, const char* path, OpenArchive* archive) {
  IoStatus status = IoStatus::kOk;
  archive->file = fs.OpenInput(path, &status);
  if (!archive->file) return kZipNotFound;
  return LocateDirectory(*archive->file, &archive->layout);
}

// Inflates or copies one member's data into a sink, checking its size and
// CRC-32. The sink answers an I/O status; anything but kOk stops.
class MemberReader {
 public:
  ~MemberReader() {
    if (inflating_) inflateEnd(&zs_);
  }
  bool Init(InputFile* file) { return window_.Init(file, kDataWindow); }

  // Where the member's data start, after its local header; kZipOk or a
  // code. Header and data must end at `limit` (MemberRanges).
  int DataOffset(const Layout& layout, const Member& m, uint64_t limit, uint64_t* offset, bool* encrypted) {
    const uint64_t at = LocalStart(layout, m);
    if (at > layout.file_size) return kZipEndOfFile;
    const uint8_t* p = window_.Get(at, 30);
    if (!p) return kZipEndOfFile;
    if (Le32(p) != kSigLocal) return kZipArchiveError;
    *encrypted = (Le16(p + 6) & kFlagEncrypted) != 0;
    const uint64_t data = at + 30 + Le16(p + 26) + Le16(p + 28);
    if (data > limit || m.compressed > limit - data) return kZipArchiveError;
    *offset = data;
    return kZipOk;
  }

  enum class Outcome { kOk, kDamaged, kTruncated, kSinkFailed, kNoMemory };

  // Calls sink(data, len) for each piece of output; `out` is where inflate
  // writes, `out_len` its room (the whole member plus one byte, or a chunk).
  template <typename Sink>
  Outcome Read(const Member& m, uint64_t offset, uint8_t* out, size_t out_len, Sink&& sink) {
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t produced = 0;
    Outcome outcome = Outcome::kOk;
    if (m.method == kMethodStored) {
      uint64_t left = m.compressed;
      while (left > 0) {
        size_t n = 0;
        const uint8_t* p = window_.GetSome(offset, left < kDataWindow ? left : kDataWindow, &n);
        if (!p) return Outcome::kTruncated;
        crc = static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
        if (!sink(p, n)) return Outcome::kSinkFailed;
        offset += n;
        left -= n;
        produced += n;
      }
    } else {
      outcome = Inflate(m, offset, out, out_len, &crc, &produced, sink);
      if (outcome != Outcome::kOk) return outcome;
    }
    return produced == m.size && crc == m.crc ? Outcome::kOk : Outcome::kDamaged;
  }

 private:
  template <typename Sink>
  Outcome Inflate(const Member& m, uint64_t offset, uint8_t* out, size_t out_len, uint32_t* crc,
                  uint64_t* produced, Sink& sink) {
    if (!inflating_) {
      std::memset(&zs_, 0, sizeof zs_);
      if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) return Outcome::kNoMemory;
      inflating_ = true;
    } else if (inflateReset(&zs_) != Z_OK) {
      return Outcome::kNoMemory;
    }
    uint64_t left = m.compressed;
    zs_.avail_in = 0;
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(out_len);
    for (;;) {
      if (zs_.avail_in == 0 && left > 0) {
        size_t n = 0;
        const uint8_t* p = window_.GetSome(offset, left < kDataWindow ? left : kDataWindow, &n);
        if (!p) return Outcome::kTruncated;
        zs_.next_in = const_cast<Bytef*>(p);
        zs_.avail_in = static_cast<uInt>(n);
        offset += n;
        left -= n;
      }
      const int r = inflate(&zs_, Z_NO_FLUSH);
      if (r == Z_STREAM_END || zs_.avail_out == 0) {
        const size_t n = out_len - zs_.avail_out;
        // More output than the directory claims: damaged, and not worth writing.
        if (n > m.size - *produced) return Outcome::kDamaged;
        *crc = static_cast<uint32_t>(crc32(*crc, out, static_cast<uInt>(n)));
        if (n > 0 && !sink(out, n)) return Outcome::kSinkFailed;
        *produced += n;
        zs_.next_out = out;
        zs_.avail_out = static_cast<uInt>(out_len);
        if (r == Z_STREAM_END) return Outcome::kOk;
        continue;
      }
      if (r == Z_OK) continue;
      if (r == Z_BUF_ERROR && (zs_.avail_in > 0 || left > 0)) continue;
      return r == Z_MEM_ERROR ? Outcome::kNoMemory : Outcome::kDamaged;
    }
  }

  Window window_;
  z_stream zs_;
  bool inflating_ = false;
};

void Say(ZipKitPrintFn print, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return;
  const size_t len = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
  print(text, static_cast<uint32_t>(len));
}

// A member name as messages show it: cut, so that a message stays one line.
struct Shown {
  explicit Shown(const std::string& name) : len(name.size() < 200 ? static_cast<int>(name.size()) : 200), text(name.data()) {}
  int len;
  const char* text;
};

int32_t Factor(uint64_t size, uint64_t compressed) {
  if (size == 0) return 0;
  double saved = 100.0 * (1.0 - static_cast<double>(compressed) / static_cast<double>(size));
  if (saved < -1e6) saved = -1e6;
  return static_cast<int32_t>(saved);
}

bool Listed(const char* const* list, int count, const std::string& name) {
  for (int i = 0; i < count; ++i) {
    if (list[i] && name == list[i]) return true;
  }
  return false;
}

class Job {
 public:
  Job(FileSystem& fs, const ZipKitOptions& options, ZipKitCallbacks& callbacks, int include_count,
      const char* const* include, int exclude_count, const char* const* exclude)
      : fs_(fs), options_(options), cb_(callbacks), include_count_(include_count > 0 && include ? include_count : 0),
        include_(include), exclude_count_(exclude_count > 0 && exclude ? exclude_count : 0),
        exclude_(exclude) {}

  int Run() {
    int code = Open(fs_, options_.archive, &archive_);
    if (code == kZipNotFound) Say(cb_.print, "cannot find or open %s as a zip archive\n", options_.archive);
    if (code == kZipEndOfFile) Say(cb_.print, "%s: unexpected end of file\n", options_.archive);
    if (code != kZipOk) return code;
    cb_.comment_length = archive_.layout.comment_length;
    if (!directory_.Init(archive_.file.get(), archive_.layout)) return kZipNoMemory;
    return options_.verbose_list ? List() : Extract();
  }

 private:
  bool Selected(const std::string& name) const {
    if (include_count_ > 0 && !Listed(include_, include_count_, name)) return false;
    return !Listed(exclude_, exclude_count_, name);
  }

  int List() {
    uint64_t compressed = 0, size = 0, count = 0;
    bool matched = false;
    Member m;
    for (;;) {
      bool have = false;
      const int code = directory_.Next(&m, &have);
      if (code != kZipOk) {
        Say(cb_.print, "damaged central directory\n");
        return code;
      }
      if (!have) break;
      if (!Selected(m.name)) continue;
      matched = true;
      ++count;
      compressed += m.compressed;
      size += m.size;
      if (cb_.message) {
        const char* method = m.method == kMethodStored ? "Stored" : m.method == kMethodDeflate ? "Defl:N" : "Unk";
        cb_.message(static_cast<uint32_t>(m.size), static_cast<uint32_t>(m.compressed),
                    Factor(m.size, m.compressed), (m.mod_date >> 5) & 15u, m.mod_date & 31u,
                    1980u + (m.mod_date >> 9), m.mod_time >> 11, (m.mod_time >> 5) & 63u,
                    m.name.c_str(), method, m.crc, m.IsEncrypted() ? 'E' : ' ',
                    m.IsDirectory() ? 'd' : m.IsSymlink() ? 'l' : '-');
      }
    }
    cb_.total_compressed = static_cast<uint32_t>(compressed);
    cb_.total_uncompressed = static_cast<uint32_t>(size);
    cb_.compression_factor = Factor(size, compressed);
    cb_.member_count = static_cast<uint32_t>(count);
    return include_count_ > 0 && !matched ? kZipNoMatch : kZipOk;
  }

  int Extract() {
    out_ = NewArray<uint8_t>(kOutChunk);
    if (!out_ || !reader_.Init(archive_.file.get())) return kZipNoMemory;
    // A damaged directory shows again, at the same entry, in the walk below.
    if (ranges_.Build(archive_.file.get(), archive_.layout) == kZipNoMemory) return kZipNoMemory;
    const char sep = fs_.Separator();
    std::string dest = options_.dest_dir ? options_.dest_dir : "";
    if (!dest.empty()) {
      if (EnsureDirectory(dest, 0, kFollowAll) != IoStatus::kOk) {
        Say(cb_.print, "cannot create folder %s\n", dest.c_str());
        return kZipSevere;
      }
      if (dest.back() != sep && dest.back() != '/') dest.push_back(sep);
    }
    dest_len_ = dest.size();
    const bool keep_paths = options_.dir_mode != 0;
    Member m;
    std::string rel;
    std::string path;
    for (;;) {
      bool have = false;
      int code = directory_.Next(&m, &have);
      if (code != kZipOk) {
        Say(cb_.print, "damaged central directory\n");
        return code;
      }
      if (!have) break;
      if (!Selected(m.name)) continue;
      matched_ = true;
      uint64_t limit = 0;
      if (!ranges_.Limit(LocalStart(archive_.layout, m), &limit)) {
        Skip(m, "overlaps another member or the central directory", &damaged_);
        continue;
      }
      const NameVerdict verdict = SanitizeMemberName(m.name.data(), m.name.size(), keep_paths, &rel);
      if (m.IsDirectory()) {
        if (!keep_paths || verdict == NameVerdict::kEmpty || options_.test_only) continue;
        if (verdict == NameVerdict::kUnsafe) {
          Skip(m, "unsafe name", &warned_);
          continue;
        }
        path = dest;
        AppendWithSeparator(&path, rel, sep);
        const IoStatus made = EnsureDirectory(path, dest_len_, dest_len_);
        if (made != IoStatus::kOk) {
          Skip(m, made == IoStatus::kLink ? "link in the destination" : "cannot create folder", &warned_);
        }
        continue;
      }
      if (m.IsSymlink()) {
        Skip(m, "symbolic link", &warned_);
        continue;
      }
      if (m.IsEncrypted()) {
        Skip(m, "encrypted", &encrypted_);
        continue;
      }
      if (!m.MethodSupported()) {
        Skip(m, "unsupported compression method", &unsupported_);
        continue;
      }
      if (verdict != NameVerdict::kSafe) {
        Skip(m, "unsafe name", &warned_);
        continue;
      }
      path = dest;
      AppendWithSeparator(&path, rel, sep);
      code = ExtractOne(m, limit, path);
      if (code == kZipStopped || code == kZipDiskFull || code == kZipEndOfFile ||
          code == kZipNoMemory || code == kZipSevere) {
        return code;
      }
    }
    if (include_count_ > 0 && !matched_) return kZipNoMatch;
    if (damaged_) return kZipArchiveError;
    if (written_ == 0 && encrypted_) return kZipBadPassword;
    if (written_ == 0 && unsupported_) return kZipAllUnsupported;
    if (warned_ || encrypted_ || unsupported_) return kZipWarning;
    return kZipOk;
  }

  void Skip(const Member& m, const char* why, bool* flag) {
    const Shown n(m.name);
    Say(cb_.print, "skipping %.*s: %s\n", n.len, n.text, why);
    *flag = true;
  }

  static void AppendWithSeparator(std::string* path, const std::string& rel, char sep) {
    const size_t at = path->size();
    path->append(rel);
    if (sep != '/') {
      for (size_t i = at; i < path->size(); ++i) {
        if ((*path)[i] == '/') (*path)[i] = sep;
      }
    }
  }

  // Makes `path` and any missing parents at or below position `floor`;
  // `link_floor` goes to the file layer.
  IoStatus EnsureDirectory(std::string& path, size_t floor, size_t link_floor) {
    IoStatus s = fs_.MakeDirectory(path.c_str(), link_floor);
    if (s != IoStatus::kNotFound) return s;
    const char sep = fs_.Separator();
    std::vector<size_t> cuts;
    size_t end = path.size();
    for (;;) {
      size_t cut = end;
      while (cut > floor + 1 && path[cut - 1] != sep && path[cut - 1] != '/') --cut;
      if (cut <= floor + 1) return IoStatus::kFailed;
      --cut;  // the separator
      cuts.push_back(cut);
      const char saved = path[cut];
      path[cut] = '\0';
      s = fs_.MakeDirectory(path.c_str(), link_floor);
      path[cut] = saved;
      if (s == IoStatus::kOk) break;
      if (s != IoStatus::kNotFound) return s;
      end = cut;
    }
    cuts.pop_back();
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
      const char saved = path[*it];
      path[*it] = '\0';
      s = fs_.MakeDirectory(path.c_str(), link_floor);
      path[*it] = saved;
      if (s != IoStatus::kOk) return s;
    }
    return fs_.MakeDirectory(path.c_str(), link_floor);
  }

  std::unique_ptr<OutputFile> Create(std::string& path, IoStatus* status) {
    const bool replace = options_.overwrite != 0;
    IoStatus s = IoStatus::kOk;
    std::unique_ptr<OutputFile> out = fs_.CreateOutput(path.c_str(), dest_len_, replace, &s);
    if (s == IoStatus::kNotFound) {
      const char sep = fs_.Separator();
      size_t cut = path.size();
      while (cut > dest_len_ && path[cut - 1] != sep && path[cut - 1] != '/') --cut;
      if (cut > dest_len_ + 1) {
        std::string parent = path.substr(0, cut - 1);
        const IoStatus made = EnsureDirectory(parent, dest_len_, dest_len_);
        if (made == IoStatus::kOk) {
          out = fs_.CreateOutput(path.c_str(), dest_len_, replace, &s);
        } else if (made == IoStatus::kLink) {
          s = made;
        }
      }
    }
    if (s == IoStatus::kExists && options_.ask_overwrite && cb_.replace(path.c_str()) != 0) {
      out = fs_.CreateOutput(path.c_str(), dest_len_, true, &s);
    }
    *status = s;
    return out;
  }

  int ExtractOne(const Member& m, uint64_t limit, std::string& path) {
    uint64_t offset = 0;
    bool local_encrypted = false;
    int code = reader_.DataOffset(archive_.layout, m, limit, &offset, &local_encrypted);
    const Shown n(m.name);
    if (code == kZipEndOfFile) {
      Say(cb_.print, "%.*s: unexpected end of file\n", n.len, n.text);
      return code;
    }
    if (code != kZipOk) {
      Say(cb_.print, "%.*s: bad local header, or overlaps the next member\n", n.len, n.text);
      damaged_ = true;
      return kZipOk;
    }
    if (local_encrypted) {
      Skip(m, "encrypted", &encrypted_);
      return kZipOk;
    }
    cb_.sound();
    std::unique_ptr<OutputFile> out;
    if (!options_.test_only) {
      IoStatus created = IoStatus::kOk;
      out = Create(path, &created);
      if (created == IoStatus::kDiskFull) return kZipDiskFull;
      if (!out) {
        Say(cb_.print, "%.*s: not written%s\n", n.len, n.text,
            created == IoStatus::kLink ? " (link in the destination)" : "");
        // An existing file kept on purpose is no warning.
        if (created != IoStatus::kExists) warned_ = true;
        return kZipOk;
      }
    }
    IoStatus write_status = IoStatus::kOk;
    auto sink = [&](const uint8_t* data, size_t len) {
      if (!out) return true;
      write_status = out->Write(data, len);
      return write_status == IoStatus::kOk;
    };
    MemberReader::Outcome outcome = reader_.Read(m, offset, out_.get(), kOutChunk, sink);
    if (out) {
      const IoStatus closed = out->Close();
      if (outcome == MemberReader::Outcome::kOk && closed != IoStatus::kOk) {
        outcome = MemberReader::Outcome::kSinkFailed;
        write_status = closed;
      }
    }
    if (outcome != MemberReader::Outcome::kOk && out) fs_.Remove(path.c_str(), dest_len_);
    switch (outcome) {
      case MemberReader::Outcome::kOk:
        ++written_;
        break;
      case MemberReader::Outcome::kDamaged:
        Say(cb_.print, "%.*s: bad CRC, size or compressed data\n", n.len, n.text);
        damaged_ = true;
        break;
      case MemberReader::Outcome::kTruncated:
        Say(cb_.print, "%.*s: unexpected end of file\n", n.len, n.text);
        return kZipEndOfFile;
      case MemberReader::Outcome::kNoMemory:
        return kZipNoMemory;
      case MemberReader::Outcome::kSinkFailed:
        Say(cb_.print, "%.*s: write error\n", n.len, n.text);
        return write_status == IoStatus::kDiskFull ? kZipDiskFull : kZipSevere;
    }
    if (cb_.service && cb_.service(path.c_str(), static_cast<uint32_t>(m.size)) != 0) {
      return kZipStopped;
    }
    return kZipOk;
  }

  FileSystem& fs_;
  const ZipKitOptions& options_;
  ZipKitCallbacks& cb_;
  const int include_count_;
  const char* const* include_;
  const int exclude_count_;
  const char* const* exclude_;
  OpenArchive archive_;
  Directory directory_;
  MemberRanges ranges_;
  MemberReader reader_;
  std::unique_ptr<uint8_t[]> out_;
  size_t dest_len_ = 0;
  uint64_t written_ = 0;
  bool matched_ = false;
  bool damaged_ = false;
  bool warned_ = false;
  bool encrypted_ = false;
  bool unsupported_ = false;
};

bool Complete(const ZipKitCallbacks* cb) { return cb && cb->print && cb->replace; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameUpper(const char* part, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == '\0' || Upper(part[i]) != name[i]) return false;
  }
  return name[n] == '\0';
}

}  // namespace

bool IsWindowsDeviceName(const char* part, size_t len) {
  // Windows drops trailing dots and blanks, then reads the stem before the
  // first dot, without its trailing blanks, as the name.
  while (len > 0 && (part[len - 1] == '.' || part[len - 1] == ' ')) --len;
  const void* dot = std::memchr(part, '.', len);
  size_t stem = dot ? static_cast<size_t>(static_cast<const char*>(dot) - part) : len;
  while (stem > 0 && part[stem - 1] == ' ') --stem;
  for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (SameUpper(part, stem, name)) return true;
  }
  if (stem < 4 || !(SameUpper(part, 3, "COM") || SameUpper(part, 3, "LPT"))) return false;
  // A digit, or a superscript one to three: as the ANSI byte of code page
  // 1252 or in UTF-8.
  const unsigned char* digit = reinterpret_cast<const unsigned char*>(part + 3);
  const auto superscript = [](unsigned char c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
  if (stem == 4) return (digit[0] >= '0' && digit[0] <= '9') || superscript(digit[0]);
  return stem == 5 && digit[0] == 0xC2 && superscript(digit[1]);
}

NameVerdict SanitizeMemberName(const char* name, size_t len, bool keep_paths, std::string* out) {
  out->clear();
  if (std::memchr(name, '\0', len)) return NameVerdict::kUnsafe;
  auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  size_t i = 0;
  // UNC root: two separators, a server and a share.
  if (len >= 2 && is_sep(name[0]) && is_sep(name[1])) {
    i = 2;
    for (int parts = 0; parts < 2 && i < len; ++parts) {
      while (i < len && !is_sep(name[i])) ++i;
      while (i < len && is_sep(name[i])) ++i;
    }
  } else if (len >= 2 && name[1] == ':' &&
             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    i = 2;  // drive root or drive-relative name
  }
  while (i < len) {
    while (i < len && is_sep(name[i])) ++i;
    const size_t start = i;
    while (i < len && !is_sep(name[i])) ++i;
    const size_t part = i - start;
    if (part == 0 || (part == 1 && name[start] == '.') ||
        (part == 2 && name[start] == '.' && name[start + 1] == '.')) {
      continue;
    }
    if (std::memchr(name + start, ':', part) || IsWindowsDeviceName(name + start, part)) {
      out->clear();
      return NameVerdict::kUnsafe;
    }
    if (!keep_paths) out->clear();
    if (!out->empty()) out->push_back('/');
    out->append(name + start, part);
  }
  if (!keep_paths && len > 0 && is_sep(name[len - 1])) out->clear();
  return out->empty() ? NameVerdict::kEmpty : NameVerdict::kSafe;
}

int ProcessArchive(FileSystem& fs, int include_count, const char* const* include, int exclude_count,
                   const char* const* exclude, const ZipKitOptions* options,
                   ZipKitCallbacks* callbacks) {
  if (!Complete(callbacks) || !options) return kZipSevere;
  if (!options->archive || !*options->archive) return kZipNotFound;
  ZipKitCallbacks& cb = *callbacks;
  ZipKitSoundFn sound = cb.sound;
  if (!cb.sound) cb.sound = NoSound;
  int code = kZipOk;
  {
    Job job(fs, *options, cb, include_count, include, exclude_count, exclude);
    code = job.Run();
  }
  cb.sound = sound;
  return code;
}

int MemberToMemory(FileSystem& fs, const char* archive_path, const char* member_name,
                   ZipKitCallbacks* callbacks, ZipKitBuffer* buffer) {
  if (!Complete(callbacks)) return kZipSevere;
  if (!buffer) return 0;
  buffer->data = nullptr;
  buffer->length = 0;
  if (!archive_path || !member_name) return 0;
  OpenArchive archive;
  if (Open(fs, archive_path, &archive) != kZipOk) return 0;
  Directory directory;
  MemberReader reader;
  MemberRanges ranges;
  if (!directory.Init(archive.file.get(), archive.layout) || !reader.Init(archive.file.get()) ||
      ranges.Build(archive.file.get(), archive.layout) == kZipNoMemory) {
    return 0;
  }
  Member m;
  for (;;) {
    bool have = false;
    if (directory.Next(&m, &have) != kZipOk || !have) return 0;
    if (m.name == member_name) break;
  }
  if (m.IsDirectory() || m.IsEncrypted() || !m.MethodSupported() || m.size >= 0xFFFFFFFFu) return 0;
  if (m.method == kMethodDeflate && m.size > m.compressed * kMaxDeflateRatio + 1024) return 0;
  uint64_t offset = 0;
  uint64_t limit = 0;
  bool local_encrypted = false;
  if (!ranges.Limit(LocalStart(archive.layout, m), &limit) ||
      reader.DataOffset(archive.layout, m, limit, &offset, &local_encrypted) != kZipOk || local_encrypted) {
    return 0;
  }
  if (m.method == kMethodStored && m.compressed != m.size) return 0;
  const size_t size = static_cast<size_t>(m.size);
  if (size != m.size || size + 1 == 0) return 0;
  std::unique_ptr<char, decltype(&free)> block(static_cast<char*>(malloc(size + 1)), &free);
  if (!block) return 0;
  size_t filled = 0;
  // Inflate writes into the block itself; stored data are copied into it.
  auto sink = [&](const uint8_t* data, size_t len) {
    if (len > size - filled) return false;
    if (data != reinterpret_cast<uint8_t*>(block.get()) + filled) std::memcpy(block.get() + filled, data, len);
    filled += len;
    return true;
  };
  // One byte of room past the member lets inflate show a member longer than claimed.
  if (reader.Read(m, offset, reinterpret_cast<uint8_t*>(block.get()), size + 1, sink) !=
      MemberReader::Outcome::kOk) {
    return 0;
  }
  block.get()[size] = '\0';
  if (callbacks->service && callbacks->service(member_name, static_cast<uint32_t>(size)) != 0) return 0;
  buffer->length = static_cast<uint32_t>(size);
  buffer->data = block.release();
  return 1;
}

}  // namespace zipkit

extern "C" int ZipKitProcessArchive(int include_count, const char* const* include, int exclude_count,
                                    const char* const* exclude, const ZipKitOptions* options,
                                    ZipKitCallbacks* callbacks) {
  // Names, folder lists and member ranges are the only allocations that can
  // throw; nothing is thrown across the C interface.
  try {
    std::unique_ptr<zipkit::FileSystem> fs = zipkit::NewPlatformFileSystem();
    if (!fs) return kZipNoMemory;
    return zipkit::ProcessArchive(*fs, include_count, include, exclude_count, exclude, options, callbacks);
  } catch (...) {
    return kZipNoMemory;
  }
}

extern "C" int ZipKitMemberToMemory(const char* archive, const char* member, ZipKitCallbacks* callbacks,
                                    ZipKitBuffer* buffer) {
  try {
    std::unique_ptr<zipkit::FileSystem> fs = zipkit::NewPlatformFileSystem();
    if (!fs) {
      if (buffer) *buffer = ZipKitBuffer{0, nullptr};
      return 0;
    }
    return zipkit::MemberToMemory(*fs, archive, member, callbacks, buffer);
  } catch (...) {
    if (buffer) buffer->data = nullptr;  // the block's owner already freed it
    return 0;
  }
}
