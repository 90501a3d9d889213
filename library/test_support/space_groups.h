// Space groups for tests: a group built from its symbol, failing the test
// when the symbol does not build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::test_support {

// The group of a Hermann-Mauguin or Hall symbol (or number), as
// set_spacegroup builds it; a failure is reported against the symbol.
inline crystallographic_symmetry::Group_Symmetry_Type group_of(std::string_view symbol) {
  crystallographic_symmetry::Group_Symmetry_Type g;
  crystallographic_symmetry::set_spacegroup(symbol, g);
  EXPECT_FALSE(crystallographic_symmetry::symm_error) << symbol << ": " << crystallographic_symmetry::symm_error_text;
  return g;
}

// The group of a Hall symbol, read as a Hall symbol whatever it looks like.
inline crystallographic_symmetry::Group_Symmetry_Type group_of_hall(std::string_view hall) {
  crystallographic_symmetry::Group_Symmetry_Type g;
  crystallographic_symmetry::set_spacegroup(hall, g, {}, std::nullopt, "HAL");
  EXPECT_FALSE(crystallographic_symmetry::symm_error) << hall << ": " << crystallographic_symmetry::symm_error_text;
  return g;
}

}  // namespace tlvr::test_support
