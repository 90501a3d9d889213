// Shared by the writers of QZF files (the QZF file of a phase and the final
// structure from symmetry modes): the pieces of their atom and cell lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tlvr::engine::qzf {

// The value with its standard deviation as setnum_std writes it, without
// trailing blanks: a non-negative value begins with a blank; without a
// deviation the value alone with five decimals.
std::string Value_Text(float value, float sd);
// Puts `field` into `line` from column `column` (numbered from 1), leaving at
// least one blank after what the line holds.
void Put_At(std::string& line, std::size_t column, std::string_view field);
// SVALX of a refined parameter; 0 for a number that is not refined.
float Refined_Sd(int number);
// The species of an atom: its bond-valence species when the phase's
// bond-valence text is "BVS" (cation Spc up to N_cations, else anion
// Spc - N_cations), else its Typ.
std::string Atom_Species(int phase, int atom);
// The closing block of the file on `unit`: "!   Kelvra instructions ", with
// `distances` the DISTANCE and RESTRAINTS requests, then DMAX and TOL from
// the phase's bond-valence settings.
void Write_Kelvra_Block(int unit, int phase, bool distances);

}  // namespace tlvr::engine::qzf
