// Geometry kernels: distances, angles, torsions, rotations, Euler angles,
// reductions and named points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"  // pi_v

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
using geo::Mat3f;
using geo::Vec3f;

namespace {

using tlvr::math_general::pi_v;

void expect_matrix_near(const Mat3f& a, const Mat3f& b, float tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

Mat3f product(const Mat3f& a, const Mat3f& b) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Vec3f rotated(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += m[i][k] * v[k];
  return r;
}

TEST(GeometryKernels, DistancesInFractionalCartesianAndSphericalPoints) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 110.0f}, cell);
  // No image reduction: one cell length away is the cell length.
  EXPECT_NEAR(geo::Metric_Distance_Fract({0, 0, 0}, {1, 0, 0}, cell), 5.0f, 1e-5f);
  EXPECT_NEAR(geo::Metric_Distance_Fract({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 1.3f}, cell), 7.0f, 1e-5f);
  // a - b in a cell with gamma = 110: law of cosines.
  const float expected = std::sqrt(25.0f + 36.0f - 2.0f * 30.0f * std::cos(110.0f * pi_v<float> / 180.0f));
  EXPECT_NEAR(geo::Metric_Distance_Fract({1, 0, 0}, {0, 1, 0}, cell), expected, 1e-4f);

  EXPECT_NEAR(geo::Metric_Distance_Cart({1, 90, 0}, {1, 90, 90}, "s"), std::sqrt(2.0f), 1e-6f);
  EXPECT_NEAR(geo::Metric_Distance_Cart({2, 0, 0}, {2, 180, 0}, "S"), 4.0f, 1e-6f);
  EXPECT_EQ(geo::Metric_Distance_Cart({1, 90, 0}, {1, 90, 90}, "x"), 0.0f);
  EXPECT_NEAR(geo::Metric_Distance_Cart({1, 2, 3}, {4, 6, 3}), 5.0f, 1e-6f);
  EXPECT_NEAR(geo::Metric_Distance_Cart({1, 2, 3}, {4, 6, 3}, "c"), 5.0f, 1e-6f);
}

TEST(GeometryKernels, VectorAnglesWithAndWithoutMetric) {
  EXPECT_NEAR(geo::Vector_Angle(std::vector<float>{1, 0, 0}, std::vector<float>{0, 1, 0}), 90.0f, 1e-5f);
  EXPECT_NEAR(geo::Vector_Angle(std::vector<float>{1, 1}, std::vector<float>{-1, -1}), 180.0f, 1e-3f);
  EXPECT_EQ(geo::Vector_Angle(std::vector<float>{0, 0, 0}, std::vector<float>{0, 1, 0}), 0.0f);
  cm::Cell_Type hex;
  cm::set_crystal_cell({3.0f, 3.0f, 5.0f}, {90.0f, 90.0f, 120.0f}, hex);
  EXPECT_NEAR(geo::Vector_Angle(tlvr::math_3d::Vec3<int>{1, 0, 0}, tlvr::math_3d::Vec3<int>{0, 1, 0}, hex.GD), 120.0f,
              1e-3f);
  EXPECT_NEAR(geo::Vector_Angle(Vec3f{1, 1, 0}, Vec3f{1, 0, 0}, hex.GD), 60.0f, 1e-3f);
}

// Angles from 0 to 180 degrees with and without a metric, up to the nearly
// parallel and antiparallel pairs where an arc cosine loses them. Expected:
// 2 atan(|a - b|/|a + b|) of the unit vectors in 50-digit decimal arithmetic
// at the single-precision inputs (scripts/generate_numerics_reference_values.py);
// the metric is that of a = b = 2, c = 3, gamma = 120.
TEST(GeometryKernels, VectorAngleFromParallelToAntiparallel) {
  const std::vector<float> hexagonal = {4, -2, 0, -2, 4, 0, 0, 0, 9};
  struct Case {
    std::vector<float> u, v, g;
    double angle;
  };
  const std::vector<Case> cases = {
      {{1.0f, 2.0f, 3.0f}, {-2.0f, -4.0f, -6.0f}, {}, 180.0},
      {{1.0f, 1e-4f, 0.0f}, {1.0f, 0.0f, 0.0f}, {}, 0.0057295777874683271},
      {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {}, 90.0},
      {{1.0f, 0.0f, 0.0f}, {-1.0f, 1e-4f, 0.0f}, {}, 179.99427042221254},
      {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {}, 0.0},
      {{1.0f, 1e-7f, 0.0f}, {1.0f, 0.0f, 0.0f}, {}, 5.7295780182646189e-06},
      {{0.3f, -1.2f, 0.8f}, {-0.5f, 0.4f, 2.0f}, {}, 71.726013100413326},
      {{1.0f, 1.0f}, {-1.0f, -1.0f}, {}, 180.0},
      {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, hexagonal, 120.0},
      {{1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, hexagonal, 60.0},
      {{1.0f, 1e-4f, 0.0f}, {1.0f, 0.0f, 0.0f}, hexagonal, 0.004962208031435638},
      {{1.0f, 0.0f, 0.0f}, {-1.0f, -1e-4f, 0.0f}, hexagonal, 179.99503779196857},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {}, 0.0},   // a zero vector
      {{9e-6f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {}, 90.0},  // a short vector counts by its direction
      {{3e-30f, 4e-30f, 0.0f}, {0.0f, 1e30f, 0.0f}, {}, 36.86989764584402},
      {{1e30f, 1e26f, 0.0f}, {-1e-30f, 0.0f, 0.0f}, {}, 179.99427042200861},
  };
  for (const Case& c : cases) {
    const float angle = geo::Vector_Angle(c.u, c.v, c.g);
    EXPECT_FLOAT_EQ(angle, static_cast<float>(c.angle)) << c.u[0] << "," << c.u[1] << " / " << c.v[0] << "," << c.v[1];
    if (c.u.size() == 3 && c.g.size() == 9) {
      const Mat3f g{{{c.g[0], c.g[1], c.g[2]}, {c.g[3], c.g[4], c.g[5]}, {c.g[6], c.g[7], c.g[8]}}};
      EXPECT_EQ(geo::Vector_Angle(Vec3f{c.u[0], c.u[1], c.u[2]}, Vec3f{c.v[0], c.v[1], c.v[2]}, g), angle);
    }
    bool integral = true;
    for (const float x : c.u) integral = integral && x == std::round(x);
    for (const float x : c.v) integral = integral && x == std::round(x);
    if (integral) {
      const std::vector<int> iu(c.u.begin(), c.u.end()), iv(c.v.begin(), c.v.end());
      EXPECT_EQ(geo::Vector_Angle(iu, iv, c.g), angle);
    }
  }
}

TEST(GeometryKernels, TorsionAnglesCarryTheSignOppositeToTheChemicalOne) {
  struct Case {
    float p;  // dihedral in degrees, t = (cos p, sin p, 1)
    float expected;
  };
  const Vec3f u{1, 0, 0}, v{0, 0, 0}, w{0, 0, 1};
  for (const Case c : {Case{60, -60}, Case{120, -120}, Case{-45, 45}, Case{90, -90}}) {
    const Vec3f t{std::cos(c.p * pi_v<float> / 180), std::sin(c.p * pi_v<float> / 180), 1};
    EXPECT_NEAR(geo::Torsion_Angle(u, v, w, t), c.expected, 1e-3f) << c.p;
    EXPECT_NEAR(geo::Torsion_Angle_Vectors({-1, 0, 0}, {0, 0, 1}, {t[0], t[1], 0}), c.expected, 1e-3f) << c.p;
  }
  EXPECT_NEAR(geo::Torsion_Angle(u, v, w, {-1, 0, 1}), -180.0f, 1e-4f);
  EXPECT_EQ(geo::Torsion_Angle({0, 0, 2}, v, w, {1, 1, 1}), 0.0f);  // u on the line v-w
}

// Torsions from 0 to 180 degrees, both senses, with bonds from 2^-100
// (8e-31) to 2^100 (1.3e30): u = s(1, 0, 0), v = 0, w = s(0, 0, 1),
// t = s(c, s, 1) with (c, s) the single-precision cosine and sine. The
// scales are powers of two, so the points are exact and the torsion is
// exactly -atan2(s, c) of those two numbers (closed form, in double); within
// single rounding of a plane (|s| <= 2.5e-7) it is 0 or -180.
TEST(GeometryKernels, TorsionAngleAtEveryAngleAndScale) {
  const double to_deg = 180.0 / std::acos(-1.0);
  std::vector<std::pair<float, float>> directions;
  for (const double p : {0.0, 1e-6, 1e-4, 0.01, 0.05, 1.0, 45.0, 90.0, 120.0, 179.0, 179.95, 179.99, 179.9999, -0.01,
                         -0.05, -60.0, -179.99})
    directions.emplace_back(static_cast<float>(std::cos(p / to_deg)), static_cast<float>(std::sin(p / to_deg)));
  directions.emplace_back(-1.0f, 0.0f);        // an exact half turn: -180
  directions.emplace_back(-1.0f, 1e-30f);      // a hair short of it
  directions.emplace_back(1.0f, -1e-30f);      // a hair past 0
  for (const int e : {-100, -60, -20, 0, 20, 60, 100}) {
    const float sc = std::ldexp(1.0f, e);
    for (const auto& [c, sn] : directions) {
      const double planar = std::abs(sn) <= 2.5e-7 ? 0.0 : static_cast<double>(sn);
      const float expected = static_cast<float>(-std::atan2(planar, static_cast<double>(c)) * to_deg);
      const float got = geo::Torsion_Angle({sc, 0, 0}, {0, 0, 0}, {0, 0, sc}, {sc * c, sc * sn, sc});
      EXPECT_NEAR(got, expected == 180.0f ? -180.0f : expected, 4e-7f * std::max(1.0f, std::abs(expected)))
          << "2^" << e << " cos " << c << " sin " << sn;
      EXPECT_GE(got, -180.0f);
      EXPECT_LT(got, 180.0f);
    }
  }
  // Collinear bonds give 0 at any scale; a bond angle 0.06 degrees off the
  // line does not, however short the bonds.
  for (const int e : {-100, -20, 0, 20, 100}) {
    const float sc = std::ldexp(1.0f, e);
    EXPECT_EQ(geo::Torsion_Angle({0, 0, -sc}, {0, 0, 0}, {0, 0, sc}, {sc, 0, sc}), 0.0f) << "2^" << e;
    EXPECT_EQ(geo::Torsion_Angle({sc, 0, 0}, {0, 0, 0}, {0, 0, sc}, {0, 0, 3 * sc}), 0.0f) << "2^" << e;
    EXPECT_NEAR(geo::Torsion_Angle({sc, 0, 0}, {0, 0, 0}, {0, 0, sc}, {0, sc * 1e-3f, 2 * sc}), -90.0f, 1e-5f)
        << "2^" << e;
  }
}

TEST(GeometryKernels, ElementaryRotationsAndTheirComposition) {
  expect_matrix_near(geo::Rotation_Matrix_X(90, "D"), {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, 1e-6f);
  expect_matrix_near(geo::Rotation_Matrix_Y(pi_v<float> / 2), {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, 1e-6f);
  expect_matrix_near(geo::Rotation_Matrix_Z(90, "d"), {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 1e-6f);
  // A code that does not begin with D means radians.
  expect_matrix_near(geo::Rotation_Matrix_Z(pi_v<float> / 2, "rad"), geo::Rotation_Matrix_Z(90, "D"), 1e-6f);

  struct Case {
    Vec3f angles;
    Mat3f expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {{90, 0, 0}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
      {{0, 0, 90}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      {{90, 90, 0}, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    Mat3f r{};
    geo::Rotation_Matrix_XYZ(c.angles, r);
    expect_matrix_near(r, c.expected, 1e-6f);
  }
  Mat3f r{};
  geo::Rotation_Matrix_XYZ({20, 30, 40}, r);
  expect_matrix_near(r,
                     product(geo::Rotation_Matrix_X(20, "D"),
                             product(geo::Rotation_Matrix_Y(30, "D"), geo::Rotation_Matrix_Z(40, "D"))),
                     1e-6f);
}

TEST(GeometryKernels, EulerAnglesInvertTheirMatrices) {
  const Mat3f m = geo::PhiTheChi_Matrix(30, 40, 50, "D");
  expect_matrix_near(m,
                     product(geo::Rotation_Matrix_Z(30, "D"),
                             product(geo::Rotation_Matrix_Y(40, "D"), geo::Rotation_Matrix_Z(50, "D"))),
                     1e-6f);
  float phi = 0, theta = 0, chi = 0;
  geo::init_err_geometry();
  geo::Get_PhiTheChi(m, phi, theta, chi, "D");
  EXPECT_FALSE(geo::err_geometry);
  EXPECT_NEAR(phi, 30.0f, 1e-3f);
  EXPECT_NEAR(theta, 40.0f, 1e-3f);
  EXPECT_NEAR(chi, 50.0f, 1e-3f);
  geo::Get_PhiTheChi({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, phi, theta, chi);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_EQ(chi, 0.0f);

  // A column scaled by 1.01: error, outputs untouched.
  Mat3f bad = m;
  for (int i = 0; i < 3; ++i) bad[i][1] *= 1.01f;
  phi = theta = chi = -7.0f;
  geo::Get_PhiTheChi(bad, phi, theta, chi, "D");
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
  EXPECT_EQ(phi, -7.0f);
  EXPECT_EQ(chi, -7.0f);
  geo::init_err_geometry();
  geo::Get_OmegaChiPhi(bad, phi, theta, chi, "D");
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_EQ(geo::err_geometry_text, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
  geo::init_err_geometry();
}

// Passive rotation matrices of the diffractometer angles.
Mat3f passive_z(float deg) {
  const float c = std::cos(deg * pi_v<float> / 180), s = std::sin(deg * pi_v<float> / 180);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}
Mat3f chi_matrix(float deg) {
  const float c = std::cos(deg * pi_v<float> / 180), s = std::sin(deg * pi_v<float> / 180);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

// Euler angles of PhiTheChi_Matrix over theta from 0 to 180 degrees, at and
// near the two ends where only phi + chi (theta = 0) or phi - chi
// (theta = 180) is determined and phi is 0. The angles must rebuild the
// matrix to single-precision rounding.
TEST(GeometryKernels, EulerAnglesUpToThetaZeroAndHalfATurn) {
  struct Case {
    float phi, theta, chi;           // the matrix
    float e_phi, e_theta, e_chi;     // the angles expected back
  };
  const std::vector<Case> cases = {
      {30, 40, 50, 30, 40, 50},
      {10, 90, -170, 10, 90, -170},
      {170, 135, -95, 170, 135, -95},
      {-60, 0.001f, 20, -60, 0.001f, 20},
      {40, 179.999f, 25, 40, 179.999f, 25},
      {40, 180, 25, 0, 180, -15},
      {-120, 180, 100, 0, 180, -140},
      {40, 0, 25, 0, 0, 65},
      {-30, 0, -20, 0, 0, -50},
      {100, 0, 100, 0, 0, -160},
      {0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Mat3f m = geo::PhiTheChi_Matrix(c.phi, c.theta, c.chi, "D");
    float phi = -999, theta = -999, chi = -999;
    geo::init_err_geometry();
    geo::Get_PhiTheChi(m, phi, theta, chi, "D");
    EXPECT_FALSE(geo::err_geometry);
    EXPECT_NEAR(phi, c.e_phi, 2e-3f) << c.phi << " " << c.theta << " " << c.chi;
    EXPECT_NEAR(theta, c.e_theta, 1e-4f) << c.phi << " " << c.theta << " " << c.chi;
    EXPECT_NEAR(chi, c.e_chi, 2e-3f) << c.phi << " " << c.theta << " " << c.chi;
    expect_matrix_near(geo::PhiTheChi_Matrix(phi, theta, chi, "D"), m, 5e-7f);
  }
}

// Axis and angle of rotations built by the Rodrigues formula in double from
// a unit axis and an angle from 0 to 180 degrees: they come back, the axis
// in the sense of rot_matrix, which rebuilds the matrix from them. At a
// half turn the axis has no sense: its largest component is positive.
TEST(GeometryKernels, AxisAndAngleUpToAHalfTurn) {
  struct Case {
    std::array<double, 3> axis;
    double angle;
    std::array<double, 3> e_axis;  // expected back (unit)
  };
  const double r3 = 1.0 / std::sqrt(3.0);
  const std::vector<Case> cases = {
      {{0.6, 0.8, 0}, 180, {0.6, 0.8, 0}},
      {{-0.6, -0.8, 0}, 180, {0.6, 0.8, 0}},
      {{0, 0, 1}, 180, {0, 0, 1}},
      {{0.6, 0.8, 0}, 179.99, {0.6, 0.8, 0}},
      {{0.6, 0.8, 0}, 179.9999, {0.6, 0.8, 0}},
      {{r3, r3, r3}, 120, {r3, r3, r3}},
      {{1, 0, 0}, 40, {1, 0, 0}},
      {{-0.48, 0.6, 0.64}, 170, {-0.48, 0.6, 0.64}},
      {{-0.48, 0.6, 0.64}, 100, {-0.48, 0.6, 0.64}},
      {{-0.48, 0.6, 0.64}, 90, {-0.48, 0.6, 0.64}},
      {{-0.48, 0.6, 0.64}, 10, {-0.48, 0.6, 0.64}},
      {{0, -1, 0}, 0.01, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // An exact half turn has no antisymmetric part.
    const double t = c.angle * std::acos(-1.0) / 180.0, co = std::cos(t), si = c.angle == 180 ? 0.0 : std::sin(t);
    Mat3f m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double e = (1.0 - co) * c.axis[i] * c.axis[j] + (i == j ? co : 0.0);
        const int k = 3 - i - j;  // the third index when i != j
        if (i != j) e += ((j - i + 3) % 3 == 1 ? -1.0 : 1.0) * si * c.axis[k];
        m[i][j] = static_cast<float>(e);
      }
    Vec3f axis{};
    float angle = -1;
    geo::Rotation_Axis_Angle(m, axis, angle);
    EXPECT_NEAR(angle, c.angle, 2e-5) << c.angle;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(axis[i], c.e_axis[i], 2e-6) << c.angle << " component " << i;
    expect_matrix_near(cm::rot_matrix(axis, angle), m, 1e-6f);
  }
  Vec3f axis{9, 9, 9};
  float angle = -1;
  geo::Rotation_Axis_Angle({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
}

TEST(GeometryKernels, OmegaChiPhiOfPassiveRotations) {
  struct Case {
    float omega, chi, phi;
  };
  for (const Case c : {Case{25, 35, 45}, Case{-60, 120, 10}, Case{0, 0, 33}}) {
    const Mat3f m = product(passive_z(c.omega), product(chi_matrix(c.chi), passive_z(c.phi)));
    float o = 0, x = 0, p = 0;
    geo::init_err_geometry();
    geo::Get_OmegaChiPhi(m, o, x, p, "D");
    ASSERT_FALSE(geo::err_geometry);
    EXPECT_NEAR(o, c.omega, 1e-3f);
    EXPECT_NEAR(x, c.chi, 1e-3f);
    EXPECT_NEAR(p, c.phi, 1e-3f);
  }
}

// Omega, chi, phi of Omega(omega) Chi(chi) Phi(phi), formed in double and
// rounded, at chi from 0 to 180 with the neighbourhoods of both ends: the
// angles rebuild the matrix to single rounding, chi comes back, and on the
// axis omega is 0 and phi takes omega + phi (chi 0) or phi - omega (chi 180).
TEST(GeometryKernels, OmegaChiPhiRebuildTheMatrixAtEveryChi) {
  const double to_rad = std::acos(-1.0) / 180.0;
  using M = std::array<std::array<double, 3>, 3>;
  const auto about_z = [&](double a) {
    const double c = std::cos(a * to_rad), s = std::sin(a * to_rad);
    return M{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
  };
  const auto about_y = [&](double a) {
    const double c = std::cos(a * to_rad), s = std::sin(a * to_rad);
    return M{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
  };
  const auto mul = [](const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
  };
  const auto setting = [&](double o, double c, double p) { return mul(about_z(o), mul(about_y(c), about_z(p))); };
  const auto rounded = [](const M& a) {
    Mat3f r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(a[i][j]);
    return r;
  };
  for (const double chi : {0.0, 1e-5, 0.001, 0.01, 0.05, 0.25, 0.26, 1.0, 45.0, 90.0, 135.0, 179.0, 179.8, 179.99,
                           179.999, 180.0}) {
    for (const auto& [omega, phi] : std::vector<std::pair<double, double>>{{30, 50}, {-120, 170}, {0, 0}, {90, -90}}) {
      const Mat3f m = rounded(setting(omega, chi, phi));
      float o = -999, c = -999, p = -999;
      geo::init_err_geometry();
      geo::Get_OmegaChiPhi(m, o, c, p, "D");
      ASSERT_FALSE(geo::err_geometry);
      const Mat3f back = rounded(setting(o, c, p));
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(back[i][j], m[i][j], 3e-7f) << omega << " " << chi << " " << phi << " element " << i << j;
      EXPECT_NEAR(c, chi, 2e-5) << omega << " " << chi << " " << phi;
      EXPECT_GT(o, -180.0f);
      EXPECT_LE(o, 180.0f);
      EXPECT_GT(p, -180.0f);
      EXPECT_LE(p, 180.0f);
      if (chi == 0.0 || chi == 180.0) {
        EXPECT_EQ(o, 0.0f);
        EXPECT_FALSE(std::signbit(o)) << "no -0 to print";
        double expected = chi == 0.0 ? omega + phi : phi - omega;
        expected -= 360.0 * std::round(expected / 360.0);
        EXPECT_NEAR(std::remainder(p - expected, 360.0), 0.0, 1e-4) << omega << " " << chi << " " << phi;
      }
    }
  }
}

TEST(GeometryKernels, LocalFrameOnThreeAtoms) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Mat3f f{};
  float phi = 0, theta = 0, chi = 0;
  geo::init_err_geometry();
  geo::Get_Local_Frame({0.5f, 0, 0}, {0, 0.4f, 0}, {0, 0, 0}, cell.Cr_Orth_cel, phi, theta, chi, &f, "D");
  ASSERT_FALSE(geo::err_geometry);
  // Third axis towards x1 (along x), second normal to the plane (z), first in it.
  expect_matrix_near(f, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, 1e-6f);
  expect_matrix_near(geo::PhiTheChi_Matrix(phi, theta, chi, "D"), f, 1e-5f);
}

TEST(GeometryKernels, RotationTakingOneVectorOntoAnother) {
  Mat3f m{};
  Vec3f axis{9, 9, 9};
  float angle = 9;
  geo::Rotation_Matrix_From_Vectors({1, 0, 0}, {0, 2, 0}, m, &axis, &angle);
  EXPECT_NEAR(angle, 90.0f, 1e-4f);
  EXPECT_EQ(axis, (Vec3f{0, 0, 2}));  // u x v, not normalised
  const Vec3f image = rotated(m, {1, 0, 0});
  EXPECT_NEAR(image[0], 0.0f, 1e-6f);
  EXPECT_NEAR(image[1], 1.0f, 1e-6f);

  // Opposite directions: a half turn about a unit axis normal to them
  // (never -I, which is no rotation).
  geo::Rotation_Matrix_From_Vectors({1, 0, 0}, {-3, 0, 0}, m, &axis, &angle);
  expect_matrix_near(m, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, 0.0f);
  EXPECT_EQ(angle, 180.0f);
  EXPECT_EQ(axis, (Vec3f{0, -1, 0}));
  // A zero vector has no direction: the identity, axis and angle 0.
  geo::Rotation_Matrix_From_Vectors({0, 0, 0}, {1, 2, 3}, m, &axis, &angle);
  expect_matrix_near(m, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0.0f);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));

  // Any pair: the image of u is parallel to v.
  const Vec3f u{0.3f, -1.2f, 0.8f}, v{-0.5f, 0.4f, 2.0f};
  geo::Rotation_Matrix_From_Vectors(u, v, m);
  const Vec3f mu = rotated(m, u);
  const float nu = std::sqrt(mu[0] * mu[0] + mu[1] * mu[1] + mu[2] * mu[2]);
  const float nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(mu[i] / nu, v[i] / nv, 1e-5f);
}

// The rotation between two vectors of lengths from 2^-100 to 2^100 at
// angles from 0 to 180 (the directions a and b in the plane normal to n):
// a proper rotation (orthogonal, determinant +1) that turns a onto b and
// keeps the normal of their plane, with the angle of Vector_Angle (itself
// checked against 50-digit values).
TEST(GeometryKernels, RotationFromVectorsAtEveryAngleAndScale) {
  const double to_rad = std::acos(-1.0) / 180.0;
  struct Plane {
    std::array<double, 3> a, c;  // orthonormal: b = cos t a + sin t c
  };
  const double r2 = 1.0 / std::sqrt(2.0), r3 = 1.0 / std::sqrt(3.0), r6 = 1.0 / std::sqrt(6.0);
  const std::vector<Plane> planes = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}}, {{r3, r3, r3}, {r2, -r2, 0}}, {{-r6, 2 * r6, -r6}, {r2, 0, -r2}}};
  for (const Plane& pl : planes) {
    for (const double t : {0.0, 1e-6, 0.0057295779513082, 0.01, 1.0, 53.13, 90.0, 120.0, 179.0, 179.99, 179.9999,
                           180.0}) {
      for (const int eu : {-100, -20, 0, 20, 100}) {
        for (const int ev : {-100, 0, 100}) {
          Vec3f u{}, v{};
          for (int i = 0; i < 3; ++i) {
            u[i] = std::ldexp(static_cast<float>(pl.a[i]), eu);
            v[i] = std::ldexp(static_cast<float>(std::cos(t * to_rad) * pl.a[i] + std::sin(t * to_rad) * pl.c[i]), ev);
          }
          Mat3f m{};
          Vec3f axis{};
          float angle = -1;
          geo::Rotation_Matrix_From_Vectors(u, v, m, &axis, &angle);
          const std::string what = std::to_string(t) + " deg, 2^" + std::to_string(eu) + " onto 2^" + std::to_string(ev);
          // Orthogonal with determinant +1.
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
              double g = 0;
              for (int k = 0; k < 3; ++k) g += static_cast<double>(m[k][i]) * m[k][j];
              EXPECT_NEAR(g, i == j ? 1.0 : 0.0, 5e-7) << what;
            }
          const double det = static_cast<double>(m[0][0]) * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             static_cast<double>(m[0][1]) * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             static_cast<double>(m[0][2]) * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
          EXPECT_NEAR(det, 1.0, 1e-6) << what;
          // The direction of u turned onto that of v.
          const double nu = std::hypot(std::hypot(u[0], u[1]), u[2]), nv = std::hypot(std::hypot(v[0], v[1]), v[2]);
          for (int i = 0; i < 3; ++i) {
            const double image = (m[i][0] * (u[0] / nu) + m[i][1] * (u[1] / nu) + m[i][2] * (u[2] / nu));
            EXPECT_NEAR(image, v[i] / nv, 5e-7) << what << " component " << i;
          }
          EXPECT_NEAR(angle, geo::Vector_Angle(u, v, Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}),
                      2e-6f * std::max(1.0f, angle))
              << what;
          // The normal of the plane stays: the smallest rotation.
          const std::array<double, 3> n{pl.a[1] * pl.c[2] - pl.a[2] * pl.c[1], pl.a[2] * pl.c[0] - pl.a[0] * pl.c[2],
                                        pl.a[0] * pl.c[1] - pl.a[1] * pl.c[0]};
          if (t > 0.0 && t < 179.99) {
            for (int i = 0; i < 3; ++i)
              EXPECT_NEAR(m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2], n[i], 2e-6 / std::sin(t * to_rad) + 5e-7)
                  << what << " normal " << i;
          }
        }
      }
    }
  }
}

TEST(GeometryKernels, AxisAndAngleOfRotations) {
  Vec3f axis{};
  float angle = -1;
  geo::Rotation_Axis_Angle({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
  geo::Rotation_Axis_Angle({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_NEAR(angle, 180.0f, 1e-4f);
  EXPECT_NEAR(axis[0], 0.0f, 1e-6f);
  EXPECT_NEAR(axis[1], 0.0f, 1e-6f);
  EXPECT_NEAR(axis[2], 1.0f, 1e-6f);
  geo::Rotation_Axis_Angle(geo::Rotation_Matrix_X(40, "D"), axis, angle);
  EXPECT_NEAR(angle, 40.0f, 1e-3f);
  EXPECT_NEAR(axis[0], 1.0f, 1e-6f);
  EXPECT_NEAR(axis[1], 0.0f, 1e-6f);
  EXPECT_NEAR(axis[2], 0.0f, 1e-6f);
}

TEST(GeometryKernels, AnglesAndCoordinatesFolded) {
  struct Case {
    float in, expected;
  };
  for (const Case c : {Case{1.5f * pi_v<float>, -0.5f * pi_v<float>}, Case{-1.5f * pi_v<float>, 0.5f * pi_v<float>},
                       Case{0.25f, 0.25f}, Case{7.0f * pi_v<float> / 2, -pi_v<float> / 2}}) {
    EXPECT_NEAR(geo::Reduce_Angle_Pi(c.in), c.expected, 1e-5f) << c.in;
  }
  const std::vector<float> folded = geo::Reduce_Angle_Pi(std::vector<float>{1.5f * pi_v<float>, 0.0f});
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_NEAR(folded[0], -0.5f * pi_v<float>, 1e-5f);
  EXPECT_NEAR(folded[1], 0.0f, 1e-6f);

  for (const Case c : {Case{1.25f, 0.25f}, Case{-0.25f, 0.75f}, Case{0.0f, 0.0f}, Case{3.0f, 0.0f}}) {
    EXPECT_NEAR(geo::Fraction_In_Cell(c.in), c.expected, 1e-6f) << c.in;
  }
  const std::vector<float> cell = geo::Fraction_In_Cell(std::vector<float>{1.25f, -0.25f});
  EXPECT_NEAR(cell[0], 0.25f, 1e-6f);
  EXPECT_NEAR(cell[1], 0.75f, 1e-6f);
}

TEST(GeometryKernels, NamedPointLists) {
  geo::Named_Points_Type list;
  int status = 0;
  geo::Allocate_Named_Points(0, list, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(list.x.empty());
  geo::Allocate_Named_Points(4, list, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(list.x.size(), 4u);
  list.count = 2;
  list.label[1] = "Fe1";
  list.flag[1] = 3;
  list.x[1] = {0.1f, 0.2f, 0.3f};
  // An array already sized keeps its size; everything is cleared again.
  geo::Allocate_Named_Points(9, list, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(list.x.size(), 4u);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.label[1], "");
  EXPECT_EQ(list.flag[1], 0);
  EXPECT_EQ(list.x[1], (Vec3f{0, 0, 0}));
  list.count = 3;
  geo::Free_Named_Points(list);
  EXPECT_TRUE(list.label.empty());
  EXPECT_EQ(list.count, 3);
}

}  // namespace
