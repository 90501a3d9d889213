// Space groups for the reflection tests, assembled from the reduced operator
// set that the Hall decoder gives: the reduced set, its inverted copies in a
// centrosymmetric group (through the decoded centre), then everything again
// for each centring translation, translations in [0, 1). A symbol the decoder
// refuses leaves its error state set and gives a group of the identity only.
#pragma once

#include <cmath>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

namespace reflections_test_groups {

using tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using tlvr::crystallographic_symmetry::Mat3;
using tlvr::crystallographic_symmetry::Seitz_Operator_Type;
using tlvr::crystallographic_symmetry::Vec3;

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
  constexpr double two_pi = 6.28318530717958647692;
  std::complex<double> sum = 0;
  for (const Seitz_Operator_Type& op : g.SymOp) {
    bool fixed = true;
    for (int j = 0; j < 3; ++j) fixed = fixed && h[0] * op.Rotation[0][j] + h[1] * op.Rotation[1][j] + h[2] * op.Rotation[2][j] == h[j];
    if (!fixed) continue;
    const double t = h[0] * double(op.Translation[0]) + h[1] * double(op.Translation[1]) + h[2] * double(op.Translation[2]);
    sum += std::polar(1.0, two_pi * t);
  }
  return std::abs(sum) < 1e-3;
}

}  // namespace reflections_test_groups
