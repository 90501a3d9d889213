// Atom records and counted atom lists that every structure reader and writer
// passes around, with their magnetic variant: creation, clearing, copying,
// release and the equivalent isotropic U of every record.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"

namespace tlvr::atom_lists {

// ---- Module state -----------------------------------------------------------
// No routine of the module sets the error state; it is kept like every
// module's, for the routines that build on the atom lists.
inline bool err_atom_lists = false;
inline std::string err_atom_lists_text;  // at most 150 characters

// Clears the flag and blanks the message.
void init_err_atom_lists();

// ---- Records ----------------------------------------------------------------
// Texts are fixed-width fields held without their trailing blanks (blank is
// the empty text); the widths are those of the constants below. Six-component
// quantities are ordered 11, 22, 33, 12, 13, 23. Kind texts are compared
// exactly, in lower case: aniso_kind "u_ij" (U, square angstroms), "b_ij"
// (B = 8 pi^2 U), "beta" (dimensionless) or "none"; thermal_kind "isotr" or
// "aniso" (the six values of u are in force).
inline constexpr std::size_t atom_label_width = 20;
inline constexpr std::size_t magnetic_atom_label_width = 10;
inline constexpr std::size_t chem_symbol_width = 2;
inline constexpr std::size_t scatterer_symbol_width = 4;
inline constexpr std::size_t aniso_kind_width = 4;
inline constexpr std::size_t thermal_kind_width = 5;
inline constexpr std::size_t atom_info_width = 40;
inline constexpr std::size_t tensor_type_width = 5;

using Vec3f = std::array<float, 3>;
using Tensor6 = std::array<float, 6>;

// One atom. The defaults are those Clear_Structure_Atom gives.
struct Structure_Atom_Type {
  std::string label;             // as read; generated copies carry "_" and a number
  std::string chem_symbol;       // "Fe": first letter upper, second lower case
  std::string scatterer_symbol;  // scattering-factor symbol, may carry the charge
  std::string wyckoff = ".";     // site letter, "." when unset
  bool active = true;            // false: skipped by the expansion, flagged in listings
  int z = 0;                     // atomic number, 0 when not set
  int mult = 0;                  // multiplicity of the site in the cell
  Vec3f x{};                     // fractional coordinates
  Vec3f x_std{};
  Vec3f x_mult{};                // refinement multipliers
  std::array<int, 3> x_code{};   // refinement code numbers, 0 fixed
  float occ = 0.0f;
  float occ_std = 0.0f;
  float occ_mult = 0.0f;
  int occ_code = 0;
  float biso = 0.0f;             // isotropic B, square angstroms
  float biso_std = 0.0f;
  float biso_mult = 0.0f;
  int biso_code = 0;
  std::string aniso_kind = "none";
  std::string thermal_kind = "isotr";
  Tensor6 u{};                   // anisotropic values of the kind aniso_kind names
  Tensor6 u_std{};
  float ueq = 0.0f;              // equivalent isotropic U (Compute_List_Ueq)
  Tensor6 u_mult{};
  std::array<int, 6> u_code{};
  float charge = 0.0f;           // formal charge (oxidation state)
  float moment = 0.0f;           // magnetic moment
  std::array<int, 5> aux_index{};  // kept for callers; bond valence: species number first
  int aux_count = 0;
  std::array<float, 10> aux_values{};
  std::string info = "None";     // free text (a keyword line's text after "#")

  friend bool operator==(const Structure_Atom_Type&, const Structure_Atom_Type&) = default;
};

// A counted list. After Allocate_Atom_List with n the array holds max(n, 0)
// cleared records and natoms is n (0 after a failed allocation). Routines
// loop over records 1 to natoms; natoms never counts past the array.
struct Structure_Atom_List_Type {
  int natoms = 0;
  std::vector<Structure_Atom_Type> atom;

  friend bool operator==(const Structure_Atom_List_Type&, const Structure_Atom_List_Type&) = default;
};

// Sizes of the magnetic block of a magnetic atom (12 propagation vectors).
inline constexpr std::size_t magnetic_vectors = 12;
inline constexpr std::size_t magnetic_block_size = 432;

// One magnetic atom: the fields of Structure_Atom_Type (label of 10
// characters, mult 1 and a blank info by default), a magnetic block that is
// only cleared, and a tensor group that mirrors the u group.
struct Magnetic_Atom_Type {
  std::string label;
  std::string chem_symbol;
  std::string scatterer_symbol;
  std::string wyckoff = ".";
  bool active = true;
  int z = 0;
  int mult = 1;
  Vec3f x{};
  Vec3f x_std{};
  Vec3f x_mult{};
  std::array<int, 3> x_code{};
  float occ = 0.0f;
  float occ_std = 0.0f;
  float occ_mult = 0.0f;
  int occ_code = 0;
  float biso = 0.0f;
  float biso_std = 0.0f;
  float biso_mult = 0.0f;
  int biso_code = 0;
  std::string aniso_kind = "none";
  std::string thermal_kind = "isotr";
  Tensor6 u{};
  Tensor6 u_std{};
  float ueq = 0.0f;
  Tensor6 u_mult{};
  std::array<int, 6> u_code{};
  float charge = 0.0f;
  float moment = 0.0f;
  std::array<int, 5> aux_index{};
  int aux_count = 0;
  std::array<float, 10> aux_values{};
  std::string info;

  int mag_count = 0;
  std::array<int, magnetic_vectors> mag_slots{};
  std::array<float, magnetic_block_size> mag_block{};
  std::array<float, magnetic_vectors> mag_vec1{}, mag_vec2{}, mag_vec3{}, mag_vec4{};
  std::array<std::array<float, magnetic_vectors>, magnetic_vectors> mag_mat1{}, mag_mat2{}, mag_mat3{}, mag_mat4{};
  std::string tensor_type = "none";
  Tensor6 tensor{};
  Tensor6 tensor_std{};
  float tensor_eq = 0.0f;
  Tensor6 tensor_mult{};
  std::array<int, 6> tensor_code{};

  friend bool operator==(const Magnetic_Atom_Type&, const Magnetic_Atom_Type&) = default;
};

struct Magnetic_Atom_List_Type {
  int natoms = 0;
  bool given = false;      // the caller of the allocation gave its optional code
  int given_value = 0;     // that code, else 0
  Vec3f axis{0.0f, 0.0f, 1.0f};
  std::vector<Magnetic_Atom_Type> atom;

  friend bool operator==(const Magnetic_Atom_List_Type&, const Magnetic_Atom_List_Type&) = default;
};

// ---- Operations -------------------------------------------------------------

// Releases the old array and makes max(n, 0) cleared records; natoms is n
// (negative counts are kept, so loops over the list run zero times). When the
// storage cannot be obtained natoms is 0 and *err (when given) true; else
// *err is false.
void Allocate_Atom_List(int n, Structure_Atom_List_Type& list, bool* err = nullptr);

// Sets every field of the record to its default.
void Clear_Structure_Atom(Structure_Atom_Type& atom);

// Releases the array; natoms is left as it was.
void Free_Atom_List(Structure_Atom_List_Type& list);

// The target becomes an independent copy of records 1..natoms of the source;
// an empty list when the storage cannot be obtained.
void Duplicate_Atom_List(const Structure_Atom_List_Type& source, Structure_Atom_List_Type& target);

// ueq = u_equiv(cell, u) for records 1..natoms, whatever thermal_kind says.
void Compute_List_Ueq(const crystal_metrics::Cell_Type& cell, Structure_Atom_List_Type& list);

// Makes max(n, 0) cleared magnetic records; given / given_value record the
// optional code and axis the optional vector ((0, 0, 1) without one). When
// the storage cannot be obtained the list is left empty (natoms 0).
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List_Type& mlist, std::optional<int> code = std::nullopt,
                                 const std::optional<Vec3f>& axis = std::nullopt);

// Sets every field of the magnetic record to its default.
void Clear_Magnetic_Atom(Magnetic_Atom_Type& matom);

// Releases the array; natoms is left as it was.
void Free_Magnetic_Atom_List(Magnetic_Atom_List_Type& mlist);

}  // namespace tlvr::atom_lists
