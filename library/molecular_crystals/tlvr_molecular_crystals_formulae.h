// Chemical formulae and formula weights of atom lists, molecular crystals and
// single molecules, counted with the library's element table.
#pragma once

#include <string>

#include "tlvr_atom_lists.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// Each routine writes the formula of a set of atoms into `formula`, which
// keeps its size (its declared length): the element symbols in order of
// atomic number, each followed at once by its count, the count written also
// when it is 1 ("H2O1"), the rest blank; a text too long for the field is
// cut. A count above 99999 is written "*****". The weight, when asked for, is
// the sum of count times atomic weight. Symbols are matched to the element
// table in any letter case; an atom whose symbol is no element's is left out.
// With no atoms the formula is blank, the weight 0 and the table untouched;
// otherwise the table is built when needed and released before returning.
// No error is reported.

// Atoms 1..natoms of the list, by their chem_symbol.
void Atom_List_Formula(const atom_lists::Structure_Atom_List_Type& atom_list, std::string& formula,
                       float* weight = nullptr);

// The free atoms by their chem_symbol, then the atoms of every molecule
// (placed in the crystal or not) by the first two characters of their
// species, taken as they stand: "Fe3+" counts as iron, "O2-" as nothing. "No
// atoms" means neither free atoms nor molecules.
void Molecular_Crystal_Formula(const Molecular_Structure_Type& mol_crys, std::string& formula,
                               float* weight = nullptr);

// The atoms of the molecule by the chemical symbol of their species (a digit,
// "+", "-" or "." in second place is blanked): "O2-" counts as oxygen.
void Molecule_Formula(const Rigid_Molecule_Type& mol, std::string& formula, float* weight = nullptr);

}  // namespace tlvr::molecular_crystals
