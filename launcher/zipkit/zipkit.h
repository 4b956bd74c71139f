// The unzip kit: reads ZIP archives (stored and Deflate members, data
// descriptors, ZIP64) with zlib's inflate and writes them below a destination
// folder. Two calls: one archive listed or extracted, one member into memory.
//
// Nothing is kept between calls. Memory use is a few fixed buffers and 16
// bytes per member (where each member's bytes lie); only the member-to-memory
// call allocates as much as the member it returns.
#pragma once

#include <cstdint>

extern "C" {

// Result codes of both calls.
enum ZipKitCode : int {
  kZipOk = 0,
  kZipWarning = 1,        // completed; some members were skipped (unsafe name or
                          // device name, symbolic link entry, a link in the
                          // destination, encrypted, unsupported method, not creatable)
  kZipArchiveError = 2,   // went on past damaged members (CRC, size, bad data,
                          // bytes shared with another member or the directory)
  kZipSevere = 3,         // could not start (incomplete callbacks) or could not go
                          // on (damaged directory: fewer entries than claimed)
  kZipNoMemory = 4,
  kZipNotFound = 9,       // no archive name, missing file, or not a ZIP archive
  kZipNoMatch = 11,       // the include list named no member of the archive
  kZipDiskFull = 50,
  kZipEndOfFile = 51,     // the archive ends before what its directory describes
  kZipStopped = 80,       // the service callback asked to stop
  kZipAllUnsupported = 81,
  kZipBadPassword = 82,   // encrypted members only, none extracted (no decryption)
};

// The option record: 15 switches, then two texts. The kit honours
// `test_only`, `verbose_list`, `dir_mode` (0 drops member paths, any other
// value recreates them with "../" parts removed: parts that climb out are
// never kept), `overwrite` and `ask_overwrite` (then the replace callback
// decides); the other switches are accepted and have no effect.
struct ZipKitOptions {
  int32_t newer_only;
  int32_t blanks_to_underscore;
  int32_t ask_overwrite;
  int32_t quiet;
  int32_t to_print;
  int32_t test_only;
  int32_t verbose_list;
  int32_t freshen;
  int32_t show_comment;
  int32_t dir_mode;
  int32_t overwrite;
  int32_t convert_eol;
  int32_t zipinfo_list;
  int32_t ignore_case;
  int32_t restore_security;
  const char* archive;
  const char* dest_dir;
};

typedef uint32_t (*ZipKitPrintFn)(const char* text, uint32_t length);
typedef void (*ZipKitSoundFn)(void);
typedef int (*ZipKitReplaceFn)(const char* file_name);
typedef int (*ZipKitPasswordFn)(char* buffer, int size, const char* prompt, const char* member);
// One listed member: sizes, compression factor (percent saved), date and
// time, name, method text, CRC-32, an encryption mark ('E' or ' ') and a kind
// mark ('d' directory, 'l' symbolic link, '-' file).
typedef void (*ZipKitMessageFn)(uint32_t size, uint32_t compressed, int32_t factor, uint32_t month,
                                uint32_t day, uint32_t year, uint32_t hour, uint32_t minute,
                                const char* name, const char* method, uint32_t crc,
                                char encrypted_mark, char kind_mark);
typedef int (*ZipKitServiceFn)(const char* path, uint32_t size);

// The callback record: six entries, then five fields that a listing fills.
// `print` and `replace` are required. `sound` is called before each file
// member is written. `service` is called after each file member written (or
// found damaged in its data), never for a directory or a skipped member; a
// non-zero answer stops the call
// with kZipStopped. The kit does not decrypt, so it never asks `password`.
struct ZipKitCallbacks {
  ZipKitPrintFn print;
  ZipKitSoundFn sound;
  ZipKitReplaceFn replace;
  ZipKitPasswordFn password;
  ZipKitMessageFn message;
  ZipKitServiceFn service;
  uint32_t total_compressed;    // low 32 bits
  uint32_t total_uncompressed;  // low 32 bits
  int32_t compression_factor;   // percent saved over all members
  uint32_t member_count;        // directory entries included
  uint16_t comment_length;
};

struct ZipKitBuffer {
  uint32_t length;
  char* data;  // malloc'ed by the kit: the member and a NUL; the caller frees it
};

// Lists (`verbose_list` != 0) or extracts one archive. The include and
// exclude lists hold exact member names; empty lists select every member.
int ZipKitProcessArchive(int include_count, const char* const* include, int exclude_count,
                         const char* const* exclude, const ZipKitOptions* options,
                         ZipKitCallbacks* callbacks);

// Reads member `member` (exact name) of `archive` into a new block. Answers 1
// when the block holds the whole member, 0 when the member was not read
// (`data` then null), 3 when the callback record is incomplete.
int ZipKitMemberToMemory(const char* archive, const char* member, ZipKitCallbacks* callbacks,
                         ZipKitBuffer* buffer);

}  // extern "C"
