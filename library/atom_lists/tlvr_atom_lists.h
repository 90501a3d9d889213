// Atom records and counted atom lists that every structure reader and writer
// passes around, with their magnetic variant: creation, clearing, copying,
// release and the equivalent isotropic U of every record
// (tlvr_atom_lists.cpp); the binary atom-list block (_binary.cpp); the atoms
// of a whole cell, the equivalent positions of every atom, the expansion of
// a list to the cell and the merging of map peaks into it (_cell.cpp);
// readable tables of a list (_listing.cpp); the relations the site symmetry
// imposes on a second-rank tensor (_tensor.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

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

using crystal_metrics::Tensor6;
using math_3d::Vec3f;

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
  // The decimals each coordinate was read with ("0.2500" 4, "0" 0), which
  // its writers write at least; -1 for a coordinate no file gave.
  std::array<int, 3> x_decimals{-1, -1, -1};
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

// The occupancy factors of records 1..natoms are m/M for a full site (m the
// site's multiplicity, M the general multiplicity of the group). One warning
// text per atom whose factor exceeds m/M of its site (a site more than full),
// naming the atom, its factor and m/M; a factor given as the chemical
// occupancy (1 for a full site) of an atom on a special position shows so.
// Nothing for a general multiplicity below 1 or an atom without multiplicity.
std::vector<std::string> Overfull_Site_Warnings(const Structure_Atom_List_Type& list, int general_multiplicity);

// The factors of records 1..natoms brought to the convention of m/M for a
// full site. Factors above m/M cannot be meant so: when none of them exceeds
// 1 they are the chemical occupancies of the sites (1 for a full site), as
// most files give them, and each factor is multiplied by the m/M of its site
// (`converted`). Otherwise the factors stay as given and the site is more
// than full (`overfull`). `lines` say which, in the words of the warnings:
// the Overfull_Site_Warnings, or a heading and one line per atom
// ("    Atom Na1: 1.00000 x 4/192 = 0.02083"); empty when no factor exceeds
// the m/M of its site.
struct Site_Occupancy_Reading {
  bool converted = false;
  bool overfull = false;
  std::vector<std::string> lines;
};
Site_Occupancy_Reading Occupancies_As_Site_Factors(Structure_Atom_List_Type& list, int general_multiplicity);

// Makes max(n, 0) cleared magnetic records; given / given_value record the
// optional code and axis the optional vector ((0, 0, 1) without one). When
// the storage cannot be obtained the list is left empty (natoms 0).
void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List_Type& mlist, std::optional<int> code = std::nullopt,
                                 const std::optional<Vec3f>& axis = std::nullopt);

// Sets every field of the magnetic record to its default.
void Clear_Magnetic_Atom(Magnetic_Atom_Type& matom);

// Releases the array; natoms is left as it was.
void Free_Magnetic_Atom_List(Magnetic_Atom_List_Type& mlist);

// ---- Binary atom-list block -------------------------------------------------
// The atom-list block of the binary result files: a 4-byte count, then 339
// bytes per atom, little-endian, logicals true as four 0xFF bytes.

inline constexpr std::size_t bin_atom_record_size = 339;

// Writes the count and the records 1..natoms (texts blank-padded to their
// widths). Write failures show on the stream's state.
void Save_Atom_List_Binary(const Structure_Atom_List_Type& list, std::ostream& out);

// Reads a block written by Save_Atom_List_Binary. ok is false, with
// err_atom_lists set, when the count cannot be read, is negative, or promises
// more records than the stream holds (the list is then left empty), when
// storage cannot be obtained, or at the first record that cannot be read
// (cut short, or a logical that is neither true nor false; records before
// it are complete, natoms keeps the count read). A count of
// 0 leaves the list's records as they were. wyckoff comes back as ".".
void Load_Atom_List_Binary(Structure_Atom_List_Type& list, std::istream& in, bool& ok);

// ---- Cell contents and site images ------------------------------------------
// The atoms of a whole cell: the cell-contents record with its neighbour
// tables and distinct distances, its conversions to and from atom lists, the
// label pairs of distinct distances, and the generation of the equivalent
// positions of every atom of an asymmetric unit (cell contents and site
// images).

// Atoms of a cell in array form. The atom arrays are sized at allocation for
// natoms atoms; the neighbour slots of each atom and the distinct distances
// grow as they are filled, up to `capacity` slots per atom and
// natoms x capacity distances, so that a large cell costs only what is found.
struct Cell_Contents_Type {
  int natoms = 0;
  int capacity = 0;                                     // neighbour slots per atom
  std::vector<std::string> labels;                      // 20 characters each
  std::vector<Vec3f> xyz;
  std::vector<float> charges;
  std::vector<float> moments;
  std::vector<std::array<float, 10>> var;
  std::vector<int> neighbour_count;
  std::vector<std::vector<int>> neighbour_index;        // per atom, per slot
  std::vector<std::vector<float>> neighbour_distance;   // per atom, per slot
  std::vector<std::vector<Vec3f>> neighbour_shift;      // per atom, per slot
  int distinct_count = 0;
  std::vector<float> distinct_distances;
  std::vector<std::string> pair_labels;                 // Label_Pair_Text of each distance
};

// natoms = nasym x nops and capacity = max(natoms, nint(0.74048 (dmax/1.1)^3));
// atom arrays not yet sized are sized for natoms atoms (sized ones keep
// their size), every entry cleared; distinct_count is kept.
void Allocate_Cell_Contents(int nasym, int nops, float dmax, Cell_Contents_Type& record);
// Releases every array; the counts are kept.
void Free_Cell_Contents(Cell_Contents_Type& record);

// Copies the atoms of the record into the list (label, first two label
// characters as chemical symbol, x, aux_values, charge, moment; occ 1,
// biso 0, mult 1, z 0). Records beyond either array are not touched.
void Cell_Contents_To_List(const Cell_Contents_Type& record, Structure_Atom_List_Type& list);
// Copies labels, coordinates and aux_values of the list into the record.
void List_To_Cell_Contents(const Structure_Atom_List_Type& list, Cell_Contents_Type& record);

// The base labels (before the first "_") of two atoms in one 8-character
// text: the first in columns 1-4, the second from column 5.
std::string Label_Pair_Text(const std::string& label1, const std::string& label2);
// True when the base labels of the two atoms are those of the pair text, in
// either order; false when a label has no "_".
bool Same_Label_Pair(const std::string& label1, const std::string& label2, const std::string& pair);

// Distinct equivalent positions of one atom with their labels.
struct Site_Images_Type {
  int mult = 0;
  std::string chem_symbol;
  std::vector<std::string> labels;
  std::vector<Vec3f> x;
};

struct Site_Images_Set_Type {
  int natoms = 0;
  std::vector<Site_Images_Type> atom;
};

// Stores every distinct position of every atom (the first as given, the
// others reduced into the cell) in cell_atoms with labels label_t, writes the
// multiplicity of each source atom, and lists them when print holds. The
// operators are the reduced set (doubled for a centre at the origin), or the
// whole general position when conventional holds. Positions beyond the
// record's arrays are not stored and set err_atom_lists.
void Print_Atoms_In_Cell(int unit, bool print, bool conventional,
                         const crystallographic_symmetry::Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, Cell_Contents_Type& cell_atoms);

// Builds, per source atom, its distinct positions in the conventional cell
// (reduced into [0, 1), images one lattice vector apart counted once) with
// their labels, and lists them with Cartesian coordinates when unit > 0.
void Build_Site_Images(const crystallographic_symmetry::Group_Symmetry_Type& group,
                       const crystal_metrics::Cell_Type& cell, const Structure_Atom_List_Type& atoms,
                       Site_Images_Set_Type& equivalents, int unit = 0);

// ---- Expansion to the cell and merging of map peaks -------------------------

// The target becomes the list of every atom of the cell: for each active
// source atom, in order, its position reduced into [0, 1) with the source's
// label, active flag and mult, then each further distinct image under the
// operators (the reduced set, doubled for a centre at the origin; the whole
// general position, centring included, when conventional holds) with the
// label label_t (t = 2, 3, ... its position number, cut to 20 characters),
// active true and mult 1; every other field is the source's. Two images are
// one position when their difference, brought to the nearest lattice
// translation, is within 1e-5 in every component (so 0.999999 and 0.000001
// are one); the occupancy of each record is the source's times the number
// of operators that map the atom onto it. Inactive atoms give no record.
// The target is empty when its storage cannot be obtained.
void Fill_Cell_From_List(const crystallographic_symmetry::Group_Symmetry_Type& group,
                         const Structure_Atom_List_Type& source, Structure_Atom_List_Type& target,
                         bool conventional);

// A density-map peak: fractional position and its value.
using Map_Peak = std::array<float, 4>;

// The target becomes the model atoms followed by the peaks that lie near no
// atom. A peak is near an atom when one of its images under the general
// position lies within 0.25 angstrom of the atom, the nearest lattice
// translation taken. Each model atom keeps one mark, the last peak near it.
// Target order: the marked atoms with chem_symbol the mark right-justified in
// two characters ("**" above 99), the unmarked atoms unchanged, then every
// peak near no atom, in peak order, as a cleared record labelled "Pk_" and its
// position in the target, chem_symbol "**", the peak's position, its value as
// occ, active, mult its site multiplicity. Peaks 1..npeaks of `peaks` are
// used. The target is empty when its storage cannot be obtained.
void Merge_Peaks_Into_List(const crystal_metrics::Cell_Type& cell, const Structure_Atom_List_Type& atoms,
                           int npeaks, std::span<const Map_Peak> peaks,
                           const crystallographic_symmetry::Group_Symmetry_Type& group,
                           Structure_Atom_List_Type& target);

// ---- Listings ---------------------------------------------------------------
// Readable tables of an atom list: one line per atom, then the anisotropic
// atoms with their values in the other two conventions and the principal
// axes of their displacement ellipsoids.

// Writes the table of the list to a text unit. mode 0 short table, 1 long
// table (moment, charge, "-" for inactive atoms); any other mode writes the
// headings and the anisotropic table only. Without a cell the conversions
// to and from betas and the ellipsoid analysis are left out.
void Print_Atom_List(const Structure_Atom_List_Type& list, int mode = 0, int unit = 6,
                     const crystal_metrics::Cell_Type* cell = nullptr);

// ---- Tensor constraints of the site symmetry --------------------------------
// Relations that the site symmetry imposes on a symmetric second-rank tensor
// (order 11 22 33 12 13 23): tied, opposite, halved and vanishing components
// with their refinement codes and multipliers.

inline constexpr int max_site_operators = 48;

// Reads the relations off a fixed test tensor symmetrised over the site's
// operators and imposes them on the values, the codes and the multipliers:
// a component wanted refined (|mults| > 0.01) without a code gets ncode + 1;
// dependent components take their partner's value (times the multiplier) and
// code; vanishing ones become 0 with code 0. stab numbers (from 1) the site's
// operators in the group's list, the identity first (at most 48, numbers
// outside the list ignored); when empty the stabiliser of x is used. With a
// unit the codes, letters, multipliers and symmetrised tensor are listed.
void Set_Tensor_Constraints(const Vec3f& x, Tensor6& TensVal,
                            const crystallographic_symmetry::Group_Symmetry_Type& group, int& ncode,
                            std::array<int, 6>& codes, Tensor6& mults, std::span<const int> stab = {},
                            std::optional<int> unit = std::nullopt);

}  // namespace tlvr::atom_lists
