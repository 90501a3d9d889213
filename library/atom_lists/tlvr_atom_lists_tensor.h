// Relations that the site symmetry imposes on a symmetric second-rank tensor
// (order 11 22 33 12 13 23): tied, opposite, halved and vanishing components
// with their refinement codes and multipliers.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "tlvr_atom_lists.h"
#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::atom_lists {

inline constexpr int max_site_operators = 48;

// Reads the relations off a fixed test tensor symmetrised over the site's
// operators and imposes them on the values, the codes and the multipliers:
// a component wanted refined (|mults| > 0.01) without a code gets ncode + 1;
// dependent components take their partner's value (times the multiplier) and
// code; vanishing ones become 0 with code 0. stab numbers (from 1) the site's
// operators in the group's list, the identity first (at most 48, numbers
// outside the list ignored); when empty the stabiliser of x is used. With a
// unit the codes, letters, multipliers and symmetrised tensor are listed.
void Set_Tensor_Constraints(const Vec3f& x, Tensor6& TensVal,
                            const crystallographic_symmetry::Group_Symmetry_Type& group, int& ncode,
                            std::array<int, 6>& codes, Tensor6& mults, std::span<const int> stab = {},
                            std::optional<int> unit = std::nullopt);

}  // namespace tlvr::atom_lists
