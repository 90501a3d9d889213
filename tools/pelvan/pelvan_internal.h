// What the units of pelvan share beyond the module's interface.
#pragma once

#include <string>
#include <string_view>

#include "pelvan.h"

namespace pelvan {

// The formula text of the atoms for n formula units: each species in the
// order of its first appearance with the sum of n times the occupancies of
// its sites, written F10.3 and left-adjusted ("Ti4.000O8.000").
std::string formula_of_atoms(const Structure_Atom_List_Type& atoms, int n);

// The limits of the labels of the super-cell atoms, which Build_Super_Cell_Atoms
// builds from the label, the orbit position and the cell repetitions: refused
// with a message that names the limit.
inline constexpr std::size_t longest_label = 8;
inline constexpr int most_repetitions = 99;
inline constexpr int longest_orbit = 999;
void check_cell_repeats(const std::array<int, 3>& repeats);

}  // namespace pelvan
