// Molecules and molecular crystals as plain atom lists: the atoms of one
// molecule in a chosen coordinate kind, and the free atoms of a crystal
// followed by the atoms of its placed molecules in fractional coordinates.
#pragma once

#include <optional>
#include <string_view>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// The atoms of `mol` as a new list (whatever `atom_list` held is released),
// their coordinates converted to the kind named by the first non-blank
// character of `target_kind` ("F" when absent). Only the upper-case letters
// "C", "F", "S", "Z" are recognised, for the target and for the molecule's
// coord_type: any other pair keeps the molecule's own coordinates, without
// error. The molecule is never changed: conversions work on a copy. Each atom
// takes label, species (as scatterer_symbol, and its chemical symbol), atomic
// number, coordinates, occupancy and B with their refinement values;
// multiplicity 1, active, zero sigmas, "none" and "isotr". A conversion to or
// from fractional coordinates without `cell` sets "You need the Cell_Type on
// this routine"; a failing conversion leaves its own message. On failure the
// list is empty. The error state is never cleared here: a caller that tests
// it clears it before the call.
void Molecule_Atoms_To_List(const Rigid_Molecule_Type& mol, atom_lists::Structure_Atom_List_Type& atom_list,
                            std::optional<std::string_view> target_kind = std::nullopt,
                            const crystal_metrics::Cell_Type* cell = nullptr);

// One list for the crystal: room for the free atoms and for the atoms of every
// molecule; the free atoms as they stand, then the atoms of each molecule
// placed in the crystal, in fractional coordinates. Entries reserved for
// molecules not placed stay cleared atoms. The first molecule whose conversion
// fails (or any placed molecule when the error state is already set on entry)
// ends the filling; the list keeps what was written before it.
void Molecular_Structure_To_List(const Molecular_Structure_Type& mol_crys,
                                 atom_lists::Structure_Atom_List_Type& atom_list);

}  // namespace tlvr::molecular_crystals
