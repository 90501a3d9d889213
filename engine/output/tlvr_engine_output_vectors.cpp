// Range test, moment components along crystal axes, and vectors moved
// between frames.
#include "tlvr_engine_output.h"
#include "tlvr_math_general.h"  // cosd_sp, sind_sp

namespace tlvr::engine {

using math_general::cosd_sp;
using math_general::sind_sp;

// Both ends count as inside; a NaN gives false.
bool In_Range(float x, float lo, float hi) { return lo <= x && x <= hi; }

// Angles are in degrees, and gamma must not be 0 or 180, as its sine divides. At gamma 90 the
// result is the plain Cartesian one; m 1, phi 90, theta 90 and gamma 120 give about (0.577, 1.155,
// 0).
Vec3f Spherical_Moment_Components(float m, float phi, float theta, float gamma) {
  const float along = m * sind_sp(theta);
  const float sin_phi = sind_sp(phi);
  const float sin_gamma = sind_sp(gamma);
  return {along * (cosd_sp(phi) - sin_phi * cosd_sp(gamma) / sin_gamma), along * sin_phi / sin_gamma,
          m * cosd_sp(theta)};
}

// The Cartesian moment is first turned by r, then each component is scaled by its own s; the order
// matters.
Vec3f Spherical_To_Crystal_Moment(float m, float phi, float theta, const Mat3f& r, const Vec3f& s) {
  const float along = m * sind_sp(theta);
  const Vec3f u{along * cosd_sp(phi), along * sind_sp(phi), m * cosd_sp(theta)};
  const Vec3f ru = math_3d::times(r, u);
  return {s[0] * ru[0], s[1] * ru[1], s[2] * ru[2]};
}

Vec3f Transform_Vector(const Mat3f& r, const Vec3f& v, const Vec3f& t, int k) {
  Vec3f out = math_3d::times(r, v);
  if (k != 0) {
    const auto fk = static_cast<float>(k);
    for (int i = 0; i < 3; ++i) out[i] += fk * t[i];
  }
  return out;
}

// Overwrites p with the transpose of r applied to p - p0, which undoes r when r is a rotation.
void Change_Frame(const Mat3f& r, const Vec3f& p0, Vec3f& p) {
  p = math_3d::transpose_times(r, math_3d::difference(p, p0));
}

}  // namespace tlvr::engine
