// Writes ZIP archives for tests, with the faults and layouts a test needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;
  std::string data;
  uint16_t method = 8;            // 0 stored, 8 deflate, others written stored but labelled
  bool descriptor = false;        // sizes and CRC only in a data descriptor
  bool zip64 = false;             // 32-bit fields all ones, values in ZIP64 extra fields
  uint16_t flags = 0;             // added to the flags of both headers (1 = encrypted)
  uint16_t central_flags = 0;     // added to the directory entry's flags only
  uint16_t made_by = 0x0314;      // host and version; 0x0314 is a Unix host
  uint32_t external = 0100644u << 16;
  uint32_t crc_xor = 0;           // stored CRC-32 differs from the data's
  int64_t size_delta = 0;         // stored uncompressed size differs by this much
  bool corrupt_data = false;      // compressed bytes damaged after compression
  int central_copies = 1;         // directory entries that name this local header
};

Entry File(const std::string& name, const std::string& data, uint16_t method = 8);
Entry Dir(const std::string& name);
Entry Symlink(const std::string& name, const std::string& target);

struct Layout {
  bool zip64_end = false;         // ZIP64 end record and locator
  std::string comment;
  std::string prefix;             // bytes in front of the archive (a program stub)
  bool central_reversed = false;  // directory entries in the reverse order of the members
  int claimed_extra = 0;          // the end record counts this many entries more
};

std::string Build(const std::vector<Entry>& entries, const Layout& layout = {});

// Stored member `first` (an ordinary one), then `count` stored members of
// which each one's data are the local headers and data of all the members
// after it, ending in `kernel`: every member's data quote the next one's
// header, so each byte is written many times over.
std::string QuotedMembers(const Entry& first, int count, const std::string& kernel);

// The shapes of archives whose members share bytes, each beside a sound
// member "ok.txt" that holds "plain": two directory entries on one local
// header; one deflated member named by 50 entries; 20 members whose data
// quote the next member's header; a local header longer than the room
// before the next member (which the directory alone cannot show); a local
// header that starts on the last byte of the member before it. And the
// neighbour of the last one, which shares nothing: a local header right
// after the last byte of the member before it.
struct SharedBytes {
  const char* what;
  std::string bytes;
  size_t overlapping;                 // members that share bytes; 0 = a sound archive
  std::vector<std::string> members;   // names of some of them; with 0, the members besides ok.txt
};
std::vector<SharedBytes> SharedBytesArchives();

// Bytes that compress poorly and differ per seed.
std::string Noise(size_t len, uint32_t seed);

}  // namespace ziptest
