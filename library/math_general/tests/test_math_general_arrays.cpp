// General math module on vectors and matrices: the Euclidean norm, reduction
// into the unit cell, comparisons, positions, table search, triangular parts,
// traces, metric norms, exchanges and points on a segment.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <vector>

#include "tlvr_math_general.h"

using namespace tlvr::math_general;

namespace {

class MathGeneralArrays : public ::testing::Test {
 protected:
  void TearDown() override { set_epsg_default(); }
};

Matrix<float> matrix_of(int rows, int cols, std::vector<float> by_rows) {
  Matrix<float> m(rows, cols);
  m.data = std::move(by_rows);
  return m;
}

using cf = std::complex<float>;

}  // namespace

// ---- Norm and reduction into the cell ---------------------------------------

TEST_F(MathGeneralArrays, EuclideanNormWithoutOverflowOrUnderflow) {
  struct Case {
    std::vector<float> x;
    int n;
    float norm;
  };
  const Case cases[] = {
      {{3.0f, 4.0f}, 2, 5.0f},
      {{3e20f, 4e20f}, 2, 5e20f},
      {{3e-25f, 4e-25f}, 2, 5e-25f},
      {{1.0f, 2.0f, 2.0f}, 3, 3.0f},
      {{1.0f, 2.0f, 2.0f}, 1, 1.0f},   // leading n components only
      {{3e20f, 1.0f, 4e20f}, 3, 5e20f},  // small next to large is lost, as it should
      {{3.0f, 4e-25f}, 2, 3.0f},
      {{0.0f, 0.0f}, 2, 0.0f},
      {{2.0f}, 0, 0.0f},
      {{2.0f}, -3, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(euclidean_norm(c.n, c.x), c.norm) << ::testing::PrintToString(c.x);
  // A norm of mixed small and intermediate components.
  const std::vector<float> mixed{3e-20f, 4e-20f, 1.0e-19f};
  EXPECT_NEAR(euclidean_norm(3, mixed) / 1e-19f, std::sqrt(1.25f), 1e-5f);
  EXPECT_TRUE(std::isnan(euclidean_norm(2, std::vector<float>{1.0f, NAN})));

  // The double member: components far beyond the single range, and a plain
  // vector against the direct sum of squares.
  EXPECT_DOUBLE_EQ(euclidean_norm(2, std::vector<double>{3e200, 4e200}), 5e200);
  EXPECT_DOUBLE_EQ(euclidean_norm(2, std::vector<double>{3e-200, 4e-200}), 5e-200);
  EXPECT_DOUBLE_EQ(euclidean_norm(3, std::vector<double>{1.0, 2.0, 2.0}), 3.0);
  EXPECT_EQ(euclidean_norm(0, std::vector<double>{1.0}), 0.0);
}

TEST_F(MathGeneralArrays, ModuloLatticeLandsInTheUnitInterval) {
  struct Case {
    float u, r;
  };
  const Case cases[] = {
      {-0.25f, 0.75f}, {1.5f, 0.5f}, {10.0f, 0.0f}, {0.0f, 0.0f}, {-10.0f, 0.0f},
      {-10.5f, 0.5f},  // below -10 as well
      {-12.25f, 0.75f}, {-11.0f, 0.0f}, {3.75f, 0.75f}, {-3.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(modulo_lat(c.u), c.r) << c.u;

  const std::vector<float> v{-0.25f, 1.5f, 10.0f};
  EXPECT_EQ(modulo_lat(v), (std::vector<float>{0.75f, 0.5f, 0.0f}));
  const std::array<float, 3> xyz{-0.25f, 1.5f, -10.5f};
  EXPECT_EQ(modulo_lat(xyz), (std::array<float, 3>{0.75f, 0.5f, 0.5f}));

  // Whatever the input, the result is in [0, 1) and differs from it by a
  // whole number of cells (to single rounding).
  for (float u = -40.0f; u <= 40.0f; u += 0.37f) {
    const float r = modulo_lat(u);
    ASSERT_GE(r, 0.0f) << u;
    ASSERT_LT(r, 1.0f) << u;
    const float cells = r - u;
    ASSERT_NEAR(cells, std::round(cells), 1e-4f) << u;
  }
}

TEST_F(MathGeneralArrays, ModuloLatticeIsExactAndKeepsWhatIsReduced) {
  // A position saved after its reduction must reduce to itself when read
  // again: the reduction is exact (the result differs from the input by a
  // whole number, counted in double) away from the lattice points, lands in
  // [0, 1) and reduces to itself. Within 2^-21 of a lattice point it is 0.
  struct Case {
    float u, r;
  };
  const Case cases[] = {
      {-5.1f, -5.1f + 6.0f},        // 0.9000001: the bits of -5.1 kept
      {0.85f, 0.85f},               // already reduced: unchanged
      {0.9f, 0.9f},
      {0.8499999f, 0.8499999f},
      {-1e-17f, 0.0f},              // u + 1 rounds to 1, the lattice point 0
      {static_cast<float>(1.0 - 1e-16), 0.0f},  // 1 as a single
      {0.99999994f, 0.0f},          // the largest single below 1: 1/3 + 2/3 in singles
      {1.0f / 3.0f + 2.0f / 3.0f - 1.0f, 0.0f},
      {0.999999f, 0.999999f},       // beyond the snap
      {-0.99999994f, 0.0f},
      {1e-30f, 0.0f},
      {1e-6f, 1e-6f},
      {1e6f + 0.3f, 0.3125f},       // 1000000.3 is 1000000.3125 as a single
      {-1e6f - 0.3f, 0.6875f},
      {16777216.0f, 0.0f},          // beyond 2^24 every single is whole
      {-1e30f, 0.0f},
      {-0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float r = modulo_lat(c.u);
    EXPECT_EQ(r, c.r) << c.u;
    EXPECT_EQ(modulo_lat(r), r) << c.u;
  }
  for (float u = -1000.0f; u <= 1000.0f; u += 0.731f) {
    const float r = modulo_lat(u);
    ASSERT_GE(r, 0.0f) << u;
    ASSERT_LT(r, 1.0f) << u;
    const double cells = static_cast<double>(r) - static_cast<double>(u);
    if (r != 0.0f) {
      ASSERT_EQ(cells, std::round(cells)) << u;
    }
    ASSERT_NEAR(cells, std::round(cells), 4.8e-7) << u;
    ASSERT_EQ(modulo_lat(r), r) << u;
  }
}

TEST_F(MathGeneralArrays, MatrixIsNumberedFromOneByRowAndColumn) {
  Matrix<int> m(2, 3);
  m(1, 3) = 13;
  m(2, 1) = 21;
  EXPECT_EQ(m.data, (std::vector<int>{0, 0, 13, 21, 0, 0}));
  EXPECT_EQ(Matrix<int>(-1, 4).data.size(), 0u);
}

TEST_F(MathGeneralArrays, CoLinearity) {
  struct Case {
    std::vector<float> a, b;
    int n;
    bool expected;
  };
  const Case cases[] = {
      {{0, 2, 4}, {0, 1, 2}, 3, true},
      {{1, 2, 4}, {0, 1, 2}, 3, false},  // first significant components differ
      {{-2, -4, 6}, {1, 2, -3}, 3, true},  // a negative ratio is parallel too
      {{1, 2, 3}, {1, 2, 3.001f}, 3, false},
      {{1, 2, 3}, {1, 2, 3.001f}, 2, true},  // only the leading n count
      {{0, 0, 0}, {0, 0, 0}, 3, true},
      {{0, 0, 0}, {0, 1, 0}, 3, false},
      {{5e-6f, 1, 0}, {0, 2, 0}, 3, true},  // a negligible lead is skipped
      {{1, 2}, {3, 4}, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(co_linear_r(c.a, c.b, c.n), c.expected)
        << ::testing::PrintToString(c.a) << " / " << ::testing::PrintToString(c.b);
    EXPECT_EQ(co_linear(std::span<const float>(c.a), std::span<const float>(c.b), c.n), c.expected);
  }

  EXPECT_TRUE(co_linear_i(std::vector<int>{2, 0}, std::vector<int>{-1, 0}, 2));
  EXPECT_TRUE(co_linear_i(std::vector<int>{0, 3, -6}, std::vector<int>{0, -1, 2}, 3));
  EXPECT_FALSE(co_linear_i(std::vector<int>{1, 1, 0}, std::vector<int>{1, 2, 0}, 3));
  EXPECT_TRUE(co_linear_i(std::vector<int>{0, 0}, std::vector<int>{0, 0}, 2));
  EXPECT_FALSE(co_linear_i(std::vector<int>{0, 1}, std::vector<int>{1, 0}, 2));

  const std::vector<cf> a{{0, 0}, {1, 1}, {2, -1}};
  const std::vector<cf> b{{0, 0}, {0, 2}, {3, 1}};  // a = (1 - i)/2 . b
  EXPECT_TRUE(co_linear_c(a, b, 3));
  const std::vector<cf> c{{0, 0}, {0, 2}, {3, 1.2f}};
  EXPECT_FALSE(co_linear_c(a, c, 3));
  EXPECT_FALSE(co_linear_c(a, std::vector<cf>{{1, 0}, {1, 1}, {2, -1}}, 3));
  EXPECT_TRUE(co_linear_c(std::vector<cf>(2), std::vector<cf>(2), 2));
}

TEST_F(MathGeneralArrays, EqualityOfVectorsAndMatricesWithinTolerance) {
  const std::vector<float> a{1.0f, 2.0f, 3.0f};
  const std::vector<float> b{1.0f, 2.0f + 0.5e-5f, 3.0f};
  const std::vector<float> c{1.0f, 2.0f, 3.1f};
  EXPECT_TRUE(equal_vector_r(a, b, 3));
  EXPECT_FALSE(equal_vector_r(a, c, 3));
  EXPECT_TRUE(equal_vector_r(a, c, 2));
  EXPECT_TRUE(equal_vector_r(a, c, 0));
  // A difference of exactly epsg counts as equal.
  const std::vector<float> zero{0.0f};
  EXPECT_TRUE(equal_vector_r(zero, std::vector<float>{epsg}, 1));
  EXPECT_FALSE(equal_vector_r(zero, std::vector<float>{std::nextafter(epsg, 1.0f)}, 1));
  set_epsg(0.2f);
  EXPECT_TRUE(equal_vector(std::span<const float>(a), std::span<const float>(c), 3));
  set_epsg_default();

  EXPECT_TRUE(equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 2));
  EXPECT_FALSE(equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 3));

  using R3 = std::array<std::array<int, 3>, 3>;
  const R3 r{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  R3 s = r;
  EXPECT_TRUE(equal_matrix_i(r, s, 3));
  s[2][2] = -1;
  EXPECT_FALSE(equal_matrix_i(r, s, 3));
  EXPECT_TRUE(equal_matrix_i(r, s, 2));  // only the leading block
  EXPECT_TRUE(equal_matrix(r, s, -1));

  Matrix<float> f = matrix_of(2, 2, {1, 2, 3, 4});
  Matrix<float> g = matrix_of(2, 2, {1, 2, 3, 4 + 0.5e-5f});
  EXPECT_TRUE(equal_matrix_r(f, g, 2));
  g(1, 2) = 2.1f;
  EXPECT_FALSE(equal_matrix(f, g, 2));
  EXPECT_TRUE(equal_matrix(f, g, 1));
  EXPECT_FALSE(equal_matrix_r(f, g, 5));  // a larger n compares what both hold
}

TEST_F(MathGeneralArrays, InLimits) {
  Matrix<int> limits(2, 3);
  limits.data = {0, -5, 10,   // lower bounds
                 4, 5, 10};  // upper bounds
  struct Case {
    std::vector<int> v;
    int n;
    bool expected;
  };
  const Case cases[] = {{{0, 5, 10}, 3, true}, {{4, -5, 10}, 3, true}, {{5, 0, 10}, 3, false},
                        {{1, 0, 11}, 3, false}, {{1, 0, 11}, 2, true},   {{-1, 0, 0}, 0, true}};
  for (const Case& c : cases) EXPECT_EQ(in_limits_int(c.n, limits, std::span<const int>(c.v)), c.expected);

  const std::array<std::array<double, 2>, 2> dl{{{-1.0, 0.0}, {1.0, 0.5}}};
  EXPECT_TRUE(in_limits_dp(2, dl, std::vector<double>{0.25, 0.5}));
  EXPECT_FALSE(in_limits(2, dl, std::span<const double>(std::vector<double>{0.25, 0.51})));
  Matrix<float> sl = matrix_of(2, 1, {0.0f, 1.0f});
  EXPECT_TRUE(in_limits_sp(1, sl, std::vector<float>{1.0f}));
  EXPECT_FALSE(in_limits_sp(1, sl, std::vector<float>{NAN}));
}

TEST_F(MathGeneralArrays, PositionsOfExtremes) {
  EXPECT_EQ(imaxloc_i(std::vector<int>{3, 7, 7, 1}), 2);
  EXPECT_EQ(iminloc_i(std::vector<int>{3, 7, 7, 1}), 4);
  EXPECT_EQ(iminloc_r(std::vector<float>{2.0f, 1.0f, 1.0f}), 2);
  EXPECT_EQ(imaxloc_r(std::vector<float>{2.0f, 1.0f, 5.0f}), 3);
  EXPECT_EQ(imaxloc_i(std::vector<int>{}), 1);
  EXPECT_EQ(iminloc_r(std::vector<float>{}), 1);
  EXPECT_EQ(imaxloc_i(std::vector<int>{INT_MIN, INT_MIN}), 1);
  EXPECT_EQ(iminloc_i(std::vector<int>{5, INT_MIN, 0}), 2);
  // NaN is never chosen; an all-NaN vector gives 1.
  EXPECT_EQ(imaxloc_r(std::vector<float>{NAN, 1.0f, NAN, 3.0f}), 4);
  EXPECT_EQ(iminloc_r(std::vector<float>{NAN, NAN}), 1);
  EXPECT_EQ(imaxloc(std::span<const float>(std::vector<float>{-INFINITY, -1.0f})), 2);
  EXPECT_EQ(iminloc(std::span<const int>(std::vector<int>{4, -4, -4})), 2);
}

TEST_F(MathGeneralArrays, LocateInOrderedTable) {
  const std::vector<float> xx{1, 2, 3, 4};
  struct Case {
    float x;
    int j;
  };
  const Case cases[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {2.0f, 1}, {2.5f, 2},
                        {3.0f, 2}, {3.5f, 3}, {4.0f, 4}, {9.0f, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(locate_r(xx, 4, c.x), c.j) << c.x;
    EXPECT_EQ(locate_rb(xx, c.x), c.j) << c.x;
    // Property: xx(j) < x <= xx(j+1) for interior x.
    const int j = locate_r(xx, 4, c.x);
    if (c.x > xx.front() && c.x < xx.back()) {
      EXPECT_LT(xx[j - 1], c.x);
      EXPECT_LE(c.x, xx[j]);
    }
  }
  const std::vector<int> ii{10, 20, 30, 40, 50};
  EXPECT_EQ(locate_i(ii, 5, 25), 2);
  EXPECT_EQ(locate_i(ii, 5, 30), 2);
  EXPECT_EQ(locate_i(ii, 3, 45), 3);  // leading n entries only
  EXPECT_EQ(locate_ib(ii, 49), 4);
  EXPECT_EQ(locate(std::span<const int>(ii), 60), 5);
  // A falling table only ever gives its ends.
  const std::vector<float> down{4, 3, 2, 1};
  EXPECT_EQ(locate_r(down, 4, 4.0f), 1);
  EXPECT_EQ(locate_r(down, 4, 2.5f), 1);
  EXPECT_EQ(locate_r(down, 4, 5.0f), 4);
  // An empty table holds no interval and is not read.
  EXPECT_EQ(locate_r(xx, 0, 2.0f), 0);
  EXPECT_EQ(locate_r(xx, -3, 2.0f), 0);
  EXPECT_EQ(locate_ib(std::vector<int>{}, 7), 0);
  EXPECT_EQ(locate_r(xx, 10, 3.5f), 3);  // n beyond the table is cut to it
}

TEST_F(MathGeneralArrays, TriangularPartsAndTraces) {
  const Matrix<float> a = matrix_of(2, 2, {1, 2, 3, 4});
  const Matrix<float> lower = lower_triangular_r(a, 3);
  ASSERT_EQ(lower.rows, 3);
  ASSERT_EQ(lower.cols, 3);
  EXPECT_EQ(lower.data, (std::vector<float>{1, 0, 0, 3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(upper_triangular_r(a, 3).data, (std::vector<float>{1, 2, 0, 0, 4, 0, 0, 0, 0}));
  EXPECT_EQ(upper_triangular(a, 1).data, (std::vector<float>{1}));

  const std::array<std::array<int, 3>, 3> m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  EXPECT_EQ(lower_triangular_i(m, 3).data, (std::vector<int>{1, 0, 0, 4, 5, 0, 7, 8, 9}));
  EXPECT_EQ(upper_triangular_i(m, 2).data, (std::vector<int>{1, 2, 0, 5}));
  // Lower plus upper minus the diagonal gives the matrix back.
  const Matrix<int> lo = lower_triangular(m, 3);
  const Matrix<int> up = upper_triangular(m, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(lo(i, j) + up(i, j) - (i == j ? m[i - 1][i - 1] : 0), m[i - 1][j - 1]);
  EXPECT_EQ(lower_triangular_i(m, 0).data.size(), 0u);

  Matrix<int> wide(2, 3);
  wide.data = {1, 9, 9, 9, 2, 9};
  EXPECT_EQ(trace_i(wide), 3);  // two diagonal elements of a 2 x 3 matrix
  EXPECT_EQ(trace(m), 15);
  EXPECT_EQ(trace_r(a), 5.0f);
  Matrix<cf> z(2, 2);
  z(1, 1) = {1, 2};
  z(2, 2) = {3, -1};
  z(1, 2) = {100, 100};
  EXPECT_EQ(trace_c(z), cf(4, 1));
  EXPECT_EQ(trace_i(Matrix<int>()), 0);
}

TEST_F(MathGeneralArrays, NormsAndScalarProductsInAMetric) {
  // Metric of a hexagonal cell, a = 2, c = 3: g = ((4, -2, 0), (-2, 4, 0), (0, 0, 9)).
  const std::array<std::array<float, 3>, 3> g{{{4, -2, 0}, {-2, 4, 0}, {0, 0, 9}}};
  EXPECT_FLOAT_EQ(norm_i(std::vector<int>{1, 0, 0}, g), 2.0f);
  EXPECT_FLOAT_EQ(norm_i(std::vector<int>{1, 1, 0}, g), 2.0f);  // a + b is as long as a
  EXPECT_FLOAT_EQ(norm_r(std::vector<float>{0.0f, 0.0f, 0.5f}, g), 1.5f);
  EXPECT_FLOAT_EQ(norm(std::span<const float>(std::vector<float>{1, 0, 1}), g), std::sqrt(13.0f));
  EXPECT_FLOAT_EQ(scalar_i(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 0}, g), -2.0f);  // cos 120 deg
  EXPECT_FLOAT_EQ(scalar_r(std::vector<float>{1, 0, 0}, std::vector<float>{0, 0, 1}, g), 0.0f);
  EXPECT_FLOAT_EQ(scalar(std::span<const int>(std::vector<int>{1, 2, 3}), std::span<const int>(std::vector<int>{1, 2, 3}), g),
                  std::pow(norm_i(std::vector<int>{1, 2, 3}, g), 2.0f));

  const Matrix<float> g2 = matrix_of(2, 2, {1, 0, 0, 1});
  EXPECT_EQ(norm_r(std::vector<float>{1, 0, 0}, g2), 1.1754944e-38f);
  EXPECT_EQ(norm_i(std::vector<int>{1, 0, 0}, g2), metric_shape_mismatch);
  EXPECT_EQ(scalar_r(std::vector<float>{1, 0}, std::vector<float>{1, 0, 0}, g2), metric_shape_mismatch);
  EXPECT_EQ(scalar_i(std::vector<int>{1, 0}, std::vector<int>{0, 1}, g2), 0.0f);
}

TEST_F(MathGeneralArrays, PointsEvenlySpacedOnASegment) {
  const std::array<std::array<float, 2>, 6> expected{{{0, 0}, {0.6f, 0.8f}, {1.2f, 1.6f}, {1.8f, 2.4f}, {2.4f, 3.2f}, {3, 4}}};
  Matrix<float> xp;
  points_in_line2d({0, 0}, {3, 4}, 6, xp);
  ASSERT_EQ(xp.rows, 2);
  ASSERT_EQ(xp.cols, 6);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_NEAR(xp(1, k), expected[k - 1][0], 2e-6f) << k;
    EXPECT_NEAR(xp(2, k), expected[k - 1][1], 2e-6f) << k;
  }
  points_in_line2d({3, 4}, {0, 0}, 6, xp);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_NEAR(xp(1, k), expected[6 - k][0], 2e-6f) << k;
    EXPECT_NEAR(xp(2, k), expected[6 - k][1], 2e-6f) << k;
  }

  struct Case {
    std::array<float, 2> x1, xn;
    int n;
    std::vector<float> by_rows;  // row 1 (x), then row 2 (y)
  };
  const Case cases[] = {
      {{1, 2}, {1, 2}, 4, {0, 0, 0, 0, 0, 0, 0, 0}},           // one point: all zero
      {{0, 0}, {3, 4}, 1, {0, 0}},                              // fewer than two points
      {{1, 2}, {5, 6}, 2, {1, 5, 2, 6}},                        // just the ends
      {{1, 2}, {4, 2}, 4, {1, 2, 3, 4, 2, 2, 2, 2}},            // horizontal
      {{4, 2}, {1, 2}, 4, {4, 3, 2, 1, 2, 2, 2, 2}},            // horizontal, leftwards
      {{-1, 0}, {-1, -3}, 4, {-1, -1, -1, -1, 0, -1, -2, -3}},  // vertical, downwards
      {{0, 0}, {-2, -2}, 3, {0, -1, -2, 0, -1, -2}},            // diagonal towards smaller x
  };
  for (const Case& c : cases) {
    Matrix<float> p;
    points_in_line2d(c.x1, c.xn, c.n, p);
    ASSERT_EQ(p.data.size(), c.by_rows.size());
    for (std::size_t i = 0; i < c.by_rows.size(); ++i) EXPECT_NEAR(p.data[i], c.by_rows[i], 2e-6f) << i;
  }

  // A larger output array is zeroed as a whole beyond the points.
  Matrix<float> big(2, 5, 7.0f);
  points_in_line2d({1, 2}, {5, 6}, 2, big);
  EXPECT_EQ(big.data, (std::vector<float>{1, 5, 0, 0, 0, 2, 6, 0, 0, 0}));
}

TEST_F(MathGeneralArrays, Exchanges) {
  int i = 1, j = 2;
  swap_i(i, j);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  float x = 1.5f, y = -2.5f;
  swap(x, y);
  EXPECT_EQ(x, -2.5f);
  cf p{1, 2}, q{3, 4};
  swap_c(p, q);
  EXPECT_EQ(p, cf(3, 4));

  std::vector<float> a{1, 2, 3}, b{4, 5, 6};
  swap_rv(a, b);
  EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(b, (std::vector<float>{1, 2, 3}));
  std::array<int, 2> ia{1, 2}, ib{3, 4};
  swap_iv(ia, ib);
  EXPECT_EQ(ia, (std::array<int, 2>{3, 4}));

  Matrix<int> ma(2, 2, 1), mb(2, 2, 2);
  swap_im(ma, mb);
  EXPECT_EQ(ma.data, (std::vector<int>(4, 2)));
  EXPECT_EQ(mb.data, (std::vector<int>(4, 1)));
  Matrix<cf> ca(1, 2, cf(1, 1)), cb(1, 2, cf(0, 0));
  swap_cm(ca, cb);
  EXPECT_EQ(cb(1, 2), cf(1, 1));

  float s = 1.0f, t = 2.0f;
  masked_swap_r(s, t, false);
  EXPECT_EQ(s, 1.0f);
  masked_swap_r(s, t, true);
  EXPECT_EQ(s, 2.0f);
  std::vector<float> u{1, 2, 3}, w{7, 8, 9};
  masked_swap_rv(u, w, {true, false, true});
  EXPECT_EQ(u, (std::vector<float>{7, 2, 9}));
  EXPECT_EQ(w, (std::vector<float>{1, 8, 3}));
  Matrix<float> m1 = matrix_of(2, 2, {1, 2, 3, 4});
  Matrix<float> m2 = matrix_of(2, 2, {5, 6, 7, 8});
  Matrix<bool> mask(2, 2, false);
  mask(1, 2) = true;
  mask(2, 1) = true;
  masked_swap_rm(m1, m2, mask);
  EXPECT_EQ(m1.data, (std::vector<float>{1, 6, 7, 4}));
  EXPECT_EQ(m2.data, (std::vector<float>{5, 2, 3, 8}));
}
