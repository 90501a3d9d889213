// Space groups for tests: a group built from its symbol, failing the test
// when the symbol does not build.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"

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

// The whole operator list of a Hall symbol's group, one text an operator,
// in the group's order.
inline std::vector<std::string> whole_operator_list(std::string_view hall) {
  const crystallographic_symmetry::Group_Symmetry_Type g = group_of_hall(hall);
  std::vector<std::string> ops;
  for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.SymopSymb.size()); ++k)
    ops.emplace_back(text::trimmed(g.SymopSymb[static_cast<std::size_t>(k)]));
  return ops;
}

}  // namespace tlvr::test_support
