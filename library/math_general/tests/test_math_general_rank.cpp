// Numerical rank and linear dependence of vectors over the reals and the
// complex numbers.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "matrix_checks.h"
#include "tlvr_math_general.h"

using namespace tlvr::math_general;
using matrix_checks::from_rows;
using C = std::complex<float>;

TEST(Rank, SingularValuesAboveAnAbsoluteBound) {
  struct Case {
    const char* what;
    Matrix<double> a;
    double tol;
    int expected;
  };
  Matrix<double> tiny_identity = matrix_checks::identity<double>(3);
  for (double& x : tiny_identity.data) x *= 1.0e-7;
  const std::vector<Case> cases = {
      {"dependent rows", from_rows<double>({{1, 2}, {2, 4}}), 1e-6, 1},
      {"small identity below the bound", tiny_identity, 1e-6, 0},
      {"bound between the values", from_rows<double>({{1, 2}, {3, 4}}), 1.0, 1},
      {"bound below both values", from_rows<double>({{1, 2}, {3, 4}}), 0.3, 2},
      {"negative bound counts every column", Matrix<double>(2, 3), -1.0, 3},
      {"no columns", Matrix<double>(3, 0), 1e-6, 0},
      {"Hilbert 6 has full rank", matrix_checks::hilbert<double>(6), 1e-8, 6},
      {"Hilbert 6 at a coarser bound", matrix_checks::hilbert<double>(6), 1e-6, 5},
      {"tall rank 2", from_rows<double>({{1, 0}, {0, 1}, {1, 1}, {2, 3}}), 1e-6, 2},
  };
  for (const auto& c : cases) {
    int r = -1;
    rank(c.a, c.tol, r);
    EXPECT_EQ(r, c.expected) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what;
    Matrix<float> single(c.a.rows, c.a.cols);
    for (std::size_t k = 0; k < c.a.data.size(); ++k) single.data[k] = static_cast<float>(c.a.data[k]);
    if (std::string(c.what).find("Hilbert") == std::string::npos) {
      rank_sp(single, static_cast<float>(c.tol), r);
      EXPECT_EQ(r, c.expected) << c.what << " (single)";
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int r = -1;
  rank_dp(from_rows<double>({{nan, 1}, {1, 1}}), 1e-6, r);
  EXPECT_EQ(r, 0) << "a failed decomposition gives rank 0";
  EXPECT_TRUE(mathgen_error);
}

TEST(LinearDependentR, RowsAndColumns) {
  struct Case {
    const char* what;
    std::vector<float> a;
    int na;
    Matrix<float> b;
    int nb, mb;
    bool expected;
  };
  const auto xy_rows = from_rows<float>({{1, 0, 0}, {0, 1, 0}});
  const auto xy_cols = from_rows<float>({{1, 0}, {0, 1}, {0, 0}});
  const std::vector<Case> cases = {
      {"new direction", {0, 0, 1}, 3, xy_rows, 2, 3, false},
      {"in the plane", {1, 1, 0}, 3, xy_rows, 2, 3, true},
      {"below the tolerance", {0, 0, 1.0e-7f}, 3, xy_rows, 2, 3, true},
      {"rows already dependent", {0, 1, 0}, 3, from_rows<float>({{1, 0, 0}, {2, 0, 0}}), 2, 3, true},
      {"as many rows as the dimension", {1, 2, 3}, 3, matrix_checks::identity<float>(3), 3, 3, true},
      {"columns: new direction", {0, 0, 1}, 3, xy_cols, 3, 2, false},
      {"columns: in the plane", {1, 2, 0}, 3, xy_cols, 3, 2, true},
      {"no rows, non-zero vector", {0, 2, 0}, 3, Matrix<float>(0, 3), 0, 3, false},
      {"no rows, zero vector", {0, 0, 0}, 3, Matrix<float>(0, 3), 0, 3, true},
      {"leading block of a larger matrix", {0, 0, 1, 9}, 3, from_rows<float>({{1, 0, 0, 5}, {0, 1, 0, 5}, {0, 0, 1, 5}}), 2, 3, false},
      {"nearly parallel rows of the Hilbert matrix", {1.0f / 3, 1.0f / 4, 1.0f / 5}, 3, matrix_checks::hilbert<float>(3), 2, 3, false},
  };
  for (const auto& c : cases) {
    bool dep = !c.expected;
    Linear_DependentR(c.a, c.na, c.b, c.nb, c.mb, dep);
    EXPECT_EQ(dep, c.expected) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what << mathgen_error_message;
  }
}

// The same sets, rows and columns, times scales from 1e-30 to 1e30 (the
// scaled elements rounded to single): the verdict is the set's own, at every
// scale, in the real and in the single-precision complex member.
TEST(LinearDependent, VerdictAtEveryScale) {
  struct Case {
    const char* what;
    std::vector<float> a;
    Matrix<float> b;
    bool rows;
    bool expected;
  };
  const auto xy_rows = from_rows<float>({{1, 0, 0}, {0, 1, 0}});
  const auto xy_cols = from_rows<float>({{1, 0}, {0, 1}, {0, 0}});
  const auto hilbert = matrix_checks::hilbert<float>(3);
  const std::vector<Case> cases = {
      {"new direction", {0, 0, 1}, xy_rows, true, false},
      {"in the plane", {1, 1, 0}, xy_rows, true, true},
      {"1e-7 of the rows' size out of their plane", {0, 0, 1.0e-7f}, xy_rows, true, true},
      {"1e-5 of the rows' size out of their plane", {0, 0, 1.0e-5f}, xy_rows, true, false},
      {"a combination with rounding errors", {7, 8, 9}, from_rows<float>({{1, 2, 3}, {4, 5, 6}}), true, true},
      {"a tenths combination with rounding errors", {0.7f, 0.8f, 0.9f}, from_rows<float>({{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}}), true, true},
      {"nearly parallel Hilbert rows", {1.0f / 3, 1.0f / 4, 1.0f / 5}, hilbert, true, false},
      {"columns: new direction", {0, 0, 1}, xy_cols, false, false},
      {"columns: in the plane", {1, 2, 0}, xy_cols, false, true},
  };
  for (const Case& c : cases) {
    for (const double scale : {1e-30, 1e-20, 1e-12, 1e-6, 1.0, 1e6, 1e12, 1e20, 1e30}) {
      char at[40];
      std::snprintf(at, sizeof at, " at %g", scale);
      const std::string what = c.what + std::string(at);
      const int nb = c.rows ? (c.b.rows == 3 ? 2 : c.b.rows) : 3, mb = c.rows ? 3 : c.b.cols;
      Matrix<float> b = c.b;
      for (float& x : b.data) x = static_cast<float>(x * scale);
      std::vector<float> a = c.a;
      for (float& x : a) x = static_cast<float>(x * scale);
      bool dep = !c.expected;
      Linear_DependentR(a, 3, b, nb, mb, dep);
      EXPECT_EQ(dep, c.expected) << what;
      EXPECT_FALSE(mathgen_error) << what;
      Matrix<C> bc(b.rows, b.cols);
      for (std::size_t k = 0; k < b.data.size(); ++k) bc.data[k] = C(0, b.data[k]);
      std::vector<C> ac(a.begin(), a.end());
      dep = !c.expected;
      Linear_DependentC(ac, 3, bc, nb, mb, dep);
      EXPECT_EQ(dep, c.expected) << what << " (complex)";
    }
  }
}

TEST(LinearDependent, IntegerMembersAgreeWithTheReals) {
  const auto b = from_rows<int>({{1, 0, 0}, {0, 1, 0}});
  struct Case {
    std::vector<int> a;
    bool expected;
  };
  for (const auto& c : std::vector<Case>{{{0, 0, 1}, false}, {{3, -4, 0}, true}, {{0, 0, 0}, true}}) {
    bool dep = !c.expected;
    Linear_DependentI(c.a, 3, b, 2, 3, dep);
    EXPECT_EQ(dep, c.expected);
  }
  bool dep = false;
  Linear_DependentI(std::vector<int>{1, 2}, 2, from_rows<int>({{2, 4}}), 1, 2, dep);
  EXPECT_TRUE(dep);
}

TEST(LinearDependentC, DependenceOverTheComplexNumbers) {
  const C i(0, 1);
  const auto row = from_rows<C>({{C(1, 0), i}});
  const auto column = from_rows<C>({{C(1, 0)}, {i}});
  struct Case {
    const char* what;
    std::vector<C> a;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"i times the vector", {i, C(-1, 0)}, true},
      {"twice the vector", {C(2, 0), C(0, 2)}, true},
      {"the conjugate is independent", {C(1, 0), -i}, false},
  };
  for (const auto& c : cases) {
    bool dep = !c.expected;
    Linear_DependentC(c.a, 2, row, 1, 2, dep);
    EXPECT_EQ(dep, c.expected) << c.what << " (row)";
    dep = !c.expected;
    Linear_DependentC(c.a, 2, column, 2, 1, dep);
    EXPECT_EQ(dep, c.expected) << c.what << " (column)";
    EXPECT_FALSE(mathgen_error) << c.what;
  }
}

// The double-precision test scales every vector to unit length: vectors of
// magnitude 1e-8 or 1e8 are judged as those of magnitude 1, and a multiple
// that carries rounding errors of single precision stays dependent.
TEST(LinearDependentC, RelativeToleranceInDoublePrecision) {
  using Z = std::complex<double>;
  const Z i(0, 1);
  struct Case {
    const char* what;
    double scale;          // of the stored vector and the candidate
    std::vector<Z> a;      // the candidate, before the scale
    bool expected;
  };
  const std::vector<Case> cases = {
      {"i times the vector, magnitude 8", 8.0, {i, Z(-1, 0), 0.5 * i}, true},
      {"i times the vector with a rounding error of 1e-7", 8.0, {i * (1.0 + 1e-7), Z(-1, 0), Z(1e-7, 0.5)}, true},
      {"an independent vector of magnitude 1e-8", 1e-8, {Z(1, 0), Z(0, 0), Z(0, 0)}, false},
      {"an independent vector of magnitude 1e8", 1e8, {Z(0, 0), Z(0, 0), Z(1, 0)}, false},
      {"the conjugate is independent", 1.0, {Z(1, 0), -i, Z(0.5, 0)}, false},
      {"a zero candidate is dependent", 1.0, {Z(0, 0), Z(0, 0), Z(0, 0)}, true},
  };
  for (const auto& c : cases) {
    Matrix<Z> stored(3, 1);
    stored(1, 1) = Z(c.scale, 0);
    stored(2, 1) = c.scale * i;
    stored(3, 1) = Z(0.5 * c.scale, 0);
    std::vector<Z> a;
    for (const Z& z : c.a) a.push_back(z * c.scale);
    bool dep = !c.expected;
    Linear_DependentC(a, 3, stored, 3, 1, dep, 1.0e-5);
    EXPECT_EQ(dep, c.expected) << c.what;
    EXPECT_FALSE(mathgen_error) << c.what;
  }
  // The single-precision member's bound is relative to the largest singular
  // value of the set: the small independent vector stays independent there.
  const auto small = from_rows<C>({{C(1e-8f, 0)}, {C(0, 1e-8f)}, {C(0.5e-8f, 0)}});
  bool dep = true;
  Linear_DependentC(std::vector<C>{C(1e-8f, 0), C(0, 0), C(0, 0)}, 3, small, 3, 1, dep);
  EXPECT_FALSE(dep);
}

TEST(LinearDependent, BadCountsAreRefusedAndReportDependence) {
  const auto b = from_rows<float>({{1, 0, 0}, {0, 1, 0}});
  const std::vector<float> a = {0, 0, 1, 0};
  struct Case {
    const char* what;
    int na, nb, mb;
    const char* message;
  };
  const char* dimension = " Linear_DependentR: Error in dimension of input matrix or vector";
  const char* incompatible = " Linear_DependentR: input dimension of vector incompatible with matrix";
  const std::vector<Case> cases = {
      {"na matches neither count", 4, 2, 3, incompatible},
      {"na beyond the vector", 5, 2, 3, dimension},
      {"nb beyond the rows", 3, 3, 3, dimension},
      {"mb beyond the columns", 3, 2, 4, dimension},
      {"negative nb", 3, -1, 3, dimension},
      {"negative mb", 2, 2, -2, dimension},
      {"negative na", -1, 2, 3, dimension},
  };
  for (const auto& c : cases) {
    bool dep = false;
    Linear_DependentR(a, c.na, b, c.nb, c.mb, dep);
    EXPECT_TRUE(dep) << c.what;
    EXPECT_TRUE(mathgen_error) << c.what;
    EXPECT_EQ(mathgen_error_message, c.message) << c.what;
  }
  bool dep = false;
  Linear_DependentC(std::vector<C>{C(1, 0)}, 1, Matrix<C>(1, 1), -1, 1, dep);
  EXPECT_TRUE(dep);
  EXPECT_EQ(mathgen_error_message, " Linear_DependentC: Error in dimension of input matrix or vector");
  dep = false;
  Linear_DependentI(std::vector<int>{1, 2}, 2, Matrix<int>(1, 3), 1, 3, dep);
  EXPECT_TRUE(dep);
  EXPECT_EQ(mathgen_error_message, " Linear_DependentI: input dimension of vector incompatible with matrix");
}
