/*
 * Builds ZIP archives field by field in a string, so that a test can also set values an ordinary
 * writer would not produce. Build goes through the entries once, appending each local header and
 * body while it collects the matching directory entries, then adds the directory and the end
 * records. The Stored helpers are a second, plainer route for archives whose members share bytes,
 * where the offsets are worked out by hand.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace ziptest {
namespace {

// Writes the low byte first and drops all above 16 bits, so a longer length or count wraps around.
void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
// The low half goes first: 0x04034b50 becomes the bytes 50 4B 03 04, which begin with "PK".
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Put64(std::string* s, uint64_t v) {
  Put32(s, static_cast<uint32_t>(v));
  Put32(s, static_cast<uint32_t>(v >> 32));
}

std::string Deflate(const std::string& data) {
  z_stream zs = {};
  // Negative window bits give a raw deflate stream without zlib's header and checksum, the form
  // ZIP members use.
  if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // Room for the worst case lets a single deflate call finish, so any result but Z_STREAM_END is
  // an error.
  std::string out(deflateBound(&zs, data.size()) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

Entry File(const std::string& name, const std::string& data, uint16_t method) {
  Entry e;
  e.name = name;
  e.data = data;
  e.method = method;
  return e;
}

Entry Dir(const std::string& name) {
  Entry e;
  e.name = name;
  e.method = 0;
  // The high half is the Unix mode of a folder, the low half the DOS folder attribute. The name is
  // taken as given, so the caller supplies the closing '/'.
  e.external = (040755u << 16) | 0x10;
  return e;
}

Entry Symlink(const std::string& name, const std::string& target) {
  // The target path is the member's data, and the mode in the high half marks it as a link.
  Entry e = File(name, target, 0);
  e.external = 0120777u << 16;
  return e;
}

std::string Noise(size_t len, uint32_t seed) {
  std::string s(len, '\0');
  // Adding 1 makes seed 0 start from 1; a state of zero would stay zero through the shifts below.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

std::string Build(const std::vector<Entry>& entries, const Layout& layout) {
  std::string out = layout.prefix;
  std::vector<std::string> centrals;
  // Offsets count from the end of the prefix: behind a 100-byte prefix the first member has offset
  // 0 although it starts at byte 100.
  const uint64_t base = layout.prefix.size();
  for (const Entry& e : entries) {
    std::string body = e.method == 8 ? Deflate(e.data) : e.data;
    if (e.corrupt_data && !body.empty()) {
      // Changes every seventh byte from a third of the way in, for 30 bytes those at 10, 17 and
      // 24. The length stays the same, and the CRC below is taken from the undamaged data.
      for (size_t i = body.size() / 3; i < body.size(); i += 7) body[i] = static_cast<char>(body[i] ^ 0x5A);
    }
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                     static_cast<uInt>(e.data.size()))) ^ e.crc_xor;
    // Signed arithmetic lets the claimed size fall below the real one; the compressed size stays
    // true.
    const uint64_t size = static_cast<uint64_t>(static_cast<int64_t>(e.data.size()) + e.size_delta);
    const uint64_t csize = body.size();
    const uint64_t offset = out.size() - base;
    // Bit 3 says that a data descriptor follows the data, bit 11 that the name is UTF-8.
    const uint16_t flags = static_cast<uint16_t>(e.flags | (e.descriptor ? 0x0008 : 0) | 0x0800);
    const uint16_t central_flags = static_cast<uint16_t>(flags | e.central_flags);
    const uint16_t version = e.zip64 ? 45 : 20;

    std::string local;
    Put32(&local, 0x04034b50);
    Put16(&local, version);
    Put16(&local, flags);
    Put16(&local, e.method);
    Put16(&local, 0x6000);  // 12:00
    Put16(&local, 0x5A21);  // 2025-01-01
    std::string local_extra;
    if (e.zip64) {
      Put16(&local_extra, 0x0001);
      // Two 8-byte values, uncompressed size first; the descriptor below has them the other way
      // round.
      Put16(&local_extra, 16);
      Put64(&local_extra, e.descriptor ? 0 : size);
      Put64(&local_extra, e.descriptor ? 0 : csize);
    }
    Put32(&local, e.descriptor ? 0 : crc);
    // ZIP64 takes precedence over the descriptor: with both set, this field is all ones and the
    // zeros stand in the extra field.
    Put32(&local, e.zip64 ? 0xFFFFFFFFu : e.descriptor ? 0 : static_cast<uint32_t>(csize));
    Put32(&local, e.zip64 ? 0xFFFFFFFFu : e.descriptor ? 0 : static_cast<uint32_t>(size));
    Put16(&local, static_cast<uint32_t>(e.name.size()));
    Put16(&local, static_cast<uint32_t>(local_extra.size()));
    out += local + e.name + local_extra + body;
    if (e.descriptor) {
      std::string d;
      Put32(&d, 0x08074b50);
      Put32(&d, crc);
      if (e.zip64) {
        Put64(&d, csize);
        Put64(&d, size);
      } else {
        Put32(&d, static_cast<uint32_t>(csize));
        Put32(&d, static_cast<uint32_t>(size));
      }
      out += d;
    }

    std::string extra;
    if (e.zip64) {
      Put16(&extra, 0x0001);
      // Three 8-byte values, since the directory entry also carries the offset.
      Put16(&extra, 24);
      Put64(&extra, size);
      Put64(&extra, csize);
      Put64(&extra, offset);
    }
    std::string central;
    Put32(&central, 0x02014b50);
    Put16(&central, e.made_by);
    Put16(&central, version);
    Put16(&central, central_flags);
    Put16(&central, e.method);
    Put16(&central, 0x6000);
    Put16(&central, 0x5A21);
    // The directory holds the CRC and sizes even when the local header leaves them to a
    // descriptor.
    Put32(&central, crc);
    Put32(&central, e.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(csize));
    Put32(&central, e.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
    Put16(&central, static_cast<uint32_t>(e.name.size()));
    Put16(&central, static_cast<uint32_t>(extra.size()));
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put32(&central, e.external);
    Put32(&central, e.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(offset));
    central += e.name + extra;
    // Copies are identical and point to the same local header; with 0 the member is in the archive
    // but not in the directory.
    for (int copy = 0; copy < e.central_copies; ++copy) centrals.push_back(central);
  }
  if (layout.central_reversed) std::reverse(centrals.begin(), centrals.end());
  std::string central;
  for (const std::string& c : centrals) central += c;
  const uint64_t dir_offset = out.size() - base;
  out += central;
  const uint64_t count = centrals.size() + static_cast<uint64_t>(layout.claimed_extra);
  if (layout.zip64_end) {
    const uint64_t record = out.size() - base;
    Put32(&out, 0x06064b50);
    // The length of the rest of the record, without the signature and this field: 2 + 2 + 4 + 4 +
    // 4 * 8 = 44.
    Put64(&out, 44);
    Put16(&out, 45);
    Put16(&out, 45);
    Put32(&out, 0);
    Put32(&out, 0);
    Put64(&out, count);
    Put64(&out, count);
    Put64(&out, central.size());
    Put64(&out, dir_offset);
    Put32(&out, 0x07064b50);
    Put32(&out, 0);
    // The locator gives the offset of the ZIP64 record, which is why it was noted before the
    // record was written.
    Put64(&out, record);
    Put32(&out, 1);
  }
  Put32(&out, 0x06054b50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, layout.zip64_end ? 0xFFFF : static_cast<uint32_t>(count));
  Put16(&out, layout.zip64_end ? 0xFFFF : static_cast<uint32_t>(count));
  Put32(&out, layout.zip64_end ? 0xFFFFFFFFu : static_cast<uint32_t>(central.size()));
  Put32(&out, layout.zip64_end ? 0xFFFFFFFFu : static_cast<uint32_t>(dir_offset));
  Put16(&out, static_cast<uint32_t>(layout.comment.size()));
  out += layout.comment;
  return out;
}

}  // namespace ziptest

namespace ziptest {

namespace {

// A stored member's local header and name; an empty name leaves the name to
// the directory entry.
std::string StoredHeader(const std::string& name, const std::string& data) {
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  std::string h;
  Put32(&h, 0x04034b50);
  Put16(&h, 20);
  Put16(&h, 0x0800);
  Put16(&h, 0);
  Put16(&h, 0x6000);
  Put16(&h, 0x5A21);
  Put32(&h, crc);
  Put32(&h, static_cast<uint32_t>(data.size()));
  Put32(&h, static_cast<uint32_t>(data.size()));
  Put16(&h, static_cast<uint32_t>(name.size()));
  Put16(&h, 0);
  return h + name;
}

std::string StoredCentral(const std::string& name, const std::string& data, uint64_t offset) {
  // Built with the directory's name, so the name length copied from it is right even where the
  // member's own local header has no name.
  const std::string h = StoredHeader(name, data);
  std::string central;
  Put32(&central, 0x02014b50);
  Put16(&central, 0x0314);
  // Both headers hold these 26 bytes in the same order; the cut skips the 4-byte signature and
  // stops before the name at byte 30.
  central += h.substr(4, 26);         // version needed .. extra length
  Put16(&central, 0);                 // comment
  Put16(&central, 0);                 // disk
  Put16(&central, 0);                 // internal attributes
  Put32(&central, 0100644u << 16);
  Put32(&central, static_cast<uint32_t>(offset));
  return central + name;
}

// The directory and end record after the members in `out`.
void AppendDirectory(std::string* out, const std::string& central, size_t entries) {
  // Has to be read before the directory is appended. Offsets count from the start of the string,
  // as there is no prefix here.
  const uint64_t dir_offset = out->size();
  *out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries));
  Put16(out, static_cast<uint32_t>(entries));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, static_cast<uint32_t>(dir_offset));
  Put16(out, 0);
}

// "ok.txt", then "edge.txt" whose local header holds no name, so that the
// directory alone gives its exact end, then "next.txt". With `overlap`
// edge.txt's data end with the first byte of next.txt's local header.
std::string EdgeToEdge(bool overlap) {
  const std::string next = StoredHeader("next.txt", "after") + "after";
  // The header then claims five bytes while four are written; the fifth is the 'P' that opens the
  // next header, and the CRC covers it.
  const std::string edge_data = overlap ? "edge" + next.substr(0, 1) : "edge";
  std::string out = StoredHeader("ok.txt", "plain") + "plain";
  const uint64_t edge_at = out.size();
  out += StoredHeader("", edge_data) + "edge";
  const uint64_t next_at = out.size();
  out += next;
  AppendDirectory(&out,
                  StoredCentral("ok.txt", "plain", 0) + StoredCentral("edge.txt", edge_data, edge_at) +
                      StoredCentral("next.txt", "after", next_at),
                  3);
  return out;
}

}  // namespace

std::string QuotedMembers(const Entry& first, int count, const std::string& kernel) {
  // Built from the end: each member's data are all that follows its header.
  struct Quoted {
    std::string name, header, data;
  };
  std::vector<Quoted> members(static_cast<size_t>(count));
  // Holds the finished bytes from the member after the current one to the end. With a kernel of
  // 5000 bytes and 20 members, q19 has 5000 bytes of data, and q18 has 5033, as q19's header and
  // name take 33.
  std::string tail = kernel;
  for (int i = count - 1; i >= 0; --i) {
    Quoted& q = members[static_cast<size_t>(i)];
    q.name = "q" + std::to_string(i);
    q.data = tail;
    q.header = StoredHeader(q.name, q.data);
    tail = q.header + tail;
  }
  std::string out = StoredHeader(first.name, first.data) + first.data;
  std::string central = StoredCentral(first.name, first.data, 0);
  uint64_t at = out.size();
  for (const Quoted& q : members) {
    central += StoredCentral(q.name, q.data, at);
    // Moves on by the header alone, because the next member starts at the first data byte of this
    // one.
    at += q.header.size();
  }
  out += tail;
  AppendDirectory(&out, central, members.size() + 1);
  return out;
}

std::vector<SharedBytes> SharedBytesArchives() {
  const Entry ok = File("ok.txt", "plain");
  Entry twice = File("twice.txt", "one local header, two directory entries");
  twice.central_copies = 2;
  // A megabyte of zeros deflates to very little, so 50 entries on it claim far more output than
  // the archive's size suggests.
  Entry fifty = File("zeros.bin", std::string(1 << 20, '\0'));
  fifty.central_copies = 50;
  std::string long_header = Build({File("long.txt", "x", 0), ok});
  // The member takes 30 + 8 + 1 = 39 bytes, where the next one starts, but its header now claims
  // 78 before the data. Its directory entry is unchanged.
  long_header[28] = 40;  // the first local header's extra length
  return {
      {"two directory entries on one local header", Build({ok, twice}), 2, {"twice.txt"}},
      {"a deflated member named by 50 directory entries", Build({ok, fifty}), 50, {"zeros.bin"}},
      {"members whose data quote the next member's header", QuotedMembers(ok, 20, Noise(5000, 3)), 20,
       {"q0", "q19"}},
      {"a local header longer than the room before the next member", long_header, 1, {"long.txt"}},
      {"a local header on the last byte of the member before it", EdgeToEdge(true), 2, {"edge.txt", "next.txt"}},
      {"a local header right after the last byte of the member before it", EdgeToEdge(false), 0,
       {"edge.txt", "next.txt"}},
  };
}

}  // namespace ziptest
