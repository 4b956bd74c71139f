// The edition names of the Windows product types, in the Windows 10 wording
// and in the Vista wording, with the home flag of each row. Portable; the
// launcher and tarnwick.dll both name editions from this one table.
#pragma once

#include <cstdint>

namespace editions {

// The type that GetProductInfo reports for an undefined product.
constexpr std::uint32_t kUndefinedProductType = 0xABCDABCD;

// The text of a type without a name in the asked wording.
constexpr char kUnrecognisedEdition[] = "Edizione non riconosciuta ";

// Edition text of a product type in the Windows 10 wording (windows10) or
// the Vista wording, and whether its row marks a home edition.
const char* EditionName(std::uint32_t product_type, bool windows10, bool* home);

}  // namespace editions
