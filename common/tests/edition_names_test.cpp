/*
 * Checks that product types without a table row give the fallback text and a false home flag in
 * both wordings.
 */
#include "edition_names.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace editions {
namespace {

TEST(EditionNames, TypesWithoutRowAreUnrecognised) {
  const std::uint32_t types[] = {19, 34, 43, 46, 50, 55, 57, 65, 73, 75, 78, 81, 83, 85, 94, 97, 102, 105, 120,
                                 124, 127, 128, 132, 134, 1000, 0xABCDABCC, 0xABCDABCE, 0xFFFFFFFF};
  for (std::uint32_t type : types) {
    for (bool windows10 : {true, false}) {
      // Starts as true so that the check below proves the call cleared it.
      bool home = true;
      EXPECT_STREQ("Edizione non riconosciuta ", EditionName(type, windows10, &home)) << type;
      EXPECT_FALSE(home);
    }
  }
}

}  // namespace
}  // namespace editions
