// The engine's solvers and small routines: complex LU against an
// independent elimination, the real LU of the existence solver, the BLAS-like
// vector steps, matrix powers against repeated products, the fractional part,
// output names and the symmetry-test limits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tlvr_fixed_text.h"

using namespace engine_test;

namespace {

// Leading dimension of the 2D arrays handed to the solvers: counted from 0, element (i, j) sits at
// i + j * ld. An n x n system therefore fills just the first n entries of each of its columns, and
// a routine that stepped by n instead would read the wrong elements for n below ld.
constexpr int ld = max_layer_types;

// Gaussian elimination with full pivoting in long double: an independent
// solution of a x = b.
std::vector<Complex> reference_solution(std::vector<std::complex<long double>> a, std::vector<std::complex<long double>> b, int n) {
  // Tracks which unknown each position stands for. Exchanging columns reorders the unknowns, so
  // the result has to be put back in order at the end.
  std::vector<int> column(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) column[static_cast<std::size_t>(i)] = i;
  // Column-major like the engine's matrices, but packed with stride n rather than ld, so the
  // caller must pass exactly n * n elements.
  auto at = [&](int i, int j) -> std::complex<long double>& { return a[static_cast<std::size_t>(i + j * n)]; };
  for (int k = 0; k < n; ++k) {
    int pr = k, pc = k;
    // The strict comparison keeps the first of equal candidates. The matrix must be nonsingular:
    // if the whole remaining block were zero, the division by at(k, k) below would have a zero
    // divisor.
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::abs(at(i, j)) > std::abs(at(pr, pc))) pr = i, pc = j;
    for (int j = 0; j < n; ++j) std::swap(at(k, j), at(pr, j));
    std::swap(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(pr)]);
    // Runs over all rows, including the finished ones above k, because the back substitution still
    // reads their entries right of the diagonal.
    for (int i = 0; i < n; ++i) std::swap(at(i, k), at(i, pc));
    std::swap(column[static_cast<std::size_t>(k)], column[static_cast<std::size_t>(pc)]);
    for (int i = k + 1; i < n; ++i) {
      // Taken before the inner loop, whose first step (j = k) overwrites at(i, k).
      const auto m = at(i, k) / at(k, k);
      for (int j = k; j < n; ++j) at(i, j) -= m * at(k, j);
      b[static_cast<std::size_t>(i)] -= m * b[static_cast<std::size_t>(k)];
    }
  }
  std::vector<std::complex<long double>> y(static_cast<std::size_t>(n));
  // Back substitution from the last row up: row i needs the y values of the rows below it, which
  // are known by then.
  for (int i = n - 1; i >= 0; --i) {
    auto s = b[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < n; ++j) s -= at(i, j) * y[static_cast<std::size_t>(j)];
    y[static_cast<std::size_t>(i)] = s / at(i, i);
  }
  std::vector<Complex> x(static_cast<std::size_t>(n));
  // Undoes the column exchanges. With column = {1, 0}, y[0] is the value of x[1] and y[1] that of
  // x[0].
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(column[static_cast<std::size_t>(i)])] = Complex(y[static_cast<std::size_t>(i)]);
  return x;
}

}  // namespace

TEST(ComplexSolver, OneByOneAndIdentity) {
  std::vector<Complex> zero = {0.0};
  std::vector<int> ipvt(1);
  // Starts at a value that neither outcome expects, so the check also shows that the routine sets
  // it.
  int info = -1;
  // A zero pivot is reported through info as its position counted from 1, hence 1 for a 1 x 1
  // zero; a successful factorisation gives 0.
  Complex_LU_Factor(zero, 1, 1, ipvt, info);
  EXPECT_EQ(info, 1);

  // A purely imaginary pivot is nonzero; a test on the real part alone would take this matrix for
  // singular.
  std::vector<Complex> one = {Complex(0.0, 2.0)};
  Complex_LU_Factor(one, 1, 1, ipvt, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipvt[0], 1);

  for (int job : {0, 1}) {
    Complex_Matrix identity;
    // Sets just the diagonal and so relies on a new Complex_Matrix being zero elsewhere.
    for (int i = 1; i <= 4; ++i) identity(i, i) = 1.0;
    std::array<int, ld> pivots{};
    Complex_LU_Factor(identity.data, ld, 4, pivots, info);
    ASSERT_EQ(info, 0);
    std::vector<Complex> b = {{1, 2}, {-3, 0.5}, {0, 0}, {7, -1}};
    // A copy, since the solver replaces the right-hand side by the solution. The identity equals
    // its conjugate transpose, so both jobs must return b itself, bit for bit.
    const auto expected = b;
    Complex_LU_Solve(identity.data, ld, 4, pivots, b, job);
    EXPECT_EQ(b, expected) << "job " << job;
  }
}

TEST(ComplexSolver, RandomSystemsMatchAnIndependentElimination) {
  std::mt19937 random(20150101);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  // Goes up to the full size, where the system fills the leading dimension and no unused rows
  // remain below it.
  for (int n = 1; n <= max_layer_types; ++n)
    for (int job : {0, 1}) {
      Complex_Matrix a;
      std::vector<std::complex<long double>> dense(static_cast<std::size_t>(n * n)), rhs(static_cast<std::size_t>(n));
      std::vector<Complex> b(static_cast<std::size_t>(n));
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) a(i, j) = Complex(value(random), value(random));
      for (int i = 1; i <= n; ++i) b[static_cast<std::size_t>(i - 1)] = Complex(value(random), value(random));
      // job 1 solves conj(a)^T x = b.
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
          dense[static_cast<std::size_t>((i - 1) + (j - 1) * n)] = job == 0 ? a(i, j) : std::conj(a(j, i));
      for (int i = 0; i < n; ++i) rhs[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)];
      // Solved from the dense copy before the factorisation overwrites a.
      const std::vector<Complex> expected = reference_solution(dense, rhs, n);

      std::array<int, ld> ipvt{};
      int info = -1;
      Complex_LU_Factor(a.data, ld, n, ipvt, info);
      ASSERT_EQ(info, 0) << n;
      // Pivots are row numbers counted from 1. The last step has no row left below it to exchange
      // with, so its pivot is n.
      EXPECT_EQ(ipvt[static_cast<std::size_t>(n - 1)], n);
      Complex_LU_Solve(a.data, ld, n, ipvt, b, job);
      for (int i = 0; i < n; ++i)
        EXPECT_LT(std::abs(b[static_cast<std::size_t>(i)] - expected[static_cast<std::size_t>(i)]),
                  1e-10 * (1.0 + std::abs(expected[static_cast<std::size_t>(i)])))
            << "n " << n << " job " << job << " i " << i;
    }
}

TEST(ComplexSolver, PivotIsTheFirstOfTheLargestAbsRePlusAbsIm) {
  // |3| + |0| equals |1| + |2|: the first of equals (row 1) stays; the larger
  // |Re| + |Im| of row 3 wins over a larger modulus in row 2.
  Complex_Matrix a;
  a(1, 1) = 3.0;
  a(2, 1) = Complex(1.0, 2.0);
  // The second column plays no part in the first pivot choice. It keeps the matrix regular: 3 * 1
  // - 1 * (1 + 2i) = 2 - 2i.
  a(1, 2) = 1.0;
  a(2, 2) = 1.0;
  std::array<int, ld> ipvt{};
  int info = 0;
  Complex_LU_Factor(a.data, ld, 2, ipvt, info);
  EXPECT_EQ(ipvt[0], 1);

  Complex_Matrix b;
  b(1, 1) = 1.0;
  b(2, 1) = Complex(2.2, 0.0);         // modulus 2.2, size 2.2
  b(3, 1) = Complex(1.6, 1.6);         // modulus 2.26, size 3.2
  // Adds 1 at (1, 2), (2, 3) and (3, 3): the column index is i + 1 for the first two rows and i
  // for the last. Column 1, where the pivot is chosen, stays as set above.
  for (int i = 1; i <= 3; ++i) b(i, i + (i < 3 ? 1 : 0)) += 1.0;
  b(3, 3) = 1.0;
  Complex_LU_Factor(b.data, ld, 3, ipvt, info);
  EXPECT_EQ(ipvt[0], 3);
}

TEST(ComplexVectors, StridesAndEmptyLengths) {
  std::vector<Complex> x = {{1, 1}, {9, 9}, {2, 0}, {9, 9}, {0, -3}};
  std::vector<Complex> y = {{1, 0}, {1, 0}, {1, 0}};
  // Adds i * x to y, taking x[0], x[2] and x[4]; the nines lie between the strides and would show
  // up if touched. Worked through: 1 + i(1 + i) = i, 1 + i * 2 = 1 + 2i, 1 + i(-3i) = 4.
  Complex_Axpy(3, Complex(0, 1), x, 2, y, 1);
  EXPECT_EQ(y, (std::vector<Complex>{{0, 1}, {1, 2}, {4, 0}}));
  const auto before = y;
  // A length of zero and a factor of zero must both leave y exactly as it was.
  Complex_Axpy(0, Complex(1, 0), x, 1, y, 1);
  Complex_Axpy(3, Complex(0, 0), x, 1, y, 1);
  EXPECT_EQ(y, before);

  // The first vector is the conjugated one: (1 - i) * i + 2 * (1 + 2i) = 3 + 5i. Conjugating the
  // second instead would give 3 - 5i.
  EXPECT_EQ(Complex_Dot_Conjugate(2, x, 2, y, 1), std::conj(Complex(1, 1)) * Complex(0, 1) + 2.0 * Complex(1, 2));
  EXPECT_EQ(Complex_Dot_Conjugate(0, x, 1, y, 1), Complex(0, 0));

  std::vector<Complex> s = {{1, 0}, {5, 5}, {0, 2}};
  // The count is of elements visited, not of array length: two elements at stride 2 are s[0] and
  // s[2], and 5 + 5i between them is kept.
  Complex_Scale(2, Complex(0, 1), s, 2);
  EXPECT_EQ(s, (std::vector<Complex>{{0, 1}, {5, 5}, {-2, 0}}));

  // The result counts visited elements from 1, which leaves 0 free to mean an empty vector. At
  // stride 2 the largest element, x[4], is therefore number 3 and not 5.
  EXPECT_EQ(Complex_Max_Index(0, x, 1), 0);
  EXPECT_EQ(Complex_Max_Index(1, x, 1), 1);
  EXPECT_EQ(Complex_Max_Index(3, x, 2), 3) << "|0| + |-3| beats |2| + |0| and |1| + |1|";
  // All three have |Re| + |Im| = 2, so the first is returned. Compared by modulus (1.41, 2, 2) the
  // answer would be 2.
  const std::vector<Complex> ties = {{1, 1}, {2, 0}, {0, 2}};
  EXPECT_EQ(Complex_Max_Index(3, ties, 1), 1);
}

TEST(FractionalPart, FoldsIntoTheUnitInterval) {
  struct Case {
    double x, expected;
  };
  // Negative values fold upwards, -0.25 to 0.75. Values very close to an integer snap to 0 from
  // either side: 2.999995 does not stay 0.999995, nor does -0.000001 become 0.999999, while 0.9999
  // is far enough from 1 to be kept.
  for (const Case& c : {Case{2.25, 0.25}, Case{-0.25, 0.75}, Case{2.999995, 0.0}, Case{-2.25, 0.75},
                        Case{0.0, 0.0}, Case{-0.000001, 0.0}, Case{0.9999, 0.9999}})
    EXPECT_NEAR(Fractional_Part(c.x), c.expected, 1e-12) << c.x;
}

TEST(RealLu, ExistenceSolverCases) {
  std::array<double, ld * ld> a{};
  std::array<int, ld> indx{};
  double d = 0.0;

  // Second row twice the first: the last pivot is exactly 0 and becomes 1e-20.
  a[0] = 1.0, a[1] = 2.0, a[ld] = 2.0, a[ld + 1] = 4.0;
  // The remainder is exact whichever row is the pivot, 4 - 2 * 2 or 2 - 0.5 * 4. A singular matrix
  // thus still counts as factored, and true does not mean that the system was regular.
  EXPECT_TRUE(LUDCMP(a, 2, ld, indx, d));
  EXPECT_EQ(a[ld + 1], 1.0e-20);

  // The factors replaced the matrix in place, so it is cleared before reuse.
  a.fill(0.0);
  for (int i = 0; i < 5; ++i) a[static_cast<std::size_t>(i + i * ld)] = 1.0;
  EXPECT_TRUE(LUDCMP(a, 5, ld, indx, d));
  // No row is exchanged, so each pivot names its own row, counted from 1, and the sign d stays +1.
  EXPECT_EQ((std::vector<int>(indx.begin(), indx.begin() + 5)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(d, 1.0);

  // A 3 x 3 system with an exchange, solved through the leading dimension 20.
  a.fill(0.0);
  // The zero in the corner makes an exchange unavoidable, so the right-hand side has to be
  // permuted through indx as well. By rows: 2 * 2 + 3 = 7, 1 + 2 + 3 = 6, 2 * 1 + 2 = 4.
  const double rows[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[static_cast<std::size_t>(i + j * ld)] = rows[i][j];
  std::array<double, ld> b{7, 6, 4};  // x = (1, 2, 3)
  ASSERT_TRUE(LUDCMP(a, 3, ld, indx, d));
  Lu_Back_Substitute(a, b, indx, 3, ld);
  EXPECT_NEAR(b[0], 1.0, 1e-14);
  EXPECT_NEAR(b[1], 2.0, 1e-14);
  EXPECT_NEAR(b[2], 3.0, 1e-14);

  // Size 101 is over the routine's limit and is refused with a message, although the arrays passed
  // are large enough. Size 0 has nothing to factor and succeeds.
  std::vector<double> big(101 * 101);
  std::vector<int> big_indx(101);
  std::string out = captured([&] { EXPECT_FALSE(LUDCMP(big, 101, 101, big_indx, d)); });
  EXPECT_EQ(out, "Matrix too large for LUDCMP\n");
  EXPECT_TRUE(LUDCMP(big, 0, 101, big_indx, d));
}

TEST(LayerMatrices, PowerIsTheProductOfRepeatedSquares) {
  auto e = model(3, 1, 1, 1, 90);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-0.6, 0.6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) e->stacking_matrix(i, j) = Complex(value(random), value(random));
  // Chosen by their bits: 0 must give the identity, 13 = 8 + 4 + 1 skips one square, and 1023 has
  // its ten low bits set, so each square from the first to the 512th power is used.
  for (int power : {0, 1, 2, 5, 13, 1023}) {
    // Must come before Complex_Matrix_Power, which takes no exponent of its own and works from
    // what BINPOW left in the model.
    ASSERT_TRUE(BINPOW(*e, static_cast<float>(power)));
    Complex_Matrix result;
    Complex_Matrix_Power(*e, result);
    Complex_Matrix expected;
    for (int i = 1; i <= 3; ++i) expected(i, i) = 1.0;
    // The stacking matrix serves both sides of the comparison and the later powers too, so raising
    // it must leave it unchanged.
    for (int m = 0; m < power; ++m) Complex_Matrix_Multiply(expected, e->stacking_matrix, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_LT(std::abs(result(i, j) - expected(i, j)), 1e-12 * (1.0 + std::abs(expected(i, j)))) << power;
  }
  Complex_Matrix square;
  Complex_Matrix_Square(square, e->stacking_matrix, 3);
  Complex_Matrix product = e->stacking_matrix;
  Complex_Matrix_Multiply(product, e->stacking_matrix, 3);
  // Exact equality over the whole arrays: squaring must round as the general product does, and
  // elements outside the 3 x 3 block count as well.
  EXPECT_EQ(square.data, product.data);
}

TEST(OutputNames, StemAndExtension) {
  struct Case {
    std::string input, extension, expected;
  };
  const std::string forty(40, 'x');
  // The stem ends at the first dot, as a.b.c shows. Without a dot it ends at the first blank, so
  // "my run" gives "my" while "my run.flts" keeps both words. It is cut to 30 characters, and
  // trailing blanks of the extension are dropped.
  for (const Case& c : {Case{"sample.flts", "str", "sample.str"}, Case{forty, "str", std::string(30, 'x') + ".str"},
                        Case{"my run", "str", "my.str"}, Case{"my run.flts", "str", "my run.str"}, Case{"a.b.c", "sadp", "a.sadp"},
                        Case{"sample", "out  ", "sample.out"}}) {
    const std::string out = Make_Output_Name(c.input, static_cast<int>(c.input.size()), 80, c.extension,
                                             static_cast<int>(c.extension.size()));
    // The name comes back filled to the requested width, which is why it is trimmed before the
    // comparison.
    EXPECT_EQ(out.size(), 80u);
    EXPECT_EQ(tlvr::text::trimmed(out), c.expected) << c.input;
  }
  EXPECT_EQ(Make_Output_Name("sample.flts", 11, 8, "str", 3), "sample.s") << "cut to the output field";
}

TEST(NameLength, UpToTheFirstBlank) {
  EXPECT_EQ(Name_Length("data.sfc   ", 11), 8);
  // The second argument is an upper limit and may exceed the text: the count also stops at the end
  // of the string, and an empty name has length 0.
  EXPECT_EQ(Name_Length("6/MMM", 12), 5);
  EXPECT_EQ(Name_Length("ab cd", 5), 2);
  EXPECT_EQ(Name_Length("abcdef", 4), 4);
  EXPECT_EQ(Name_Length("", 12), 0);
}

TEST(SymmetryTestLimits, HalvesTheWavelengthOnlyForSmallAngles) {
  auto e = model(1, 2.5, 2.5, 6.0, 90);
  // Needed first, because the index limits are worked out from the reciprocal metric.
  Reciprocal_Constants(*e);
  e->symmetry_test_max_2theta = std::numbers::pi / 4.0;
  Symmetry_Test_Limits(*e);
  // q = 2 sin(pi/8) = 0.765; 0.765 / (1.5406 / 2.5) = 1.24 -> halved once.
  EXPECT_DOUBLE_EQ(e->wavelength, 1.5406 / 2);
  // After the halving, 0.765 / 0.7703 * 2.5 = 2.48, cut to 2. Along l the same reach gives 0.765 /
  // 0.7703 * 6 = 5.96, cut to 5.
  EXPECT_EQ(e->symmetry_test_h_max, 2);
  EXPECT_EQ(e->symmetry_test_k_max, 2);
  EXPECT_DOUBLE_EQ(e->symmetry_test_l_max, 5.0);

  // The previous call left the wavelength halved, so it is set again.
  e->wavelength = 1.5406;
  e->symmetry_test_max_2theta = 0.01;
  Symmetry_Test_Limits(*e);
  EXPECT_GT(e->symmetry_test_h_max, 1);
  EXPECT_GT(e->symmetry_test_k_max, 1);
  // Six halvings bring h to 0.01 / (1.5406 / 64) * 2.5 = 1.04, which cuts to 1 and is not enough;
  // the seventh gives 2.08.
  EXPECT_LT(e->wavelength, 1.5406 / 64) << "halved until both limits exceed 1";

  e->wavelength = 0.1;
  e->symmetry_test_max_2theta = std::numbers::pi / 2.0;
  Symmetry_Test_Limits(*e);
  EXPECT_DOUBLE_EQ(e->wavelength, 0.1);
  // The reach would be 1.414 / 0.1 * 2.5 = 35 along h and 85 along l; both are capped at 10. The
  // limits exceed 1 from the start, so the wavelength is not touched.
  EXPECT_EQ(e->symmetry_test_h_max, 10);
  EXPECT_DOUBLE_EQ(e->symmetry_test_l_max, 10.0);
}
