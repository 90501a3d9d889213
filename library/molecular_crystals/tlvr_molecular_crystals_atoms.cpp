// Molecules and molecular crystals turned into atom lists.
#include "tlvr_molecular_crystals.h"

#include <algorithm>  // min, copy_n
#include <array>
#include <cstddef>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::molecular_crystals {

namespace {

using atom_lists::Structure_Atom_List_Type;
using atom_lists::Structure_Atom_Type;

// Atoms a molecule really holds: its count, never past any per-atom array
// that the list is made from.
std::size_t atoms_held(const Rigid_Molecule_Type& m) {
  if (m.n_atoms < 1) return 0;
  std::size_t n = static_cast<std::size_t>(m.n_atoms);
  for (std::size_t size : {m.atom_label.size(), m.atom_species.size(), m.atom_aux_a.size(), m.atom_coord.size(),
                           m.atom_coord_mult.size(), m.atom_coord_code.size(), m.atom_occ.size(),
                           m.atom_occ_mult.size(), m.atom_occ_code.size(), m.atom_biso.size(),
                           m.atom_biso_mult.size(), m.atom_biso_code.size()})
    n = std::min(n, size);
  return n;
}

// The coordinate kind asked for: the first non-blank character, "F" when
// nothing was asked, blank when the text is blank.
char target_letter(std::optional<std::string_view> target_kind) {
  if (!target_kind) return 'F';
  const std::size_t first = target_kind->find_first_not_of(' ');
  return first == std::string_view::npos ? ' ' : (*target_kind)[first];
}

// The conversion for each pair of kinds (the molecule's own, the one asked
// for), run in place on the working copy, and whether it needs the cell.
using Cell = crystal_metrics::Cell_Type;
struct Conversion_Route {
  char own_kind;
  char target_kind;
  bool needs_cell;
  void (*convert)(Rigid_Molecule_Type& w, const Cell* cell);
};

const std::array<Conversion_Route, 12> conversion_routes{{
    {'F', 'C', true, [](Rigid_Molecule_Type& w, const Cell* c) { Fractional_to_Cartesian(w, *c); }},
    {'S', 'C', false, [](Rigid_Molecule_Type& w, const Cell*) { Spherical_to_Cartesian(w); }},
    {'Z', 'C', false, [](Rigid_Molecule_Type& w, const Cell*) { Zmatrix_to_Cartesian(w); }},
    {'C', 'F', true, [](Rigid_Molecule_Type& w, const Cell* c) { Cartesian_to_Fractional(w, *c); }},
    {'S', 'F', true, [](Rigid_Molecule_Type& w, const Cell* c) { Spherical_to_Fractional(w, *c); }},
    {'Z', 'F', true, [](Rigid_Molecule_Type& w, const Cell* c) { Zmatrix_to_Fractional(w, *c); }},
    {'C', 'S', false, [](Rigid_Molecule_Type& w, const Cell*) { Cartesian_to_Spherical(w); }},
    {'F', 'S', true, [](Rigid_Molecule_Type& w, const Cell* c) { Fractional_to_Spherical(w, *c); }},
    {'Z', 'S', false, [](Rigid_Molecule_Type& w, const Cell*) { Zmatrix_to_Spherical(w); }},
    {'C', 'Z', false, [](Rigid_Molecule_Type& w, const Cell* c) { Cartesian_to_Zmatrix(w, nullptr, c); }},
    {'F', 'Z', true, [](Rigid_Molecule_Type& w, const Cell* c) { Fractional_to_Zmatrix(w, *c); }},
    {'S', 'Z', false, [](Rigid_Molecule_Type& w, const Cell* c) { Spherical_to_ZMatrix(w, nullptr, c); }},
}};

// Converts the working copy in place from its own kind to `target`. Returns
// false when the conversion failed (a flag already set counts) or could not
// be called for want of the cell; true otherwise, also when no conversion
// applies (same kind, or a letter that is not recognised).
bool convert_in_place(Rigid_Molecule_Type& w, char target, const Cell* cell) {
  const char own = w.coord_type.empty() ? ' ' : w.coord_type[0];
  for (const Conversion_Route& route : conversion_routes) {
    if (route.own_kind != own || route.target_kind != target) continue;
    if (route.needs_cell && cell == nullptr) {
      set_mol_error("You need the Cell_Type on this routine");
      return false;
    }
    route.convert(w, cell);
    return !mol_error;
  }
  return true;
}

// Atom of the list from atom k (from 0) of the converted molecule.
void set_atom(Structure_Atom_Type& atom, const Rigid_Molecule_Type& w, std::size_t k) {
  atom.label = text::cut_to(w.atom_label[k], atom_lists::atom_label_width);
  atom.scatterer_symbol = text::cut_to(w.atom_species[k], atom_lists::scatterer_symbol_width);
  std::string symbol(atom_lists::chem_symbol_width, ' ');
  scattering_chemistry::element_symbol_of(w.atom_species[k], symbol);
  atom.chem_symbol = text::cut_to(symbol, atom_lists::chem_symbol_width);
  atom.active = true;
  atom.z = w.atom_aux_a[k];
  atom.mult = 1;
  atom.x = w.atom_coord[k];
  atom.x_std = {};
  atom.x_mult = w.atom_coord_mult[k];
  atom.x_code = w.atom_coord_code[k];
  atom.occ = w.atom_occ[k];
  atom.occ_std = 0.0f;
  atom.occ_mult = w.atom_occ_mult[k];
  atom.occ_code = w.atom_occ_code[k];
  atom.biso = w.atom_biso[k];
  atom.biso_std = 0.0f;
  atom.biso_mult = w.atom_biso_mult[k];
  atom.biso_code = w.atom_biso_code[k];
  atom.aniso_kind = "none";
  atom.thermal_kind = "isotr";
}

}  // namespace

void Molecule_Atoms_To_List(const Rigid_Molecule_Type& mol, Structure_Atom_List_Type& atom_list,
                            std::optional<std::string_view> target_kind, const crystal_metrics::Cell_Type* cell) {
  atom_lists::Free_Atom_List(atom_list);
  atom_list.natoms = 0;
  if (mol.n_atoms < 1) return;

  const char target = target_letter(target_kind);
  Rigid_Molecule_Type w = mol;  // the molecule itself is never converted
  if (!convert_in_place(w, target, cell)) return;

  const std::size_t n = atoms_held(w);
  bool failed = false;
  atom_lists::Allocate_Atom_List(static_cast<int>(n), atom_list, &failed);
  if (failed || n == 0) {
    atom_lists::Free_Atom_List(atom_list);
    atom_list.natoms = 0;
    return;
  }
  for (std::size_t k = 0; k < n; ++k) set_atom(atom_list.atom[k], w, k);
}

void Molecular_Structure_To_List(const Molecular_Structure_Type& mol_crys, Structure_Atom_List_Type& atom_list) {
  atom_lists::Free_Atom_List(atom_list);
  atom_list.natoms = 0;

  const std::size_t n_free =
      std::min(static_cast<std::size_t>(std::max(mol_crys.n_free_atoms, 0)), mol_crys.free_atoms.size());
  const std::size_t n_molecules =
      std::min(static_cast<std::size_t>(std::max(mol_crys.n_molecules, 0)), mol_crys.molecules.size());
  std::size_t total = n_free;
  for (std::size_t j = 0; j < n_molecules; ++j) total += atoms_held(mol_crys.molecules[j]);
  if (total == 0) return;

  bool failed = false;
  atom_lists::Allocate_Atom_List(static_cast<int>(total), atom_list, &failed);
  if (failed) {
    atom_lists::Free_Atom_List(atom_list);
    atom_list.natoms = 0;
    return;
  }
  std::copy_n(mol_crys.free_atoms.begin(), n_free, atom_list.atom.begin());
  std::size_t k = n_free;

  Structure_Atom_List_Type local;
  for (std::size_t j = 0; j < n_molecules; ++j) {
    const Rigid_Molecule_Type& mol = mol_crys.molecules[j];
    if (mol.n_atoms < 1 || !mol.in_crystal) continue;
    Molecule_Atoms_To_List(mol, local, "F", &mol_crys.cell);
    if (mol_error) break;
    const std::size_t m = std::min(static_cast<std::size_t>(std::max(local.natoms, 0)), total - k);
    std::copy_n(local.atom.begin(), m, atom_list.atom.begin() + static_cast<std::ptrdiff_t>(k));
    k += m;
    atom_lists::Free_Atom_List(local);
  }
}

}  // namespace tlvr::molecular_crystals
