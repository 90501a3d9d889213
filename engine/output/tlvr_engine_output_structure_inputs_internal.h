// Shared by the writers of the inputs of outside structure programs (SHELX,
// Fourier, Superflip, EDMA): the title of the run and the cell contents of
// the first phase.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::engine::structure_inputs {

// The control file's title for another program: characters 5 on when it
// starts with "COMM", else the whole title; trailing blanks dropped.
std::string Run_Title_Text();

// The cell contents of phase 1 by species of the pattern: for each atom,
// Cen x Lattice_Points x Nsym x Occ added to its species |Atom_Species|
// (1..16); `species` lists the species in order of first appearance among
// the atoms. The caller has made the lattice of phase 1 current
// (Set_Phase_Lattice).
struct Phase_Contents {
  std::array<float, 16> contents{};
  std::vector<int> species;
};
Phase_Contents First_Phase_Contents(int pattern);
// The number of atoms of a cell content: the nearest whole number (an
// occupancy written as 0.08333 for 1/12 gives 2.9999 atoms, which are 3).
long Whole_Count(float content);
// The formula units in the cell of such contents: the greatest common
// divisor of their whole counts (2 for Ti 2, O 4; 8 for Si 8), 1 when there
// is none.
int Formula_Units(const Phase_Contents& c);

// The lines the Superflip and EDMA inputs share: "title ", "cell " with
// the cell of phase 1 in the pattern (6F10.4), the symmetry block of every
// operator of the phase-1 group, and the composition line (with the lattice
// of phase 1).
std::string Title_Line();
std::string Lower_Cell_Line(int pattern);
void Write_Symmetry_Block(int unit);
std::string Composition_Line(int pattern);
// The element name of a species symbol: one character upper-cased, else the
// first upper-cased and the rest lower-cased ("FE" -> "Fe", "CU2+" -> "Cu2+").
std::string Element_Name(std::string_view symbol);

}  // namespace tlvr::engine::structure_inputs
