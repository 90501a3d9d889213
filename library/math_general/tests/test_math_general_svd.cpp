// Singular-value decomposition checked by reconstruction, orthogonality and
// matrices with known singular values; the hypotenuse and the outer product.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "matrix_checks.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;
using matrix_checks::from_rows;
using matrix_checks::max_difference;

namespace {

// U diag(w) V^T in double.
template <class T>
Matrix<double> rebuilt(const Matrix<T>& u, const std::vector<T>& w, const Matrix<T>& v) {
  // Formed in double for both precisions, so that multiplying the single-precision factors back
  // adds almost no rounding to the error being measured.
  Matrix<double> r(u.rows, v.rows);
  for (int i = 1; i <= u.rows; ++i)
    for (int j = 1; j <= v.rows; ++j) {
      double s = 0.0;
      for (int k = 1; k <= u.cols; ++k) s += double(u(i, k)) * double(w[static_cast<std::size_t>(k - 1)]) * double(v(j, k));
      r(i, j) = s;
    }
  return r;
}

// Q1 diag(s) Q2^T, m x n, with Householder reflectors Q1 (m x m) and Q2
// (n x n): a full matrix whose singular values are |s| exactly.
Matrix<double> with_singular_values(int m, int n, const std::vector<double>& s) {
  // Builds I - 2 u u^T / (u^T u), which is orthogonal for any nonzero u. The cosines give a full
  // vector without random numbers, and the different shifts make Q1 and Q2 differ even when m = n.
  auto reflector = [](int k, double shift) {
    std::vector<double> u(static_cast<std::size_t>(k));
    double uu = 0.0;
    for (int i = 0; i < k; ++i) {
      u[static_cast<std::size_t>(i)] = std::cos(1.0 + shift * (i + 1));
      uu += u[static_cast<std::size_t>(i)] * u[static_cast<std::size_t>(i)];
    }
    Matrix<double> q(k, k);
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j)
        q(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * u[static_cast<std::size_t>(i - 1)] * u[static_cast<std::size_t>(j - 1)] / uu;
    return q;
  };
  const auto q1 = reflector(m, 0.7);
  const auto q2 = reflector(n, 1.3);
  Matrix<double> a(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double t = 0.0;
      // s needs at least min(m, n) entries. A zero among them lowers the rank, as in the 5x4 case
      // with {3, 3, 1, 0}.
      for (int k = 1; k <= std::min(m, n); ++k) t += q1(i, k) * s[static_cast<std::size_t>(k - 1)] * q2(j, k);
      a(i, j) = t;
    }
  return a;
}

// Rounds the double matrix to the precision under test; for T = double the values pass unchanged.
template <class T>
Matrix<T> narrowed(const Matrix<double>& a) {
  Matrix<T> r(a.rows, a.cols);
  for (std::size_t k = 0; k < a.data.size(); ++k) r.data[k] = static_cast<T>(a.data[k]);
  return r;
}

struct Case {
  const char* what;
  Matrix<double> a;
  std::vector<double> singular;  // expected, any order; empty when unknown
};

// A list of known values needs one entry per column, because w has n entries even when there are
// fewer rows: the row vector {3, 4} has 5 and 0. For the closed form, A^T A is {{25, 20}, {20,
// 25}} with eigenvalues 45 and 5, whose roots are the singular values.
std::vector<Case> cases() {
  return {
      {"closed form 2x2", from_rows<double>({{3, 0}, {4, 5}}), {std::sqrt(45.0), std::sqrt(5.0)}},
      {"Hilbert 4 (its eigenvalues)", matrix_checks::hilbert<double>(4), {1.500214280059243, 0.1691412202214500, 6.738273605760748e-3, 9.670230402258689e-5}},
      {"tall 6x3", with_singular_values(6, 3, {4.0, 2.0, 0.5}), {4.0, 2.0, 0.5}},
      {"tall rank deficient 5x4", with_singular_values(5, 4, {3.0, 3.0, 1.0, 0.0}), {3.0, 3.0, 1.0, 0.0}},
      {"square widely spread", with_singular_values(4, 4, {1e6, 1.0, 1e-3, 1e-6}), {1e6, 1.0, 1e-3, 1e-6}},
      {"wide 2x4", from_rows<double>({{1, 2, 3, 4}, {2, 4, 6, 8.5}}), {}},
      {"row vector", from_rows<double>({{3, 4}}), {5.0, 0.0}},
      {"column vector", from_rows<double>({{3}, {4}}), {5.0}},
  };
}

template <class T>
void check_decomposition(const Case& c, double eps) {
  const int m = c.a.rows, n = c.a.cols;
  Matrix<T> u = narrowed<T>(c.a);
  // SVDcmp overwrites its first argument with U, so the input is kept for the comparison with the
  // rebuilt product.
  const Matrix<T> input = u;
  std::vector<T> w(static_cast<std::size_t>(n));
  Matrix<T> v(n, n);
  SVDcmp(u, std::span<T>(w), v);
  // A fatal failure leaves just this function; the calling loop goes on with its next case.
  ASSERT_FALSE(mathgen_error) << c.what << mathgen_error_message;
  // The rebuilding error is judged relative to the largest element. The floor keeps the bound
  // above zero, which the strict EXPECT_LT needs even for an exact result.
  const double size = std::max(matrix_checks::max_element(input), 1e-300);
  EXPECT_LT(max_difference(rebuilt(u, w, v), input), 20 * eps * size) << c.what;
  EXPECT_LT(matrix_checks::orthogonality_defect(v, n), 20 * eps) << c.what;
  // With fewer rows than columns, U has n columns of length m, and more than m vectors of that
  // length cannot be orthonormal, so the test is limited to m >= n.
  if (m >= n) {
    EXPECT_LT(matrix_checks::orthogonality_defect(u, n), 20 * eps) << c.what;
  }
  // This also rejects a NaN, for which the comparison is false.
  for (T s : w) EXPECT_GE(s, T(0)) << c.what;
  if (!c.singular.empty()) {
    auto got = std::vector<double>(w.begin(), w.end());
    auto want = c.singular;
    // The values come back in no promised order, so both lists are sorted before they are paired.
    // The tolerance follows the largest value, not each one: with 1e6 as the largest it is about
    // 4.4e-9 in double, also for the value 1e-6.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 20 * eps * want.back()) << c.what << " value " << k;
  }
}

}  // namespace

TEST(SVDcmp, ReconstructionOrthogonalityAndKnownValues) {
  // Both precisions start from the same double matrix, each with the epsilon of its own type.
  for (const auto& c : cases()) {
    check_decomposition<double>(c, std::numeric_limits<double>::epsilon());
    check_decomposition<float>(c, std::numeric_limits<float>::epsilon());
  }
}

// A well-conditioned matrix times s has the singular values times s at
// every scale the precision holds (numpy: 4.97369796, 2.40804663,
// 2.01088041 at s = 1): the squares of its elements would overflow from
// 1e155 (double) or 1e19 (single) and its products fall among the
// subnormal numbers from 1e-155 (1e-19).
TEST(SVDcmp, WellConditionedMatrixAtEveryScale) {
  const std::vector<double> numpy = {4.9736979599942703, 2.4080466292553124, 2.0108804126752444};
  // Scales matrix and expected values together, so the relative tolerances of check_decomposition
  // mean the same at each s.
  const auto scaled_case = [&](double s) {
    Matrix<double> a = from_rows<double>({{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}, {1, 1, 1}});
    for (double& x : a.data) x *= s;
    std::vector<double> w = numpy;
    for (double& x : w) x *= s;
    return Case{"scaled 4x3", a, w};
  };
  for (double s : {1e-300, 1e-200, 1e-155, 1e-30, 1.0, 1e30, 1e155, 1e200, 1e300}) {
    SCOPED_TRACE(testing::Message() << "double, scale " << s);
    check_decomposition<double>(scaled_case(s), std::numeric_limits<double>::epsilon());
  }
  // The ends keep the data within normal single precision: at 1e-37 the smallest element, 0.2,
  // becomes 2e-38, above the least normal value of about 1.2e-38, and at 1e37 the largest singular
  // value is about 5e37, below the maximum of about 3.4e38.
  for (double s : {1e-37, 1e-30, 1e-19, 1.0, 1e19, 1e30, 1e37}) {
    SCOPED_TRACE(testing::Message() << "single, scale " << s);
    check_decomposition<float>(scaled_case(s), std::numeric_limits<float>::epsilon());
  }
}

TEST(SVDcmp, SignsEndInUAndValuesStayUnsorted) {
  struct Exact {
    const char* what;
    Matrix<double> a;
    std::vector<double> w;
    Matrix<double> u, v;
  };
  // Flipping the sign of a column in both U and V leaves the product unchanged, so these tables
  // pin one choice among several valid ones. In diag(1, -2) the second value is rebuilt as (-1) *
  // 2 * 1 = -2, which keeps w positive. diag(3, 1, 2) shows that w is not put in decreasing order.
  const std::vector<Exact> exact = {
      {"1x1 negative", from_rows<double>({{-3}}), {3}, from_rows<double>({{-1}}), from_rows<double>({{1}})},
      {"diag(3, 1, 2)", from_rows<double>({{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}), {3, 1, 2},
       from_rows<double>({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}), from_rows<double>({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})},
      {"diag(1, -2)", from_rows<double>({{1, 0}, {0, -2}}), {1, 2}, from_rows<double>({{-1, 0}, {0, -1}}),
       from_rows<double>({{-1, 0}, {0, 1}})},
      {"zero 2x2", Matrix<double>(2, 2), {0, 0}, matrix_checks::identity<double>(2), matrix_checks::identity<double>(2)},
  };
  for (const auto& c : exact) {
    // The entries are small integers, exact in float as well, so both precisions are held to the
    // same tables with no tolerance.
    for (bool single : {false, true}) {
      if (single) {
        Matrix<float> u = narrowed<float>(c.a);
        std::vector<float> w(c.w.size());
        Matrix<float> v(c.a.cols, c.a.cols);
        SVDcmp_sp(u, w, v);
        EXPECT_FALSE(mathgen_error) << c.what;
        EXPECT_EQ(std::vector<double>(w.begin(), w.end()), c.w) << c.what;
        EXPECT_EQ(max_difference(u, c.u), 0.0) << c.what;
        EXPECT_EQ(max_difference(v, c.v), 0.0) << c.what;
      } else {
        Matrix<double> u = c.a;
        std::vector<double> w(c.w.size());
        Matrix<double> v(c.a.cols, c.a.cols);
        SVDcmp_dp(u, w, v);
        EXPECT_FALSE(mathgen_error) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(max_difference(u, c.u), 0.0) << c.what;
        EXPECT_EQ(max_difference(v, c.v), 0.0) << c.what;
      }
    }
  }
}

TEST(SVDcmp, EmptyShapes) {
  Matrix<double> a(0, 0), v(0, 0);
  std::vector<double> w;
  SVDcmp_dp(a, w, v);
  EXPECT_FALSE(mathgen_error);
  // With no rows but three columns, w and V still have their full size. The fill of 9.0 proves
  // that the zeros and the identity are written by the routine.
  Matrix<double> no_rows(0, 3), v3(3, 3, 9.0);
  std::vector<double> w3(3, 9.0);
  SVDcmp_dp(no_rows, w3, v3);
  EXPECT_FALSE(mathgen_error);
  EXPECT_EQ(w3, std::vector<double>(3, 0.0));
  EXPECT_EQ(max_difference(v3, matrix_checks::identity<double>(3)), 0.0);
}

TEST(SVDcmp, IncompatibleArgumentsAreRefusedUntouched) {
  const auto original = from_rows<double>({{1, 2}, {3, 4}});
  struct Shape {
    int v_rows, v_cols, w_size;
  };
  // A 2x2 matrix needs a 2x2 V and two values in w; each shape breaks one of these: V too wide, V
  // too tall, w too short, w too long.
  for (const auto& s : {Shape{2, 3, 2}, Shape{3, 2, 2}, Shape{2, 2, 1}, Shape{2, 2, 3}}) {
    auto a = original;
    Matrix<double> v(s.v_rows, s.v_cols, 7.0);
    // The fill of 7.0 makes any write to w visible after the refusal.
    std::vector<double> w(static_cast<std::size_t>(s.w_size), 7.0);
    SVDcmp_dp(a, w, v);
    EXPECT_TRUE(mathgen_error);
    EXPECT_EQ(mathgen_error_message, " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(a.data, original.data);
    EXPECT_EQ(w, std::vector<double>(static_cast<std::size_t>(s.w_size), 7.0));
  }
  Matrix<float> a(2, 2, 1.0f), v(2, 3);
  std::vector<float> w(2);
  SVDcmp_sp(a, w, v);
  EXPECT_EQ(mathgen_error_message, " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
}

TEST(SVDcmp, NonFiniteInputStopsWithTheConvergenceMessage) {
  // A NaN spreads through arithmetic and fails ordered comparisons, so iteration cannot settle.
  // The call must still return and report it; the infinity below tests the same in single
  // precision.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto a = from_rows<double>({{1, nan}, {2, 3}});
  std::vector<double> w(2);
  Matrix<double> v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " => SVDcmp_dp: convergence not reached !");
  auto b = from_rows<float>({{1, std::numeric_limits<float>::infinity()}, {2, 3}});
  std::vector<float> ws(2);
  Matrix<float> vs(2, 2);
  SVDcmp_sp(b, ws, vs);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " => SVDcmp_sp: convergence not reached !");
}

TEST(Pythag, OverflowSafeHypotenuse) {
  struct Case {
    double p, q, expected;
  };
  // The square of 3e200 would be 9e400, beyond the double range of about 1.8e308, yet the result
  // 5e200 fits. For the subnormal 1e-310 the expected value depends on the argument order: 0 when
  // it is second to a zero, 1e-310 when it is first.
  for (const auto& c : std::vector<Case>{{3e200, 4e200, 5e200}, {0, 0, 0}, {3, -4, 5}, {-4, 3, 5},
                                         {0, 1e-310, 0}, {1e-310, 0, 1e-310}, {1e-300, 1e-300, std::sqrt(2.0) * 1e-300}}) {
    EXPECT_DOUBLE_EQ(pythag_dp(c.p, c.q), c.expected) << c.p << ", " << c.q;
  }
  // In single precision the squares, about 1e-60 here and 9e60 on the next line, would underflow
  // to zero and overflow.
  EXPECT_FLOAT_EQ(pythag_sp(1e-30f, 1e-30f), 1.4142135e-30f);
  EXPECT_FLOAT_EQ(pythag(3e30f, 4e30f), 5e30f);
}

TEST(Outerprod, RowsAreScaledCopies) {
  const std::vector<double> x = {1, 2}, y = {3, 4, 5};
  // Element (i, j) is x(i) * y(j), so the second row is 2 * {3, 4, 5} = {6, 8, 10}.
  const auto r = outerprod(std::span<const double>(x), std::span<const double>(y));
  EXPECT_EQ(max_difference(r, from_rows<double>({{3, 4, 5}, {6, 8, 10}})), 0.0);
  const std::vector<float> none;
  const std::vector<float> some = {1.0f};
  // An empty first vector still gives a matrix with a column for each element of the second: 0 x
  // 1.
  const auto e = outerprod_sp(none, some);
  EXPECT_EQ(e.rows, 0);
  EXPECT_EQ(e.cols, 1);
}
