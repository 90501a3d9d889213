// Shared by the units of the structure factors.
#pragma once

#include <array>
#include <cstdlib>
#include <numbers>
#include <span>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

// Derivatives are formed when parameters are refined, the run is no global
// search and some atom parameter of the phase is refined.
inline bool Derivatives_Wanted(int iph) {
  return Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
         !at1(Codeword_State.No_Atom_Codes, iph);
}

namespace detail {

// sin and cos of 2 pi t. t is brought to [-1/2, 1/2] by rounding with the
// 2^52 + 2^51 shifter (exact for |t| < 2^51), the half angle a = pi r to
// [-pi/2, pi/2], where Taylor polynomials of degree 13 and 14 hold to 1e-9;
// then sin 2a = 2 sin a cos a and cos 2a = 1 - 2 sin^2 a.
inline double half_angle(double t) {
  constexpr double shifter = 6755399441055744.0;
  return std::numbers::pi * (t - ((t + shifter) - shifter));
}
inline double sin_poly(double a, double a2) {
  return a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 +
              a2 * (-1.0 / 39916800 + a2 * (1.0 / 6227020800.0)))))));
}
inline double cos_poly(double a2) {
  return 1.0 + a2 * (-0.5 + a2 * (1.0 / 24 + a2 * (-1.0 / 720 + a2 * (1.0 / 40320 + a2 * (-1.0 / 3628800 +
              a2 * (1.0 / 479001600.0 + a2 * (-1.0 / 87178291200.0)))))));
}
inline void sincos_turns(double t, double& s, double& c) {
  const double a = half_angle(t);
  const double a2 = a * a;
  const double sa = sin_poly(a, a2);
  s = 2.0 * sa * cos_poly(a2);
  c = 1.0 - 2.0 * sa * sa;
}
inline double cos_turns(double t) {
  const double a = half_angle(t);
  const double sa = sin_poly(a, a * a);
  return 1.0 - 2.0 * sa * sa;
}

// The terms of one reflection under the operators of a phase's reduced list
// (the first nsym, as far as the list holds them): h' = h R in h1, h2, h3
// and h.t in ht, operator k at index k - 1.
struct Operator_Table {
  int n = 0;
  double h1[Max_Symmetry_Operators], h2[Max_Symmetry_Operators], h3[Max_Symmetry_Operators],
      ht[Max_Symmetry_Operators];
};
void Fill_Operator_Table(const Phase_Symmetry_Type& sym, int nsym, const std::array<float, 3>& hkl,
                         Operator_Table& op);

// A refined parameter that moves coordinate `coordinate` (1..3) of an atom by
// `coefficient` per unit: its number and the sign of its multiplier.
using Position_Route = Mode_Position_Route;
// Positions of every global atom (index a - 1) that replace slots 1..3
// (none: the slots), and the parameters each coordinate depends on when its
// own slot is fixed. For the atoms of rigid-body groups (placed[a - 1] not
// 0) the betas come from `betas` instead of slots 13..18 and their
// derivatives go only along the group routes (`group_routes` for the
// positions, `beta_routes` for the betas), never to the atom's own slots
// 1..3 and 13..18.
struct Position_Override {
  std::span<const std::array<float, 3>> positions;
  std::span<const std::vector<Position_Route>> routes;
  bool derivatives = false;
  std::span<const unsigned char> placed;
  std::span<const std::array<float, 6>> betas;
  std::span<const std::vector<Rigid_Route_Block>> group_routes;
  std::span<const std::vector<Rigid_Route_Block>> beta_routes;
};

// The structure factor of Structure_Factor with the atoms placed at the
// override's positions when one is given.
void Structure_Factor_Sum(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                          const std::array<float, 3>& hkl, float ss, float& fc2, const Position_Override* moved);

}  // namespace detail

}  // namespace tlvr::engine
