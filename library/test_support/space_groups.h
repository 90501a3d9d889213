// Space groups for tests: a group built from its symbol, failing the test
// when the symbol does not build.
#pragma once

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

}  // namespace tlvr::test_support
