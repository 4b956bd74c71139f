// Command-line driver of the unzip kit, for tests, fuzz repros and the
// benchmark:
//   zipkit list ARCHIVE            one line per member, then "members N"
//   zipkit extract ARCHIVE DEST    extracts (overwriting), messages on stderr
//   zipkit cat ARCHIVE MEMBER      writes one member to standard output
// The exit status is the kit's result code (cat: 0 read, 1 not read).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zipkit.h"

namespace {

uint32_t PrintToStderr(const char* text, uint32_t length) {
  fwrite(text, 1, length, stderr);
  return length;
}

int AlwaysReplace(const char*) { return 1; }

void PrintMember(uint32_t size, uint32_t compressed, int32_t factor, uint32_t month, uint32_t day,
                 uint32_t year, uint32_t hour, uint32_t minute, const char* name, const char* method,
                 uint32_t crc, char encrypted_mark, char kind_mark) {
  printf("%c%c %10u %10u %4d%% %-6s %04u-%02u-%02u %02u:%02u %08x %s\n", kind_mark, encrypted_mark, size,
         compressed, factor, method, year, month, day, hour, minute, crc, name);
}

int Usage() {
  fprintf(stderr, "usage: zipkit list ARCHIVE | extract ARCHIVE DEST | cat ARCHIVE MEMBER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  ZipKitCallbacks callbacks = {};
  callbacks.print = PrintToStderr;
  callbacks.replace = AlwaysReplace;
  ZipKitOptions options = {};
  options.archive = argv[2];
  options.dir_mode = 1;
  options.overwrite = 1;
  if (std::strcmp(argv[1], "list") == 0 && argc == 3) {
    callbacks.message = PrintMember;
    options.verbose_list = 1;
    const int code = ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &callbacks);
    printf("members %u\n", callbacks.member_count);
    return code;
  }
  if (std::strcmp(argv[1], "extract") == 0 && argc == 4) {
    options.dest_dir = argv[3];
    return ZipKitProcessArchive(0, nullptr, 0, nullptr, &options, &callbacks);
  }
  if (std::strcmp(argv[1], "cat") == 0 && argc == 4) {
    ZipKitBuffer buffer = {};
    if (ZipKitMemberToMemory(argv[2], argv[3], &callbacks, &buffer) != 1) return 1;
    const bool ok = fwrite(buffer.data, 1, buffer.length, stdout) == buffer.length;
    free(buffer.data);
    return ok ? 0 : 1;
  }
  return Usage();
}
