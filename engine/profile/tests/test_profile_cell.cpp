// The direct cell and its standard deviations from the reciprocal metric,
// against an independent inversion of the metric and a numerical propagation
// of the covariance.
#include <gtest/gtest.h>

#include <cmath>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;

using Vec6 = std::array<double, 6>;

// The direct cell of the metric (A, B, C, D, E, F) by inverting the 3 x 3
// reciprocal metric tensor.
Vec6 direct_cell(const Vec6& v) {
  const double g[3][3] = {{v[0], v[5] / 2, v[4] / 2}, {v[5] / 2, v[1], v[3] / 2}, {v[4] / 2, v[3] / 2, v[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  double G[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      G[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  Vec6 cell{};
  for (int i = 0; i < 3; ++i) cell[i] = std::sqrt(G[i][i]);
  cell[3] = std::acos(G[1][2] / (cell[1] * cell[2])) * 180.0 / M_PI;
  cell[4] = std::acos(G[0][2] / (cell[0] * cell[2])) * 180.0 / M_PI;
  cell[5] = std::acos(G[0][1] / (cell[0] * cell[1])) * 180.0 / M_PI;
  return cell;
}

Vec6 metric_of(const Vec6& c) {
  const double r = M_PI / 180.0;
  const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
  const double G[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) - G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                     G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      g[i][j] = (G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1]) / det;
    }
  return {g[0][0], g[1][1], g[2][2], 2 * g[1][2], 2 * g[0][2], 2 * g[0][1]};
}

struct Case {
  const char* name;
  Vec6 cell;
  // Refined-parameter number of each coefficient (0 fixed); equal numbers tie.
  std::array<int, 6> number;
};

TEST(CellSigmas, AgreeWithAnIndependentPropagation) {
  Engine_Test_State state;
  Dimension_Limits = {1, 10, 10, 8, 4};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  const Case cases[] = {
      {"cubic", {5.43, 5.43, 5.43, 90, 90, 90}, {1, 1, 1, 0, 0, 0}},
      {"tetragonal", {4.1, 4.1, 7.3, 90, 90, 90}, {1, 1, 2, 0, 0, 0}},
      {"monoclinic", {5.2, 6.7, 8.1, 90, 103.5, 90}, {1, 2, 3, 0, 4, 0}},
      {"triclinic", {5.9, 7.2, 8.4, 82.0, 97.5, 104.0}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    const Vec6 v = metric_of(c.cell);
    // A covariance of the refined parameters: small, positive definite.
    Parameter_Vector.RJAC.fill(0.0f);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        Parameter_Vector.RJAC(i, j) = static_cast<float>((i == j ? 4e-10 : 1e-10 / (i + j)) * (1 + 0.1 * i * j));
    for (int n = 0; n < 6; ++n) {
      Profile_Parameters.Profile_Value(1, 6 + n, 1) = static_cast<float>(v[n]);
      Profile_Parameters.Profile_Number(1, 6 + n, 1) = c.number[n];
      Profile_Parameters.Profile_Code(1, 6 + n, 1) = 1.0f;
    }
    Metric_Covariance K{};
    std::array<float, 6> cell{};
    Cell_And_Sigmas_From_Metric(1, K, cell, 1);

    // The independent truth, from the float metric the routine read.
    Vec6 vf{};
    for (int n = 0; n < 6; ++n) vf[n] = Profile_Parameters.Profile_Value(1, 6 + n, 1);
    const Vec6 truth = direct_cell(vf);
    // Jacobian of the cell by the refined parameters, by central differences.
    double J[6][7] = {};
    for (int q = 1; q <= 6; ++q) {
      Vec6 up = vf, down = vf;
      const double h = 1e-6 * std::fabs(vf[0]);
      for (int n = 0; n < 6; ++n)
        if (c.number[n] == q) {
          up[n] += h;
          down[n] -= h;
        }
      const Vec6 cu = direct_cell(up), cd = direct_cell(down);
      for (int k = 0; k < 6; ++k) J[k][q] = (cu[k] - cd[k]) / (2 * h);
    }
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(cell[k], truth[k], 1e-5 * truth[k]) << c.name << " " << k;
      double var = 0.0;
      for (int q = 1; q <= 6; ++q)
        for (int r = 1; r <= 6; ++r) var += J[k][q] * J[k][r] * Parameter_Vector.RJAC(r, q);
      const double sigma = std::sqrt(std::max(var, 0.0));
      EXPECT_NEAR(K[k][k], sigma, 1e-5 * sigma + 1e-9) << c.name << " sigma " << k;
    }
    if (std::string(c.name) == "cubic") {
      for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(cell[k], 90.0f);
        EXPECT_EQ(K[k][k], 0.0f);
      }
    }
    if (std::string(c.name) == "tetragonal") {
      EXPECT_EQ(K[0][0], K[1][1]);
    }
  }
}

TEST(CellSigmas, ObtuseAngleAndNothingRefined) {
  Engine_Test_State state;
  // beta 103.5 and its acute partner 76.5: the same cell but for the sign of E.
  Vec6 obtuse = metric_of({5.2, 6.7, 8.1, 90, 103.5, 90});
  Metric_Covariance K{};
  K[4][4] = 1e-10f;
  std::array<float, 6> v{};
  for (int n = 0; n < 6; ++n) v[n] = static_cast<float>(obtuse[n]);
  Cell_And_Sigmas_Scaled(K, v, 1.0f);
  const float sigma_obtuse = K[4][4];
  EXPECT_NEAR(v[4], 103.5f, 1e-3f);
  Metric_Covariance K2{};
  K2[4][4] = 1e-10f;
  for (int n = 0; n < 6; ++n) v[n] = static_cast<float>(obtuse[n]) * (n == 4 ? -1.0f : 1.0f);
  Cell_And_Sigmas_Scaled(K2, v, 1.0f);
  EXPECT_NEAR(v[4], 180.0f - 103.5f, 1e-3f);
  EXPECT_FLOAT_EQ(K2[4][4], sigma_obtuse);
  // A factor on every variance scales the deviations by its root.
  Metric_Covariance K3{};
  K3[4][4] = 4e-10f;
  for (int n = 0; n < 6; ++n) v[n] = static_cast<float>(obtuse[n]);
  Cell_And_Sigmas_Scaled(K3, v, 0.25f);
  EXPECT_NEAR(K3[4][4], sigma_obtuse, 1e-6f * sigma_obtuse + 1e-9f);
  // Nothing refined: the cell all the same, every deviation 0.
  Metric_Covariance zero{};
  for (int n = 0; n < 6; ++n) v[n] = static_cast<float>(obtuse[n]);
  Cell_And_Sigmas_Scaled(zero, v, 1.0f);
  EXPECT_NEAR(v[0], 5.2f, 1e-5f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(zero[k][k], 0.0f);
}

}  // namespace
