// Molecule and molecular-crystal records: clearing, sizing, the error state.
#include "tlvr_molecular_crystals.h"

#include <algorithm>  // max
#include <utility>    // swap

#include "tlvr_molecular_crystals_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::molecular_crystals {

void Init_Err_Molec() {
  clear_error(mol_error, mol_error_message);
  // The line number is reset separately because clear_error is handed only the flag and the
  // message; otherwise the line of an earlier reader fault would survive.
  mol_error_line = 0;
}

void set_mol_error(std::string_view text) { raise_error(mol_error, mol_error_message, text); }

// Growing or shrinking keeps the atoms below the new count as they are; the fill values reach only
// added elements. A negative n counts as 0. A new per-atom array has to be added both here and in
// swap_molecule_atoms, or it falls out of step with n_atoms.
void resize_molecule_atoms(Rigid_Molecule_Type& molecule, int n) {
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  molecule.n_atoms = static_cast<int>(count);
  molecule.atom_label.resize(count);
  molecule.atom_species.resize(count);
  molecule.atom_aux_a.resize(count, 0);
  molecule.atom_aux_b.resize(count, {});
  molecule.atom_coord.resize(count, {});
  molecule.atom_coord_mult.resize(count, {});
  molecule.atom_coord_code.resize(count, {});
  molecule.atom_biso.resize(count, 0.0f);
  molecule.atom_biso_mult.resize(count, 0.0f);
  molecule.atom_biso_code.resize(count, 0);
  molecule.atom_occ.resize(count, 0.0f);
  molecule.atom_occ_mult.resize(count, 0.0f);
  molecule.atom_occ_code.resize(count, 0);
  molecule.atom_aux_c.resize(count, 0);
  molecule.atom_aux_d.resize(count, {});
  molecule.atom_aux_e.resize(count, {});
  molecule.atom_conn.resize(count, {});
}

void Clear_Molecule(Rigid_Molecule_Type& molecule, std::optional<int> n) {
  // Replacing the whole record first leaves the arrays empty, so the resize below fills every
  // element instead of keeping old atoms.
  molecule = Rigid_Molecule_Type{};
  if (!n || *n <= 0) return;
  resize_molecule_atoms(molecule, *n);
}

void Clear_Molecular_Structure(Molecular_Structure_Type& crystal, std::optional<int> n_free_atoms,
                               std::optional<int> n_molecules) {
  crystal = Molecular_Structure_Type{};
  if (n_molecules && *n_molecules > 0) {
    crystal.n_molecules = *n_molecules;
    crystal.molecules.resize(static_cast<std::size_t>(*n_molecules));
    // No atom count is passed, so each molecule still has to be sized before atoms are written
    // into it.
    for (auto& molecule : crystal.molecules) Clear_Molecule(molecule);
  }
  if (n_free_atoms && *n_free_atoms > 0) {
    crystal.n_free_atoms = *n_free_atoms;
    crystal.free_atoms.resize(static_cast<std::size_t>(*n_free_atoms));
    for (auto& atom : crystal.free_atoms) atom_lists::Clear_Structure_Atom(atom);
  }
}

void Euler_Rotation_Matrix(std::string_view code, float angle1, float angle2, float angle3, Mat3<float>& m) {
  // Euler angles become polar ones by shifting the outer two by a quarter turn.
  const bool euler = code.substr(0, 1) == "E";
  // The shift works because Rx(-beta) = Rz(90) Ry(beta) Rz(-90). Euler angles 0, 0, 0 give u = 90,
  // v = 0, w = -90, and m[0][0] = 0 - 1 * (-1) = 1, part of the identity matrix. An empty code
  // takes the polar branch.
  const float u = euler ? angle1 + 90.0f : angle1;
  const float v = angle2;
  const float w = euler ? angle3 - 90.0f : angle3;
  using math_general::cosd_sp;
  using math_general::sind_sp;
  const float cu = cosd_sp(u), su = sind_sp(u);
  const float cv = cosd_sp(v), sv = sind_sp(v);
  const float cw = cosd_sp(w), sw = sind_sp(w);
  // The elements are the product Rz(u) Ry(v) Rz(w) written out. With v = 0 only the sum u + w
  // matters.
  m[0][0] = cu * cv * cw - su * sw;
  m[1][0] = su * cv * cw + cu * sw;
  m[2][0] = -sv * cw;
  m[0][1] = -cu * cv * sw - su * cw;
  m[1][1] = cu * cw - su * cv * sw;
  m[2][1] = sv * sw;
  m[0][2] = cu * sv;
  m[1][2] = su * sv;
  m[2][2] = cv;
}

void swap_molecule_atoms(Rigid_Molecule_Type& m, int i, int j) {
  // Equal numbers return before any range check, even when they name no atom.
  if (i == j) return;
  const auto a = zero_based(i);
  const auto b = zero_based(j);
  // Both at() calls check their positions before the swap, so with arrays of equal length a bad
  // number throws at atom_label, before anything has moved.
  auto swap_in = [a, b](auto& array) { std::swap(array.at(a), array.at(b)); };
  swap_in(m.atom_label);
  swap_in(m.atom_species);
  swap_in(m.atom_aux_a);
  swap_in(m.atom_aux_b);
  swap_in(m.atom_coord);
  swap_in(m.atom_coord_mult);
  swap_in(m.atom_coord_code);
  swap_in(m.atom_biso);
  swap_in(m.atom_biso_mult);
  swap_in(m.atom_biso_code);
  swap_in(m.atom_occ);
  swap_in(m.atom_occ_mult);
  swap_in(m.atom_occ_code);
  swap_in(m.atom_aux_c);
  swap_in(m.atom_aux_d);
  swap_in(m.atom_aux_e);
  // Only the rows move: after swapping 2 and 5, an entry naming atom 2 still says 2, although that
  // atom is now 5.
  swap_in(m.atom_conn);
}

}  // namespace tlvr::molecular_crystals
