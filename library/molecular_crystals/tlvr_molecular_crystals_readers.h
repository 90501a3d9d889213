// Readers of the keyword-format molecule blocks ("MOLE"/"MOLEX") and of the
// free-atom lines of a molecular crystal.
#pragma once

#include <span>
#include <string>

#include "tlvr_atom_lists.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// A molecule block:
//   MOLE[X] N_Atoms Molecule_Name Coordinates_Type
//   cx cy cz  a1 a2 a3  Euler|Polar  TLS        (MOLEX only)
//   six refinement codes of centre and angles   (MOLEX only)
//   T line, T codes, L line, L codes, S line, S codes (each pair when announced)
//   Label Species c1 c2 c3 [N1 N2 N3 [Biso [Occ]]] [VARY]   (N_Atoms times)
//   three or five refinement codes              (after an atom marked VARY)
// Lines after the instruction whose first non-blank is "!" are skipped, and
// a "!" ends every line read. Both readers empty the molecule and clear the
// module's error state on entry; a fault of the input sets mol_error and the
// message and leaves in the molecule what was read before it.

// Reads the next molecule block from the text unit, leaving the unit after
// the block's last line (or after the failing line).
void Parse_Molecule_File(int unit, Rigid_Molecule_Type& molecule);

// Reads a molecule block from lines i_start..i_end (numbered from 1; lines
// beyond the array are never read). On return i_start is the number of the
// last line read (the block's last line on success, the failing line on a
// fault), or the first number beyond the bound when the lines ran out.
void Parse_Molecule_Lines(std::span<const std::string> lines, int& i_start, int i_end,
                          Rigid_Molecule_Type& molecule);

// Reads the free atoms from the text unit: a line beginning with "ATOM" and
// holding the count n, then n atom lines "Label Species x y z [Biso [Occ]]
// [VARY]", each marked one followed by three or five refinement codes. The
// atoms are written into atoms(1..n), whose other fields stay as the caller
// prepared them. n is the announced count once it is read; a count larger
// than the array fails before any atom line is read.
void Parse_Free_Atoms(int unit, std::span<atom_lists::Structure_Atom_Type> atoms, int& n);

}  // namespace tlvr::molecular_crystals
