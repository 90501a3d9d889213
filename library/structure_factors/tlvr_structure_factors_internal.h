// Machinery the units of the structure-factor module share: radiation codes,
// counts, the operator phase and anisotropic factor, and the assembly of one
// reflection's value with its derivatives.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_structure_factors.h"

namespace tlvr::structure_factors::detail {

using atom_lists::Structure_Atom_Type;
using math_3d::Vec3f;

enum class Radiation { xray, electron, neutron, unknown };

// The three-letter code (first three characters, upper case); absent is X-rays.
Radiation radiation_of(std::optional<std::string_view> code);
// The single-reflection form: the first letter, upper case.
Radiation radiation_of_letter(std::string_view code);
// "XRA", "ELE" or "NUC".
std::string_view radiation_name(Radiation r);
// Sets the error for a code that is none of the three.
void refuse_radiation(std::string_view code);

// Atoms and reflections in use: the counts, never past the arrays.
inline int atom_count(const Structure_Atom_List_Type& atoms) {
  return std::clamp(atoms.natoms, 0, static_cast<int>(atoms.atom.size()));
}
inline int reflection_count(const Hkl_List_Type& reflections) {
  return std::clamp(reflections.Num_Refs, 0, static_cast<int>(reflections.Ref.size()));
}

// Operators summed: the reduced ones, with their inverted copies when the
// inversion lies off the origin; -1 when the group does not hold them.
int summed_operators(const Group_Symmetry_Type& group);
// 2 for an inversion at the origin, times the centring translations.
float multiplicity_factor(const Group_Symmetry_Type& group);

// The four-Gaussian sum at s2 = (sin(theta)/lambda)^2.
inline float four_gaussian_at(float s2, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  float f = c;
  for (std::size_t j = 0; j < 4; ++j) f += a[j] * std::exp(-b[j] * s2);
  return f;
}

// The electron factor 0.023934 (Z - fx) / s2 of an X-ray factor fx; at s2 = 0
// its finite part 0.023934 (a1 b1 + ... + a4 b4).
inline float electron_factor(float z, float fx, float s2, const std::array<float, 4>& a,
                             const std::array<float, 4>& b) {
  if (s2 == 0.0f) {
    float ab = 0.0f;
    for (std::size_t j = 0; j < 4; ++j) ab += a[j] * b[j];
    return 0.023934f * ab;
  }
  return 0.023934f * (z - fx) / s2;
}

inline bool is_aniso(const Structure_Atom_Type& atom) { return atom.thermal_kind == "aniso"; }

// 2 pi (h' . x + h . t): the sum in single precision, the product with 2 pi in
// double, rounded to single before the sine and cosine.
inline float phase_angle(const Vec3<int>& hp, const Vec3f& x, float ht) {
  const float arg = static_cast<float>(hp[0]) * x[0] + static_cast<float>(hp[1]) * x[1] +
                    static_cast<float>(hp[2]) * x[2] + ht;
  return static_cast<float>(2.0 * math_general::pi * static_cast<double>(arg));
}

// h . t of an operator's translation.
inline float h_dot_t(const Vec3<int>& h, const crystallographic_symmetry::Seitz_Operator_Type& op) {
  return static_cast<float>(h[0]) * op.Translation[0] + static_cast<float>(h[1]) * op.Translation[1] +
         static_cast<float>(h[2]) * op.Translation[2];
}

// exp(-(b11 h1^2 + b22 h2^2 + b33 h3^2 + 2 b12 h1 h2 + 2 b13 h1 h3 + 2 b23 h2 h3)).
inline float aniso_factor(const Vec3<int>& hp, const std::array<float, 6>& beta) {
  const float h1 = static_cast<float>(hp[0]), h2 = static_cast<float>(hp[1]), h3 = static_cast<float>(hp[2]);
  return std::exp(-(beta[0] * h1 * h1 + beta[1] * h2 * h2 + beta[2] * h3 * h3 + 2.0f * beta[3] * h1 * h2 +
                    2.0f * beta[4] * h1 * h3 + 2.0f * beta[5] * h2 * h3));
}

// One atom's operator sums C = sum T cos(phi), S = sum T sin(phi) and their
// derivatives with respect to x(3) and the six betas.
struct Atom_Terms {
  float c = 0.0f, s = 0.0f;
  std::array<float, 3> dc_dx{}, ds_dx{};
  std::array<float, 6> dc_db{}, ds_db{};
};

// Sums over the operators p = 0 .. n_ops - 1 whose h' and h . t op(p) gives
// (as a pair); sine terms are left out for an inversion at the origin.
template <class Op>
Atom_Terms atom_terms(const Structure_Atom_Type& atom, int n_ops, Op op, bool centric_origin, bool derivatives) {
  Atom_Terms t;
  const bool aniso = is_aniso(atom);
  constexpr float two_pi = 2.0f * math_general::pi_v<float>;
  for (int p = 0; p < n_ops; ++p) {
    const auto [hp, ht] = op(p);
    const float phi = phase_angle(hp, atom.x, ht);
    const float tf = aniso ? aniso_factor(hp, atom.u) : 1.0f;
    const float sn = std::sin(phi), cs = std::cos(phi);
    const float tc = tf * cs;
    const float ts = centric_origin ? 0.0f : tf * sn;
    t.c += tc;
    t.s += ts;
    if (!derivatives) continue;
    const float tsin = tf * sn;
    for (int k = 0; k < 3; ++k) {
      t.dc_dx[static_cast<std::size_t>(k)] -= two_pi * tsin * static_cast<float>(hp[k]);
      if (!centric_origin) t.ds_dx[static_cast<std::size_t>(k)] += two_pi * tc * static_cast<float>(hp[k]);
    }
    if (!aniso) continue;
    const float h[3] = {static_cast<float>(hp[0]), static_cast<float>(hp[1]), static_cast<float>(hp[2])};
    const float q[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], 2.0f * h[0] * h[1], 2.0f * h[0] * h[2],
                        2.0f * h[1] * h[2]};
    for (std::size_t k = 0; k < 6; ++k) {
      t.dc_db[k] -= tc * q[k];
      t.ds_db[k] -= ts * q[k];
    }
  }
  return t;
}

// What the assembly needs of each atom: f (real factor, multiplicity
// included), g (imaginary factor), p (occupancy x exp(-B s2)) and
// q = exp(-B s2), the occupancy derivative of p.
struct Atom_Factors {
  float f = 0.0f, g = 0.0f, p = 0.0f, q = 0.0f;
};

// Q (single crystal or, powder, the Friedel average), F and the derivatives
// added at the refinement codes.
void assemble_reflection(bool powder, const Structure_Atom_List_Type& atoms, std::span<const Atom_Factors> factors,
                         std::span<const Atom_Terms> terms, float s2, float& result, std::span<float> derivatives,
                         std::complex<float>* complex_f);

// What the tables are made from, as the keys of the module state hold it:
// the species of the atoms in use for a radiation, the operators summed
// (the group must hold them), the reflections in use.
Species_Key species_key(const Structure_Atom_List_Type& atoms, Radiation rad);
Operators_Key operators_key(const Group_Symmetry_Type& group);
Reflections_Key reflections_key(const Hkl_List_Type& reflections);
// Whether a key holds what the builder above would make of these inputs,
// compared in place (the calculations of one reflection test it each time).
bool holds(const Species_Key& key, const Structure_Atom_List_Type& atoms, Radiation rad);
bool holds(const Operators_Key& key, const Group_Symmetry_Type& group);
bool holds(const Reflections_Key& key, const Hkl_List_Type& reflections);

// What the single-reflection tables were made from: the species for the
// radiation of the set-up.
struct Single_Tables_Key {
  bool ready = false;
  Species_Key species;
};
inline Single_Tables_Key single_tables_key;

}  // namespace tlvr::structure_factors::detail
