// Displacement-parameter conversions, Cartesian vectors, rotations about an
// axis and the derivatives of the orthogonalisation matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crystal_cells.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_math_general.h"  // to_deg, to_rad_v

using namespace tlvr::crystal_metrics;
using crystal_cells::make_cell;

namespace {

void expect_tensor_near(const Tensor6& got, const Tensor6& want, float tol) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i + 1;
}

Vec3<float> times(const Mat3<float>& m, const Vec3<float>& v) {
  Vec3<float> r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

}  // namespace

TEST(DisplacementParameters, CubicValues) {
  const Cell_Type cube = make_cell({5, 5, 5}, {90, 90, 90});
  expect_tensor_near(convert_b_betas({1, 1, 1, 0, 0, 0}, cube), {0.01f, 0.01f, 0.01f, 0, 0, 0}, 1e-8f);
  expect_tensor_near(convert_betas_b({0.01f, 0.01f, 0.01f, 0, 0, 0}, cube), {1, 1, 1, 0, 0, 0}, 1e-6f);
  EXPECT_NEAR(convert_u_betas({0.01f, 0, 0, 0, 0, 0}, cube)[0], 0.0078957f, 1e-7f);
  // B = 8 pi^2 U against the published value 8 pi^2 = 78.95683.
  EXPECT_NEAR(convert_b_u({78.95683f, 0, 0, 0, 0, 0})[0], 1.0f, 1e-7f);
  EXPECT_NEAR(convert_u_b({1, 0, 0, 0, 0, 0})[0], 78.95683f, 1e-4f);
  expect_tensor_near(get_betas_from_biso(4, cube), {0.04f, 0.04f, 0.04f, 0, 0, 0}, 1e-7f);
  EXPECT_NEAR(u_equiv(make_cell({3, 4, 5}, {90, 90, 90}), {0.01f, 0.02f, 0.03f, 0, 0, 0}), 0.02f, 1e-7f);
}

TEST(DisplacementParameters, RoundTripsAndIsotropyOnATriclinicCell) {
  const Cell_Type tri = make_cell({5.1f, 6.2f, 7.3f}, {81, 95, 103});
  const Tensor6 b = {1.1f, 0.9f, 1.3f, 0.2f, -0.1f, 0.15f};
  expect_tensor_near(convert_betas_b(convert_b_betas(b, tri), tri), b, 2e-6f);
  expect_tensor_near(convert_u_b(convert_b_u(b)), b, 2e-6f);
  const Tensor6 u = convert_b_u(b);
  expect_tensor_near(convert_betas_u(convert_u_betas(u, tri), tri), u, 1e-7f);
  // B -> beta and U -> beta agree through B = 8 pi^2 U.
  expect_tensor_near(convert_u_betas(u, tri), convert_b_betas(b, tri), 1e-7f);
  // An isotropic B expressed as beta has the equivalent U back as B/(8 pi^2).
  for (float biso : {0.5f, 2.0f, 7.0f}) {
    const Tensor6 beta = get_betas_from_biso(biso, tri);
    EXPECT_NEAR(u_equiv(tri, convert_betas_u(beta, tri)), biso / 78.95683f, 1e-6f) << biso;
    expect_tensor_near(beta, convert_b_betas({biso, biso, biso, biso * std::cos(tri.Rec_Angles[2] * tlvr::math_general::to_rad_v<float>),
                                              biso * std::cos(tri.Rec_Angles[1] * tlvr::math_general::to_rad_v<float>),
                                              biso * std::cos(tri.Rec_Angles[0] * tlvr::math_general::to_rad_v<float>)},
                                             tri),
                       1e-6f);
  }
}

TEST(CartesianVectors, Codes) {
  const Cell_Type cube = make_cell({4, 4, 4}, {90, 90, 90});
  const Cell_Type mono = make_cell({3, 4, 5}, {90, 100, 90}, "A");
  const Vec3<float> x = {1, 0, 0};
  const Vec3<float> d = cart_vector("d", x, mono);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i], mono.Cr_Orth_cel[i][0]);
  const Vec3<float> r = cart_vector("r", x, cube);
  EXPECT_NEAR(r[0], 0.25f, 1e-7f);
  EXPECT_NEAR(r[1], 0.0f, 1e-7f);
  EXPECT_NEAR(r[2], 0.0f, 1e-7f);
  EXPECT_EQ(cart_vector("Bl", x, mono), (Vec3<float>{0, 0, 0}));
  // The reciprocal row and the Busing-Levy vector of the same (h k l) have
  // the same length, 1/d; the direct vector in either frame has |t|.
  const Vec3<float> h = {1, 2, -1};
  const Vec3<float> dh = cart_vector("D", h, mono), bld = cart_vector("BLD ", h, mono);
  const Vec3<float> rh = cart_vector("R", h, mono), blh = cart_vector("BL", h, mono);
  const auto len = [](const Vec3<float>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  EXPECT_NEAR(len(rh), len(blh), 1e-5f);
  EXPECT_NEAR(len(dh), len(bld), 1e-4f);
  EXPECT_NEAR(len(cart_vector("bl", h, mono)), len(blh), 1e-6f);
  EXPECT_NEAR(len(cart_vector("bld", h, mono)), len(bld), 1e-6f);
  EXPECT_NEAR(len(cart_u_vector("r", h, mono)), 1.0f, 1e-6f);
  EXPECT_EQ(cart_u_vector("d", {0, 0, 0}, mono), (Vec3<float>{0, 0, 0}));
}

TEST(Rotations, AxisAngleMatrices) {
  const Mat3<float> rz = rot_matrix({0, 0, 0}, 90);
  const Vec3<float> y = times(rz, {1, 0, 0});
  EXPECT_NEAR(y[0], 0, 1e-7f);
  EXPECT_NEAR(y[1], 1, 1e-7f);
  EXPECT_NEAR(y[2], 0, 1e-7f);
  const Mat3<float> half = rot_matrix({0, 0, 2}, 180);
  const float diag[3] = {-1, -1, 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(half[i][j], i == j ? diag[i] : 0.0f, 1e-7f);
  // About a lattice direction: the axis is fixed and the matrix orthogonal.
  const Cell_Type hex = make_cell({3, 3, 5}, {90, 90, 120});
  const Mat3<float> r = rot_matrix({1, 1, 0}, 37, &hex);
  const Vec3<float> axis = cart_vector("d", {1, 1, 0}, hex);
  const Vec3<float> moved = times(r, axis);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], axis[i], 1e-5f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const float p = r[0][i] * r[0][j] + r[1][i] * r[1][j] + r[2][i] * r[2][j];
      EXPECT_NEAR(p, i == j ? 1.0f : 0.0f, 1e-6f);
    }
}

// Only the direction of an axis counts: (0.6, 0, 0.8) at every length from
// 1e-38 to 3e38 gives the rotation of the unit axis, cos I + (1 - cos) n n^T
// + sin [n]x, in Cartesian space and through a cell; the unit vector of a
// lattice vector of any length is that of the vector.
TEST(Rotations, EveryLengthOfTheAxis) {
  const double n[3] = {0.6, 0.0, 0.8};
  const double c = std::cos(50.0 * std::acos(-1.0) / 180.0), s = std::sin(50.0 * std::acos(-1.0) / 180.0);
  const double k[3][3] = {{0, -n[2], n[1]}, {n[2], 0, -n[0]}, {-n[1], n[0], 0}};
  const Cell_Type hex = make_cell({3, 3, 5}, {90, 90, 120});
  const Mat3<float> hex_unit = rot_matrix({1, 1, 0}, 37, &hex);
  const Vec3<float> hex_direction = cart_u_vector("d", {1, 1, 0}, hex);
  for (float length : {1e-38f, 1e-30f, 1e-20f, 1.0f, 1e20f, 1e30f, 3e38f}) {
    SCOPED_TRACE(testing::Message() << "axis length " << length);
    const Mat3<float> r = rot_matrix({0.6f * length, 0.0f, 0.8f * length}, 50);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(r[i][j], c * (i == j) + (1 - c) * n[i] * n[j] + s * k[i][j], 2e-7) << i << "," << j;
    const Mat3<float> through_cell = rot_matrix({length, length, 0.0f}, 37, &hex);
    const Vec3<float> direction = cart_u_vector("d", {length, length, 0.0f}, hex);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(direction[i], hex_direction[i], 2e-7f) << i;
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(through_cell[i][j], hex_unit[i][j], 2e-7f) << i << "," << j;
    }
  }
  // Only an exact zero is no axis: it stands for z.
  const Mat3<float> rz = rot_matrix({0, 0, 0}, 90);
  EXPECT_NEAR(rz[1][0], 1.0f, 1e-7f);
}

TEST(OrthogonalisationDerivatives, CubeEntries) {
  Orth_Derivs d;
  get_deriv_orth_cell(make_cell({4, 4, 4}, {90, 90, 90}, "A"), d, "A");
  EXPECT_FLOAT_EQ(d[0][0][0], 1);
  EXPECT_FLOAT_EQ(d[1][1][1], 1);
  EXPECT_FLOAT_EQ(d[2][2][2], 1);
  EXPECT_FLOAT_EQ(d[5][0][1], -4);
  EXPECT_FLOAT_EQ(d[4][0][2], -4);
}

TEST(OrthogonalisationDerivatives, AgreeWithFiniteDifferencesInBothFrames) {
  const Vec3<float> l = {5.1f, 6.2f, 7.3f}, ang = {81, 95, 103};
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    Orth_Derivs d;
    get_deriv_orth_cell(make_cell(l, ang, frame), d, frame);
    for (int k = 0; k < 6; ++k) {
      // Central differences in double of the same construction.
      const double h = k < 3 ? 1e-3 : 1e-3;  // angstrom or radian
      Vec3<float> lp = l, lm = l, ap = ang, am = ang;
      if (k < 3) {
        lp[k] += float(h);
        lm[k] -= float(h);
      } else {
        ap[k - 3] += float(h * tlvr::math_general::to_deg);
        am[k - 3] -= float(h * tlvr::math_general::to_deg);
      }
      Mat3<float> mp, mm;
      get_cryst_orthog_matrix(lp, ap, mp, frame);
      get_cryst_orthog_matrix(lm, am, mm, frame);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double fd = (double(mp[i][j]) - mm[i][j]) / (double(k < 3 ? lp[k] - lm[k] : (ap[k - 3] - am[k - 3]) /
                                                                                               tlvr::math_general::to_deg));
          EXPECT_NEAR(d[k][i][j], fd, 2e-3) << "parameter " << k + 1 << " element " << i + 1 << "," << j + 1;
        }
    }
  }
}
