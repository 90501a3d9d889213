// Molecules held as rigid bodies and molecular crystals (free atoms plus
// molecules in a cell and space group): the records, the module's error state
// and the routines that put the records into a known state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_3d.h"

namespace tlvr::molecular_crystals {

using math_3d::Mat3;
using math_3d::Vec3;

// ---- Module state -----------------------------------------------------------
// One error state for every routine of the module: a failing routine sets the
// flag and the message (at most 150 characters). Only Init_Err_Molec and the
// routines documented as calling it clear it.
inline bool mol_error = false;
inline std::string mol_error_message;

// Clears the flag and blanks the message.
void Init_Err_Molec();

// Sets the flag and stores the message cut to 150 characters.
void set_mol_error(std::string_view text);

// ---- Records ----------------------------------------------------------------
// Texts are fixed-width fields held without their trailing blanks (blank is
// the empty text). Letters the module tests are upper case only: coord_type
// "C" Cartesian (angstrom), "F" fractional, "S" spherical (distance, theta,
// phi), "Z" Z-matrix (distance, bond angle, torsion angle), blank unset;
// rotation_kind "E" Euler angles, anything else polar angles (phi, theta,
// chi), stored by the readers as "P". Angles are in degrees.
inline constexpr std::size_t mol_name_width = 80;
inline constexpr std::size_t mol_atom_label_width = 20;
inline constexpr std::size_t mol_atom_species_width = 4;
inline constexpr std::size_t mol_thermal_kind_width = 3;

// One molecule. The whole-molecule part first; then seventeen per-atom
// arrays that are sized together (n_atoms elements each) or all empty.
// Element k (from 0) of an array belongs to the atom numbered k + 1; the
// numbers that files and connectivity hold count from 1. Copying the record
// copies everything: two copies share no storage.
struct Rigid_Molecule_Type {
  std::string mol_name;
  int n_atoms = 0;
  bool in_crystal = false;         // centre is fractional in a cell; angles orient the molecule there
  bool has_orient_matrix = false;  // orient_matrix belongs to the current angles
  bool has_connectivity = false;   // atom_conn holds a valid Z-matrix connectivity
  std::string rotation_kind;       // 1 character
  std::string coord_type;          // 1 character
  std::string thermal_kind;        // 3 characters: "T", "L", "S" in positions 1..3 when given
  Vec3<float> centre{};
  Vec3<float> centre_mult{};
  Vec3<int> centre_code{};
  Vec3<float> angles{};
  Vec3<float> angles_mult{};
  Vec3<int> angles_code{};
  std::array<float, 6> t_tensor{};  // T11, T22, T33, T12, T13, T23
  std::array<float, 6> t_tensor_mult{};
  std::array<int, 6> t_tensor_code{};
  std::array<float, 6> l_tensor{};  // L11, L22, L33, L12, L13, L23
  std::array<float, 6> l_tensor_mult{};
  std::array<int, 6> l_tensor_code{};
  Mat3<float> s_tensor{};           // s_tensor[i-1][j-1] = Sij
  Mat3<float> s_tensor_mult{};
  Mat3<int> s_tensor_code{};
  Mat3<float> orient_matrix{};      // [row-1][column-1]

  std::vector<std::string> atom_label;
  std::vector<std::string> atom_species;
  std::vector<int> atom_aux_a;
  std::vector<std::array<int, 2>> atom_aux_b;
  std::vector<Vec3<float>> atom_coord;
  std::vector<Vec3<float>> atom_coord_mult;
  std::vector<Vec3<int>> atom_coord_code;
  std::vector<float> atom_biso;
  std::vector<float> atom_biso_mult;
  std::vector<int> atom_biso_code;
  std::vector<float> atom_occ;
  std::vector<float> atom_occ_mult;
  std::vector<int> atom_occ_code;
  std::vector<int> atom_aux_c;
  std::vector<std::array<int, 10>> atom_aux_d;
  std::vector<std::array<int, 10>> atom_aux_e;
  std::vector<Vec3<int>> atom_conn;  // N1, N2, N3 (numbers from 1, 0 none)

  friend bool operator==(const Rigid_Molecule_Type&, const Rigid_Molecule_Type&) = default;
};

// A molecular crystal. free_atoms and molecules hold n_free_atoms and
// n_molecules records (empty when the count is 0).
struct Molecular_Structure_Type {
  int n_free_atoms = 0;
  int n_molecules = 0;
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type space_group;
  std::vector<atom_lists::Structure_Atom_Type> free_atoms;
  std::vector<Rigid_Molecule_Type> molecules;

  friend bool operator==(const Molecular_Structure_Type&, const Molecular_Structure_Type&) = default;
};

// Empties the molecule; with n > 0 sizes all per-atom arrays for n atoms
// (blank texts, zero numbers). Absent, 0 or negative n leaves no atoms.
// Never touches the error state.
void Clear_Molecule(Rigid_Molecule_Type& molecule, std::optional<int> n = std::nullopt);

// Empties the crystal (zero cell, empty group), then sizes the molecules
// (each cleared without atoms) and the free atoms (each cleared by
// Clear_Structure_Atom) for counts above 0. Never touches the error state.
void Clear_Molecular_Structure(Molecular_Structure_Type& crystal, std::optional<int> n_free_atoms = std::nullopt,
                               std::optional<int> n_molecules = std::nullopt);

// ---- Orientation -------------------------------------------------------------

// Orientation matrix m[row-1][column-1] from three angles in degrees. Code
// "E" (upper case only): Euler angles (alpha, beta, gamma), giving
// Rz(alpha) Rx(-beta) Rz(gamma); any other code: polar angles (phi, theta,
// chi), giving Rz(phi) Ry(theta) Rz(chi). Single precision, no failure.
void Euler_Rotation_Matrix(std::string_view code, float angle1, float angle2, float angle3, Mat3<float>& m);

// Exchanges atoms i and j (numbers from 1, both within 1..n_atoms) in all
// seventeen per-atom arrays together, so that routines that renumber atoms
// never leave an array behind. The connectivity values are not renumbered.
void swap_molecule_atoms(Rigid_Molecule_Type& molecule, int i, int j);

}  // namespace tlvr::molecular_crystals
