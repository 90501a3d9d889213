// Propagation vectors of magnetic and modulated structures: the rule of the
// kind of a vector (commensurate or not, equivalent to its opposite, to the
// zero vector, to another vector modulo the reciprocal lattice of a centred
// lattice, the cell it repeats in), the group of a vector with its star and
// coset decomposition, and the report of that group.
//
// Vectors are in reciprocal-lattice units of the group's conventional cell and
// act as row vectors on the rotations of the operators. Numbers users see
// (operators of the parent group, arms, rows and columns of the coset table)
// are numbered from 1: Op_Index(i) is Op_Index[i-1], arm i is Star_Arms[i-1],
// Coset_Table(row j, column i) is Coset_Table[j-1][i-1].
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"  // Group_Symmetry_Type
#include "tlvr_math_3d.h"                    // Vec3

namespace tlvr::propagation_vectors {

using crystallographic_symmetry::Group_Symmetry_Type;
using math_3d::Vec3;

inline constexpr int max_gk_entries = 192;
inline constexpr int max_star_arms = 48;

// The group G_k of a vector k: its operators, the star of k and the coset
// decomposition of the parent group over G_k.
struct Kvector_Group_Type {
  Group_Symmetry_Type Parent_Group;  // own copy of the group G_k was built from
  int Num_Gk = 0;
  bool Minus_K_Equiv = false;
  // Op_Index(1..Num_Gk): the operators of G_k in increasing order, 1 first;
  // Op_Index(193 - i): the coset representative of arm i.
  std::array<int, max_gk_entries> Op_Index{};
  // Column i: the operators that send k to arm i, its representative first.
  std::array<std::array<int, max_star_arms>, max_star_arms> Coset_Table{};
  int Num_Arms = 0;
  std::array<Vec3<float>, max_star_arms> Star_Arms{};
};

// The kind of a vector: one rule, one tolerance.
//
// A component within commensurate_tolerance of a fraction m/n whose
// denominator n is at most largest_commensurate_denominator stands for that
// fraction; a vector whose three components do is commensurate and stands
// for the point of those fractions, every other vector is incommensurate and
// stands for itself. Every decision about the kind of a vector is made on
// that point, exactly: whether it is equivalent to another vector, to its
// opposite (2k a reciprocal-lattice vector) or to the zero vector (k a
// reciprocal-lattice vector), and in how many cells along each axis it
// repeats. Two incommensurate vectors are equivalent when their difference
// lies within twice the tolerance (each within it of one point) of a
// reciprocal-lattice vector; a commensurate vector is never equivalent to an
// incommensurate one. With this tolerance a vector equivalent to its
// opposite has 2k whole within 1e-5; it is well above the resolution of the
// single-precision components of a few units the programs hold (1e-7), and a
// value written with seven decimals reads back on the same side of it. No
// process-wide tolerance enters the rule.
inline constexpr float commensurate_tolerance = 5.0e-6f;
inline constexpr int largest_commensurate_denominator = 4;

// The fractions a commensurate vector stands for, in twelfths of the
// reciprocal axes (lcm of the denominators 1..4); nothing for an
// incommensurate vector.
std::optional<std::array<long, 3>> k_twelfths(const Vec3<float>& k);

// k stands for the zero vector, which belongs to every lattice.
bool k_stands_for_zero(const Vec3<float>& k);

// The point a vector stands for: its fractions when it is commensurate,
// itself otherwise.
Vec3<float> k_commensurate_point(const Vec3<float>& k);

// The number of cells along each axis that a commensurate vector repeats in
// (the denominators of its fractions in lowest terms, 1 to 4); nothing for an
// incommensurate vector.
std::optional<std::array<int, 3>> k_repeat_cells(const Vec3<float>& k);

// k1 - k2 is a vector of the reciprocal lattice of the lattice named by the
// first letter (P A B C I R F, either case), by the rule above. For the
// letter Z the centring vectors must be given (the group's Latt_trans): the
// difference must then be integral with an integral product with every
// centring vector; without them only vectors standing for the same point are
// equivalent. Other letters: false.
bool k_equivalent_mod_lattice(const Vec3<float>& k1, const Vec3<float>& k2, std::string_view lattice,
                              std::span<const Vec3<float>> centring = {});

// 2k is a reciprocal-lattice vector: k is equivalent to -k.
bool k_matches_minus_k(const Vec3<float>& k, std::string_view lattice, std::span<const Vec3<float>> centring = {});

// k is a reciprocal-lattice vector: equivalent to the zero vector.
bool k_on_reciprocal_lattice(const Vec3<float>& k, std::string_view lattice,
                             std::span<const Vec3<float>> centring = {});

// k2 is equivalent, by the rule above, to the image of k1 under one of the
// point operations of the group (the reduced operators and, in a
// centrosymmetric group, their inverted copies): k2 is an arm of the star of
// k1, and their satellites can fall on one point.
bool k_in_star(const Vec3<float>& k1, const Vec3<float>& k2, const Group_Symmetry_Type& spg);

// Builds gk from scratch for the vector k of the group, from the reduced
// operators and, in a centrosymmetric group, their inverted copies. A
// commensurate k is taken as the point it stands for, so that its images are
// decided exactly.
void build_k_group(const Vec3<float>& k, const Group_Symmetry_Type& spg, Kvector_Group_Type& gk);

// k2 is the image of k1 under an operator of G_k (or, with with_minus, when
// k is equivalent to -k in a group without the inversion at the origin, the
// negative of such an image), component by component within 0.0002.
bool k_in_operator_images(const Vec3<float>& k1, const Vec3<float>& k2, const Kvector_Group_Type& gk,
                          std::optional<bool> with_minus = std::nullopt);

// The report of the group on a unit of the text runtime.
void print_k_group(const Kvector_Group_Type& gk, int unit = 6);

}  // namespace tlvr::propagation_vectors
