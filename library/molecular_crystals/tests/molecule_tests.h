// What the molecular-crystal tests share: distances and bond angles between
// atoms worked in double precision, and coordinate triples compared within a
// tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"

namespace molecule_test {

using tlvr::math_3d::Vec3;

// Distance between two atoms.
inline double distance(const Vec3<float>& a, const Vec3<float>& b) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (double(a[k]) - b[k]) * (double(a[k]) - b[k]);
  return std::sqrt(s);
}

// Angle a-b-c at b, degrees.
inline double bond_angle(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c) {
  double uv = 0.0, uu = 0.0, vv = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double u = double(a[k]) - b[k], v = double(c[k]) - b[k];
    uv += u * v;
    uu += u * u;
    vv += v * v;
  }
  return std::acos(uv / std::sqrt(uu * vv)) * tlvr::math_general::to_deg;
}

// Each component of `got` within `tol` of `want`; a failure names `what`.
inline void expect_near3(const Vec3<float>& got, const Vec3<float>& want, float tol, std::string_view what = {}) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k + 1;
}

}  // namespace molecule_test
