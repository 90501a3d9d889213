// Reflections of the library: the reflection records and lists, sin(theta)/lambda,
// the action of operators on indices and phases (tlvr_reflections_utilities.cpp);
// equivalents, multiplicities and systematic absences
// (tlvr_reflections_utilities_equivalents.cpp); asymmetric units of reciprocal
// space by Laue class (tlvr_reflections_utilities_asu.cpp); generation of unique
// and complete reflection lists (tlvr_reflections_utilities_generation.cpp); and
// reports of the integral, zonal and serial reflection conditions of a group
// (tlvr_reflections_utilities_conditions.cpp).
//
// Representation: indices are Vec3<int> (or Vec3<float> for real indices); a
// reflection acts as a row vector on an operator's rotation, K(j) = sum over i of
// H(i) R(i, j), with the rotation stored by rows as in the symmetry module.
// Lists keep their reflections numbered from 1: reflection i is Ref[i-1].
// Everything is single precision.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"             // Cell_Type
#include "tlvr_crystallographic_symmetry.h"   // Group_Symmetry_Type, Seitz_Operator_Type
#include "tlvr_math_3d.h"                     // Vec3

namespace tlvr::reflections_utilities {

using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Centring_Vectors_Type;
using crystallographic_symmetry::Group_Symmetry_Type;
using crystallographic_symmetry::Seitz_Operator_Type;
using math_3d::Vec3;

// ---- Module state -------------------------------------------------------------

// Error state: set by write_asu, by the generators when a list could not be
// made whole, and by refused arguments; the message has at most 150
// characters. Callers test the flag.
inline bool refl_error = false;
inline std::string refl_error_text;

// Clears the flag and blanks the message.
void init_err_refl();

// Two real indices are equal when they differ by at most this much.
inline constexpr float hkl_tolerance = 0.0002f;

// ---- Records ------------------------------------------------------------------

// A reflection as the generators produce it.
struct Hkl_Short_Type {
  Vec3<int> Hkl{};
  int Refl_Mult = 0;
  float Stl = 0.0f;  // sin(theta)/lambda
  friend bool operator==(const Hkl_Short_Type&, const Hkl_Short_Type&) = default;
};

// A reflection with its observed and calculated structure factor.
struct Hkl_Record_Type {
  Vec3<int> Hkl{};
  int Refl_Mult = 0;
  float F_Obs = 0.0f;
  float F_Calc = 0.0f;  // sqrt(A^2 + B^2)
  float Sigma_F_Obs = 0.0f;
  float Stl = 0.0f;
  float Weight = 0.0f;
  float Phase = 0.0f;  // degrees, 0 <= Phase < 360
  float A_Part = 0.0f;
  float B_Part = 0.0f;
  float Aux_1 = 0.0f;
  float Aux_2 = 0.0f;
  friend bool operator==(const Hkl_Record_Type&, const Hkl_Record_Type&) = default;
};

// A counted list; Ref holds exactly Num_Refs records (none when Num_Refs <= 0).
struct Hkl_List_Type {
  int Num_Refs = 0;
  std::vector<Hkl_Record_Type> Ref;
};

// ---- Single reflections ---------------------------------------------------------

// sin(theta)/lambda = 0.5 sqrt(H GR H) from the upper triangle of GR.
float hs_i(const Vec3<int>& h, const Cell_Type& cell);
float hs_r(const Vec3<float>& h, const Cell_Type& cell);

// The row vector H times the rotation of the operator.
Vec3<int> hr_i(const Vec3<int>& h, const Seitz_Operator_Type& op);
Vec3<float> hr_r(const Vec3<float>& h, const Seitz_Operator_Type& op);

// Cartesian unit vector along the reciprocal vector of H (GR H taken to the
// Cartesian frame by Cr_Orth_cel). H = (0, 0, 0) has no direction and gives
// (0, 0, 0).
Vec3<float> unit_cart_hkli(const Vec3<int>& h, const Cell_Type& cell);
Vec3<float> unit_cart_hklr(const Vec3<float>& h, const Cell_Type& cell);

// Equality of index triplets: exact, or within hkl_tolerance per component.
bool hkl_equali(const Vec3<int>& h1, const Vec3<int>& h2);
bool hkl_equalr(const Vec3<float>& h1, const Vec3<float>& h2);

// K = H R and the phase of the equivalent reflection, phase - 360 H.t reduced
// into [0, 360) for any indices.
void hkl_rpi(const Vec3<int>& h, float phase, const Seitz_Operator_Type& op, Vec3<int>& k, float& phase_k);
void hkl_rpr(const Vec3<float>& h, float phase, const Seitz_Operator_Type& op, Vec3<float>& k, float& phase_k);

// Estimated number of reciprocal-lattice points with stl_min <= S <= stl_max
// (5 % margin on the outer sphere); with the general multiplicity, the
// estimated number of unique reflections 2 N / max(mult, 1). Negative
// estimates give 0, estimates beyond the integers are held at half their top.
int get_maxnumref(float stl_max, float volume, std::optional<float> stl_min = std::nullopt,
                  std::optional<int> mult = std::nullopt);

// (Re)creates the list: no records without n or with n <= 0, otherwise n
// records with Hkl, Refl_Mult and every structure-factor field zero.
void init_reflist(Hkl_List_Type& list, std::optional<int> n = std::nullopt);

// Prints the list with its title (mode "NUC"/"nuc" neutrons, any other mode
// X-rays; no mode: X-ray title without the leading empty lines), one line per
// reflection, the count and the index ranges of the listed records (0 for an
// empty list).
void write_reflist_info(const Hkl_List_Type& list, int lun = 6, std::optional<std::string_view> mode = std::nullopt);

// ---- Equivalents, multiplicities, absences -----------------------------------------
// The point operations are the rotations of SymOp(1..Num_Reduced) and, in a
// centrosymmetric group (Centro_Code 0 or 2), of their inverted copies.

// K is an image of H under a point operation (or the negative of one when
// Friedel is given true). Translations play no part.
bool hkl_equivi(const Vec3<int>& h, const Vec3<int>& k, const Group_Symmetry_Type& spg,
                std::optional<bool> friedel = std::nullopt);
bool hkl_equivr(const Vec3<float>& h, const Vec3<float>& k, const Group_Symmetry_Type& spg,
                std::optional<bool> friedel = std::nullopt);

// The largest (in the order of h, then k, then l) of H and the reflections
// equivalent to it as hkl_equivi has them: the same for every member of a
// set of equivalents, and a name for the set, by which a merge groups
// reflections whatever their measured spacings.
Vec3<int> hkl_equiv_largest(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel);

// Number of distinct reflections equivalent to H (H included); with Friedel's
// law the Friedel mates of the images count as equivalent too.
int hkl_multi(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel);
int hkl_multr(const Vec3<float>& h, const Group_Symmetry_Type& spg, bool friedel);

// The mult distinct equivalents of H. With Friedel's law or in a
// centrosymmetric group: n representatives of the pairs {K, -K} in the order
// found, then their negatives in the same order (mult = 2n); otherwise the
// images in the order found. list is resized to at least 2 Num_Reduced
// entries, those up to 2 Num_Reduced are cleared first; further entries are
// left alone.
void hkl_equiv_listi(const Vec3<int>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult,
                     std::vector<Vec3<int>>& list);
void hkl_equiv_listr(const Vec3<float>& h, const Group_Symmetry_Type& spg, bool friedel, int& mult,
                     std::vector<Vec3<float>>& list);

// Systematically absent: an operator of SymOp(1..Multiplicity) fixes H and
// shifts its phase by a non-integral H.t. (0, 0, 0) is never absent.
bool hkl_absenti(const Vec3<int>& h, const Group_Symmetry_Type& spg);
bool hkl_absentr(const Vec3<float>& h, const Group_Symmetry_Type& spg);

// Absent by one of the centring translations of the record: an ordinary
// translation t when H.t is not an integer; a translation carrying time
// reversal (fourth entry <= 0) when H.t is an integer. False when the record is
// not set or holds no translation.
bool hkl_lat_absent(const Vec3<int>& h, const Centring_Vectors_Type& lattice);

// ---- Asymmetric units --------------------------------------------------------------
// Each test returns the normalised form N of H (H or -H, the first non-zero
// index in the class's priority order positive) when N lies in the class's
// region, and (0, 0, 0) otherwise.

Vec3<int> asu_hkl(const Vec3<int>& h, const Group_Symmetry_Type& spg);
Vec3<int> asu_hkl_triclinic(const Vec3<int>& h);
Vec3<int> asu_hkl_monoclinic(const Vec3<int>& h, std::optional<std::string_view> axis = std::nullopt);
Vec3<int> asu_hkl_orthorhombic(const Vec3<int>& h);
Vec3<int> asu_hkl_tetragonal(const Vec3<int>& h, std::string_view laue);  // "4/m", "4/mmm"
Vec3<int> asu_hkl_trigonal(const Vec3<int>& h, std::string_view laue);    // "-3", "-3m", "-31m"
Vec3<int> asu_hkl_hexagonal(const Vec3<int>& h, std::string_view laue);   // "6/m", "6/mmm"
Vec3<int> asu_hkl_cubic(const Vec3<int>& h, std::string_view laue);       // "m-3", "m-3m"

// The equivalent of H that lies in the region of the group.
Vec3<int> get_hequiv_asu(const Vec3<int>& h, const Group_Symmetry_Type& spg);

// Prints the region of the group; a class without a region sets
// " SpaceGroup Laue Wrong" and prints nothing.
void write_asu(const Group_Symmetry_Type& spg, int lun = 6);

// ---- Reflection lists --------------------------------------------------------------
// Unique reflections (one of each set of equivalents, Friedel mates merged,
// absences left out) with limit_1 <= S <= limit_2 in either order. A limit
// kind beginning with "r"/"R" gives the limits as d-spacings. The capacity is
// the size of the output array. When more reflections qualify than fit, the
// ones of lowest sin(theta)/lambda are kept, count is the capacity and the
// error state says how many were left out. A group whose class has no
// asymmetric unit, a d-spacing limit of zero or a sphere beyond the index
// range set the error state and give no reflection.

// Generation order.
void hkl_gen(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1, float limit_2,
             int& count, std::span<Hkl_Short_Type> reflex);
// Ascending sin(theta)/lambda unless unsorted is true.
void hkl_uni_reflect(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                     float limit_2, std::string_view limit_kind, int& count, std::span<Hkl_Short_Type> reflex,
                     std::optional<bool> unsorted = std::nullopt);
// The same into full records: only Hkl, Refl_Mult and Stl are written.
void hkl_uni_reflection(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                        float limit_2, std::string_view limit_kind, int& count, std::span<Hkl_Record_Type> reflex,
                        std::optional<bool> unsorted = std::nullopt);
// The same into a new list of at most capacity records.
void hkl_uni_refllist(const Cell_Type& cell, const Group_Symmetry_Type& spg, bool friedel, float limit_1,
                      float limit_2, std::string_view limit_kind, int capacity, Hkl_List_Type& list,
                      std::optional<bool> unsorted = std::nullopt);

// Every reflection that is not absent, stl_min <= S <= stl_max, in
// generation order. Index ranges: index_limits[0] the lowest and
// index_limits[1] the highest h, k, l, or -m..m with m = nint(2 x S_max + 1).
// loop_order (o1, o2, o3), a permutation of 1, 2, 3: index o3 outermost, o1
// innermost; default (3, 2, 1). A loop order that is no permutation or limits
// with a low above its high are refused with the error state and no
// reflection. Refl_Mult is hkl_multi without Friedel's law.
using Index_Limits = std::array<Vec3<int>, 2>;
void hkl_gen_sxtal_reflection(const Cell_Type& cell, const Group_Symmetry_Type& spg, float stl_min, float stl_max,
                              int& count, std::span<Hkl_Short_Type> reflex,
                              std::optional<Vec3<int>> loop_order = std::nullopt,
                              std::optional<Index_Limits> index_limits = std::nullopt);
void hkl_gen_sxtal_list(const Cell_Type& cell, const Group_Symmetry_Type& spg, float stl_min, float stl_max,
                        int& count, Hkl_List_Type& list, std::optional<Vec3<int>> loop_order = std::nullopt,
                        std::optional<Index_Limits> index_limits = std::nullopt);

// ---- Reflection-condition reports ----------------------------------------------------

// Number of condition texts: 1-6 integral, 7-39 zonal, 40-58 serial.
inline constexpr int num_cond_texts = 58;
inline constexpr std::size_t cond_text_width = 80;

// The condition texts, built once by init_ref_cond (Cond_Texts_Set then true).
inline std::array<std::string, 6> Integral_Cond_Text;
inline std::array<std::string, 33> Glide_Cond_Text;
inline std::array<std::string, 19> Screw_Cond_Text;
inline bool Cond_Texts_Set = false;

void init_ref_cond();

// The report of the three sections on a unit.
void search_extinctions_iunit(const Group_Symmetry_Type& spg, std::optional<int> lun = std::nullopt);
// The same report as lines without trailing blanks.
void search_extinctions_file(const Group_Symmetry_Type& spg, int& n_lines, std::vector<std::string>& lines);
// Each section tests its conditions and, given a unit, prints those that hold.
void integral_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun = std::nullopt);
void glide_planes_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun = std::nullopt);
void screw_axis_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun = std::nullopt);

}  // namespace tlvr::reflections_utilities
