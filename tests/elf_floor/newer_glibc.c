// A library that needs a glibc newer than 2.17 (explicit_bzero came with
// 2.25): check_elf.sh must name the version and the symbol.
#include <string.h>

__attribute__((visibility("default"))) void WipeWithNewerGlibc(char* data, unsigned long size) {
  explicit_bzero(data, size);
}
