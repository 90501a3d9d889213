// Restraints in the normal equations: Gauss-Newton steps of restraints alone
// checked against the geometry of Cartesian positions, derivatives against
// central differences, the weight against a hand-computed matrix element, the
// skipped cases, and the restraint listings line by line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;
using V3 = std::array<float, 3>;

// Serves both as the engine's parameter limit and as the bound of the loops that clear and check
// the equations, so the two cannot drift apart.
constexpr int parameters = 12;

// One phase of `atoms` atoms in the given cell, nothing refined yet.
void set_up(int atoms, const V3& lengths, const V3& angles) {
  // Arrays from an earlier set-up are released before new ones are made to these limits, and the
  // flags, cell and labels are written after the reset, which would otherwise wipe them. Labels
  // are At1, At2 and so on, the same form that the restraint builders below produce.
  Dimension_Limits = {1, 20, 10, parameters, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = atoms;
  at1(Phase_Flags, 1).Jbt = 0;
  cm::set_crystal_cell(lengths, angles, at1(Phase_Cell, 1));
  for (int a = 1; a <= atoms; ++a) {
    at1(Atom_Parameters.Atom_Label, a) = "At" + std::to_string(a);
    at1(Atom_Parameters.N_t, a) = 0;
  }
}

// The first three slots of an atom are its fractional coordinates. The engine arrays count from 1,
// the std::array from 0.
void place(int atom, const V3& x) {
  for (int k = 1; k <= 3; ++k) Atom_Parameters.Atom_Value(atom, k) = x[static_cast<std::size_t>(k - 1)];
}
V3 where(int atom) {
  return {Atom_Parameters.Atom_Value(atom, 1), Atom_Parameters.Atom_Value(atom, 2), Atom_Parameters.Atom_Value(atom, 3)};
}
// Ties slot k of an atom to a refined parameter, where multiplier is the change of the value per
// unit of the parameter. The parameter count rises to the highest number in use, so numbers should
// leave no gaps: an unused one would have a zero diagonal and make the solution report a singular
// matrix.
void refine(int atom, int k, int number, float multiplier = 1.0f) {
  Atom_Parameters.Atom_Number(atom, k) = number;
  Atom_Parameters.Atom_Code(atom, k) = multiplier;
  Run_Flags.Refined_Parameter_Count = std::max(Run_Flags.Refined_Parameter_Count, number);
}

// The restraint routines add to the equations, and a solution leaves its inverse in the matrix.
// Without clearing, a second cycle would start from the remains of the first.
void clear_equations() {
  for (int n = 1; n <= parameters; ++n) {
    Parameter_Vector.VX(n) = 0.0f;
    for (int m = 1; m <= parameters; ++m) Parameter_Vector.RJAC(m, n) = 0.0f;
  }
}

// One cycle with the restraints as the only observations: the equations,
// their solution and the shifts of the atom parameters (relaxation 1).
void restraint_cycle(float chi2, std::vector<float>& previous) {
  // The order matters: clear, add the restraint terms, solve, and only then move the atoms,
  // because the terms are formed from the positions before the shift.
  clear_equations();
  Apply_Distance_Angle_Restraints(chi2);
  const int P = Run_Flags.Refined_Parameter_Count;
  // Resizing keeps the shifts already stored from the last cycle and only fills new places with
  // zero, so the damping of sign changes works across cycles.
  previous.resize(static_cast<std::size_t>(P), 0.0f);
  // A failed ASSERT leaves only this helper, not the test that called it. The atoms then stay
  // where they were, and the test's own checks still run.
  ASSERT_EQ(Solve_Normal_Equations(P, chi2, previous), Normal_Solution::solved);
  // The multiplier that scales the derivative on the way into the equations also scales the shift
  // on the way out. Slots with number 0 are not refined and are passed over.
  for (int a = 1; a <= at1(Phase_Flags, 1).Nat; ++a)
    for (int k = 1; k <= 8; ++k)
      if (const int n = Atom_Parameters.Atom_Number(a, k); n > 0)
        Atom_Parameters.Atom_Value(a, k) += Atom_Parameters.Atom_Code(a, k) * Parameter_Vector.VX(n);
}

// Independent geometry: Cartesian positions through the cell's
// orthogonalisation matrix.
std::array<double, 3> cartesian(const V3& x) {
  // Always takes the cell of phase 1, so set_up has to run before any distance or angle is
  // computed.
  const cm::Cell_Type& c = at1(Phase_Cell, 1);
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += c.Cr_Orth_cel[i][j] * x[j];
  return r;
}
double distance(const V3& a, const V3& b) {
  const auto p = cartesian(a), q = cartesian(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}
// The vertex is the middle argument j, matching the atom order of the angle restraints. The result
// is in degrees.
double angle(const V3& i, const V3& j, const V3& l) {
  const auto p = cartesian(i), q = cartesian(j), r = cartesian(l);
  std::array<double, 3> u{}, v{};
  for (int k = 0; k < 3; ++k) {
    u[k] = p[k] - q[k];
    v[k] = r[k] - q[k];
  }
  const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                   (std::hypot(u[0], u[1], u[2]) * std::hypot(v[0], v[1], v[2]));
  return std::acos(c) * 180.0 / std::acos(-1.0);
}
// s R x + t with rotation |code| of the reference table.
V3 image(int code, const V3& t, const V3& x) {
  // Codes count from 1, and a negative code inverts the rotated vector but not the translation.
  // With code -1 and t = (1, 1, 0) the point (0.62, 0.5, 0) goes to (0.38, 0.5, 0). The checked
  // access throws for a code outside the table, 0 included.
  const auto& R = tlvr::crystallographic_symmetry::reference_rotations.at(static_cast<std::size_t>(std::abs(code) - 1));
  V3 y{};
  for (int r = 0; r < 3; ++r) {
    float s = 0.0f;
    for (int c = 0; c < 3; ++c) s += static_cast<float>(R[r][c]) * x[c];
    y[r] = (code < 0 ? -s : s) + t[r];
  }
  return y;
}

// Code and translation belong to the second atom j, and atom i stays as placed. The defaults give
// the plain distance between the two listed positions.
Distance_Restraint_Type distance_restraint(int i, int j, float d0, float sigma, int code = 1, V3 t = {}) {
  Distance_Restraint_Type r;
  r.Label = {"At" + std::to_string(i), "At" + std::to_string(j)};
  r.Atom = {i, j};
  r.Code = code;
  r.Translation = t;
  r.Distance = d0;
  r.Sigma = sigma;
  return r;
}
void add_distance(const Distance_Restraint_Type& r) {
  at1(Soft_Restraints, 1).Distances.push_back(r);
  // The phase holds the number of restraints apart from the list, so both are updated together.
  // The flag is raised here too, which add_angle does not do.
  at1(Phase_Flags, 1).Dis = static_cast<int>(at1(Soft_Restraints, 1).Distances.size());
  Run_Flags.Restraints_Present = true;
}
// The two codes and translations act on the second and third atoms. The first atom is used as it
// stands.
Angle_Restraint_Type angle_restraint(std::array<int, 3> atoms, float target, float sigma,
                                     std::array<int, 2> codes = {1, 1}, std::array<V3, 2> t = {}) {
  Angle_Restraint_Type r;
  for (int k = 0; k < 3; ++k) r.Label[k] = "At" + std::to_string(atoms[k]);
  r.Atom = atoms;
  r.Code = codes;
  r.Translation = t;
  r.Angle = target;
  r.Sigma = sigma;
  return r;
}
// Leaves Restraints_Present alone, so a test that goes on to apply angle restraints has to set the
// flag itself.
void add_angle(const Angle_Restraint_Type& r) {
  at1(Soft_Restraints, 1).Angles.push_back(r);
  at1(Phase_Flags, 1).Ang = static_cast<int>(at1(Soft_Restraints, 1).Angles.size());
}

TEST(DistanceRestraints, TwoDistancesPlaceAnAtomWhereGeometrySaysWithinSigma) {
  // Atom 3 (x and y refined) is pulled to 2.1 from atom 1 and 2.6 from atom 2
  // in an oblique cell; the restraints are the only observations.
  Engine_Test_State state;
  set_up(3, {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 105.0f});
  place(1, {0.1f, 0.1f, 0.2f});
  place(2, {0.6f, 0.2f, 0.2f});
  place(3, {0.3f, 0.55f, 0.25f});
  refine(3, 1, 1);
  refine(3, 2, 2);
  add_distance(distance_restraint(1, 3, 2.1f, 0.001f));
  add_distance(distance_restraint(2, 3, 2.6f, 0.001f));
  std::vector<float> previous;
  // The distances are not linear in x and y, so one step does not suffice. Both restraints can be
  // met exactly with two free coordinates, which is why the result can be held to 0.001.
  for (int cycle = 0; cycle < 6; ++cycle) restraint_cycle(1.0f, previous);
  EXPECT_NEAR(distance(where(1), where(3)), 2.1, 0.001);
  EXPECT_NEAR(distance(where(2), where(3)), 2.6, 0.001);
  // Calculated dates from the last time the restraints were applied, before the final shift. It
  // agrees with the target only because the steps had already become negligible.
  EXPECT_NEAR(at1(Soft_Restraints, 1).Distances[0].Calculated, 2.1f, 0.001f);
  // Two, not twelve: the statistics describe the latest cycle and are not summed over all six.
  EXPECT_EQ(at1(Soft_Restraints, 1).Distance_Statistics.Count, 2);
}

TEST(DistanceRestraints, AnAtomRestrainedToItsOwnInversionImageMeetsItsTargetInOneCycle) {
  // The image -x + t of atom 1 shares its parameters: the distance is linear
  // in the shared x, so one Gauss-Newton step lands on the target; a step of
  // twice that size (no products between the two ends) would jump to the
  // mirror position and oscillate.
  struct Case {
    V3 x, t;
    float multiplier;
  };
  // In the first case the ends lie 0.6 x 6 = 3.6 apart and x has to go from 0.30 to 0.20. In the
  // second the image of 0.62 is 0.38, the distance is 1.44, and x must reach 0.70. With multiplier
  // 0.5 this needs a parameter shift of 0.16 for a move of 0.08. Its y of 0.5 maps onto itself and
  // adds nothing.
  for (const Case c : {Case{{0.30f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f},
                       Case{{0.62f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}, 0.5f}}) {
    Engine_Test_State state;
    set_up(1, {6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
    place(1, c.x);
    refine(1, 1, 1, c.multiplier);
    add_distance(distance_restraint(1, 1, 2.4f, 0.01f, -1, c.t));
    std::vector<float> previous;
    restraint_cycle(1.0f, previous);
    EXPECT_NEAR(distance(where(1), image(-1, c.t, where(1))), 2.4, 1e-4) << c.x[0];
    // A second cycle from the target must stay there, which an oscillating solution would not.
    restraint_cycle(1.0f, previous);
    EXPECT_NEAR(distance(where(1), image(-1, c.t, where(1))), 2.4, 1e-4) << c.x[0];
  }
}

TEST(DistanceRestraints, OperatorsAndTranslationsGiveTheDistanceToTheImage) {
  struct Case {
    int code;
    V3 t;
  };
  Engine_Test_State state;
  set_up(2, {5.2f, 6.1f, 7.3f}, {80.0f, 95.0f, 110.0f});
  const V3 xi = {0.12f, 0.31f, 0.07f}, xj = {0.41f, -0.2f, 0.33f};
  for (const Case c : {Case{1, {}}, Case{-1, {0.0f, 0.0f, 0.0f}}, Case{-1, {1.0f, 0.0f, 1.0f}}, Case{5, {0.5f, 0.0f, 0.0f}},
                       Case{-14, {0.0f, 1.0f, 0.0f}}, Case{27, {0.0f, 0.0f, -1.0f}}}) {
    // The list is replaced, not extended, so that the restraint read by the call is always number
    // 1. The positions come in as arguments, so no atom needs to be placed.
    at1(Soft_Restraints, 1).Distances = {distance_restraint(1, 2, 2.0f, 0.01f, c.code, c.t)};
    float d = 0.0f;
    V3 gi{}, gj{};
    Restraint_Distance(xi, xj, d, gi, gj, 1, 1);
    EXPECT_NEAR(d, distance(xi, image(c.code, c.t, xj)), 1e-4) << c.code;
  }
}

// Central differences of f at x in coordinate k.
template <class F>
double central(F f, V3 x, int k, float h = 1e-3f) {
  // The error of the difference falls with h squared, but the coordinates are floats, and a much
  // smaller step would drown in their rounding. That limits how tight the tolerances of the
  // callers can be.
  V3 up = x, down = x;
  up[k] += h;
  down[k] -= h;
  return (f(up) - f(down)) / (2.0 * h);
}

TEST(RestraintDerivatives, DistanceAndAngleAgreeWithCentralDifferences) {
  Engine_Test_State state;
  set_up(3, {5.2f, 6.1f, 7.3f}, {80.0f, 95.0f, 110.0f});
  const V3 xi = {0.12f, 0.31f, 0.07f}, xj = {0.41f, -0.2f, 0.33f}, xl = {0.05f, 0.1f, 0.6f};
  for (int code : {1, -1, 9, -22, 30}) {
    const V3 t = {0.5f, 0.0f, 1.0f};
    at1(Soft_Restraints, 1).Distances = {distance_restraint(1, 2, 2.0f, 0.01f, code, t)};
    float d = 0.0f;
    V3 gi{}, gj{};
    Restraint_Distance(xi, xj, d, gi, gj, 1, 1);
    // The two gradients are those of half the squared distance, that is d times the derivative of
    // d, so the reference differentiates r * r / 2 and not r.
    auto half_square_i = [&](const V3& x) { const double r = distance(x, image(code, t, xj)); return r * r / 2; };
    // The shift is applied to xj before the operator, so the derivative refers to the stored
    // coordinates of the atom and not to those of its image.
    auto half_square_j = [&](const V3& x) { const double r = distance(xi, image(code, t, x)); return r * r / 2; };
    for (int k = 0; k < 3; ++k) {
      // The tolerance is absolute for small components and relative for large ones, so a
      // derivative near zero does not demand impossible accuracy.
      EXPECT_NEAR(gi[k], central(half_square_i, xi, k), 2e-3 * (1 + std::fabs(gi[k]))) << code << " " << k;
      EXPECT_NEAR(gj[k], central(half_square_j, xj, k), 2e-3 * (1 + std::fabs(gj[k]))) << code << " " << k;
    }

    // The angle xi - image(xj) - image(xl), derivatives in degrees.
    const std::array<int, 2> codes = {code, code == 1 ? -1 : 1};
    // The third atom is translated by a full cell edge while the second is not, so swapping the
    // two translations would change the angle.
    const std::array<V3, 2> ts = {V3{0.0f, 0.0f, 0.0f}, V3{1.0f, 0.0f, 0.0f}};
    at1(Soft_Restraints, 1).Angles = {angle_restraint({1, 2, 3}, 100.0f, 0.1f, codes, ts)};
    float theta = 0.0f;
    V3 di{}, dj{}, dl{};
    Restraint_Angle(xi, xj, xl, theta, di, dj, dl, 1, 1);
    // Both images are recomputed inside the functions below, so that moving a stored coordinate
    // acts through the rotation, as it does in the refinement.
    auto J = [&](const V3& x) { return image(codes[0], ts[0], x); };
    auto L = [&](const V3& x) { return image(codes[1], ts[1], x); };
    EXPECT_NEAR(theta, angle(xi, J(xj), L(xl)), 2e-3) << code;
    auto fi = [&](const V3& x) { return angle(x, J(xj), L(xl)); };
    auto fj = [&](const V3& x) { return angle(xi, J(x), L(xl)); };
    auto fl = [&](const V3& x) { return angle(xi, J(xj), L(x)); };
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(di[k], central(fi, xi, k), 1e-2 * (1 + std::fabs(di[k]))) << code << " " << k;
      EXPECT_NEAR(dj[k], central(fj, xj, k), 1e-2 * (1 + std::fabs(dj[k]))) << code << " " << k;
      EXPECT_NEAR(dl[k], central(fl, xl, k), 1e-2 * (1 + std::fabs(dl[k]))) << code << " " << k;
    }
  }
}

// The direct metric of reciprocal-metric terms A..F (1/d^2 = A h^2 + B k^2 +
// C l^2 + D kl + E hl + F hk): the inverse of G*, by cofactors.
using M3 = std::array<std::array<double, 3>, 3>;
M3 direct_metric(const std::array<double, 6>& v) {
  // The terms D, E and F are halved because each cross product, such as kl, occurs twice in the
  // symmetric quadratic form.
  const M3 g = {{{v[0], v[5] / 2, v[4] / 2}, {v[5] / 2, v[1], v[3] / 2}, {v[4] / 2, v[3] / 2, v[2]}}};
  M3 inverse{};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) + g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indices cyclically builds the sign into each cofactor, so no factor of -1
      // appears. Rows are chosen from j and columns from i, which gives the transposed cofactors
      // that the inverse needs. For i = 0, j = 1 the numerator is g21 g02 - g22 g01.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inverse[i][j] = (g[r0][c0] * g[r1][c1] - g[r0][c1] * g[r1][c0]) / det;
    }
  return inverse;
}
// The scalar product of two vectors in fractional coordinates. With p equal to r it is the squared
// length.
double metric_product(const M3& G, const std::array<double, 3>& p, const std::array<double, 3>& r) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += p[i] * G[i][j] * r[j];
  return s;
}

// A distance and an angle depend on the cell as well: with only a metric term
// of the phase refined, the normal vector holds w (target - value) times the
// derivative of the value with respect to that term, which central
// differences of the geometry of the metric give (each term alone, and A, B,
// C on one code as a cubic cell refines them).
TEST(RestraintDerivatives, DistanceAndAngleFollowTheMetricOfTheCell) {
  const V3 lengths = {5.2f, 6.1f, 7.3f}, angles = {80.0f, 95.0f, 110.0f};
  const V3 xi = {0.12f, 0.31f, 0.07f}, xj = {0.41f, -0.2f, 0.33f}, xl = {0.05f, 0.1f, 0.6f};
  // The reciprocal metric of the cell.
  cm::Cell_Type cell;
  cm::set_crystal_cell(lengths, angles, cell);
  // The order is A to F as in the terms above, with D, E and F twice the off-diagonal elements 12,
  // 02 and 01. Using the plain elements would make the metric and all its derivatives wrong for an
  // oblique cell.
  const std::array<double, 6> metric = {cell.GR[0][0],     cell.GR[1][1],     cell.GR[2][2],
                                        2 * cell.GR[1][2], 2 * cell.GR[0][2], 2 * cell.GR[0][1]};
  // Both vectors start at atom 2, the vertex of the angle. They stay fixed while the metric
  // changes, since the fractional coordinates do not depend on the cell.
  const std::array<double, 3> u = {xi[0] - xj[0], xi[1] - xj[1], xi[2] - xj[2]};
  const std::array<double, 3> v = {xl[0] - xj[0], xl[1] - xj[1], xl[2] - xj[2]};
  const auto distance_of = [&](const std::array<double, 6>& m) {
    return std::sqrt(metric_product(direct_metric(m), u, u));
  };
  const auto angle_of = [&](const std::array<double, 6>& m) {
    const M3 G = direct_metric(m);
    return std::acos(metric_product(G, u, v) / std::sqrt(metric_product(G, u, u) * metric_product(G, v, v))) * 180.0 /
           std::acos(-1.0);
  };
  struct Case {
    const char* what;
    std::vector<int> slots;  // the metric terms (0 = A) on the one parameter
  };
  for (const Case& c : {Case{"A", {0}}, Case{"B", {1}}, Case{"C", {2}}, Case{"D", {3}}, Case{"E", {4}}, Case{"F", {5}},
                        Case{"A, B and C on one code", {0, 1, 2}}}) {
    for (const bool is_angle : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (is_angle ? ", angle" : ", distance"));
      Engine_Test_State state;
      set_up(3, lengths, angles);
      place(1, xi);
      place(2, xj);
      place(3, xl);
      // No atom coordinate is given a parameter number in this test, so whatever reaches the
      // equations has come through the metric terms of the phase in pattern 1.
      Codeword_State.Codes_Decoded = true;
      Pattern_Slot(1).Pattern_Refined = 1;
      Phase_Pattern(1, 1).Contribution = 1;
      for (int slot : c.slots) {
        // The six metric terms occupy profile slots 6 to 11. Terms that share parameter 1 must
        // have their derivatives summed.
        Profile_Parameters.Profile_Number(1, 6 + slot, 1) = 1;
        Profile_Parameters.Profile_Code(1, 6 + slot, 1) = 1.0f;
      }
      Run_Flags.Refined_Parameter_Count = 1;
      Run_Flags.Restraints_Present = true;
      const double target = is_angle ? 100.0 : 2.0, sigma = is_angle ? 0.1 : 0.01;
      if (is_angle)
        add_angle(angle_restraint({1, 2, 3}, static_cast<float>(target), static_cast<float>(sigma)));
      else
        add_distance(distance_restraint(1, 2, static_cast<float>(target), static_cast<float>(sigma)));
      clear_equations();
      Apply_Distance_Angle_Restraints(1.0f);
      const auto value = [&](double shift) {
        std::array<double, 6> m = metric;
        // All terms on the code are moved together, so one difference yields the sum of their
        // derivatives.
        for (int slot : c.slots) m[static_cast<std::size_t>(slot)] += shift;
        return is_angle ? angle_of(m) : distance_of(m);
      };
      // Everything here is in double precision, which is what allows a step as small as 1e-6.
      const double h = 1e-6, derivative = (value(h) - value(-h)) / (2 * h);
      // The weight is 10000 for the distance and 100 for the angle, as chi2 was passed as 1.
      const double w = 1.0 / (sigma * sigma), residual = target - value(0.0);
      const double want = w * residual * derivative;
      EXPECT_NEAR(Parameter_Vector.VX(1), want, 2e-3 * std::fabs(want) + 1e-6);
      // The matrix element is the Gauss-Newton product of first derivatives, without a term from
      // the second derivative.
      EXPECT_NEAR(Parameter_Vector.RJAC(1, 1), w * derivative * derivative, 2e-3 * w * derivative * derivative);
    }
  }
}

TEST(AngleRestraints, AnAngleAloneReachesItsTargetWithoutOvershoot) {
  // Atom 3 moves along y; the angle 1 - 2 - 3 goes from about 63.4 towards
  // 75 degrees, a concave function of y, so Gauss-Newton steps with residual
  // and derivative in the same unit approach the target from below.
  Engine_Test_State state;
  set_up(3, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  place(1, {0.4f, 0.0f, 0.0f});
  place(2, {0.0f, 0.0f, 0.0f});
  place(3, {0.2f, 0.4f, 0.0f});
  refine(3, 2, 1);
  add_angle(angle_restraint({1, 2, 3}, 75.0f, 0.05f));
  // Needed here because add_angle does not raise the flag.
  Run_Flags.Restraints_Present = true;
  std::vector<float> previous;
  double before = 75.0 - angle(where(1), where(2), where(3));
  // In the first step dtheta/dy is 1 / (1 + 4) = 0.2 rad per unit length, and the residual of
  // 11.57 degrees is 0.202 rad, so y grows from 2.0 to about 3.01. The angle becomes about 71.6
  // degrees, which leaves 3.4, less than a third of the start. A mix of radians and degrees would
  // miss this by a factor of 57.
  for (int cycle = 1; cycle <= 5; ++cycle) {
    restraint_cycle(1.0f, previous);
    const double residual = 75.0 - angle(where(1), where(2), where(3));
    EXPECT_GE(residual, -0.01) << cycle;  // not beyond the target
    EXPECT_LT(std::fabs(residual), 0.5 * std::fabs(before) + 1e-3) << cycle;
    before = residual;
  }
  EXPECT_NEAR(angle(where(1), where(2), where(3)), 75.0, 0.05);
  EXPECT_NEAR(at1(Soft_Restraints, 1).Angles[0].Calculated, 75.0f, 0.05f);
}

TEST(MomentRestraints, DerivativesAlongTheCellAxesAndTheWeightedResidual) {
  Engine_Test_State state;
  set_up(2, {4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f});
  at1(Phase_Flags, 1).Jbt = 1;
  at1(Phase_Flags, 1).Mom = 1;
  at1(Soft_Restraints, 1).Moments = {{"At", 4.0f, 0.1f}};
  Run_Flags.Restraints_Present = true;
  at1(Atom_Parameters.N_t, 1) = 1;
  at1(Atom_Parameters.N_t, 2) = 2;  // not a moment-bearing atom
  const V3 mu = {1.5f, 2.0f, -0.5f};
  // Slots 6 to 8 hold the moment components. Atom 1 uses parameters 1 to 3, with multiplier 0.5 on
  // the second, and atom 2 uses 4 to 6, so a term from the wrong atom would show up in its own
  // equations.
  for (int k = 6; k <= 8; ++k) {
    Atom_Parameters.Atom_Value(1, k) = mu[static_cast<std::size_t>(k - 6)];
    Atom_Parameters.Atom_Value(2, k) = 3.0f;
    refine(1, k, k - 5, k == 7 ? 0.5f : 1.0f);
    refine(2, k, k - 2);
  }
  clear_equations();
  Apply_Distance_Angle_Restraints(2.0f);
  // Independent modulus: the components along unit vectors of the axes.
  auto modulus = [](const V3& m) {
    // Dividing each column by its axis length leaves unit vectors along the axes, since the
    // components are moments and not fractions of an edge. With the 120 degree angle the squared
    // modulus is 2.25 + 4 + 0.25 - 3 = 3.5, so the modulus is about 1.871.
    const cm::Cell_Type& c = at1(Phase_Cell, 1);
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i] += c.Cr_Orth_cel[i][j] / c.Lengths[j] * m[j];
    return std::hypot(r[0], r[1], r[2]);
  };
  // chi2 enters the weight: 2 / 0.01 = 200.
  const double w = 2.0 / (0.1 * 0.1), residual = 4.0 - modulus(mu);
  for (int k = 0; k < 3; ++k) {
    const double multiplier = k == 1 ? 0.5 : 1.0;
    const double want = w * residual * central(modulus, mu, k) * multiplier;
    EXPECT_NEAR(Parameter_Vector.VX(k + 1), want, 1e-3 * std::fabs(want)) << k;
  }
  for (int n = 4; n <= 6; ++n) EXPECT_EQ(Parameter_Vector.VX(n), 0.0f);  // atom 2 has N_t 2
  const Restraint_Statistics_Type& s = at1(Soft_Restraints, 1).Moment_Statistics;
  EXPECT_EQ(s.Count, 1);
  // The mean is weighted and includes chi2, whereas the Rms below is the bare residual in the unit
  // of the moment.
  EXPECT_NEAR(s.Mean, w * residual * residual, 1e-5 * w * residual * residual);
  EXPECT_NEAR(s.Rms, std::fabs(residual), 1e-5);

  // Any other phase type: parameter 6 is the moment itself.
  at1(Phase_Flags, 1).Jbt = 3;
  clear_equations();
  Apply_Distance_Angle_Restraints(2.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VX(1), static_cast<float>(w * (4.0 - 1.5)));
  EXPECT_FLOAT_EQ(Parameter_Vector.RJAC(1, 1), static_cast<float>(w));
}

TEST(RestraintWeights, ChiSquaredOverSigmaSquaredInTheNormalMatrix) {
  // chi2 = 4 and sigma = 0.02 give w = 10000. Atoms on the a axis of a
  // 10 A cubic cell 2 A apart: dd/dx2 = 10, so RJAC(1,1) = 10000 x 10^2 and
  // VX(1) = 10000 x (2.05 - 2) x 10.
  Engine_Test_State state;
  set_up(2, {10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f});
  place(1, {0.1f, 0.0f, 0.0f});
  place(2, {0.3f, 0.0f, 0.0f});
  refine(2, 1, 1);
  add_distance(distance_restraint(1, 2, 2.05f, 0.02f));
  clear_equations();
  Apply_Distance_Angle_Restraints(4.0f);
  EXPECT_NEAR(Parameter_Vector.RJAC(1, 1), 1.0e6f, 1.0f);
  EXPECT_NEAR(Parameter_Vector.VX(1), 5000.0f, 0.5f);
  // One restraint, so the mean is its single weighted square: 10000 x 0.0025 = 25.
  EXPECT_NEAR(at1(Soft_Restraints, 1).Distance_Statistics.Mean, 10000.0f * 0.05f * 0.05f, 1e-2f);

  // The same weight for a linear restraint of one term.
  Run_Flags.NLI = 1;
  Linear_Restraint_Type lr;
  lr.N_Terms = 1;
  lr.Coefficient[0] = 1.0f;
  lr.Parameter[0] = 1;
  lr.Value = 0.5f;
  lr.Sigma = 0.02f;
  Linear_Restraints = {lr};
  // The residual is 0.5 - 0.3 = 0.2, which gives 10000 x 0.2 = 2000 in the vector and a penalty of
  // 10000 x 0.04 = 400.
  Parameter_Vector.VALX(1) = 0.3f;
  clear_equations();
  Apply_Linear_Restraints(4.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.RJAC(1, 1), 10000.0f);
  EXPECT_NEAR(Parameter_Vector.VX(1), 2000.0f, 0.01f);
  EXPECT_NEAR(Refinement_Control.Linear_Restraint_Penalty, 400.0f, 0.01f);
}

TEST(LinearRestraints, GaussNewtonMeetsTheTargetsInOneCycle) {
  struct Term {
    float a;
    int q;
  };
  struct Restraint {
    std::vector<Term> terms;
    float target;
  };
  struct Case {
    const char* what;
    std::vector<Restraint> restraints;
    std::vector<float> start, want;
  };
  // The sum 3 and difference 1 lead to 2 and 1. When one parameter is named twice its coefficients
  // have to combine to 2: the shift is then 2 x 4 / 4 = 2, while a diagonal of only 1 + 1 would
  // give 4. In the last case just the term of parameter 1 can move, and the residual 1 - 0.5 needs
  // a shift of 0.25.
  const std::vector<Case> cases = {
      {"two parameters, two restraints", {{{{1, 1}, {1, 2}}, 3.0f}, {{{1, 1}, {-1, 2}}, 1.0f}}, {0, 0}, {2, 1}},
      {"a parameter named twice", {{{{1, 1}, {1, 1}}, 4.0f}}, {0}, {2}},
      {"a term of parameter 0 and one above P", {{{{2, 1}, {5, 0}, {3, 9}}, 1.0f}}, {0.25f}, {0.5f}}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    set_up(0, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    const int P = static_cast<int>(c.start.size());
    Run_Flags.Refined_Parameter_Count = P;
    Linear_Restraints.clear();
    for (const Restraint& r : c.restraints) {
      Linear_Restraint_Type lr;
      lr.N_Terms = static_cast<int>(r.terms.size());
      for (std::size_t k = 0; k < r.terms.size(); ++k) {
        lr.Coefficient[k] = r.terms[k].a;
        lr.Parameter[k] = r.terms[k].q;
      }
      lr.Value = r.target;
      lr.Sigma = 0.01f;
      Linear_Restraints.push_back(lr);
    }
    Run_Flags.NLI = static_cast<int>(Linear_Restraints.size());
    // Element 0 exists and takes part in the value of a restraint, so it is set explicitly to zero
    // to leave the targets undisturbed.
    Parameter_Vector.VALX(0) = 0.0f;
    for (int n = 1; n <= P; ++n) Parameter_Vector.VALX(n) = c.start[static_cast<std::size_t>(n - 1)];
    clear_equations();
    Apply_Linear_Restraints(1.0f);
    std::vector<float> previous(static_cast<std::size_t>(P), 0.0f);
    ASSERT_EQ(Solve_Normal_Equations(P, 1.0f, previous), Normal_Solution::solved) << c.what;
    // The restraints do not move VALX themselves, so the shift has to be added before the
    // comparison.
    for (int n = 1; n <= P; ++n)
      EXPECT_NEAR(Parameter_Vector.VALX(n) + Parameter_Vector.VX(n), c.want[static_cast<std::size_t>(n - 1)], 1e-4)
          << c.what << " " << n;
  }
}

TEST(LinearRestraints, TermsOfParameterZeroFormTheValueButChangeNoEquation) {
  Engine_Test_State state;
  set_up(0, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Run_Flags.Refined_Parameter_Count = 2;
  Run_Flags.NLI = 1;
  Linear_Restraint_Type lr;
  lr.N_Terms = 2;
  lr.Coefficient = {2.0f, 3.0f};
  lr.Parameter = {0, 0};
  lr.Value = 1.0f;
  lr.Sigma = 0.5f;
  Linear_Restraints = {lr};
  // The value is 2 x 0.25 + 3 x 0.25 = 1.25, which is 0.25 beyond the target, and the weight is 1
  // / 0.5^2 = 4.
  Parameter_Vector.VALX(0) = 0.25f;
  clear_equations();
  Apply_Linear_Restraints(1.0f);
  EXPECT_FLOAT_EQ(Linear_Restraints[0].Current_Value, 1.25f);
  EXPECT_FLOAT_EQ(Refinement_Control.Linear_Restraint_Penalty, 0.25f);  // 4 x 0.25^2
  for (int n = 1; n <= parameters; ++n) {
    EXPECT_EQ(Parameter_Vector.VX(n), 0.0f);
    for (int m = 1; m <= parameters; ++m) EXPECT_EQ(Parameter_Vector.RJAC(m, n), 0.0f);
  }
  // The list still contains its restraint, so this shows that the count decides. The penalty must
  // return to 0 and not keep the 0.25 of the call before.
  Run_Flags.NLI = 0;
  Apply_Linear_Restraints(1.0f);
  EXPECT_EQ(Refinement_Control.Linear_Restraint_Penalty, 0.0f);
}

TEST(RestraintsSkipped, WithAWarningAndNoTermsWhenAtomsOrDerivativesAreMissing) {
  struct Case {
    const char* what;
    bool angle;
    std::array<int, 3> atoms;
    int code;
    std::string warning;
  };
  // Atom number 0 stands for an atom that was not found. Atom 1 paired with itself under the
  // identity has length 0 and no direction. At a straight angle the derivative of the arc cosine
  // has no finite value. In all of these the restraint is left out with a warning, so that no
  // undefined number enters the equations.
  const std::vector<Case> cases = {
      {"missing atom", false, {1, 0, 0}, 1, " => Warning distance constraint:   1 not applied!"},
      {"coinciding positions", false, {1, 1, 0}, 1, " => Warning distance constraint:   1 not applied!"},
      {"operator beyond the table", false, {1, 2, 0}, 37, " => Warning distance constraint:   1 not applied!"},
      {"missing angle atom", true, {1, 2, 0}, 1, " => Warning angle constraint:   1 not applied!"},
      {"straight angle", true, {1, 2, 3}, 1, " => Warning angle constraint:   1 not applied!"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    set_up(3, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    place(1, {0.0f, 0.0f, 0.0f});
    place(2, {0.2f, 0.0f, 0.0f});
    place(3, {0.5f, 0.0f, 0.0f});  // 1 - 2 - 3 in a line
    for (int a = 1; a <= 3; ++a) refine(a, 2, a);
    if (c.angle)
      add_angle(angle_restraint(c.atoms, 120.0f, 0.1f));
    else
      add_distance(distance_restraint(c.atoms[0], c.atoms[1], 1.0f, 0.01f, c.code));
    Run_Flags.Restraints_Present = true;
    clear_equations();
    Apply_Distance_Angle_Restraints(1.0f);
    EXPECT_TRUE(has_line(Recorded_Messages.screen, c.warning)) << c.what;
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(Parameter_Vector.VX(n), 0.0f) << c.what;
      EXPECT_EQ(Parameter_Vector.RJAC(n, n), 0.0f) << c.what;
    }
    const Soft_Restraints_Type& R = at1(Soft_Restraints, 1);
    // A skipped restraint is not counted either, so the statistics keep their default state.
    EXPECT_EQ(R.Distance_Statistics, Restraint_Statistics_Type{}) << c.what;
    EXPECT_EQ(R.Angle_Statistics, Restraint_Statistics_Type{}) << c.what;
  }
}

// ---- Listings ----------------------------------------------------------------

std::vector<std::string> records(int unit) {
  // Reads what was written to a unit connected to a string, so it is called while the unit is
  // still connected. The final line end does not produce an extra empty record.
  std::vector<std::string> lines;
  std::istringstream in(fio::unit_output(unit));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RestraintListings, DistanceBlockWithItsSumsAndNoAngleBlock) {
  Engine_Test_State state;
  set_up(2, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Distance_Restraint_Type a = distance_restraint(1, 2, 2.0f, 0.01f);
  a.Label = {"Fe1", "O1"};
  // Calculated values are entered by hand, so the listing is tested without applying any
  // restraint. The first row gives (2.0 - 1.95) / 0.01 = 5.
  a.Calculated = 1.95f;
  Distance_Restraint_Type b = distance_restraint(2, 1, 1.5f, 0.1f);
  b.Label = {"O1", "Fe1"};
  b.Calculated = 1.5f;
  add_distance(a);
  add_distance(b);
  // The sums are printed from these stored statistics and not formed again from the rows, which
  // would give a mean of 12.5. From the mean 25 and two restraints follow SM = 1 x 25 x 2 = 50 and
  // SM/S2 = 50 / 200 = 0.25.
  at1(Soft_Restraints, 1).Distance_Statistics = {2, 25.0f, 0.05f};
  Refinement_Control.Chi2 = 1.0f;
  Refinement_Control.S2 = 200.0f;
  for (int unit : {7, 8}) fio::connect_unit_to_string(unit);
  // The first flag asks for the block on unit 7 and the second for the one on unit 8, so the other
  // unit has to stay empty. A phase without angle restraints writes no angle heading.
  List_Phase_Restraints(1, true, false);
  const std::vector<std::string> want = {
      "",
      " => Distance  restraints:      Dobs     Dcalc  diff/sigma",
      "",
      "    (Fe1  - O1  ):          2.00000   1.95000     5.00000",
      "    (O1   - Fe1 ):          1.50000   1.50000     0.00000",
      "",
      " => Restraints(dist):",
      "         Sum{W(Dobs-Dcal)**2}/  2 =    25.0         SM/S2 =     0.25000",
      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =    50.0    ",
      "    S2=      Sum{w(yobs-ycal)**2} =    200.    ",
      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  2}=    0.0500"};
  EXPECT_EQ(records(7), want);
  EXPECT_TRUE(records(8).empty());
  for (int unit : {7, 8}) fio::close_unit(unit);
}

TEST(RestraintListings, AngleBlockOnTheSummary) {
  Engine_Test_State state;
  set_up(3, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Angle_Restraint_Type r = angle_restraint({1, 2, 3}, 109.5f, 0.5f);
  r.Label = {"O1", "Si", "O2"};
  r.Calculated = 108.25f;
  add_angle(r);
  // One restraint with mean 6.25 and chi2 = 2 gives SM = 12.5 and SM/S2 = 12.5 / 50 = 0.25. The
  // row shows (109.5 - 108.25) / 0.5 = 2.5.
  at1(Soft_Restraints, 1).Angle_Statistics = {1, 6.25f, 1.25f};
  Refinement_Control.Chi2 = 2.0f;
  Refinement_Control.S2 = 50.0f;
  for (int unit : {7, 8}) fio::connect_unit_to_string(unit);
  List_Phase_Restraints(1, false, true);
  const std::vector<std::string> want = {"",
                                         " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
                                         "",
                                         "    (O1   - Si   - O2  ):    109.50    108.25     2.50000",
                                         "",
                                         " => Restraints(Angles):",
                                         "         Sum{W(Angobs-Angcal)**2}/  1 =    6.25         SM/S2 =     0.25000",
                                         "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =    12.5    ",
                                         "    S2=      Sum{w(yobs-ycal)**2}     =    50.0    ",
                                         "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  1}=    1.2500"};
  EXPECT_EQ(records(8), want);
  EXPECT_TRUE(records(7).empty());
  for (int unit : {7, 8}) fio::close_unit(unit);
}

TEST(RestraintListings, LinearRestraintsWithTheirEquationLines) {
  Engine_Test_State state;
  set_up(0, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
  Run_Flags.Refined_Parameter_Count = 6;
  Linear_Restraint_Type lr;
  lr.Identifier = "Occ_sum";
  lr.N_Terms = 2;
  lr.Coefficient = {1.0f, -1.0f};
  lr.Parameter = {5, 6};
  lr.Value = 0.3f;
  lr.Sigma = 0.01f;
  lr.Current_Value = 0.25f;
  Linear_Restraints = {lr};
  Run_Flags.NLI = 1;
  // Values after the shift 0.6 and 0.3; before it 0.5 and 0.25.
  Parameter_Vector.VALX(5) = 0.6f;
  Parameter_Vector.DVX(5) = 0.1f;
  Parameter_Vector.VALX(6) = 0.3f;
  Parameter_Vector.DVX(6) = 0.05f;
  Refinement_Control.Chi2 = 2.0f;
  Refinement_Control.S2 = 40.0f;
  // The penalty already contains chi2. The listing divides it out for the weighted sum, 8 / 2 = 4,
  // and sets it against S2 as 8 / 40 = 0.2.
  Refinement_Control.Linear_Restraint_Penalty = 8.0f;
  for (int unit : {7, 8}) fio::connect_unit_to_string(unit);
  List_Linear_Restraints(true, true);
  const std::vector<std::string> sums = {"",
                                         " => Sum Restraints(linear):",
                                         "         Sum{W(Vobs-Vcal)**2}/  1 =    4.00         LR/S2 =     0.20000",
                                         "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =    8.00    ",
                                         "    S2=      Sum{w(yobs-ycal)**2} =    40.0    "};
  std::vector<std::string> want = {"",
                                   "",
                                   " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm",
                                   "",
                                   "    Indentifier: Occ_sum          0.30000   0.25000     5.00000",
                                   "    - Equation# 1 ->    1.00000*   0.50000+  -1.00000*   0.25000+ =    0.25000"
                                   "        Obs:   0.30000"};
  // Unit 7 receives the equations followed by the sums, unit 8 the sums alone.
  want.insert(want.end(), sums.begin(), sums.end());
  EXPECT_EQ(records(7), want);
  EXPECT_EQ(records(8), sums);
  for (int unit : {7, 8}) fio::close_unit(unit);

  // No linear restraints: nothing at all.
  Run_Flags.NLI = 0;
  // Connected afresh, so the text of the first listing cannot be mistaken for output of this call.
  for (int unit : {7, 8}) fio::connect_unit_to_string(unit);
  List_Linear_Restraints(true, true);
  EXPECT_TRUE(records(7).empty());
  EXPECT_TRUE(records(8).empty());
  for (int unit : {7, 8}) fio::close_unit(unit);
}

}  // namespace
