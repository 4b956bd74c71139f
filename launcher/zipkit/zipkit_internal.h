// Inner entry points of the unzip kit, for tests and the fuzzer.
#pragma once

#include <string>

#include "zipkit.h"
#include "zipkit_fs.h"

namespace zipkit {

enum class NameVerdict { kSafe, kEmpty, kUnsafe };

// Turns a member name into a relative path below the destination, with '/'
// between its parts: backslashes count as separators, drive ("C:") and UNC
// ("//server/share/") roots and leading separators are dropped, and so are
// empty, "." and ".." parts. A part holding ':' (a drive or a Windows stream
// name), a part that Windows reads as a device (IsWindowsDeviceName) or a NUL
// makes the name unsafe, on every platform. With `keep_paths` false only the
// last part is kept.
NameVerdict SanitizeMemberName(const char* name, size_t len, bool keep_paths, std::string* out);

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 and LPT0-LPT9 (and COM or LPT
// with a superscript 1, 2 or 3), in any case, with or without an extension,
// with trailing dots or blanks: Windows opens the device for such a name in
// any folder.
bool IsWindowsDeviceName(const char* part, size_t len);

int ProcessArchive(FileSystem& fs, int include_count, const char* const* include,
                   int exclude_count, const char* const* exclude, const ZipKitOptions* options,
                   ZipKitCallbacks* callbacks);

int MemberToMemory(FileSystem& fs, const char* archive, const char* member,
                   ZipKitCallbacks* callbacks, ZipKitBuffer* buffer);

}  // namespace zipkit
