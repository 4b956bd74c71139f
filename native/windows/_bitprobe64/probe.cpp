// The probe of _bitprobe64.dll: whether Windows is 64-bit, told to a 32-bit
// process. GetSystemWow64DirectoryA is an ordinary import, so on a Windows
// that lacks the function only this library fails to load.
#include <windows.h>

#include "bitprobe.h"
#include "wow64_directory.h"

namespace bitprobe {

Wow64DirectoryFn wow64_directory = nullptr;

}  // namespace bitprobe

extern "C" int Is64Bit() {
  const bitprobe::Wow64DirectoryFn query =
      bitprobe::wow64_directory != nullptr ? bitprobe::wow64_directory : &GetSystemWow64DirectoryA;
  char directory[512];
  if (query(directory, sizeof(directory)) != 0) return 1;
  // 32-bit Windows has no WOW64 directory and answers ERROR_CALL_NOT_IMPLEMENTED.
  return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED ? 0 : 2;
}
