// Chemical formulae: atoms counted per element of the element table, written
// in order of atomic number with their counts, and the formula weight.
#include "tlvr_molecular_crystals.h"

#include <algorithm>  // min
#include <array>
#include <cstddef>
#include <string_view>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace tlvr::molecular_crystals {

namespace {

namespace chem = scattering_chemistry;

using Element_Counts = std::array<int, chem::element_table_rows>;

// Records in use of a counted array: never more than it holds.
std::size_t in_use(int count, std::size_t size) {
  return count > 0 ? std::min(static_cast<std::size_t>(count), size) : 0;
}

// Adds one atom to the count of the first element whose symbol equals its
// two-character symbol in upper case; a symbol of no element is not counted.
void count_symbol(std::string_view symbol, Element_Counts& counts) {
  const std::string key = string_utilities::u_case(text::pad_to(symbol, chem::element_symbol_width));
  const std::size_t rows = std::min(chem::element_table.size(), counts.size());
  for (std::size_t e = 0; e < rows; ++e) {
    if (chem::element_table[e].symbol == key) {
      ++counts[e];
      return;
    }
  }
}

// The formula text and weight from the counts; releases the element table.
void write_formula(const Element_Counts& counts, std::string& formula, float* weight) {
  float w = 0.0f;
  std::string text;
  const std::size_t rows = std::min(chem::element_table.size(), counts.size());
  for (std::size_t e = 0; e < rows; ++e) {
    if (counts[e] == 0) continue;
    const chem::Element_Row_Type& row = chem::element_table[e];
    std::string symbol = text::pad_to(row.symbol, chem::element_symbol_width);
    symbol[1] = string_utilities::l_case(symbol.substr(1))[0];
    text += text::trimmed(symbol);
    text += text::stripped(fortran_io::fmt("(I5)", counts[e]));
    w += static_cast<float>(counts[e]) * row.atomic_weight;
  }
  formula = text::pad_to(text, formula.size());
  chem::free_element_table();
  if (weight != nullptr) *weight = w;
}

// The shared course of the three formulae: blank formula, nothing to do
// without atoms, otherwise count every symbol that `each_symbol` hands over.
template <class Visit>
void formula_of(bool has_atoms, Visit each_symbol, std::string& formula, float* weight) {
  formula.assign(formula.size(), ' ');
  if (!has_atoms) {
    if (weight != nullptr) *weight = 0.0f;
    return;
  }
  if (chem::element_table.empty()) chem::fill_element_table();
  Element_Counts counts{};
  each_symbol([&counts](std::string_view symbol) { count_symbol(symbol, counts); });
  write_formula(counts, formula, weight);
}

}  // namespace

void Atom_List_Formula(const atom_lists::Structure_Atom_List_Type& atom_list, std::string& formula, float* weight) {
  const auto each_symbol = [&atom_list](auto count) {
    for (std::size_t k = 0; k < in_use(atom_list.natoms, atom_list.atom.size()); ++k)
      count(atom_list.atom[k].chem_symbol);
  };
  formula_of(atom_list.natoms >= 1, each_symbol, formula, weight);
}

void Molecular_Crystal_Formula(const Molecular_Structure_Type& mol_crys, std::string& formula, float* weight) {
  const auto each_symbol = [&mol_crys](auto count) {
    for (std::size_t k = 0; k < in_use(mol_crys.n_free_atoms, mol_crys.free_atoms.size()); ++k)
      count(mol_crys.free_atoms[k].chem_symbol);
    for (std::size_t j = 0; j < in_use(mol_crys.n_molecules, mol_crys.molecules.size()); ++j) {
      const Rigid_Molecule_Type& mol = mol_crys.molecules[j];
      for (std::size_t k = 0; k < in_use(mol.n_atoms, mol.atom_species.size()); ++k)
        count(std::string_view(mol.atom_species[k]).substr(0, chem::element_symbol_width));
    }
  };
  formula_of(mol_crys.n_free_atoms >= 1 || mol_crys.n_molecules >= 1, each_symbol, formula, weight);
}

void Molecule_Formula(const Rigid_Molecule_Type& mol, std::string& formula, float* weight) {
  const auto each_symbol = [&mol](auto count) {
    for (std::size_t k = 0; k < in_use(mol.n_atoms, mol.atom_species.size()); ++k) {
      std::string symbol(chem::element_symbol_width, ' ');
      chem::element_symbol_of(mol.atom_species[k], symbol);
      count(symbol);
    }
  };
  formula_of(mol.n_atoms >= 1, each_symbol, formula, weight);
}

}  // namespace tlvr::molecular_crystals
