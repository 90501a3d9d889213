// Fixed-column listings of free atoms, molecules and molecular crystals.
#pragma once

#include <optional>
#include <span>

#include "tlvr_atom_lists.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// Each printer writes to the text unit given (6, the standard output, when
// absent) and hands that unit on to the listings it calls. Counts beyond the
// records at hand list only the records that are there.

// The free-atom block: the count, the column titles and atoms 1..n.
void Print_Free_Atoms(std::span<const atom_lists::Structure_Atom_Type> atoms, int n,
                      std::optional<int> unit = std::nullopt);

// The cell, the short space-group report, the free atoms and every molecule.
void Print_Molecular_Structure(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);

// One molecule: description, placement and tensors (in a crystal), atoms,
// geometrical centre (Cartesian and fractional molecules) and orientation
// matrix.
void Print_Molecule(const Rigid_Molecule_Type& molecule, std::optional<int> unit = std::nullopt);

}  // namespace tlvr::molecular_crystals
