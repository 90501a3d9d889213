// Space groups as wholes: closure of generators into operator sets, the
// constructor set_spacegroup, Laue class and point group, the operator
// algebra, orbits, stabilisers and site multiplicities, Hall symbols derived
// from operators, translationengleiche subgroups and the printed report.
//
// Units behind this header, by topic:
//   tlvr_crystallographic_symmetry_algebra.cpp       applying, multiplying and comparing operators and groups
//   tlvr_crystallographic_symmetry_closure.cpp       centring vectors and groups closed from generators
//   tlvr_crystallographic_symmetry_construction.cpp  set_spacegroup, Laue classes and point groups
//   tlvr_crystallographic_symmetry_generators.cpp    generator checks, generator symbols, Hall symbols of groups
//   tlvr_crystallographic_symmetry_orbits.cpp        orbits, stabilisers, site multiplicities
//   tlvr_crystallographic_symmetry_subgroups.cpp     translationengleiche subgroups
//   tlvr_crystallographic_symmetry_report.cpp        the space-group report and Wyckoff listings
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::crystallographic_symmetry {

// ---- Limits of the construction ---------------------------------------------

// Operators of a reduced set (no inversion, no centring): 24 in every space
// group; the closure table may hold twice as many before the inversion is
// taken out.
inline constexpr int max_reduced_operators = 24;
// Texts read as user operators in one call (generators, or a full list).
inline constexpr int max_user_operators = 384;
// Centring vectors besides the origin.
inline constexpr int max_centring_vectors = max_lattice_points - 1;

// ---- Operator algebra ---------------------------------------------------------

// R v + t, not reduced into the cell.
Vec3<float> applyso(const Seitz_Operator_Type& op, const Vec3<float>& v);
// Equal rotations and translations within 0.0002 per component (0 and 1 differ).
bool equal_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2);
// Equal rotations and translations differing by a translation of the lattice
// named by the letter (lattice_trans).
bool equiv_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2, std::string_view latt);
// True when no list(1..n) is equal_symop to op; n is bounded by the list.
bool is_new_op(const Seitz_Operator_Type& op, int n, std::span<const Seitz_Operator_Type> list);
// op1 after op2: (R1 R2, R1 t2 + t1), translation as it comes.
Seitz_Operator_Type product_symop(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2);
// The same with the translation reduced into [0, 1) unless modlat is false.
Seitz_Operator_Type sym_prod(const Seitz_Operator_Type& op1, const Seitz_Operator_Type& op2,
                             bool modlat = true);
// Same operator count and the same operator texts in any order; a group
// without operators equals none.
bool spgr_equal(const Group_Symmetry_Type& g1, const Group_Symmetry_Type& g2);
// One-character tests of the symbol readers (blank-padded comparisons).
bool is_axis(std::string_view text);
bool is_plane(std::string_view text);
bool is_xyz(std::string_view text);
bool is_digit(std::string_view text);
// Some rotation 2..n has a first or second column with more than one
// non-zero entry (hexagonal axes).
bool is_hexa(int n, std::span<const Mat3<int>> rotations);

// ---- Centring vectors and closure ---------------------------------------------

// Completes a list of pure translations into the set of centring vectors of
// a lattice (null vector excluded, each reduced into [0, 1)) and names it:
// P, A, B, C, I, R, F or Z. No errors; at most max_centring_vectors are kept.
void get_centring_vectors(int& n_centring, std::vector<Vec3<float>>& centring, char& latt_letter);

// Closes generators (rotations(1..n), translations(1..n)) into the reduced
// operator set of a group: pure translations become the centring, inversions
// the centre, the rest are multiplied to closure modulo the lattice. On
// return n is the number of reduced operators (identity first, translations
// in [0, 1)), the current lattice is the one found, lattice_symbol the family
// and lattice letters ("mC"). Failures set symm_error (not cleared on entry).
void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter);
// The same, also returning the centring vectors.
void get_so_from_gener(int& system_code, int& centring_code, int& lattice_index, int& n,
                       std::vector<Mat3<int>>& rotations, std::vector<Vec3<float>>& translations,
                       std::string& lattice_symbol, Vec3<float>& centre, int& n_generators, char& lattice_letter,
                       int& n_centring, std::vector<Vec3<float>>& centring_vectors);

// ---- Generators -------------------------------------------------------------------

// Checks that the rotation part of a generator text is an integer matrix of
// determinant +1 or -1, and names its kind ("2 or 21  [undet. loc.]").
// Clears the error state; a refused generator sets it.
void check_generator(std::string_view gen_text, bool& is_ok);
void check_generator(std::string_view gen_text, bool& is_ok, std::string& gen_kind);

// One line of symbols for gen(1..ngen): lattice part, the element symbol of
// each generator, and "-1(...)" for an inversion off the origin; cut to width.
void get_gensymb_from_gener(std::span<const std::string> gen, int ngen, std::string& gensymb,
                            std::size_t width = gen_symbols_width);

// Writes the Hall symbol of a group from its reduced operators, centre and
// lattice, and completes number, symbols, classes, setting and asymmetric
// unit from the first setting of the table that has it ("Unknown" / "User-"
// when none). A group needing more than four generators sets " Error in
// generators" and is left unchanged. hall receives the symbol cut to width.
void get_hallsymb_from_gener(Group_Symmetry_Type& group);
void get_hallsymb_from_gener(Group_Symmetry_Type& group, std::string& hall, std::size_t width = 20);

// ---- Laue class and point group --------------------------------------------------

int get_laue_num(std::string_view symbol);
int get_pointgroup_num(std::string_view symbol);
// Clear the error state; a number outside the table leaves the symbol as it
// was and sets " Laue Number Incorrect" / " Point Group Number Incorrect".
void get_laue_str(int number, std::string& symbol);
void get_pointgroup_str(int number, std::string& symbol);
// Laue class and point group from the kinds of the reduced operators.
void get_laue_pg(const Group_Symmetry_Type& group, std::string& laue, std::string& point_group);

// ---- Construction ---------------------------------------------------------------------

// Builds the group from a number, a Hermann-Mauguin or Hall symbol, user
// generators (mode "GEN") or a complete operator list (mode "FIX"). The
// generators count as given when the span is not empty; n_generators (at most
// the span's size) says how many are used. Mode "HMS", "ITC", "HAL", "GEN" or
// "FIX", any case. use_hall builds a tabulated Hermann-Mauguin symbol from the
// row's Hall symbol. Clears the error state; failures set it and leave no
// operators.
void set_spacegroup(std::string_view spg_text, Group_Symmetry_Type& group,
                    std::span<const std::string> generators = {}, std::optional<int> n_generators = std::nullopt,
                    std::string_view mode = {}, bool use_hall = false);

// ---- Orbits, stabilisers, site multiplicity ------------------------------------------

// Orbit of x: column 1 x itself, then the distinct images reduced into
// [0, 1). Points are one when they differ by a lattice translation of the
// group (with primitive, by its centring vectors too). op_index(k) numbers
// the operator that made point k. centred_box moves the points into [-1/2, 1/2).
void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, int& mult, std::vector<Vec3<float>>& orbit,
               std::vector<int>* op_index = nullptr, bool primitive = false, bool centred_box = false);
// Operators fixing x (with the whole-cell shift, components -1..1, that makes
// them fix it); the identity first.
void get_stabilizer(const Vec3<float>& x, const Group_Symmetry_Type& group, int& order, std::vector<int>& op_index,
                    std::vector<Vec3<float>>& lattice_shift);
// Multiplicity of x in the conventional cell, and the occupancy factor that
// follows from it (1 on a general position). The caller's integrality
// tolerance is kept.
int get_multip_pos(const Vec3<float>& x, const Group_Symmetry_Type& group);
float get_occ_site(const Vec3<float>& x, const Group_Symmetry_Type& group);
// Orbit of x and, for each point, the number of the sub-orbit of the subgroup
// sub_ops (operator numbers, ended by 0 or by the end of the list).
void get_suborbits(const Vec3<float>& x, const Group_Symmetry_Type& group, std::span<const int> sub_ops, int& mult,
                   std::vector<Vec3<float>>& orbit, std::vector<int>& sub_index, bool conventional = false);

// ---- Subgroups -----------------------------------------------------------------------------

// Translationengleiche subgroups made of the centring and up to two further
// operators, with and without the inversion; subgroups keeps its size, which
// bounds the count.
void get_t_subgroups(const Group_Symmetry_Type& group, std::vector<Group_Symmetry_Type>& subgroups, int& count);

// ---- Report ----------------------------------------------------------------------------------

// The space-group report on a unit, short or full.
void write_spacegroup(const Group_Symmetry_Type& group, int unit = 6, bool full = false);
// The special positions, the last letter first.
void write_wyckoff(const Wyckoff_Set_Type& wyckoff, std::string_view symbol, int unit = 6, bool sort = false);
// Distinct images of a point text ("x,1/2,0") under the group, as texts; at
// most orbit.size() are kept.
void wyckoff_orbit(const Group_Symmetry_Type& group, std::string_view position, int& count,
                   std::vector<std::string>& orbit);

}  // namespace tlvr::crystallographic_symmetry
