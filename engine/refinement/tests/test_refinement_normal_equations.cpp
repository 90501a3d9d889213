// The solution of the normal equations against an independent Cholesky solve,
// its known small cases, the singular reports, the damping of shifts that
// change sign, and the shifts kept inside box limits with their report.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;

// The limits are set before the allocation so that max_param is in force when the arrays are made,
// and the reset comes last so that it acts on the new arrays. A test must not index a parameter
// above the max_param it asks for.
void allocate_parameters(int max_param) {
  Dimension_Limits = {1, 40, 30, max_param, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
}

// Reads a whole listing back for comparison line by line. The line ends are dropped, and a file
// that cannot be opened gives an empty vector, so the comparison fails with a readable difference.
// The unit that wrote the file has to be closed first, or buffered lines may be absent.
std::vector<std::string> lines_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Solves A x = b and inverts A (symmetric positive definite, n x n row-major)
// by Cholesky factorisation in double precision.
void cholesky_solve(std::vector<double> A, std::vector<double>& x, std::vector<double>& inverse, int n) {
  // A was passed by value, so the factor overwrites a private copy and the caller can still use
  // its matrix for the norms afterwards.
  auto a = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(i * n + j)]; };
  // Column j of the factor L replaces the lower triangle of A, and it needs the columns to its
  // left finished. For {4, 2; 2, 5} it gives L(0,0) = 2, L(1,0) = 2/2 = 1 and L(1,1) = sqrt(5 - 1)
  // = 2. The upper triangle is never read. A matrix that is not positive definite would reach a
  // root of a negative number or a division by zero, so callers must pass only positive definite
  // ones.
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) a(j, j) -= a(j, k) * a(j, k);
    a(j, j) = std::sqrt(a(j, j));
    for (int i = j + 1; i < n; ++i) {
      for (int k = 0; k < j; ++k) a(i, j) -= a(i, k) * a(j, k);
      a(i, j) /= a(j, j);
    }
  }
  // Forward substitution with L, then back substitution with its transpose, both in place. The
  // second loop reads a(k, i) rather than a(i, k) because only the lower triangle holds the
  // factor.
  auto solve = [&](std::vector<double>& v) {
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < i; ++k) v[static_cast<std::size_t>(i)] -= a(i, k) * v[static_cast<std::size_t>(k)];
      v[static_cast<std::size_t>(i)] /= a(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
      for (int k = i + 1; k < n; ++k) v[static_cast<std::size_t>(i)] -= a(k, i) * v[static_cast<std::size_t>(k)];
      v[static_cast<std::size_t>(i)] /= a(i, i);
    }
  };
  // On entry x carries the right-hand side b, on return the solution.
  solve(x);
  inverse.assign(static_cast<std::size_t>(n * n), 0.0);
  // Solving for unit vector c yields column c of the inverse, and the factor is reused for each of
  // them.
  for (int c = 0; c < n; ++c) {
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    e[static_cast<std::size_t>(c)] = 1.0;
    solve(e);
    for (int r = 0; r < n; ++r) inverse[static_cast<std::size_t>(r * n + c)] = e[static_cast<std::size_t>(r)];
  }
}

// For one parameter everything can be worked by hand: the shift is 2/4 = 0.5 and the condition 4 x
// 1/4 = 1. The covariance is the inverse 0.25 times chi2, but with a factor no smaller than 1:
// chi2 = 3 gives 0.75, while 0.4 and 1 both give 0.25. The shift is also stored in previous, where
// the damping of the next call finds it.
TEST(NormalEquations, OneParameterGivesInverseShiftConditionAndCovariance) {
  struct Case {
    float chi2;
    float covariance;
  };
  for (const Case c : {Case{3.0f, 0.75f}, Case{0.4f, 0.25f}, Case{1.0f, 0.25f}}) {
    Engine_Test_State state;
    allocate_parameters(4);
    Parameter_Vector.RJAC(1, 1) = 4.0f;
    Parameter_Vector.VX(1) = 2.0f;
    std::vector<float> previous(1, 0.0f);
    ASSERT_EQ(Solve_Normal_Equations(1, c.chi2, previous), Normal_Solution::solved);
    EXPECT_FLOAT_EQ(Parameter_Vector.RJAC(1, 1), c.covariance);
    EXPECT_FLOAT_EQ(Parameter_Vector.VX(1), 0.5f);
    EXPECT_FLOAT_EQ(Refinement_Control.Condition_Estimate, 1.0f);
    EXPECT_FLOAT_EQ(previous[0], 0.5f);
  }
  // With no parameters the call counts as solved and leaves the earlier condition estimate of 7
  // alone. This differs from Invert_Normal_Matrix, which sets the condition to 0 for order 0.
  Engine_Test_State state;
  allocate_parameters(4);
  Refinement_Control.Condition_Estimate = 7.0f;
  std::vector<float> previous;
  EXPECT_EQ(Solve_Normal_Equations(0, 1.0f, previous), Normal_Solution::solved);
  EXPECT_EQ(Refinement_Control.Condition_Estimate, 7.0f);
}

TEST(NormalEquations, RandomPositiveMatricesAgreeWithCholesky) {
  Engine_Test_State state;
  allocate_parameters(300);
  // The fixed seed repeats the same matrices from run to run with one standard library. The
  // distributions are not specified bit by bit, so another library may draw other values, and the
  // tolerances below must not be tuned to one particular draw.
  std::mt19937 random(20261219);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_real_distribution<float> units(-3.0f, 3.0f);
  for (int n : {2, 3, 17, 64, 300}) {
    // M M^T + n I, rows and columns scaled by powers of ten as parameters of
    // different units are.
    std::vector<float> M(static_cast<std::size_t>(n * n));
    for (float& m : M) m = uniform(random);
    std::vector<double> unit(static_cast<std::size_t>(n));
    // Rounding the exponent gives whole powers of ten from 0.001 to 1000, so elements of one
    // matrix can differ by up to twelve orders of magnitude.
    for (double& u : unit) u = std::pow(10.0, std::round(units(random)));
    std::vector<double> A(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // M M^T alone is only positive semidefinite. Adding n to the diagonal keeps every
        // eigenvalue of the unscaled matrix at n or above, so the reference factorisation cannot
        // meet a negative root.
        double sum = i == j ? n : 0.0;
        for (int k = 0; k < n; ++k)
          sum += static_cast<double>(M[static_cast<std::size_t>(i * n + k)]) * M[static_cast<std::size_t>(j * n + k)];
        // The element is rounded to float before both solvers get it. If the reference kept the
        // double value, the two would solve slightly different systems and the comparison would
        // include that rounding.
        const float stored = static_cast<float>(sum * unit[static_cast<std::size_t>(i)] * unit[static_cast<std::size_t>(j)]);
        A[static_cast<std::size_t>(i * n + j)] = stored;
        // Only the upper triangle is given; the lower is rubbish.
        Parameter_Vector.RJAC(i + 1, j + 1) = i <= j ? stored : -99.0f;
      }
      b[static_cast<std::size_t>(i)] = static_cast<float>(uniform(random) * unit[static_cast<std::size_t>(i)]);
      Parameter_Vector.VX(i + 1) = static_cast<float>(b[static_cast<std::size_t>(i)]);
    }
    std::vector<double> x = b, inverse;
    cholesky_solve(A, x, inverse, n);
    std::vector<float> previous(static_cast<std::size_t>(n), 0.0f);
    // A chi2 of 0.5 lies below 1, so the covariance factor is 1 and RJAC can be compared directly
    // with the plain inverse.
    ASSERT_EQ(Solve_Normal_Equations(n, 0.5f, previous), Normal_Solution::solved);
    // The largest sum of absolute values over a row is the infinity norm. The condition estimate
    // is expected to be the product of this norm for the matrix and for its inverse.
    double norm = 0.0, inverse_norm = 0.0;
    for (int i = 0; i < n; ++i) {
      double row = 0.0, inverse_row = 0.0;
      for (int j = 0; j < n; ++j) {
        row += std::fabs(A[static_cast<std::size_t>(i * n + j)]);
        inverse_row += std::fabs(inverse[static_cast<std::size_t>(i * n + j)]);
      }
      norm = std::max(norm, row);
      inverse_norm = std::max(inverse_norm, inverse_row);
    }
    for (int i = 0; i < n; ++i) {
      const double xi = x[static_cast<std::size_t>(i)];
      // Shift i scales as 1/unit[i], so the absolute part of the tolerance is divided by the same
      // unit. A fixed 1e-6 would be far too loose for a parameter with unit 1000 and too tight for
      // one with unit 0.001.
      EXPECT_NEAR(Parameter_Vector.VX(i + 1), xi, 1e-4 * std::fabs(xi) + 1e-6 / unit[static_cast<std::size_t>(i)])
          << "order " << n << " row " << i;
      for (int j = 0; j < n; ++j) {
        const double expected = inverse[static_cast<std::size_t>(i * n + j)];
        // For a positive definite inverse no element exceeds the root of the product of its two
        // diagonal elements. Measuring the error against this size keeps the test meaningful where
        // the expected element itself is close to zero. Both triangles are compared, so the result
        // has to be a full square.
        const double size = std::sqrt(std::fabs(inverse[static_cast<std::size_t>(i * n + i)] *
                                                inverse[static_cast<std::size_t>(j * n + j)]));
        ASSERT_NEAR(Parameter_Vector.RJAC(i + 1, j + 1), expected, 1e-5 * size) << "order " << n << " " << i << "," << j;
      }
    }
    EXPECT_NEAR(Refinement_Control.Condition_Estimate, norm * inverse_norm, 1e-4 * norm * inverse_norm) << n;
  }
}

TEST(NormalEquations, MatricesThatAreNotPositiveDefiniteAreStillSolved) {
  // Symmetric, regular, indefinite (a normal matrix with a restraint of
  // negative weight, or rounding): not positive definite, so the Cholesky
  // factor refuses it and the row-scaled Gauss-Jordan inversion solves it.
  Engine_Test_State state;
  allocate_parameters(4);
  // The leading 2 x 2 minor is 1 - 4 = -3, which rules out positive definiteness, and the
  // determinant is 2.75 - 12 = -9.25, so the matrix is still regular.
  const double A[3][3] = {{1.0, 2.0, 0.0}, {2.0, 1.0, 0.5}, {0.0, 0.5, 3.0}};
  const double b[3] = {1.0, -1.0, 2.0};
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) Parameter_Vector.RJAC(i + 1, j + 1) = static_cast<float>(A[i][j]);
    Parameter_Vector.VX(i + 1) = static_cast<float>(b[i]);
  }
  std::vector<float> previous(3, 0.0f);
  // With chi2 = 1 the result in RJAC is the inverse itself, without a factor. That is what lets
  // the product with A below be compared with the identity.
  ASSERT_EQ(Solve_Normal_Equations(3, 1.0f, previous), Normal_Solution::solved);
  for (int i = 0; i < 3; ++i) {
    double bx = 0.0;
    for (int j = 0; j < 3; ++j) {
      double product = 0.0;
      for (int k = 0; k < 3; ++k) product += Parameter_Vector.RJAC(i + 1, k + 1) * A[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
      bx += A[i][j] * Parameter_Vector.VX(j + 1);
    }
    EXPECT_NEAR(bx, b[i], 1e-6) << i;
  }
  // A value that is not a number does not pass as solved.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) Parameter_Vector.RJAC(i, j) = i == j ? 2.0f : 0.5f;
  // The solve above left its inverse in RJAC, hence the fresh matrix. The bad value sits in the
  // upper triangle, the half that is taken as input, while both diagonal elements stay at 2, so a
  // check of the diagonal alone would not notice it.
  Parameter_Vector.RJAC(1, 2) = std::nanf("");
  EXPECT_THROW(Solve_Normal_Equations(2, 1.0f, previous), Program_Stop);
}

// Calls the inversion directly, without the damping or covariance scaling of
// Solve_Normal_Equations. Matrix and vector are both replaced in place, by the inverse and by the
// solution.
TEST(NormalEquations, InversionAloneUndoesTheMatrix) {
  Engine_Test_State state;
  allocate_parameters(5);
  const float A[3][3] = {{4.0f, 1.0f, 0.5f}, {1.0f, 3.0f, 0.25f}, {0.5f, 0.25f, 2.0f}};
  // The arrays are larger than the order 3 that is solved, so a routine that took the order for
  // the row length would mix up elements.
  Engine_Array<float, 2> matrix({5, 5});
  Engine_Array<float, 1> vector({5});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix(i + 1, j + 1) = A[i][j];
  vector(1) = 1.0f;
  vector(2) = 2.0f;
  vector(3) = 3.0f;
  float condition = 0.0f;
  Invert_Normal_Matrix(matrix, vector, 3, condition);
  for (int i = 0; i < 3; ++i) {
    double bx = 0.0;
    for (int j = 0; j < 3; ++j) {
      double product = 0.0;
      for (int k = 0; k < 3; ++k) product += matrix(i + 1, k + 1) * A[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-6);
      bx += A[i][j] * vector(j + 1);
    }
    // The right-hand side was 1, 2, 3, which is i + 1 for a zero-based row.
    EXPECT_NEAR(bx, i + 1.0, 1e-5);
  }
  EXPECT_GT(condition, 1.0f);
  // A start value other than zero shows that order 0 really writes the condition.
  float untouched = 5.0f;
  Invert_Normal_Matrix(matrix, vector, 0, untouched);
  EXPECT_EQ(untouched, 0.0f);
}

// Parameters 2 and 3 both have a diagonal that is not positive, and only the first of them is
// reported. The caller gets singular_diagonal back with a box whose stop is 0, so this case
// returns instead of ending the program as a vanishing pivot does.
TEST(NormalEquations, VanishingDiagonalIsReportedAndSolvesNothing) {
  Engine_Test_State state;
  Scratch_Directory dir;
  allocate_parameters(4);
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write), 0);
  Parameter_Vector.NAMPAR(2) = "Scale_ph1_pat1";
  Parameter_Vector.RJAC(1, 1) = 1.0e-30f;  // passes
  Parameter_Vector.RJAC(2, 2) = -1.0f;
  Parameter_Vector.RJAC(3, 3) = 0.0f;
  Parameter_Vector.VX(1) = 1.0f;
  std::vector<float> previous(3, 0.0f);
  EXPECT_EQ(Solve_Normal_Equations(3, 1.0f, previous), Normal_Solution::singular_diagonal);
  // Closed before the file is read back, so that its lines are complete.
  fio::close_unit(7);
  EXPECT_EQ(lines_of("x.out"),
            std::vector<std::string>{" ==> Singular matrix!!, problem with parameter no.:    2 ->Scale_ph1_pat1"});
  ASSERT_EQ(Recorded_Messages.screen.size(), 1u);
  EXPECT_EQ(Recorded_Messages.screen[0],
            Message_Value_Text(" ==> Singular matrix!!, problem with Scale_ph1_pat1 no.:", 2, 0.0f, 1));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Singular Matrix!!");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 0);
  // VX still holds the right-hand side. Had the first equation been solved, it would hold 1/1e-30
  // instead.
  EXPECT_EQ(Parameter_Vector.VX(1), 1.0f);
}

// Both diagonals are 1 and pass the first check. The singularity shows only in the elimination,
// where the second pivot becomes 1 - 1 x 1/1 = 0.
TEST(NormalEquations, VanishingPivotStopsTheProgram) {
  Engine_Test_State state;
  allocate_parameters(4);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) Parameter_Vector.RJAC(i, j) = 1.0f;
  std::vector<float> previous(2, 0.0f);
  EXPECT_THROW(Solve_Normal_Equations(2, 1.0f, previous), Program_Stop);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
  ASSERT_EQ(Recorded_Messages.screen.size(), 2u);
  EXPECT_EQ(Recorded_Messages.screen[0], " => Singular matrix!!, fix some parameters!");
}

// A vanishing pivot names the parameters whose rows depend on one another,
// as the message of a single parameter names it: here parameter 3 is twice
// parameter 1, and parameter 2 stands apart.
TEST(NormalEquations, VanishingPivotNamesTheParametersThatDependOnOneAnother) {
  Engine_Test_State state;
  Scratch_Directory dir;
  allocate_parameters(4);
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write), 0);
  Parameter_Vector.NAMPAR(1) = "SL_asym_ph1_pat1";
  Parameter_Vector.NAMPAR(2) = "Scale_ph1_pat1";
  Parameter_Vector.NAMPAR(3) = "DL_asym_ph1_pat1";
  // Eliminating parameter 1 leaves 4 - 2 x 2/1 = 0 as the pivot of parameter 3. Parameter 2 has no
  // off-diagonal element, so its name in the report would be an error.
  const float A[3][3] = {{1.0f, 0.0f, 2.0f}, {0.0f, 3.0f, 0.0f}, {2.0f, 0.0f, 4.0f}};
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) Parameter_Vector.RJAC(i + 1, j + 1) = A[i][j];
  std::vector<float> previous(3, 0.0f);
  EXPECT_THROW(Solve_Normal_Equations(3, 1.0f, previous), Program_Stop);
  fio::close_unit(7);
  const std::string named =
      " ==> The rows of these parameters depend on one another: no.:    1 ->SL_asym_ph1_pat1, no.:    3 ->DL_asym_ph1_pat1";
  EXPECT_EQ(lines_of("x.out"), (std::vector<std::string>{" ==> Singular matrix!!, fix some parameters!", named}));
  EXPECT_EQ(Recorded_Messages.screen,
            (std::vector<std::string>{" => Singular matrix!!, fix some parameters!", named}));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Singular Matrix!!");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
}

// Each row is a run of successive cycles. After 1.0 the shift -0.9 is halved to -0.45, but -0.5,
// exactly half the size of 1.0, passes unchanged. The 0.8 that follows the halved shift is taken
// in full although the sign changes again, while 0.6 after the unhalved -0.5 becomes 0.3. Shifts
// that keep their sign are left alone, even when they grow.
TEST(NormalEquations, ShiftsThatChangeSignAreHalved) {
  struct Case {
    std::vector<float> solved;
    std::vector<float> applied;
  };
  const Case cases[] = {
      {{1.0f, -0.9f, 0.8f}, {1.0f, -0.45f, 0.8f}},
      {{-0.2f}, {-0.2f}},
      {{-0.2f, -0.3f, -0.1f}, {-0.2f, -0.3f, -0.1f}},
      {{1.0f, -0.5f, 0.6f}, {1.0f, -0.5f, 0.3f}},
  };
  Engine_Test_State state;
  allocate_parameters(2);
  for (const Case& c : cases) {
    // One vector serves the whole run because it carries the memory from cycle to cycle. Its zero
    // start means that the first shift has no sign to change.
    std::vector<float> previous(1, 0.0f);
    for (std::size_t i = 0; i < c.solved.size(); ++i) {
      // Set anew for each step, since the solution replaces the matrix by its inverse. With 1 on
      // the diagonal the undamped shift equals the right-hand side.
      Parameter_Vector.RJAC(1, 1) = 1.0f;
      Parameter_Vector.VX(1) = c.solved[i];
      ASSERT_EQ(Solve_Normal_Equations(1, 1.0f, previous), Normal_Solution::solved);
      EXPECT_FLOAT_EQ(Parameter_Vector.VX(1), c.applied[i]) << c.solved[0] << " step " << i;
    }
  }
}

TEST(BoxLimits, ItemsAreClippedAndTiedItemsMoveConsistently) {
  Engine_Test_State state;
  allocate_parameters(4);
  Parameter_Vector_Type& V = Parameter_Vector;
  // The count runs on through all the calls below and is also the index of the last entry in
  // JPOUT.
  int count = 0;
  // No limits: the shift is added, nothing recorded.
  float free_value = 1.0f;
  Apply_Shift_With_Limits(free_value, 0.5f, 1.0f, 1, count, 1.0f);
  EXPECT_EQ(free_value, 1.5f);
  EXPECT_EQ(V.IANA(1), 0);
  for (int n = 2; n <= 4; ++n) {
    V.NUMPAR(n) = 1;
    V.VLIM1(n) = 0.0f;
    V.VLIM2(n) = 1.0f;
  }
  // Clipped at the upper limit; a tied item with multiplier -1 moves by -0.1.
  float first = 0.9f, second = 0.5f;
  // 0.9 + 0.3 would be 1.2, so the item stops at 1.0 and the parameter's shift is cut to 0.1 / 1.0
  // = 0.1. The tied item then uses this reduced shift and goes to 0.4, not to the 0.2 its own
  // argument asks for.
  Apply_Shift_With_Limits(first, 0.3f, 1.0f, 2, count, 1.0f);
  Apply_Shift_With_Limits(second, -0.3f, -1.0f, 2, count, 1.0f);
  EXPECT_EQ(first, 1.0f);
  EXPECT_NEAR(V.SHF(2), 0.1f, 1e-6f);
  EXPECT_NEAR(second, 0.4f, 1e-6f);
  // Exactly on the limit is inside.
  float on_limit = 0.75f;
  // Both numbers and their sum are exact in binary, so the equality test is not at the mercy of
  // rounding. The count stays at 1 afterwards.
  Apply_Shift_With_Limits(on_limit, 0.25f, 1.0f, 3, count, 1.0f);
  EXPECT_EQ(on_limit, 1.0f);
  ASSERT_EQ(count, 1);
  // A positive entry stands for the upper limit and a negative one for the lower, as the -4 at the
  // end shows.
  EXPECT_EQ(V.JPOUT(1), 2);
  // A pair tied with multipliers 2 and 1 (VX 0.05): each moves by its
  // multiplier times the parameter's shift, also when the first is clipped.
  V.VX(4) = 0.05f;
  float a = 0.5f, b = 0.5f;
  Apply_Shift_With_Limits(a, 2.0f * 0.05f, 2.0f, 4, count, 1.0f);
  Apply_Shift_With_Limits(b, 1.0f * 0.05f, 1.0f, 4, count, 1.0f);
  EXPECT_FLOAT_EQ(a - 0.5f, 2.0f * (b - 0.5f));
  // Cleared before parameter 4 is used for a second pair, so that this pair does not depend on
  // what the first one left there.
  V.IANA(4) = 0;
  a = 0.05f;
  b = 0.5f;
  Apply_Shift_With_Limits(a, 2.0f * -0.05f, 2.0f, 4, count, 1.0f);  // clipped to 0: change -0.05
  // The first item could change by only -0.05, which with multiplier 2 is a parameter shift of
  // -0.025. This item follows with 1 x -0.025 and ends at 0.475.
  Apply_Shift_With_Limits(b, 1.0f * -0.05f, 1.0f, 4, count, 1.0f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_FLOAT_EQ(b, 0.5f - 0.025f);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(V.JPOUT(2), -4);
}

TEST(BoxLimits, ReportListsClippedParametersInOrderMet) {
  Engine_Test_State state;
  Scratch_Directory dir;
  allocate_parameters(1300);
  Parameter_Vector_Type& V = Parameter_Vector;
  V.VLIM1(12) = -0.5f;
  V.VLIM2(12) = 0.5f;
  V.VLIM1(1234) = 2.0f;
  V.VLIM2(1234) = 3.25f;
  // The sign selects the limit that is printed: 1234 takes its upper limit 3.25, and -12 the lower
  // limit of parameter 12, -0.5. The larger number stands first so that a report sorted by number
  // would fail.
  V.JPOUT(1) = 1234;
  V.JPOUT(2) = -12;
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write), 0);
  ASSERT_EQ(fio::open_unit(8, "x.sum", fio::Open_Mode::write), 0);
  Report_Out_Of_Limits(true, 2, 1300);
  fio::close_unit(7);
  fio::close_unit(8);
  // The number column is three wide and grows for 1234. The last line holds one blank, unlike the
  // empty lines before it.
  const std::vector<std::string> expected = {
      "",
      " => WARNING!! the following parameters have gone out of limits!",
      "",
      "  -> Parameter no.: 1234 Fixed to:     3.2500",
      "  -> Parameter no.:  12 Fixed to:    -0.5000",
      " ",
  };
  EXPECT_EQ(lines_of("x.out"), expected);
  EXPECT_EQ(lines_of("x.sum"), expected);
}

}  // namespace
