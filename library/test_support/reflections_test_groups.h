// Space groups for the reflection tests, assembled from the reduced operator
// set that the Hall decoder gives: the reduced set, its inverted copies in a
// centrosymmetric group (through the decoded centre), then everything again
// for each centring translation, translations in [0, 1). A symbol the decoder
// refuses leaves its error state set and gives a group of the identity only.
#pragma once

#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"  // pi

namespace reflections_test_groups {

using tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using tlvr::crystallographic_symmetry::Mat3;
using tlvr::crystallographic_symmetry::Seitz_Operator_Type;
using tlvr::crystallographic_symmetry::Vec3;
using tlvr::math_general::pi;

inline float into_cell(float x) {
  float r = x - std::floor(x);
  if (r > 0.9999f) r = 0.0f;
  return r;
}

inline std::vector<Vec3<float>> centring_of(int lattice_index) {
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  switch (lattice_index) {
    case 2: return {{0, h, h}};
    case 3: return {{h, 0, h}};
    case 4: return {{h, h, 0}};
    case 5: return {{h, h, h}};
    case 6: return {{t2, t1, t1}, {t1, t2, t2}};
    case 7: return {{0, h, h}, {h, 0, h}, {h, h, 0}};
    default: return {};
  }
}

// The group of a Hall symbol with the descriptive fields the caller gives.
inline Group_Symmetry_Type group_from_hall(std::string_view hall, int number, std::string laue,
                                           std::string system, std::string setting = "") {
  using namespace tlvr::crystallographic_symmetry;
  int sys = 0, centring = 0, lattice = 0, n = 0, ngen = 0;
  Decoded_Rotations r{};
  Decoded_Translations t{};
  std::string symbol;
  Vec3<float> centre{};
  get_so_from_hall(sys, centring, lattice, n, r, t, symbol, centre, ngen, hall);
  if (symm_error || n < 1) {
    n = 1;
    r[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    t[0] = {0, 0, 0};
    centring = 1;
    lattice = 1;
  }
  Group_Symmetry_Type g;
  g.Spg_Number = number;
  g.Hall_Symbol = std::string(hall);
  g.Laue_Class = std::move(laue);
  g.Cryst_System = std::move(system);
  g.Setting_Choice = std::move(setting);
  g.Latt_Symbol = symbol;
  g.Latt_Letter = "PABCIRF"[lattice >= 1 && lattice <= 7 ? lattice - 1 : 0];
  g.Centro_Code = centring;
  g.Centre_Position = centre;
  g.Num_Reduced = n;
  for (int i = 0; i < n; ++i) g.SymOp.push_back({r[i], {into_cell(t[i][0]), into_cell(t[i][1]), into_cell(t[i][2])}});
  if (centring != 1) {
    for (int i = 0; i < n; ++i) {
      Seitz_Operator_Type op;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) op.Rotation[a][b] = -r[i][a][b];
      for (int a = 0; a < 3; ++a) op.Translation[a] = into_cell(-t[i][a] + 2.0f * centre[a]);
      g.SymOp.push_back(op);
    }
  }
  const std::vector<Vec3<float>> vectors = centring_of(lattice);
  g.Latt_trans.push_back({0, 0, 0});
  const std::size_t base = g.SymOp.size();
  for (const Vec3<float>& v : vectors) {
    g.Latt_trans.push_back(v);
    for (std::size_t i = 0; i < base; ++i) {
      Seitz_Operator_Type op = g.SymOp[i];
      for (int a = 0; a < 3; ++a) op.Translation[a] = into_cell(op.Translation[a] + v[a]);
      g.SymOp.push_back(op);
    }
  }
  g.Num_Latt = static_cast<int>(g.Latt_trans.size());
  g.Multiplicity = static_cast<int>(g.SymOp.size());
  for (const Seitz_Operator_Type& op : g.SymOp) g.SymopSymb.push_back(get_symsymbi(op.Rotation, op.Translation));
  return g;
}

// Systematic absence by its definition: the phase factors exp(2 pi i H.t) of
// the operators that fix H add up to zero.
inline bool brute_absent(const Vec3<int>& h, const Group_Symmetry_Type& g) {
  std::complex<double> sum = 0;
  for (const Seitz_Operator_Type& op : g.SymOp) {
    bool fixed = true;
    for (int j = 0; j < 3; ++j) fixed = fixed && h[0] * op.Rotation[0][j] + h[1] * op.Rotation[1][j] + h[2] * op.Rotation[2][j] == h[j];
    if (!fixed) continue;
    const double t = h[0] * double(op.Translation[0]) + h[1] * double(op.Translation[1]) + h[2] * double(op.Translation[2]);
    sum += std::polar(1.0, 2.0 * pi * t);
  }
  return std::abs(sum) < 1e-3;
}

// sin(theta)/lambda from the cell parameters by the general triclinic formula.
inline double stl_textbook(const Vec3<int>& h, Vec3<float> len, Vec3<float> ang) {
  const double a = len[0], b = len[1], c = len[2];
  const double ca = std::cos(ang[0] * pi / 180), cb = std::cos(ang[1] * pi / 180), cg = std::cos(ang[2] * pi / 180);
  const double sa = std::sin(ang[0] * pi / 180), sb = std::sin(ang[1] * pi / 180), sg = std::sin(ang[2] * pi / 180);
  const double v = a * b * c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const double x = h[0], y = h[1], z = h[2];
  const double s11 = b * b * c * c * sa * sa, s22 = a * a * c * c * sb * sb, s33 = a * a * b * b * sg * sg;
  const double s12 = a * b * c * c * (ca * cb - cg), s23 = a * a * b * c * (cb * cg - ca),
               s13 = a * b * b * c * (cg * ca - cb);
  const double inv_d2 = (s11 * x * x + s22 * y * y + s33 * z * z + 2 * s12 * x * y + 2 * s23 * y * z + 2 * s13 * x * z) / (v * v);
  return 0.5 * std::sqrt(inv_d2);
}

struct Brute_Class {
  double stl = 0;
  int mult_friedel = 0;  // images under the rotations and -1
  int mult_plain = 0;    // images under the rotations alone
};

struct Brute_List {
  std::map<Vec3<int>, Brute_Class> classes;  // keyed by the largest member
  std::map<Vec3<int>, Vec3<int>> key_of;     // every qualifying reflection
};

inline Brute_List brute_force(const Group_Symmetry_Type& g, Vec3<float> len, Vec3<float> ang, double lo, double hi) {
  Brute_List out;
  Vec3<int> box{};
  for (int i = 0; i < 3; ++i) box[i] = static_cast<int>(std::ceil(2 * len[i] * hi)) + 2;
  for (int h = -box[0]; h <= box[0]; ++h)
    for (int k = -box[1]; k <= box[1]; ++k)
      for (int l = -box[2]; l <= box[2]; ++l) {
        const Vec3<int> hkl{h, k, l};
        if (hkl == Vec3<int>{0, 0, 0}) continue;
        const double s = stl_textbook(hkl, len, ang);
        if (s < lo || s > hi || brute_absent(hkl, g)) continue;
        std::set<Vec3<int>> plain, friedel;
        for (const Seitz_Operator_Type& op : g.SymOp) {
          Vec3<int> m{};
          for (int j = 0; j < 3; ++j) m[j] = h * op.Rotation[0][j] + k * op.Rotation[1][j] + l * op.Rotation[2][j];
          plain.insert(m);
          friedel.insert(m);
          friedel.insert({-m[0], -m[1], -m[2]});
        }
        const Vec3<int> key = *friedel.rbegin();
        out.key_of[hkl] = key;
        out.classes[key] = {s, static_cast<int>(friedel.size()), static_cast<int>(plain.size())};
      }
  return out;
}

// Cell parameters of a metric with the symmetry of the group: the metric of
// an arbitrary cell averaged over the rotations, G = sum of R^t G0 R.
inline void symmetric_cell(const Group_Symmetry_Type& g, Vec3<float>& len, Vec3<float>& ang) {
  double m[3][3] = {};
  const double g0[3][3] = {{25.0, 1.0, 2.0}, {1.0, 36.0, 3.0}, {2.0, 3.0, 49.0}};
  for (int n = 0; n < g.Num_Reduced; ++n) {
    const auto& r = g.SymOp[static_cast<std::size_t>(n)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) m[i][j] += r[p][i] * g0[p][q] * r[q][j];
  }
  for (int i = 0; i < 3; ++i) len[i] = static_cast<float>(std::sqrt(m[i][i] / g.Num_Reduced));
  for (int i = 0; i < 3; ++i) {
    const int a = (i + 1) % 3, b = (i + 2) % 3;
    ang[i] = static_cast<float>(std::acos(m[a][b] / std::sqrt(m[a][a] * m[b][b])) * 180.0 / pi);
  }
}

}  // namespace reflections_test_groups
