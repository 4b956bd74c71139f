// The system libraries that tarnwick.dll imports, and how.
//
// The import directory is part of the library's contract: Windows binds all
// of these when the JVM loads the library, whichever natives the Java side
// calls later. The linker names a library only when something refers to
// it, so this table refers to one entry point of each library that the
// natives call, and to the four automation functions that are imported by
// ordinal (see oleaut32_ordinals.def). An entry may go once a native calls
// its function; kernel32 and user32 have such callers already.
#include <windows.h>
#include <lm.h>
#include <oleauto.h>

namespace {

// Kept although nothing reads it, so that the references stay.
__attribute__((used)) const void* const kImportedEntryPoints[] = {
    reinterpret_cast<const void*>(&AddFontResourceA),     // gdi32
    reinterpret_cast<const void*>(&RegOpenKeyExA),        // advapi32
    reinterpret_cast<const void*>(&CoCreateInstance),     // ole32
    reinterpret_cast<const void*>(&SysAllocString),       // oleaut32, ordinal 2
    reinterpret_cast<const void*>(&SysFreeString),        // oleaut32, ordinal 6
    reinterpret_cast<const void*>(&VariantInit),          // oleaut32, ordinal 8
    reinterpret_cast<const void*>(&VariantClear),         // oleaut32, ordinal 9
    reinterpret_cast<const void*>(&GetFileVersionInfoA),  // version
    reinterpret_cast<const void*>(&NetApiBufferFree),     // netapi32
};

}  // namespace
