// Symmetric and Hermitian eigenproblems checked against closed-form spectra,
// residuals |A v - lambda v| and orthonormality of the vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "matrix_checks.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;
using matrix_checks::from_rows;
using C = std::complex<float>;

namespace {


// Q diag(lambda) Q^T with the Householder reflector Q = I - 2 u u^T / u^T u:
// a full symmetric matrix whose eigenvalues are lambda exactly (in exact
// arithmetic).
Matrix<float> reflected(const std::vector<double>& lambda) {
  // The vectors count from 0 and Matrix elements from 1, hence the i - 1 and j - 1 in the
  // subscripts below. The eigenvalues may come in any order, since lambda[k - 1] simply belongs to
  // column k of Q.
  const int n = static_cast<int>(lambda.size());
  std::vector<double> u(static_cast<std::size_t>(n));
  double uu = 0.0;
  for (int i = 0; i < n; ++i) {
    // Unequal components (1, 1.32, 1.54, ...) spread the reflection over all the rows. The first
    // is 1, so uu is at least 1 for n >= 1 and the division by it below is well defined.
    u[static_cast<std::size_t>(i)] = 1.0 + 0.37 * i - 0.05 * i * i;
    uu += u[static_cast<std::size_t>(i)] * u[static_cast<std::size_t>(i)];
  }
  Matrix<double> q(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      q(i, j) = (i == j ? 1.0 : 0.0) - 2.0 * u[static_cast<std::size_t>(i - 1)] * u[static_cast<std::size_t>(j - 1)] / uu;
  Matrix<float> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // The sum runs in double and is rounded to single once per element, so the spectrum of the
      // result departs from lambda by little more than that one rounding. Q is symmetric, which is
      // why q(j, k) can stand for the transposed factor.
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += q(i, k) * lambda[static_cast<std::size_t>(k - 1)] * q(j, k);
      a(i, j) = static_cast<float>(s);
    }
  return a;
}

// F diag(lambda) F^H with the unitary Fourier matrix F: a full Hermitian
// matrix with the given eigenvalues.
Matrix<C> fourier_conjugated(const std::vector<double>& lambda) {
  // The product depends on i and j only through i - j, and each diagonal element is the mean of
  // lambda: {2, 5, 2, -1} gives 8 / 4 = 2 along the whole diagonal.
  const int n = static_cast<int>(lambda.size());
  Matrix<std::complex<double>> f(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      f(i, j) = std::polar(1.0 / std::sqrt(n), 2.0 * std::numbers::pi * (i - 1) * (j - 1) / n);
  Matrix<C> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // The conjugate belongs to the second factor only. Without it the result would be F
      // diag(lambda) F^T, which is in general not Hermitian and does not have the spectrum lambda.
      std::complex<double> s{};
      for (int k = 1; k <= n; ++k) s += f(i, k) * lambda[static_cast<std::size_t>(k - 1)] * std::conj(f(j, k));
      a(i, j) = C(s);
    }
  return a;
}

// One matrix with its known spectrum. A tol of 0 demands the exact eigenvalue, while the residual
// check puts a floor of 1e-6 under it.
struct SymmetricCase {
  const char* what;
  Matrix<float> a;
  std::vector<double> expected;  // decreasing
  double tol;                    // absolute, on values and residuals
};

// The expected values are compared index by index with the solver's output, so a new case must
// list them in decreasing order, with repeated values written out as often as they occur.
std::vector<SymmetricCase> symmetric_cases() {
  std::vector<SymmetricCase> cases;
  cases.push_back({"2x2", from_rows<float>({{2, 1}, {1, 2}}), {3, 1}, 1e-6});
  cases.push_back({"diagonal", from_rows<float>({{1, 0, 0}, {0, 5, 0}, {0, 0, 3}}), {5, 3, 1}, 1e-6});
  cases.push_back({"1x1", from_rows<float>({{-7}}), {-7}, 0.0});
  // Second-difference matrix: 2 - 2 cos(k pi / (n + 1)).
  const int n = 12;
  Matrix<float> t(n, n);
  std::vector<double> tv;
  for (int i = 1; i <= n; ++i) {
    t(i, i) = 2.0f;
    if (i > 1) t(i, i - 1) = t(i - 1, i) = -1.0f;
  }
  // The eigenvalue grows with k, so counting k down gives the decreasing order: about 3.942 for k
  // = 12 down to about 0.058 for k = 1.
  for (int k = n; k >= 1; --k) tv.push_back(2.0 - 2.0 * std::cos(k * std::numbers::pi / (n + 1)));
  cases.push_back({"second difference 12", t, tv, 1e-5});
  // All ones: n and n - 1 zeros (degenerate).
  cases.push_back({"all ones", Matrix<float>(6, 6, 1.0f), {6, 0, 0, 0, 0, 0}, 1e-5});
  // The input spectrum is deliberately not sorted: 0.001 stands last in it but belongs between 1.0
  // and -2.5 in the result.
  cases.push_back({"reflected spectrum with a double value",
                   reflected({10.0, 4.0, 4.0, 1.0, -2.5, -8.0, 0.001}), {10.0, 4.0, 4.0, 1.0, 0.001, -2.5, -8.0}, 2e-5});
  // Neighbouring single-precision numbers near 1e4 are about 1e-3 apart, so the absolute tolerance
  // is some five of those steps. For the eigenvalue 1e-4 it only shows that the result is close to
  // 0.
  cases.push_back({"widely spread spectrum", reflected({1e4, 1.0, 1e-4}), {1e4, 1.0, 1e-4}, 5e-3});
  return cases;
}

}  // namespace

// Eigenvectors are not compared with fixed ones, because their sign is free and a repeated
// eigenvalue allows any orthonormal basis of its space. A small residual together with orthonormal
// columns accepts every valid choice.
TEST(DiagonalizeSymm, SpectraResidualsAndOrthonormality) {
  for (const auto& c : symmetric_cases()) {
    const int n = c.a.rows;
    const auto copy = c.a;
    std::vector<float> values, values_only;
    Matrix<float> vectors;
    Diagonalize_SYMM(c.a, n, values, vectors);
    // mathgen_error and its message are shared state set by the library, so they must be read
    // before the next library call. The size assertion after it guards the indexing in the loops.
    ASSERT_FALSE(mathgen_error) << c.what << mathgen_error_message;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) EXPECT_NEAR(values[static_cast<std::size_t>(k)], c.expected[static_cast<std::size_t>(k)], c.tol) << c.what << " value " << k + 1;
    // The floor of 1e-6 matters for the 1x1 case, whose tol is 0.
    EXPECT_LE(matrix_checks::eigen_residual(c.a, values, vectors), std::max(c.tol, 1e-6)) << c.what;
    EXPECT_LT(matrix_checks::orthogonality_defect(vectors, n), 1e-5) << c.what;
    EXPECT_EQ(c.a.data, copy.data) << "the caller's matrix is not changed";
    // The overload without vectors is held to the same expected values, not to bitwise equality
    // with the first call.
    Diagonalize_SYMM(c.a, n, values_only);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(values_only[static_cast<std::size_t>(k)], c.expected[static_cast<std::size_t>(k)], c.tol) << c.what;
  }
}

// The largest and smallest eigenvalues differ by a factor of about 4.8e5. The absolute tolerance
// of 1e-6 therefore fixes the smallest, 3.29e-6, only to about a third of its size, while the
// largest is held to roughly eight single roundings.
TEST(DiagonalizeSymm, HilbertMatrixIsIllConditionedYetSolved) {
  // Eigenvalues of the 5 x 5 Hilbert matrix (published to 6 figures).
  const std::vector<double> expected = {1.567051, 0.2085342, 0.01140749, 3.058980e-4, 3.287929e-6};
  const auto h = matrix_checks::hilbert<float>(5);
  std::vector<float> values;
  Matrix<float> vectors;
  Diagonalize_SYMM(h, 5, values, vectors);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(values[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 1e-6);
  EXPECT_LT(matrix_checks::eigen_residual(h, values, vectors), 1e-6);
  EXPECT_LT(matrix_checks::orthogonality_defect(vectors, 5), 1e-5);
}

TEST(DiagonalizeSymm, UnitVectorsOfADiagonalMatrixAndTheLeadingBlock) {
  // diag(1, 5, 3) inside a larger matrix whose other elements must not count.
  auto a = from_rows<float>({{1, 0, 0, 9}, {0, 5, 0, 9}, {0, 0, 3, 9}, {9, 9, 9, 9}});
  std::vector<float> values;
  Matrix<float> vectors;
  // Order 3 is less than the dimension 4, so only the leading block may be read. If the nines in
  // the last row or column entered, the exact comparison below would fail.
  Diagonalize_SYMM(a, 3, values, vectors);
  EXPECT_EQ(values, (std::vector<float>{5, 3, 1}));
  // Row that holds the 1 in each eigenvector column: eigenvalue 5 came from row 2, 3 from row 3
  // and 1 from row 1. The absolute value leaves the sign free.
  const int unit_row[3] = {2, 3, 1};
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::abs(vectors(i, k)), i == unit_row[k - 1] ? 1.0f : 0.0f);
  // 2x2: columns proportional to (1, 1) and (1, -1).
  Diagonalize_SYMM(from_rows<float>({{2, 1}, {1, 2}}), 2, values, vectors);
  // Comparing the two components with each other, and not with 1/sqrt(2), keeps the check
  // independent of the sign of the column.
  EXPECT_NEAR(vectors(1, 1), vectors(2, 1), 1e-6);
  EXPECT_NEAR(vectors(1, 2), -vectors(2, 2), 1e-6);
  Diagonalize_SYMM(from_rows<float>({{-7}}), 1, values, vectors);
  EXPECT_EQ(std::abs(vectors(1, 1)), 1.0f);
}

// On a refused order n > 0 the values come back as n zeros whatever their length was before, here
// 2 becoming 4, and the vectors keep their contents. Order 0 is valid, and the last call shows
// that a successful call also clears the flag left by the one before.
TEST(DiagonalizeSymm, DimensionErrors) {
  const Matrix<float> a(3, 3, 1.0f);
  std::vector<float> values = {1, 2};
  Matrix<float> vectors(2, 2, 7.0f);
  Diagonalize_SYMM(a, 4, values, vectors);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(values, (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(vectors.data, std::vector<float>(4, 7.0f)) << "vectors untouched";
  Diagonalize_SYMM(a, -1, values);
  EXPECT_TRUE(mathgen_error);
  Diagonalize_SYMM(a, 0, values);
  EXPECT_FALSE(mathgen_error);
}

TEST(DiagonalizeHerm, SpectraAndResiduals) {
  struct HermitianCase {
    const char* what;
    Matrix<C> a;
    std::vector<double> expected;
    double tol;
  };
  // For the first matrix the off-diagonal elements have modulus 1, so the eigenvalues are 2 + 1
  // and 2 - 1. The Fourier cases with repeated values check that the vectors of a degenerate
  // eigenvalue still come out orthonormal.
  const std::vector<HermitianCase> cases = {
      {"2x2 with i", from_rows<C>({{C(2, 0), C(0, 1)}, {C(0, -1), C(2, 0)}}), {3, 1}, 1e-6},
      {"real diagonal", from_rows<C>({{C(4, 0), C(0, 0)}, {C(0, 0), C(-1, 0)}}), {4, -1}, 1e-6},
      {"1x1", from_rows<C>({{C(2.5f, 0)}}), {2.5}, 0.0},
      {"Pauli y", from_rows<C>({{C(0, 0), C(0, -1)}, {C(0, 1), C(0, 0)}}), {1, -1}, 1e-6},
      {"Fourier conjugated", fourier_conjugated({7.0, 3.0, 0.5, -1.0, -4.0}), {7.0, 3.0, 0.5, -1.0, -4.0}, 1e-5},
      {"Fourier conjugated, double value", fourier_conjugated({2.0, 5.0, 2.0, -1.0}), {5.0, 2.0, 2.0, -1.0}, 1e-5},
      {"Fourier conjugated, triple value", fourier_conjugated({3.0, -2.0, 3.0, 3.0, 1.0}), {3.0, 3.0, 3.0, 1.0, -2.0}, 1e-5},
      {"identity", matrix_checks::identity<C>(3), {1.0, 1.0, 1.0}, 1e-6},
  };
  for (const auto& c : cases) {
    const int n = c.a.rows;
    std::vector<float> values, values_only;
    Matrix<C> vectors;
    Diagonalize_HERM(c.a, n, values, vectors);
    ASSERT_FALSE(mathgen_error) << c.what;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) EXPECT_NEAR(values[static_cast<std::size_t>(k)], c.expected[static_cast<std::size_t>(k)], c.tol) << c.what;
    EXPECT_LE(matrix_checks::eigen_residual(c.a, values, vectors), std::max(c.tol, 1e-6)) << c.what;
    EXPECT_LT(matrix_checks::orthogonality_defect(vectors, n), 1e-5) << c.what;
    Diagonalize_HERM(c.a, n, values_only);
    // Unlike the symmetric test, this one requires both overloads to return bitwise equal values,
    // so a change to only one computation path can break it.
    EXPECT_EQ(values_only, values) << c.what;
  }
}

// A 4x4 symmetric and a 3x3 Hermitian matrix times powers of two from 2^-100
// (8e-31) to 2^100 (1.3e30), exact in single precision: the eigenvalues are
// the 40-digit ones (mpmath eigsy and eighe at the single-precision
// elements, scripts/generate_numerics_reference_values.py) times the scale,
// to a few single roundings of the largest, and A v = lambda v relative to it.
TEST(DiagonalizeScaled, EigenvaluesAndVectorsAtEveryScale) {
  const auto spd = from_rows<float>({{5, 0.5f, 0.3f, 0.1f}, {0.5f, 4, 0.4f, 0.2f}, {0.3f, 0.4f, 3, 0.6f}, {0.1f, 0.2f, 0.6f, 2}});
  const std::vector<double> spd_values = {5.3149229505180147, 3.9025578878122364, 3.0640861857282773, 1.7184329759414712};
  const auto herm = from_rows<C>({{C(3, 0), C(1, 1), C(0, 0.5f)}, {C(1, -1), C(2, 0), C(0.3f, 0)}, {C(0, -0.5f), C(0.3f, 0), C(1, 0)}});
  const std::vector<double> herm_values = {4.0962498962434895, 1.1623561354152989, 0.74139396834121185};
  // The bound 8 * eps * 5.31 is about 5.1e-6 for the symmetric matrix and 3.9e-6 for the Hermitian
  // one. It is relative to the largest eigenvalue, so the smaller ones are held to the same
  // absolute error.
  const double eps = std::numeric_limits<float>::epsilon();
  for (const int e : {-100, -80, -60, -40, -37, -33, -20, 0, 20, 40, 60, 80, 100}) {
    const double scale = std::ldexp(1.0, e);
    const std::string what = "2^" + std::to_string(e);
    Matrix<float> a = spd;
    // ldexp changes only the exponent. Even 0.1 * 2^-100 is still a normal single number, so no
    // digits are lost and the reference values scale exactly.
    for (float& x : a.data) x = std::ldexp(x, e);
    std::vector<float> values;
    Matrix<float> vectors;
    Diagonalize_SYMM(a, 4, values, vectors);
    EXPECT_FALSE(mathgen_error) << what;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(values[static_cast<std::size_t>(k)] / scale, spd_values[static_cast<std::size_t>(k)], 8 * eps * spd_values[0])
          << what << " value " << k + 1;
    // The residual grows with the matrix and is divided by the scale. The orthogonality defect is
    // not, because the vectors have unit length at every scale.
    EXPECT_LE(matrix_checks::eigen_residual(a, values, vectors) / scale, 8 * eps * spd_values[0]) << what;
    EXPECT_LT(matrix_checks::orthogonality_defect(vectors, 4), 1e-6) << what;

    Matrix<C> h = herm;
    // std::ldexp takes real arguments only, so the two parts are scaled separately.
    for (C& z : h.data) z = C(std::ldexp(z.real(), e), std::ldexp(z.imag(), e));
    Matrix<C> complex_vectors;
    Diagonalize_HERM(h, 3, values, complex_vectors);
    EXPECT_FALSE(mathgen_error) << what;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(values[static_cast<std::size_t>(k)] / scale, herm_values[static_cast<std::size_t>(k)], 8 * eps * herm_values[0])
          << what << " Hermitian value " << k + 1;
    EXPECT_LE(matrix_checks::eigen_residual(h, values, complex_vectors) / scale, 8 * eps * herm_values[0]) << what;
    EXPECT_LT(matrix_checks::orthogonality_defect(complex_vectors, 3), 1e-6) << what;
  }
}

// The matrix has 3 columns but only 2 rows, so an order of 3 must be refused even though one
// dimension would suffice.
TEST(DiagonalizeHerm, DimensionError) {
  const Matrix<C> a(2, 3);
  std::vector<float> values;
  Diagonalize_HERM(a, 3, values);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(values, (std::vector<float>{0, 0, 0}));
}

// Runs the steps one by one: reduction to tridiagonal form with diagonal d and subdiagonal e, then
// QL iteration on d and e. The expected values are increasing here because d is sorted with
// std::sort, as the QL routines are not relied on for any order.
TEST(TridiagonalSteps, ReductionAndQlOnAKnownSpectrum) {
  const auto a = reflected({5.0, 2.0, -1.0, -3.0});
  const std::vector<double> expected = {-3.0, -1.0, 2.0, 5.0};
  // tred1 + tqli1: values only.
  auto w = a;
  std::vector<float> d, e;
  tred1(w, 4, d, e);
  // e[i - 1] couples rows i - 1 and i, so the first element has no partner and must be 0.
  EXPECT_EQ(e[0], 0.0f);
  tqli1(d, e, 4);
  EXPECT_FALSE(mathgen_error);
  auto sorted = d;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(sorted[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 1e-5);
  // tred2 gives an orthogonal Q with Q^T A Q tridiagonal.
  auto q = a;
  // d and e are filled afresh, since tqli1 has replaced the diagonal with eigenvalues. q enters as
  // the matrix A and leaves as the transformation Q.
  tred2(q, 4, d, e);
  EXPECT_LT(matrix_checks::orthogonality_defect(q, 4), 1e-6);
  Matrix<float> qt(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) qt(i, j) = q(j, i);
  const auto t = matrix_checks::product(qt, matrix_checks::product(a, q));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      // Both off-diagonals use the element of the larger index: (3, 2) and (2, 3) are each
      // compared with e[2]. Everything further from the diagonal must vanish.
      const double want = i == j ? d[static_cast<std::size_t>(i - 1)] : (i == j + 1 ? e[static_cast<std::size_t>(i - 1)] : (j == i + 1 ? e[static_cast<std::size_t>(j - 1)] : 0.0));
      EXPECT_NEAR(t(i, j), want, 1e-5) << i << "," << j;
    }
  // tqli2 turns Q into the eigenvectors.
  tqli2(d, e, 4, q);
  // The residual pairs d[k - 1] with column k of q, so it holds in whatever order the eigenvalues
  // come out and no sorting is needed.
  EXPECT_LT(matrix_checks::eigen_residual(a, d, q), 1e-5);
}

// The NaN on the diagonal keeps the iteration from converging. The routines must then stop at
// their iteration limit and report it, not loop forever.
TEST(TridiagonalSteps, NonConvergenceIsReportedAndTheRoutineReturns) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> d = {1.0f, nan, 3.0f}, e = {0.0f, 1.0f, 1.0f};
  tqli1(d, e, 3);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " Too many iterations in TQLI1");
  // The arrays are refilled so that tqli2 starts from the same input, whatever tqli1 left in them.
  d = {1.0f, nan, 3.0f};
  e = {0.0f, 1.0f, 1.0f};
  auto z = matrix_checks::identity<float>(3);
  tqli2(d, e, 3, z);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(mathgen_error_message, " Too many iterations in TQLI2");
  // One diagonal element for an order of 3 must be reported as an error.
  std::vector<float> shortd = {1.0f};
  tqli1(shortd, e, 3);
  EXPECT_TRUE(mathgen_error);
}

TEST(TridiagonalSteps, OrdersOutsideTheArraysAreRefused) {
  Matrix<float> a(3, 3, 1.0f);
  std::vector<float> d, e;
  tred1(a, 4, d, e);
  EXPECT_TRUE(mathgen_error);
  EXPECT_NE(mathgen_error_message.find("tred1"), std::string::npos);
  tred2(a, -1, d, e);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(a.data, std::vector<float>(9, 1.0f));
  // Two columns are too few for three eigenvectors, so both tqli2 and eigsrt with io = 1 must
  // refuse. eigsrt has to check this before it sorts, or d3 would already be reordered.
  Matrix<float> z(3, 2);
  std::vector<float> d3 = {1, 2, 3}, e3 = {0, 0, 0};
  tqli2(d3, e3, 3, z);
  EXPECT_TRUE(mathgen_error);
  eigsrt(d3, z, 3, 1);
  EXPECT_TRUE(mathgen_error);
  EXPECT_EQ(d3, (std::vector<float>{1, 2, 3})) << "nothing changed";
  eigsrt(d3, z, 3, 0);
  EXPECT_FALSE(mathgen_error) << "values alone need no vectors";
  EXPECT_EQ(d3, (std::vector<float>{3, 2, 1}));
}

TEST(Eigsrt, DecreasingOrderWithOrWithoutVectors) {
  std::vector<float> d = {1, 3, 2, 3};
  auto v = from_rows<float>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  const auto original = v;
  eigsrt(d, v, 4, 0);
  EXPECT_EQ(d, (std::vector<float>{3, 3, 2, 1}));
  EXPECT_EQ(v.data, original.data) << "io = 0 leaves v unchanged";
  // d is restored to its unsorted order. The first call left it sorted, and columns would then
  // have no reason to move.
  d = {1, 3, 2, 3};
  eigsrt(d, v, 4, 1);
  EXPECT_EQ(d, (std::vector<float>{3, 3, 2, 1}));
  // Of the equal values the last is taken first: columns 4, 2, 3, 1.
  for (int i = 1; i <= 4; ++i) {
    // Exchanging positions 1 and 4 turns {1, 3, 2, 3} into {3, 3, 2, 1} at once, so columns 2 and
    // 3 stay where they are. A sort that took the first of the equal values would give columns 2,
    // 4, 3, 1 or similar and fail here.
    EXPECT_EQ(v(i, 1), original(i, 4));
    EXPECT_EQ(v(i, 2), original(i, 2));
    EXPECT_EQ(v(i, 3), original(i, 3));
    EXPECT_EQ(v(i, 4), original(i, 1));
  }
}

// No spectrum is known for these matrices, so the eigenvalues are checked through their sum, which
// equals the trace, and through the residual. The fixed seed makes runs with the same standard
// library repeatable.
TEST(DiagonalizeRandom, LargerSymmetricAndHermitianMatrices) {
  std::mt19937 gen(99);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int n : {20, 60}) {
    Matrix<float> s(n, n);
    Matrix<C> h(n, n);
    double trace_s = 0.0, trace_h = 0.0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        s(i, j) = s(j, i) = dist(gen);
        // A Hermitian matrix has a real diagonal, so the imaginary part is 0 there. For i == j the
        // mirrored assignment below then writes the same value back.
        h(i, j) = C(dist(gen), i == j ? 0.0f : dist(gen));
        h(j, i) = std::conj(h(i, j));
      }
    for (int i = 1; i <= n; ++i) {
      trace_s += s(i, i);
      trace_h += h(i, i).real();
    }
    std::vector<float> vs, vh;
    Matrix<float> xs;
    Matrix<C> xh;
    Diagonalize_SYMM(s, n, vs, xs);
    Diagonalize_HERM(h, n, vh, xh);
    // Increasing order read from the back means decreasing order from the front, with equal
    // neighbours allowed.
    EXPECT_TRUE(std::is_sorted(vs.rbegin(), vs.rend()));
    EXPECT_TRUE(std::is_sorted(vh.rbegin(), vh.rend()));
    double sum_s = 0.0, sum_h = 0.0;
    for (int k = 0; k < n; ++k) {
      sum_s += vs[static_cast<std::size_t>(k)];
      sum_h += vh[static_cast<std::size_t>(k)];
    }
    // The bounds grow with the order, as rounding errors accumulate: 2e-3 for n = 20 and 6e-3 for
    // n = 60 on the trace, 4e-5 and 1.2e-4 on the residual and orthogonality checks.
    EXPECT_NEAR(sum_s, trace_s, 1e-4 * n);
    EXPECT_NEAR(sum_h, trace_h, 1e-4 * n);
    EXPECT_LT(matrix_checks::eigen_residual(s, vs, xs), 2e-6 * n);
    EXPECT_LT(matrix_checks::eigen_residual(h, vh, xh), 2e-6 * n);
    EXPECT_LT(matrix_checks::orthogonality_defect(xs, n), 2e-6 * n);
    EXPECT_LT(matrix_checks::orthogonality_defect(xh, n), 2e-6 * n);
  }
}
