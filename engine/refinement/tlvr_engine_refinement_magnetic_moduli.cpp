// Quantities the magnetic listings derive from the refined moments: the
// modulus of a moment given by components along the cell axes and the
// components of a moment given by modulus and angles, each with its standard
// deviation through the covariance of the refined slots.
#include <algorithm>
#include <cmath>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// Propagates the covariance of an atom's refined moment slots into standard deviations.
// Moment_Slot_Covariance builds the 3 x 3 covariance that the modulus and component functions
// take, and both pass it with their derivatives through quadratic. RJAC must already hold the
// scaled inverse left by Solve_Normal_Equations, not the normal matrix itself.
constexpr double per_degree = 0.017453292;

using V3 = std::array<double, 3>;

V3 times(const math_3d::Mat3f& m, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// The variance g.C.g of a quantity with gradient g. The full square is summed, so each covariance
// counts twice: g = (1, 1, 0) with variances 0.04 and covariance 0.01 gives 0.10.
double quadratic(const V3& g, const Covariance3& c) {
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += g[i] * g[j] * c[i][j];
  return q;
}

}  // namespace

Covariance3 Moment_Slot_Covariance(int atom, int first_slot) {
  Covariance3 c{};
  const Atom_Parameters_Type& A = Atom_Parameters;
  const Engine_Array<float, 2>& rjac = Parameter_Vector.RJAC;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int hi = A.Atom_Number(atom, first_slot + i), hj = A.Atom_Number(atom, first_slot + j);
      // A slot that is not refined keeps zero rows and columns and adds nothing to a variance.
      if (hi <= 0 || hj <= 0 || !rjac.contains({hi, hj})) continue;
      // Slots tied to one parameter have hi == hj and so come out fully correlated.
      c[i][j] = static_cast<double>(A.Atom_Code(atom, first_slot + i)) * A.Atom_Code(atom, first_slot + j) *
                rjac(hi, hj);
    }
  return c;
}

Moment_Modulus Cartesian_Moment_Modulus(const crystal_metrics::Cell_Type& cell, const std::array<double, 3>& cosines,
                                        const std::array<float, 3>& v, const Covariance3& covariance) {
  Moment_Modulus r;
  V3 unit{};
  for (int i = 0; i < 3; ++i) unit[i] = cell.Lengths[i] != 0.0f ? v[i] / cell.Lengths[i] : 0.0;
  const V3 vc = times(cell.Cr_Orth_cel, unit);
  const double modulus = std::sqrt(vc[0] * vc[0] + vc[1] * vc[1] + vc[2] * vc[2]);
  // Written negated so that a modulus that is not a number also returns the default result.
  if (!(modulus >= 1.0e-12)) return r;
  const double ca = cosines[0], cb = cosines[1], cg = cosines[2];
  // Metric times v; divided by the modulus it is the modulus's gradient. With right angles, v =
  // (3, 4, 0) and variances of 0.01, q is 0.25 and sigma 0.5 / 5 = 0.1.
  const V3 g = {v[0] + cg * v[1] + cb * v[2], cg * v[0] + v[1] + ca * v[2], cb * v[0] + ca * v[1] + v[2]};
  double q = quadratic(g, covariance);
  if (q < 0.0) {
    r.negative = true;
    q = -q;
  }
  r.modulus = static_cast<float>(modulus);
  r.sigma = static_cast<float>(std::sqrt(q) / modulus);
  return r;
}

Moment_Components Spherical_Moment_Axis_Components(const crystal_metrics::Cell_Type& cell, float m, float phi,
                                                   float theta, const Covariance3& covariance) {
  const double sp = std::sin(phi * per_degree), cp = std::cos(phi * per_degree);
  const double st = std::sin(theta * per_degree), ct = std::cos(theta * per_degree);
  const auto axes = [&](const V3& x) {
    const V3 f = times(cell.Orth_Cr_cel, x);
    return V3{cell.Lengths[0] * f[0], cell.Lengths[1] * f[1], cell.Lengths[2] * f[2]};
  };
  const V3 M = axes({m * st * cp, m * st * sp, m * ct});
  V3 dm{};
  // The components are linear in m, so M / m is their derivative.
  if (std::fabs(m) >= 1.0e-12)
    for (int i = 0; i < 3; ++i) dm[i] = M[i] / m;
  // The factor per_degree makes the angular derivatives per degree, so the covariance must be
  // ordered modulus, phi, theta, with the angles in degrees.
  const V3 dphi = axes({-m * per_degree * st * sp, m * per_degree * st * cp, 0.0});
  const V3 dtheta = axes({m * per_degree * ct * cp, m * per_degree * ct * sp, -m * per_degree * st});
  Moment_Components r;
  for (int i = 0; i < 3; ++i) {
    const V3 J = {dm[i], dphi[i], dtheta[i]};
    r.value[static_cast<std::size_t>(i)] = static_cast<float>(M[i]);
    r.sigma[static_cast<std::size_t>(i)] = static_cast<float>(std::sqrt(std::fabs(quadratic(J, covariance))));
  }
  return r;
}

std::array<double, 3> Magnetic_Cell_Cosines(int phase) {
  const std::array<float, 3> angles = Phase_Reference_Cell(phase).Angles;
  return {std::cos(angles[0] * per_degree), std::cos(angles[1] * per_degree), std::cos(angles[2] * per_degree)};
}

}  // namespace tlvr::engine
