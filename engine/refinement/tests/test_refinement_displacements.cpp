// Principal displacements of anisotropic atoms against an independent
// eigen-decomposition (the characteristic cubic of U_cart formed from the
// direct and reciprocal cell by hand), the isotropic case, a non-positive
// tensor, the angles on non-orthogonal cells and the listing on the output
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;

constexpr double pi = std::numbers::pi;

void set_cell(std::array<float, 3> lengths, std::array<float, 3> angles) {
  cm::set_crystal_cell(lengths, angles, at1(Phase_Cell, 1));
}

using M3 = std::array<std::array<double, 3>, 3>;

// A frame of our own: a along x, b in the xy plane (the textbook
// orthogonalisation, columns are a, b, c), and U_cart = A (beta / 2 pi^2) A^t,
// which is U_ij = beta_ij / (2 pi^2 a*_i a*_j) on the unit cell axes.
M3 direct_axes(std::array<double, 3> l, std::array<double, 3> ang) {
  const double ca = std::cos(ang[0] * pi / 180), cb = std::cos(ang[1] * pi / 180), cg = std::cos(ang[2] * pi / 180),
               sg = std::sin(ang[2] * pi / 180);
  const double v = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  return {{{l[0], l[1] * cg, l[2] * cb}, {0, l[1] * sg, l[2] * (ca - cb * cg) / sg}, {0, 0, l[2] * v / sg}}};
}

M3 cartesian_u(const M3& A, const std::array<double, 6>& beta) {
  const M3 b = {{{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}}};
  M3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 3; ++m) out[i][j] += A[i][k] * b[k][m] / (2 * pi * pi) * A[j][m];
  return out;
}

// The eigenvector of value e[j] (values distinct): a column of
// (U - e_k)(U - e_m), k and m the other two.
std::array<double, 3> eigenvector(const M3& u, const std::array<double, 3>& e, int j) {
  const double ek = e[(j + 1) % 3], em = e[(j + 2) % 3];
  M3 prod{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) prod[r][c] += (u[r][k] - (r == k ? ek : 0)) * (u[k][c] - (k == c ? em : 0));
  std::array<double, 3> best{};
  double best_norm = -1;
  for (int c = 0; c < 3; ++c) {
    const double n = std::hypot(prod[0][c], prod[1][c], prod[2][c]);
    if (n > best_norm) {
      best_norm = n;
      best = {prod[0][c] / n, prod[1][c] / n, prod[2][c] / n};
    }
  }
  return best;
}

// An angle up to the sign of the eigenvector: the smaller of t and 180 - t.
double folded(double t) { return std::min(t, 180.0 - t); }

// Eigenvalues of a symmetric 3x3 matrix from its characteristic cubic, sorted.
std::array<double, 3> cubic_eigenvalues(const M3& m) {
  const double q = (m[0][0] + m[1][1] + m[2][2]) / 3;
  const double p1 = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
  const double p2 = (m[0][0] - q) * (m[0][0] - q) + (m[1][1] - q) * (m[1][1] - q) + (m[2][2] - q) * (m[2][2] - q) + 2 * p1;
  const double p = std::sqrt(p2 / 6);
  if (p < 1e-300) return {q, q, q};
  M3 b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = (m[i][j] - (i == j ? q : 0)) / p;
  const double r = (b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                    b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0])) / 2;
  const double phi = std::acos(std::clamp(r, -1.0, 1.0)) / 3;
  const double e1 = q + 2 * p * std::cos(phi), e3 = q + 2 * p * std::cos(phi + 2 * pi / 3);
  std::array<double, 3> e = {e1, 3 * q - e1 - e3, e3};
  std::sort(e.begin(), e.end());
  return e;
}

TEST(PrincipalDisplacements, AgreeWithAnIndependentConversionOnSeveralCells) {
  Engine_Test_State state;
  struct Case {
    std::array<double, 3> lengths, angles;
    std::array<double, 6> beta;  // times 1e4
  } cases[] = {
      {{5.0, 5.0, 5.0}, {90, 90, 90}, {40, 30, 20, 5, -3, 2}},
      {{6.1, 7.3, 8.2}, {90, 104.5, 90}, {55, 38, 41, 9, 12, -4}},  // monoclinic
      {{4.9, 5.6, 7.7}, {81.0, 97.0, 112.0}, {70, 60, 25, -8, 6, 10}},
  };
  for (const Case& c : cases) {
    set_cell({float(c.lengths[0]), float(c.lengths[1]), float(c.lengths[2])},
             {float(c.angles[0]), float(c.angles[1]), float(c.angles[2])});
    std::array<float, 6> beta{};
    std::array<double, 6> scaled = c.beta;
    for (int k = 0; k < 6; ++k) {
      beta[k] = float(c.beta[k]);
      scaled[k] *= 1e-4;
    }
    const Principal_Displacements r = Principal_Displacements_Of(1, beta);
    const M3 A = direct_axes(c.lengths, c.angles);
    const M3 u = cartesian_u(A, scaled);
    const std::array<double, 3> expected = cubic_eigenvalues(u);
    ASSERT_TRUE(r.positive_definite);
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR(r.u_equiv, (expected[0] + expected[1] + expected[2]) / 3, 1e-6);
    EXPECT_NEAR(r.b_equiv, 8 * pi * pi * r.u_equiv, 1e-5);
    for (int j = 0; j < 3; ++j) {
      // The engine's value j, matched to ours by size.
      int k = 0;
      for (int m = 1; m < 3; ++m)
        if (std::fabs(expected[m] - r.values[j]) < std::fabs(expected[k] - r.values[j])) k = m;
      EXPECT_NEAR(r.values[j], expected[k], 2e-6) << c.angles[1];
      EXPECT_NEAR(r.rms[j], std::sqrt(expected[k]), 1e-5);
      // Angles with the cell axes do not depend on the Cartesian frame.
      const std::array<double, 3> v = eigenvector(u, expected, k);
      for (int axis = 0; axis < 3; ++axis) {
        const double cosine = (A[0][axis] * v[0] + A[1][axis] * v[1] + A[2][axis] * v[2]) / c.lengths[axis];
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / pi;
        EXPECT_NEAR(folded(r.angles[j][axis]), folded(angle), 0.05) << c.angles[1] << " axis " << axis;
      }
    }
  }
}

// Principal axes a hundredth and a tenth of a degree from the cell axes (a
// cubic cell, beta12 turning the axes in the a-b plane by half
// atan(2 beta12 / (beta11 - beta22))): the angles come out to the listing's
// thousandths, where the arc cosine of their cosines (1 - 1.5e-8, 1 in
// single precision) gives 0.
TEST(PrincipalDisplacements, AnglesOfAxesNearTheCellAxes) {
  Engine_Test_State state;
  set_cell({5, 5, 5}, {90, 90, 90});
  for (const double turn : {0.01, 0.1, 1.0}) {
    const float b12 = static_cast<float>(10.0 * std::tan(2 * turn * pi / 180));
    const std::array<float, 6> beta{40, 20, 10, b12, 0, 0};
    const double exact = 0.5 * std::atan2(2.0 * b12, 40.0 - 20.0) * 180 / pi;
    const Principal_Displacements r = Principal_Displacements_Of(1, beta);
    ASSERT_TRUE(r.converged);
    ASSERT_TRUE(r.positive_definite);
    // The largest value's axis: exact from a, 90 - exact from b, 90 from c.
    int j = 0;
    for (int m = 1; m < 3; ++m)
      if (r.values[m] > r.values[j]) j = m;
    EXPECT_NEAR(folded(r.angles[j][0]), exact, 2e-5) << turn;
    EXPECT_NEAR(folded(r.angles[j][1]), 90 - exact, 2e-5) << turn;
    EXPECT_NEAR(r.angles[j][2], 90, 2e-5) << turn;
  }
}

TEST(PrincipalDisplacements, IsotropicBetasOnACubicCellGiveBOverEightPiSquared) {
  Engine_Test_State state;
  const float a = 4.2f, B = 1.3f;
  set_cell({a, a, a}, {90, 90, 90});
  const float beta = B / (a * a) / 4.0f * 1e4f;
  const Principal_Displacements r = Principal_Displacements_Of(1, {beta, beta, beta, 0, 0, 0});
  for (float v : r.values) EXPECT_NEAR(v, B / (8 * pi * pi), 1e-6);
  EXPECT_NEAR(r.u_equiv, B / (8 * pi * pi), 1e-6);
  EXPECT_NEAR(r.b_equiv, B, 1e-4);
  // Any basis of the degenerate tensor is an eigenbasis: only the r.m.s.
  // values are fixed.
  ASSERT_TRUE(r.positive_definite);
  for (float rms : r.rms) EXPECT_NEAR(rms, std::sqrt(B / (8 * pi * pi)), 1e-5);
}

TEST(UEigenAnalysis, ListsOneMessagePerNegativeValueAndNoRmsBlock) {
  Engine_Test_State state;
  set_cell({5, 5, 5}, {90, 90, 90});
  fio::Unit_Redirect out(7);
  const float b = 0.01f / (5.0f * 5.0f) * 2 * float(pi * pi) * 1e4f;  // U = 0.01 on each axis
  U_Eigen_Analysis(1, {b, -b, b, 0, 0, 0});
  const std::vector<std::string> lines = text_lines(out.output());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "   -> Matrix U non-positive definite! "), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"), 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      fio::fmt("(A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", 0.01f / 3)),
            lines.end());
}

TEST(UEigenAnalysis, PositiveTensorListsValuesEquivalentsAndAngles) {
  Engine_Test_State state;
  set_cell({5, 5, 5}, {90, 90, 90});
  fio::Unit_Redirect out(7);
  const float b = 0.01f / 25.0f * 2 * float(pi * pi) * 1e4f;
  U_Eigen_Analysis(1, {b, b, 0.0f, 0, 0, 0});  // a zero value counts as positive
  const std::vector<std::string> lines = text_lines(out.output());
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], fio::fmt("(A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", 0.02f / 3));
  EXPECT_EQ(lines[7].substr(0, 47), "    Isotropic temperature factor Bequiv(A**2): ");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  EXPECT_EQ(lines[13], " ");
  int zero_rms = 0;
  for (int k = 10; k <= 12; ++k) zero_rms += lines[k].substr(0, 15) == "        0.00000";
  EXPECT_EQ(zero_rms, 1);
}

}  // namespace

namespace {

TEST(UEigenAnalysis, ADiagonalisationThatDoesNotConvergeIsSaid) {
  Engine_Test_State state;
  set_cell({5, 5, 5}, {90, 90, 90});
  fio::Unit_Redirect out(7);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  U_Eigen_Analysis(1, {10.0f, 20.0f, nan, 1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(has_line(text_lines(out.output()), "   -> Diagonalisation of U not converged: values as they came! "));
}

}  // namespace
