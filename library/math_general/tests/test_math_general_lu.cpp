// LU factors, substitution, determinants and inversion checked against
// products, residuals and matrices with known inverses and determinants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "matrix_checks.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;
using matrix_checks::from_rows;
using matrix_checks::max_difference;
using matrix_checks::product;

namespace {

// Rebuilds the row-exchanged matrix from the factors: L U, with L of unit
// diagonal below and U on and above the diagonal.
Matrix<double> l_times_u(const Matrix<float>& lu) {
  const int n = lu.rows;
  Matrix<float> l(n, n), u(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i > j) l(i, j) = lu(i, j);
      else u(i, j) = lu(i, j);
      if (i == j) l(i, i) = 1.0f;
    }
  return product(l, u);
}

// Applies the exchanges indx(1), indx(2), ... in order to the rows of a.
Matrix<float> exchanged(Matrix<float> a, const std::vector<int>& indx) {
  for (int j = 1; j <= static_cast<int>(indx.size()); ++j)
    for (int k = 1; k <= a.cols; ++k) std::swap(a(j, k), a(indx[static_cast<std::size_t>(j - 1)], k));
  return a;
}

struct Case {
  const char* what;
  Matrix<float> a;
  double det;   // exact determinant
  double tol;   // relative tolerance for single precision
};

std::vector<Case> regular_cases() {
  return {
      {"diagonal", from_rows<float>({{2, 0}, {0, -3}}), -6.0, 1e-6},
      {"textbook 2x2", from_rows<float>({{4, 7}, {2, 6}}), 10.0, 1e-6},
      {"exchange needed", from_rows<float>({{0, 1}, {1, 0}}), -1.0, 1e-6},
      {"3x3", from_rows<float>({{2, -3, 1}, {2, 0, -1}, {1, 4, 5}}), 49.0, 1e-5},
      {"small leading pivot", from_rows<float>({{1e-8f, 1}, {1, 1}}), 1e-8 - 1.0, 1e-6},
      {"badly scaled rows", from_rows<float>({{1e-6f, 2e-6f}, {3e6f, 1e6f}}), 1.0 - 6.0, 1e-5},
      {"Hilbert 4", matrix_checks::hilbert<float>(4), 1.0 / 6048000.0, 1e-3},
      {"Hilbert 5", matrix_checks::hilbert<float>(5), 1.0 / 266716800000.0, 3e-2},
  };
}

}  // namespace

TEST(LuDecomp, FactorsRebuildTheExchangedMatrix) {
  for (auto c : regular_cases()) {
    if (c.det == 0.0) continue;
    Matrix<float> lu = c.a;
    float d = 0.0f;
    bool singular = true;
    std::vector<int> indx;
    lu_decomp(lu, d, singular, indx);
    ASSERT_FALSE(singular) << c.what;
    EXPECT_LT(max_difference(l_times_u(lu), exchanged(c.a, indx)), 1e-5 * matrix_checks::max_element(c.a))
        << c.what;
    int exchanges = 0;
    for (int j = 1; j <= c.a.rows; ++j) exchanges += indx[static_cast<std::size_t>(j - 1)] != j;
    EXPECT_EQ(d, exchanges % 2 == 0 ? 1.0f : -1.0f) << c.what;
  }
}

TEST(LuDecomp, ExchangesParityAndSingularCases) {
  auto a = from_rows<float>({{0, 1}, {1, 0}});
  float d = 0.0f;
  bool singular = true;
  std::vector<int> indx;
  lu_decomp(a, d, singular, indx);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(indx, (std::vector<int>{2, 2}));
  EXPECT_FALSE(singular);

  const auto zero_row = from_rows<float>({{1, 2}, {0, 0}});
  auto z = zero_row;
  lu_decomp(z, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(z.data, zero_row.data) << "a negligible row leaves the matrix unchanged";

  auto dependent = from_rows<float>({{1, 2}, {2, 4}});
  lu_decomp(dependent, d, singular, indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(dependent(2, 2), 1.0e-20f);
  EXPECT_EQ(dependent(2, 1), 2.0f);
  EXPECT_EQ(indx, (std::vector<int>{1, 2}));

  Matrix<float> tall(3, 2, 1.0f);
  lu_decomp(tall, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_TRUE(mathgen_error);
  EXPECT_NE(mathgen_error_message.find("lu_decomp"), std::string::npos);
}

// lu_decomp in both precisions on a well-conditioned matrix, one with rows of
// scales 1e-5 to 1e5 and exactly singular ones, from 1e-30 to 1e30: the
// verdict does not depend on the scale, and the factors rebuild the
// exchanged matrix to a few roundings of its scale.
TEST(LuDecomp, SingularJudgedRelativeToTheScaleInBothPrecisions) {
  struct Case {
    const char* what;
    Matrix<double> m;
    bool singular;
  };
  const std::vector<Case> cases = {
      {"M3", from_rows<double>({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), false},
      {"rows of 1e-5, 1 and 1e5", from_rows<double>({{2e-5, 1e-5, 0}, {1, 3, 1}, {0, 1e5, 4e5}}), false},
      {"[[1,2,3],[4,5,6],[7,8,9]]", from_rows<double>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), true},
      {"row 3 = row 1 + row 2", from_rows<double>({{0.3, -1.1, 2.5}, {1.7, 0.2, -0.4}, {2.0, -0.9, 2.1}}), true},
      {"[[1,2],[2,4]]", from_rows<double>({{1, 2}, {2, 4}}), true},
  };
  for (const Case& c : cases) {
    for (const double scale : {1e-30, 1e-21, 1e-12, 1.0, 1e12, 1e20, 1e30}) {
      char at[40];
      std::snprintf(at, sizeof at, " at %g", scale);
      const std::string what = c.what + std::string(at);
      const int n = c.m.rows;
      Matrix<double> a(n, n);
      Matrix<float> af(n, n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          a(i, j) = c.m(i, j) * scale;
          af(i, j) = static_cast<float>(a(i, j));
        }
      // The factors and exchanges of one precision, its verdict checked.
      const auto factor = [&](auto lu, auto d, const char* precision) {
        bool singular = !c.singular;
        std::vector<int> indx;
        lu_decomp(lu, d, singular, indx);
        EXPECT_EQ(singular, c.singular) << what << precision;
        return std::pair{lu, indx};
      };
      const auto [lu, indx] = factor(a, 0.0, " (double)");
      const auto [luf, indx_f] = factor(af, 0.0f, " (single)");
      if (c.singular) continue;
      EXPECT_EQ(indx, indx_f) << what;
      // Row by row, against the largest element of the exchanged row.
      const Matrix<double> rebuilt = l_times_u(luf);
      const Matrix<float> exchanged_a = exchanged(af, indx_f);
      for (int i = 1; i <= n; ++i) {
        double row_scale = 0.0;
        for (int j = 1; j <= n; ++j) row_scale = std::max(row_scale, std::abs(static_cast<double>(exchanged_a(i, j))));
        for (int j = 1; j <= n; ++j)
          EXPECT_NEAR(rebuilt(i, j), exchanged_a(i, j), 8 * std::numeric_limits<float>::epsilon() * row_scale)
              << what << " " << i << "," << j;
      }
    }
  }
}

TEST(LuBacksub, SolvesWithSmallResidual) {
  for (auto c : regular_cases()) {
    const int n = c.a.rows;
    Matrix<float> lu = c.a;
    float d = 0.0f;
    bool singular = false;
    std::vector<int> indx;
    lu_decomp(lu, d, singular, indx);
    Matrix<float> x(n, 1);
    std::vector<float> b(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) b[static_cast<std::size_t>(i - 1)] = static_cast<float>(i) - 0.5f;
    const std::vector<float> rhs = b;
    lu_backsub(lu, indx, b);
    EXPECT_FALSE(mathgen_error) << c.what;
    for (int i = 1; i <= n; ++i) x(i, 1) = b[static_cast<std::size_t>(i - 1)];
    const auto ax = product(c.a, x);
    double residual = 0.0, scale = 0.0;
    for (int i = 1; i <= n; ++i) {
      residual = std::max(residual, std::abs(ax(i, 1) - rhs[static_cast<std::size_t>(i - 1)]));
      scale = std::max(scale, std::abs(static_cast<double>(x(i, 1))));
    }
    EXPECT_LT(residual, 1e-5 * matrix_checks::max_element(c.a) * std::max(scale, 1.0)) << c.what;
  }
}

TEST(LuBacksub, LeadingZerosOfTheRightHandSideAreSkippedExactly) {
  // Lower triangular: no exchanges, and x follows exactly.
  auto a = from_rows<float>({{2, 0, 0}, {1, 4, 0}, {0, 1, 8}});
  float d = 0.0f;
  bool singular = false;
  std::vector<int> indx;
  lu_decomp(a, d, singular, indx);
  std::vector<float> b = {0.0f, 0.0f, 16.0f};
  lu_backsub(a, indx, b);
  EXPECT_EQ(b, (std::vector<float>{0.0f, 0.0f, 2.0f}));
}

TEST(LuBacksub, RefusesExchangesOutsideTheMatrix) {
  const auto a = from_rows<float>({{1, 0}, {0, 1}});
  std::vector<float> b = {1.0f, 2.0f};
  for (const std::vector<int>& indx : {std::vector<int>{1, 3}, std::vector<int>{0, 2}, std::vector<int>{1}}) {
    lu_backsub(a, indx, b);
    EXPECT_TRUE(mathgen_error);
    EXPECT_EQ(b, (std::vector<float>{1.0f, 2.0f}));
  }
}

// The double form takes the same steps: on every case it makes the same
// exchanges as the single form, and the Hilbert systems that single
// precision barely solves come out to double-precision residuals.
TEST(LuDoublePrecision, SameExchangesAndDoubleResiduals) {
  std::vector<Case> cases = regular_cases();
  cases.push_back({"Hilbert 8", matrix_checks::hilbert<float>(8), 0.0, 0.0});
  for (const auto& c : cases) {
    const int n = c.a.rows;
    Matrix<float> lu_single = c.a;
    Matrix<double> a(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) a(i, j) = c.a(i, j);
    Matrix<double> lu = a;
    float d_single = 0.0f;
    double d = 0.0;
    bool singular_single = false, singular = true;
    std::vector<int> indx_single, indx;
    lu_decomp(lu_single, d_single, singular_single, indx_single);
    lu_decomp(lu, d, singular, indx);
    ASSERT_FALSE(singular) << c.what;
    if (!singular_single) {
      EXPECT_EQ(indx, indx_single) << c.what;
      EXPECT_EQ(d, static_cast<double>(d_single)) << c.what;
    }
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) b[static_cast<std::size_t>(i - 1)] = i - 0.5;
    const std::vector<double> rhs = b;
    lu_backsub(lu, indx, b);
    Matrix<double> x(n, 1);
    for (int i = 1; i <= n; ++i) x(i, 1) = b[static_cast<std::size_t>(i - 1)];
    const auto ax = product(a, x);
    double residual = 0.0, scale = 1.0;
    for (int i = 1; i <= n; ++i) {
      residual = std::max(residual, std::abs(ax(i, 1) - rhs[static_cast<std::size_t>(i - 1)]));
      scale = std::max(scale, std::abs(x(i, 1)));
    }
    EXPECT_LT(residual, 1e-13 * matrix_checks::max_element(c.a) * scale) << c.what;
  }

  auto dependent = Matrix<double>(2, 2);
  dependent(1, 1) = 1;
  dependent(1, 2) = 2;
  dependent(2, 1) = 2;
  dependent(2, 2) = 4;
  double d = 0.0;
  bool singular = false;
  std::vector<int> indx;
  lu_decomp(dependent, d, singular, indx);
  EXPECT_TRUE(singular);
  EXPECT_EQ(dependent(2, 2), 1.0e-20) << "the double form's zero pivot is 1e-20 in double";
}

TEST(Determinant, RealMatricesAgainstExactValues) {
  for (const auto& c : regular_cases()) {
    float det = 0.0f;
    determinant_r(c.a, c.a.rows, det);
    EXPECT_NEAR(det, c.det, c.tol * std::abs(c.det)) << c.what;
  }
  struct Singular {
    const char* what;
    Matrix<float> a;
  };
  for (const auto& s : {Singular{"dependent rows", from_rows<float>({{1, 2}, {2, 4}})},
                        Singular{"zero row", from_rows<float>({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}})},
                        Singular{"zero", Matrix<float>(3, 3)}}) {
    float det = 1.0f;
    determinant(s.a, s.a.rows, det);
    EXPECT_EQ(det, 0.0f) << s.what;
  }
  // Only the leading block counts.
  const auto big = from_rows<float>({{2, 0, 9}, {0, -3, 9}, {9, 9, 9}});
  float det = 0.0f;
  determinant_r(big, 2, det);
  EXPECT_NEAR(det, -6.0f, 1e-5f);
  determinant_r(big, 4, det);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(det, 0.0f);
}

TEST(Determinant, ComplexIsTheSquaredModulus) {
  using C = std::complex<float>;
  struct ComplexCase {
    const char* what;
    Matrix<C> a;
    double expected;
  };
  const std::vector<ComplexCase> cases = {
      {"3 + 4i", from_rows<C>({{C(3, 4)}}), 25.0},
      {"2x2", from_rows<C>({{C(1, 1), C(2, 0)}, {C(3, 0), C(4, -1)}}), 10.0},  // det = -1 + 3i
      {"Hermitian", from_rows<C>({{C(2, 0), C(0, 1)}, {C(0, -1), C(2, 0)}}), 9.0},
      {"singular", from_rows<C>({{C(1, 1), C(2, 2)}, {C(1, 0), C(2, 0)}}), 0.0},
  };
  for (const auto& c : cases) {
    float det = -1.0f;
    determinant(c.a, c.a.rows, det);
    EXPECT_NEAR(det, c.expected, 1e-5 * std::max(1.0, c.expected)) << c.what;
  }
}

TEST(InvertMatrix, InverseUndoesTheMatrix) {
  for (const auto& c : regular_cases()) {
    Matrix<float> b;
    bool singular = true;
    std::vector<int> perm;
    invert_matrix(c.a, b, singular, perm);
    ASSERT_FALSE(singular) << c.what;
    EXPECT_EQ(perm.size(), static_cast<std::size_t>(c.a.rows));
    const double kappa = matrix_checks::max_element(c.a) * matrix_checks::max_element(b) * c.a.rows;
    EXPECT_LT(max_difference(product(c.a, b), matrix_checks::identity<double>(c.a.rows)), 1e-6 * kappa) << c.what;
  }
  Matrix<float> b;
  bool singular = true;
  invert_matrix(from_rows<float>({{4, 7}, {2, 6}}), b, singular);
  EXPECT_LT(max_difference(b, from_rows<float>({{0.6f, -0.7f}, {-0.2f, 0.4f}})), 1e-6);
}

TEST(InvertMatrix, HilbertInverseAgainstTheExactIntegers) {
  for (int n : {2, 3, 4}) {
    Matrix<float> b;
    bool singular = true;
    invert_matrix(matrix_checks::hilbert<float>(n), b, singular);
    ASSERT_FALSE(singular);
    const auto exact = matrix_checks::hilbert_inverse(n);
    // Single precision loses about log10(cond) digits: cond(H4) is 1.6e4.
    EXPECT_LT(max_difference(b, exact) / matrix_checks::max_element(exact), n < 4 ? 1e-4 : 5e-3) << n;
  }
}

TEST(InvertMatrix, SingularMatricesGiveNoFactorsInTheResult) {
  struct SingularCase {
    const char* what;
    Matrix<float> a;
  };
  const std::vector<SingularCase> cases = {
      {"dependent rows", from_rows<float>({{1, 2}, {2, 4}})},
      {"zero row", from_rows<float>({{0, 0}, {1, 2}})},
      {"more rows than columns", Matrix<float>(3, 2, 1.0f)},
  };
  for (const auto& c : cases) {
    Matrix<float> b(1, 1, 5.0f);
    bool singular = false;
    std::vector<int> perm;
    invert_matrix(c.a, b, singular, perm);
    EXPECT_TRUE(singular) << c.what;
    EXPECT_EQ(b.rows, c.a.rows) << c.what;
    EXPECT_EQ(matrix_checks::max_element(b), 0.0) << c.what;
  }
}

// The inversions and the determinant over scales up to the edges of single
// precision, against the exact inverses and determinants of the integer
// matrices M3 (det 18) and M4 (det 209) by
// scripts/generate_numerics_reference_values.py: singular only when a pivot
// is negligible against the scale of its row, whatever the scale; a
// determinant outside the single range is flagged.
TEST(InvertMatrix, SingularityJudgedRelativeToTheScale) {
  const Matrix<double> m3 = from_rows<double>({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
  const Matrix<double> m3_inverse =
      from_rows<double>({{0.61111111111111116, -0.22222222222222221, 0.055555555555555552},
                         {-0.22222222222222221, 0.44444444444444442, -0.1111111111111111},
                         {0.055555555555555552, -0.1111111111111111, 0.27777777777777779}});
  const Matrix<double> m4 = from_rows<double>({{4, 1, 0, 0}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0, 0, 1, 4}});
  const Matrix<double> m4_inverse = from_rows<double>(
      {{0.26794258373205743, -0.071770334928229665, 0.019138755980861243, -0.0047846889952153108},
       {-0.071770334928229665, 0.28708133971291866, -0.076555023923444973, 0.019138755980861243},
       {0.019138755980861243, -0.076555023923444973, 0.28708133971291866, -0.071770334928229665},
       {-0.0047846889952153108, 0.019138755980861243, -0.071770334928229665, 0.26794258373205743}});
  const Matrix<double> diagonal2 = from_rows<double>({{1, 0}, {0, 1}});
  struct Case {
    const char* what;
    Matrix<double> m, m_inverse;  // m_inverse empty: singular
    double det;                   // of m
    double scale;                 // a = scale m
    bool det_out_of_range;
  };
  const double step = std::ldexp(1.0, -17);
  const Matrix<double> none;
  const std::vector<Case> cases = {
      {"M3", m3, m3_inverse, 18, 1, false},
      {"M3 at 1e-12", m3, m3_inverse, 18, 1e-12, false},
      {"M3 at 1e12", m3, m3_inverse, 18, 1e12, false},
      {"M4 at 1e15, determinant beyond single", m4, m4_inverse, 209, 1e15, true},
      {"M4 at 1e-15, determinant below single", m4, m4_inverse, 209, 1e-15, true},
      {"M4 at 1e-30", m4, m4_inverse, 209, 1e-30, true},
      {"diag(1e-19, 1e-19)", diagonal2, diagonal2, 1, 1e-19, true},
      {"diag(1e-18, 1e-18)", diagonal2, diagonal2, 1, 1e-18, false},
      {"pivot 2^-17, regular", from_rows<double>({{1, 1}, {1, 1 + step}}),
       from_rows<double>({{1 + 1 / step, -1 / step}, {-1 / step, 1 / step}}), step, 1, false},
      {"pivot 2^-20, singular", from_rows<double>({{1, 1}, {1, 1 + step / 8}}), none, 0, 1, false},
      {"row 3 = row 1", from_rows<double>({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}), none, 0, 1, false},
      {"row 3 = row 1 at 1e-30", from_rows<double>({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}), none, 0, 1e-30, false},
      {"tenths, singular within rounding", from_rows<double>({{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}),
       none, 0, 1, false},
  };
  for (const Case& c : cases) {
    const int n = c.m.rows;
    Matrix<float> a(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) a(i, j) = static_cast<float>(c.scale * c.m(i, j));
    const bool singular_expected = c.m_inverse.rows == 0;

    Matrix<float> b;
    bool singular = !singular_expected;
    invert_matrix(a, b, singular);
    EXPECT_EQ(singular, singular_expected) << c.what;
    Matrix<float> g = a;
    matinv(g, n);
    EXPECT_EQ(mathgen_error, singular_expected) << c.what << " matinv";
    if (singular_expected) {
      EXPECT_EQ(matrix_checks::max_element(b), 0.0) << c.what;
      EXPECT_EQ(g.data, a.data) << c.what;
    } else {
      // A few single roundings times the condition number.
      const double kappa = n * matrix_checks::max_element(c.m) * matrix_checks::max_element(c.m_inverse);
      const double tol = 4.0 * std::numeric_limits<float>::epsilon() * kappa * matrix_checks::max_element(c.m_inverse);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          EXPECT_NEAR(b(i, j) * c.scale, c.m_inverse(i, j), tol) << c.what << " " << i << "," << j;
          EXPECT_NEAR(g(i, j) * c.scale, c.m_inverse(i, j), tol) << c.what << " matinv " << i << "," << j;
        }
    }

    float det = -1.0f;
    determinant_r(a, n, det);
    EXPECT_EQ(mathgen_error, c.det_out_of_range) << c.what << " determinant";
    const double want = c.det * std::pow(c.scale, n);
    if (singular_expected)
      EXPECT_EQ(det, 0.0f) << c.what;
    else if (c.det_out_of_range)
      EXPECT_TRUE(!std::isfinite(det) || std::abs(det) < std::numeric_limits<float>::min()) << c.what;
    else
      EXPECT_NEAR(det, want, 1e-6 * std::abs(want)) << c.what;
  }
}

TEST(Matinv, GaussJordanInverse) {
  struct InverseCase {
    const char* what;
    Matrix<float> a;
    Matrix<double> inverse;
    double tol;
  };
  const std::vector<InverseCase> cases = {
      {"textbook 2x2", from_rows<float>({{4, 7}, {2, 6}}), from_rows<double>({{0.6, -0.7}, {-0.2, 0.4}}), 1e-6},
      {"permutation gives its transpose", from_rows<float>({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}),
       from_rows<double>({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), 0.0},
      {"Hilbert 3", matrix_checks::hilbert<float>(3), matrix_checks::hilbert_inverse(3), 2e-3},
      {"Hilbert 4", matrix_checks::hilbert<float>(4), matrix_checks::hilbert_inverse(4), 2e-1},
      {"1x1", from_rows<float>({{-4}}), from_rows<double>({{-0.25}}), 0.0},
  };
  for (const auto& c : cases) {
    auto a = c.a;
    matinv(a, a.rows);
    EXPECT_FALSE(mathgen_error) << c.what;
    EXPECT_LE(max_difference(a, c.inverse), c.tol * matrix_checks::max_element(c.inverse)) << c.what;
  }
  // Only the leading block is inverted.
  auto big = from_rows<float>({{4, 7, 1}, {2, 6, 1}, {1, 1, 1}});
  matinv(big, 2);
  EXPECT_NEAR(big(1, 1), 0.6f, 1e-6f);
  EXPECT_EQ(big(3, 3), 1.0f);
}

TEST(Matinv, SingularMatrixIsReportedAndLeftUnchanged) {
  for (const auto& s : {from_rows<float>({{1, 2}, {2, 4}}), from_rows<float>({{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}),
                        Matrix<float>(2, 2)}) {
    auto a = s;
    matinv(a, a.rows);
    EXPECT_TRUE(mathgen_error);
    EXPECT_NE(mathgen_error_message.find("matinv"), std::string::npos);
    EXPECT_EQ(a.data, s.data);
    for (float v : a.data) EXPECT_TRUE(std::isfinite(v));
  }
  auto a = from_rows<float>({{1, 2}, {3, 4}});
  matinv(a, 3);
  EXPECT_TRUE(mathgen_error);
}
