// UB matrices from reflections and the UB report: a known UB recovered from
// its vectors, the Busing-Levy cubic example, the refusals with their texts
// and the cells and report of a UB.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crystal_cells.h"
#include "geometry_reference.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fortran_io.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
using dg::Mat3f;
using dg::Vec3f;
using tlvr::crystal_metrics::Cell_Type;

namespace {

// The six numbers are a, b, c followed by alpha, beta, gamma; they are narrowed to single
// precision here.
Cell_Type cell_of(const std::array<double, 6>& p) {
  return crystal_cells::make_cell({float(p[0]), float(p[1]), float(p[2])}, {float(p[3]), float(p[4]), float(p[5])});
}

// UB h diffracts at omega with the detector in the horizontal plane.
void expect_diffracting(const Mat3f& ub, const Vec3f& h, float lambda, float omega, const char* what) {
  // The matrix is widened to double so that the comparison shows the rounding of UB and not that
  // of the check.
  ref::M m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = ub[i][j];
  const ref::V z = ref::mul(m, ref::to_double(h));
  // Here d is |z|, the reciprocal of the spacing. With nu = 0 the laboratory vector (sin 2theta,
  // cos 2theta - 1) / lambda equals |z| (cos theta, -sin theta), the target below. lambda d / 2
  // must not exceed 1, or the arc sine is NaN; the callers come here only after the UB routine has
  // accepted the reflection.
  const double d = ref::norm(z), theta = std::asin(lambda * d / 2);
  ref::expect_near(ref::to_float(ref::mul(ref::about_z(omega), z)), {d * std::cos(theta), -d * std::sin(theta), 0},
                   2e-5, what);
}

// U is a rotation and drops out of (U B)^T (U B), so the product is the reciprocal metric tensor
// of the cell in any orientation. The orientation itself is checked by expect_diffracting, which
// the tests call next to this.
void expect_metric(const Mat3f& ub, const Cell_Type& cell) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double g = 0;
      for (int k = 0; k < 3; ++k) g += double(ub[k][i]) * ub[k][j];
      EXPECT_NEAR(g, cell.GR[i][j], 1e-5) << "UB^T UB (" << i + 1 << "," << j + 1 << ")";
    }
}

TEST(UBMatrix, KnownUBFromItsObservedVectors) {
  const auto hs = ref::reflections(24);
  for (const ref::Crystal& c : ref::crystals(10)) {
    // Neighbouring entries form the pairs (0, 1), (2, 3) and so on; the test on n + 1 drops a last
    // entry that has no partner.
    for (std::size_t n = 0; n + 1 < hs.size(); n += 2) {
      const ref::V& h1 = hs[n];
      const ref::V& h2 = hs[n + 1];
      // The length of the cross product h1 x h2 is 0 for parallel indices and at least 1 for other
      // whole-number ones, so 0.5 separates the two.
      if (ref::norm({h1[1] * h2[2] - h1[2] * h2[1], h1[2] * h2[0] - h1[0] * h2[2], h1[0] * h2[1] - h1[1] * h2[0]}) <
          0.5)
        continue;  // parallel
      Mat3f ub;
      int status = 9;
      // The observed vectors are made with the known UB, so the rotation between the frame of (B
      // h1, B h2) and the frame of the observed pair is the crystal's own U, and U B must return
      // the matrix we started from.
      dg::UB_From_Vector_Pairs(ref::to_float(c.b), ref::to_float(h1), ref::to_float(h2),
                               ref::to_float(ref::mul(c.ub, h1)), ref::to_float(ref::mul(c.ub, h2)), ub, status);
      ASSERT_EQ(status, 0);
      ref::expect_near(ub, c.ub, 1e-5, "recovered UB");
    }
  }
  // UB starts at ones and the status at 0, so both have to be written for the failure to show.
  Mat3f ub{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
  int status = 0;
  // The indices span a plane, but the observed vectors (1, 0, 0) and (2, 0, 0) are parallel, so it
  // is the second frame that cannot be built.
  dg::UB_From_Vector_Pairs(ref::to_float(ref::b_matrix({5, 5, 5, 90, 90, 90})), {1, 0, 0}, {0, 1, 0}, {1, 0, 0},
                           {2, 0, 0}, ub, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(ub, Mat3f{});
}

TEST(UBMatrix, CubicPairInTheHorizontalPlane) {
  // a = 5, lambda = 1: theta = asin(0.1); a* along azimuth 90 - theta, b*
  // along -theta, c* down.
  Mat3f ub;
  bool ok = false;
  // Success must clear the message, which is why it does not start empty.
  std::string message = "x";
  dg::UB_From_Two_Reflections(1.0f, cell_of({5, 5, 5, 90, 90, 90}), {1, 0, 0}, {0, 1, 0}, 0.0f, ub, ok, message);
  ASSERT_TRUE(ok);
  EXPECT_EQ(message, "");
  const double t = std::asin(0.1), az1 = std::numbers::pi / 2 - t;
  // In numbers, sin(theta) = 0.1 and cos(theta) = 0.995, so the rows are about (0.02, 0.199, 0),
  // (0.199, -0.02, 0) and (0, 0, -0.2). The third column points down because the turn from a* to
  // b* is clockwise seen from above.
  ref::expect_near(ub, {{{0.2 * std::cos(az1), 0.2 * std::cos(-t), 0}, {0.2 * std::sin(az1), 0.2 * std::sin(-t), 0},
                         {0, 0, -0.2}}},
                   2e-6, "UB of the cubic pair");
}

TEST(UBMatrix, TwoReflectionsPutTheirPlaneHorizontal) {
  const auto hs = ref::reflections(16, 3);
  int checked = 0;
  for (const ref::Crystal& c : ref::crystals(6)) {
    const Cell_Type cell = cell_of(c.cell);
    for (std::size_t n = 0; n + 1 < hs.size(); n += 2) {
      const Vec3f h1 = ref::to_float(hs[n]), h2 = ref::to_float(hs[n + 1]);
      Mat3f ub{};
      bool ok = false;
      std::string message;
      // Omega changes from pair to pair, -40, -15, 10 and so on, so the orientation is tested over
      // a range of settings and not just at 0.
      const float omega = 12.5f * float(n) - 40.0f, lambda = 0.8f;
      dg::UB_From_Two_Reflections(lambda, cell, h1, h2, omega, ub, ok, message);
      if (!ok) continue;  // co-linear or out of reach
      ++checked;
      expect_metric(ub, cell);
      // Omega belongs to the second reflection. The first is bound merely to the horizontal plane,
      // which is why its vertical component alone is tested below.
      expect_diffracting(ub, h2, lambda, omega, "h2 at omega");
      const Vec3f z1 = ref::to_float(ref::mul(ref::M{{{ub[0][0], ub[0][1], ub[0][2]},
                                                      {ub[1][0], ub[1][1], ub[1][2]},
                                                      {ub[2][0], ub[2][1], ub[2][2]}}},
                                              ref::to_double(h1)));
      EXPECT_NEAR(z1[2], 0, 2e-5) << "h1 horizontal";
    }
    // Through its zone axis: [uvw] = h1 x h2 vertical, h at omega.
    tlvr::crystal_metrics::Uvw_Basis_Type plane;
    plane.Axis = {1, -1, 2};
    // h has to lie in the plane perpendicular to the zone axis: 1 * 1 - 1 * 1 + 2 * 0 = 0.
    const Vec3f h{1, 1, 0};
    Mat3f ub{};
    bool ok = false;
    std::string message;
    dg::UB_From_Reflection_Plane(0.9f, cell, plane, h, 20.0f, ub, ok, message);
    ASSERT_TRUE(ok) << message;
    expect_metric(ub, cell);
    expect_diffracting(ub, h, 0.9f, 20.0f, "h of the plane at omega");
    const Mat3f a = tlvr::math_3d::invert_sp(ub);  // rows: direct axes in the phi frame
    // The zone axis [1 -1 2] in the phi frame is a - b + 2c, put together component by component
    // from the rows of the inverse.
    const Vec3f axis{a[0][0] - a[1][0] + 2 * a[2][0], a[0][1] - a[1][1] + 2 * a[2][1], a[0][2] - a[1][2] + 2 * a[2][2]};
    const float l = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The absolute value accepts the axis pointing up or down, as both leave the plane horizontal.
    EXPECT_NEAR(std::abs(axis[2]) / l, 1, 1e-5) << "zone axis vertical";
  }
  EXPECT_GT(checked, 10);
}

TEST(UBMatrix, RefusalsLeaveUBAndSayWhy) {
  const Cell_Type cubic = cell_of({5, 5, 5, 90, 90, 90});
  struct Case {
    Vec3f h1, h2;
    float lambda;
    const char* message;
  };
  // Both reflections of the first case are within reach, so their common direction is the sole
  // reason for the refusal. In the second, |z| of (9, 9, 0) is 0.2 * sqrt(162) = 2.546, which
  // would need sin(theta) = 1.27 at wavelength 1.
  const Case cases[] = {
      {{1, 0, 0}, {2, 0, 0}, 1.0f, "The two provided reflections are co-linear, no UB-matrix can be calculated"},
      {{1, 0, 0}, {9, 9, 0}, 1.0f,
       "The reflection:    9.000   9.000   0.000 lies beyond the reach of the wavelength, no UB-matrix can be "
       "calculated"},
  };
  for (const Case& c : cases) {
    // The threes are a recognisable content; the comparison with the copy shows that a refusal
    // leaves the caller's matrix alone.
    Mat3f ub{{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}};
    const Mat3f before = ub;
    bool ok = true;
    std::string message;
    dg::UB_From_Two_Reflections(c.lambda, cubic, c.h1, c.h2, 0.0f, ub, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ub, before);
  }
  // Out of the plane on either side.
  for (const char* l : {"   1.000", "  -1.000"}) {
    tlvr::crystal_metrics::Uvw_Basis_Type plane;
    plane.Axis = {0, 0, 1};
    Mat3f ub{};
    bool ok = true;
    std::string message;
    // The text in l serves twice: its third character is a minus sign or a blank and gives the
    // sign of the index, and the whole of it is expected in the message. The product with [0 0 1]
    // is +1 or -1, far beyond the tolerance of 0.01.
    dg::UB_From_Reflection_Plane(1.0f, cubic, plane, {1, 0, l[2] == '-' ? -1.0f : 1.0f}, 0.0f, ub, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, std::string("The given reflection:    1.000   0.000") + l +
                           " is not perpendicular to:    0.000   0.000   1.000");
  }
}

// A frame needs two directions. When h is parallel to the first basis vector the two span no
// plane, so the orientation has to rest on the second basis vector.
TEST(UBMatrix, ReflectionAlongTheFirstBasisVectorTakesTheSecond) {
  const Cell_Type cubic = cell_of({5, 5, 5, 90, 90, 90});
  tlvr::crystal_metrics::Uvw_Basis_Type plane;
  plane.Axis = {0, 0, 1};
  Mat3f ub{};
  bool ok = false;
  std::string message;
  // Find the plane's first basis vector, then orient on it.
  bool basis_ok = false;
  tlvr::crystal_metrics::get_basis_from_uvw(1.0f, plane.Axis, cubic, plane, basis_ok);
  ASSERT_TRUE(basis_ok);
  // Doubling the basis vector keeps its direction but not its length, so the case must be
  // recognised as parallel and not as equal.
  const Vec3f h{2.0f * plane.Basis_1[0], 2.0f * plane.Basis_1[1], 2.0f * plane.Basis_1[2]};
  dg::UB_From_Reflection_Plane(1.0f, cubic, plane, h, 0.0f, ub, ok, message);
  ASSERT_TRUE(ok) << message;
  expect_metric(ub, cubic);
  expect_diffracting(ub, h, 1.0f, 0.0f, "h along the first basis vector");
}

TEST(UBReport, CellsOfAUB) {
  for (const ref::Crystal& c : ref::crystals(10)) {
    std::array<float, 6> direct{}, reciprocal{};
    // Without a unit no report is written and the two arrays are the sole output.
    dg::Write_UB_Info(ref::to_float(c.ub), std::nullopt, &direct, &reciprocal);
    const Cell_Type cell = cell_of(c.cell);
    // Lengths may differ by 0.002 and angles, the last three values, by ten times as much, 0.02
    // degrees.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(direct[i], c.cell[i], 2e-3 * (i < 3 ? 1 : 10)) << "direct " << i;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(reciprocal[i], cell.Rec_Lengths[i], 1e-6);
      EXPECT_NEAR(reciprocal[i + 3], cell.Rec_Angles[i], 2e-2);
    }
  }
  // A singular UB: zeros, never NaN.
  std::array<float, 6> direct{1, 1, 1, 1, 1, 1}, reciprocal{};
  // The second row is twice the first, so the determinant is 0.3 * (0.1 * 0.4 - 0.2 * 0.2) = 0. It
  // vanishes in single precision as well, because 0.2f and 0.4f are exact doublings of 0.1f.
  dg::Write_UB_Info({{{0.1f, 0.2f, 0}, {0.2f, 0.4f, 0}, {0, 0, 0.3f}}}, std::nullopt, &direct, &reciprocal);
  EXPECT_EQ(direct, (std::array<float, 6>{}));
  for (float x : reciprocal) EXPECT_FALSE(std::isnan(x));
}

TEST(UBReport, ReportOfAQuarterIdentity) {
  // The redirection of the unit has to exist before the report is written, as the text is read
  // back from it.
  tlvr::fortran_io::Unit_Redirect out(31);
  std::array<float, 6> direct{};
  // 0.25 and its inverse 4 are exact in binary, so the cell can be compared with equality and the
  // printed digits are not subject to rounding.
  dg::Write_UB_Info({{{0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f}}}, 31, &direct);
  EXPECT_EQ(direct, (std::array<float, 6>{4, 4, 4, 90, 90, 90}));
  // The whole text is compared, so a change to a blank, a column width or a line order in the
  // report breaks this test.
  EXPECT_EQ(out.output(),
            "\n"
            " => Parameters deduced from the UB matrix \n"
            " => Direct     cell dimensions:      4.00000     4.00000     4.00000      90.0000  90.0000  90.0000\n"
            " => Reciprocal cell dimensions:   0.25000000  0.25000000  0.25000000      90.0000  90.0000  90.0000\n"
            "\n"
            " =>  Inverse of UB-Matrix \n"
            "\n"
            "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)\n"
            "          H    4.00000000    0.00000000    0.00000000\n"
            "          K    0.00000000    4.00000000    0.00000000\n"
            "          L    0.00000000    0.00000000    4.00000000\n"
            "\n"
            "    With all diffractometer angles set to 0, the angles between the \n"
            "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...\n"
            "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)\n"
            "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)\n"
            "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)\n");
}

TEST(UBReport, BStarAlongMinusY) {
  tlvr::fortran_io::Unit_Redirect out(32);
  // b*, the second column, is (0, -0.3, 0): its cosine with Y is -1 and the angle 180, while its
  // angles to X and Z stay at 90.
  dg::Write_UB_Info({{{0.2f, 0, 0}, {0, -0.3f, 0}, {0, 0, 0.1f}}}, 32);
  EXPECT_NE(out.output().find("    (A*-Y  B*-Y  C*-Y)  (     90.0000    180.0000     90.0000)\n"), std::string::npos)
      << out.output();
}

// Axes a hundredth of a degree from a diffractometer axis and from its
// opposite: the angles come from the components along and across the axis,
// which the cosine alone (1 - 1.5e-8, 1 in single precision) would lose.
TEST(UBReport, AnglesNearAnAxisAndItsOpposite) {
  tlvr::fortran_io::Unit_Redirect out(33);
  // t is 0.01 degree in radians, about 1.745e-4; acos(-1) supplies pi.
  const double t = 0.01 * std::acos(-1.0) / 180.0;
  const float c = static_cast<float>(0.25 * std::cos(t)), s = static_cast<float>(0.25 * std::sin(t));
  // Read by columns, a* is (c, s, 0), turned 0.01 degree from X towards Y. b* is (0, -0.25, -0.25
  // sin t), the same small angle away from -Y and tilted downwards. c* lies on Z.
  dg::Write_UB_Info({{{c, 0, 0}, {s, -0.25f, 0}, {0, static_cast<float>(-0.25 * std::sin(t)), 0.25f}}}, 33);
  EXPECT_NE(out.output().find("    (A*-X  B*-X  C*-X)  (      0.0100     90.0000     90.0000)\n"), std::string::npos)
      << out.output();
  // a* leans towards Y, which takes 0.01 off its 90 degrees; b* misses the opposite of Y by 0.01
  // and so stands at 179.99.
  EXPECT_NE(out.output().find("    (A*-Y  B*-Y  C*-Y)  (     89.9900    179.9900     90.0000)\n"), std::string::npos)
      << out.output();
  // The downward tilt of b* puts it just past the right angle to Z, at 90.01.
  EXPECT_NE(out.output().find("    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0100      0.0000)\n"), std::string::npos)
      << out.output();
}

}  // namespace
