// The system libraries that tarnwick.dll imports, and how.
//
// The import directory is part of the library's contract: Windows binds all
// of these when the JVM loads the library, whichever natives the Java side
// calls later. The linker names an import only when something refers to it;
// the natives refer to every library and to three of the four automation
// functions imported by ordinal (see oleaut32_ordinals.def). The fourth,
// SysFreeString (ordinal 6), has no caller: the strings the automation
// natives make are freed by VariantClear, so it is referred to here.
#include <windows.h>
#include <oleauto.h>

namespace {

// Kept although nothing reads it, so that the reference stays.
__attribute__((used)) const void* const kImportedEntryPoints[] = {
    reinterpret_cast<const void*>(&SysFreeString),  // oleaut32, ordinal 6
};

}  // namespace
