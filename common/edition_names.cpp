/*
 * Turns a Windows product type number into the edition text that goes with it, in one of two
 * wordings, and tells whether the matching row carries the home flag. One constant table holds
 * both wordings side by side, and the lookup scans it from the top for an equal type. A type
 * without a row and a row without text in the asked wording end in the same fallback text, with
 * the home flag false. The returned pointers refer to string constants, so callers neither free
 * nor change them.
 */
#include "edition_names.h"

namespace editions {
namespace {

// One product type with its text in either wording. The texts end in a blank, as the fallback text
// does, so whatever follows can be joined on directly; a new row has to keep that blank to read
// like the others.
struct EditionRow {
  std::uint32_t type;
  const char* windows10;  // null: unrecognised in that wording
  // Null from type 104 to type 133, so those types have a name only in the Windows 10 wording.
  const char* vista;
  // Data of its own, not worked out from the text: type 2 has true, while type 101 reads "Home "
  // in the Windows 10 wording and has false. Changing a name therefore leaves the flag as it was.
  bool home;
};

// Each type has one row. The numbers have gaps, 19 and 34 for example, so a type cannot serve as
// an index into the array and has to be compared with the type field. The rows stand in ascending
// order, but the lookup does not depend on it. If a type were entered twice, only the upper row
// would be found.
const EditionRow kEditionNameTable[] = {
    {0, "Edizione non definita ", "Edizione non definita ", false},
    {1, "Ultimate ", "Ultimate Edition ", false},
    {2, "Home Basic ", "Home Basic Edition ", true},
    {3, "Home Premium ", "Home Premium Edition ", true},
    {4, "Enterprise ", "Enterprise Edition ", false},
    {5, "Home Basic N ", "Home Basic N ", true},
    {6, "Business ", "Business Edition ", false},
    {7, "Server Standard ", "Standard Edition ", false},
    {8, "Server Datacenter (full installation) ", "Server Datacenter (full installation) ", false},
    {9, "Windows Small Business Server ", "Small Business Server ", false},
    {10, "Server Enterprise (full installation) ", "Server Enterprise (full installation) ", false},
    {11, "Starter ", "Starter Edition ", false},
    {12, "Server Datacenter (core installation) ", "Server Datacenter (core installation) ", false},
    {13, "Server Standard (core installation) ", "Standard Edition (core installation) ", false},
    {14, "Server Enterprise (core installation) ", "Server Enterprise (core installation) ", false},
    {15, "Server Enterprise for Itanium-based Systems ", "Server Enterprise for Itanium-based Systems ", false},
    {16, "Business N ", "Business N Edition ", false},
    {17, "Web Server (full installation) ", "Web Server Edition ", false},
    {18, "HPC Edition ", "Cluster Server Edition ", false},
    {20, "Storage Server Express ", "Storage Server Express ", false},
    {21, "Storage Server Standard ", "Storage Server Standard ", false},
    {22, "Storage Server Workgroup ", "Storage Server Workgroup ", false},
    {23, "Storage Server Enterprise ", "Storage Server Enterprise ", false},
    {24, "Windows Server 2008 for Windows Essential Server Solutions ",
     "Windows Server 2008 for Windows Essential Server Solutions ", false},
    {25, "Small Business Server Premium ", "Small Business Server Premium Edition ", false},
    {26, "Home Premium N ", "Home Premium N ", true},
    {27, "Enterprise N ", "Enterprise N ", false},
    {28, "Ultimate N ", "Ultimate N Edition ", false},
    {29, "Web Server (core installation) ", "Web Server (core installation) ", false},
    {30, "Windows Essential Business Server Management Server ",
     "Windows Essential Business Server Management Server ", false},
    {31, "Windows Essential Business Server Security Server ", "Windows Essential Business Server Security Server ",
     false},
    {32, "Windows Essential Business Server Messaging Server ",
     "Windows Essential Business Server Messaging Server ", false},
    {33, "Server Foundation ", "Server Foundation ", false},
    {35, "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions ",
     "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions ", false},
    {36, "Server Standard without Hyper-V ", "Server Standard without Hyper-V (full installation) ", false},
    {37, "Server Datacenter without Hyper-V (full installation) ",
     "Server Datacenter without Hyper-V (full installation) ", false},
    {38, "Server Enterprise without Hyper-V (full installation) ",
     "Server Enterprise without Hyper-V (full installation) ", false},
    {39, "Server Datacenter without Hyper-V (core installation) ",
     "Server Datacenter without Hyper-V (core installation) ", false},
    {40, "Server Standard without Hyper-V (core installation) ",
     "Server Standard without Hyper-V (core installation) ", false},
    {41, "Server Enterprise without Hyper-V (core installation) ",
     "Server Enterprise without Hyper-V (core installation) ", false},
    {42, "Hyper-V Server ", "Hyper-V Server ", false},
    {47, "Starter N ", "Starter N Edition ", false},
    {48, "Pro ", "Professional ", false},
    {49, "Pro N ", "Professional N ", false},
    {56, "Windows MultiPoint Server ", "Windows MultiPoint Server ", false},
    {66, "Not supported ", "Not supported ", false},
    {67, "Not supported ", "Not supported ", true},
    {68, "Not supported ", "Not supported ", true},
    {69, "Not supported ", "Not supported ", false},
    {70, "Enterprise E ", "Not supported ", false},
    {71, "PRODUCT_ULTIMATE_E ", "PRODUCT_ULTIMATE_E ", false},
    {72, "Enterprise Evaluation ", "Server Enterprise (evaluation installation) ", false},
    {76, "Windows MultiPoint Server Standard (full installation) ",
     "Windows MultiPoint Server Standard (full installation) ", false},
    {77, "Windows MultiPoint Server Premium (full installation) ",
     "Windows MultiPoint Server Premium (full installation) ", false},
    {79, "Server Standard (evaluation installation) ", "Server Standard (evaluation installation) ", false},
    {80, "Server Datacenter (evaluation installation) ", "Server Datacenter (evaluation installation) ", false},
    {84, "Enterprise N Evaluation ", "Enterprise N (evaluation installation) ", false},
    {95, "Storage Server Workgroup (evaluation installation) ",
     "Storage Server Workgroup (evaluation installation) ", false},
    {96, "Storage Server Standard (evaluation installation) ", "Storage Server Standard (evaluation installation) ",
     false},
    {98, "Home N ", "Windows 8 N ", false},
    {99, "Home China ", "Windows 8 China ", false},
    {100, "Home Single Language ", "Windows 8 Single Language ", false},
    {101, "Home ", "Windows 8 ", false},
    {103, "Professional with Media Center ", "Professional with Media Center ", false},
    {104, "Mobile ", nullptr, false},
    {121, "Education ", nullptr, false},
    {122, "Education N ", nullptr, false},
    {123, "IoT Core ", nullptr, false},
    {125, "Enterprise 2015 LTSB ", nullptr, false},
    {126, "Enterprise 2015 LTSB N ", nullptr, false},
    {129, "Enterprise 2015 LTSB Evaluation ", nullptr, false},
    {130, "Enterprise 2015 LTSB N Evaluation ", nullptr, false},
    {131, "IoT Core Commercial ", nullptr, false},
    {133, "Mobile Enterprise ", nullptr, false},
    {kUndefinedProductType, "Edizione non definita ", "Edizione non definita ", false},
};

}  // namespace

// Needs a valid home pointer, because the flag is written before the search begins, whatever the
// outcome. Type 48 gives "Pro " with windows10 true and "Professional " with it false; type 104
// gives "Mobile " and the fallback text.
const char* EditionName(std::uint32_t product_type, bool windows10, bool* home) {
  *home = false;
  for (const EditionRow& row : kEditionNameTable) {
    if (row.type != product_type) continue;
    const char* name = windows10 ? row.windows10 : row.vista;
    // Leaves before the row's flag is read, so a type without a name in this wording reports false
    // whatever its row says.
    if (!name) return kUnrecognisedEdition;
    *home = row.home;
    return name;
  }
  // The constant in the header has internal linkage, so each source file that includes it has its
  // own copy: recognise this answer by its characters, not by comparing pointers.
  return kUnrecognisedEdition;
}

}  // namespace editions
