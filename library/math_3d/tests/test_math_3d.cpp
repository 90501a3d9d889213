// 3-D vector and tensor algebra: products, determinants, inverses, rotations,
// lengths and coordinate conversions.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"  // pi

using namespace tlvr::math_3d;

namespace {

// Row-by-column product a b. Factor order matters, so the inverse test calls it both ways round to
// check a right and a left inverse.
template <class T>
Mat3<T> product(const Mat3<T>& a, const Mat3<T>& b) {
  // Must start at zero because the loop accumulates with +=.
  Mat3<T> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// The tolerance is absolute, which suits products whose elements are of order one; scales must be
// divided out before calling it.
template <class T>
void expect_identity(const Mat3<T>& m, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, tol) << "element " << i << "," << j;
}

// Reads the shared error text left by the last call and trims it, so the tests can compare it with
// plain literals.
std::string message() { return std::string(tlvr::text::trimmed(math3d_error_message)); }

}  // namespace

TEST(Math3dState, ToleranceSetAndRestored) {
  // Also checks that no earlier test in the same process left the shared tolerance changed.
  EXPECT_EQ(eps, 1.0e-5f);
  set_eps(1.0e-3f);
  EXPECT_EQ(eps, 1.0e-3f);
  // The tolerance is global state: left at 1e-3, it would widen the dead zones that the coordinate
  // tests rely on.
  set_eps_default();
  EXPECT_EQ(eps, 1.0e-5f);
}

TEST(Math3dState, InitialiserClearsFlagAndMessage) {
  Mat3<float> b{};
  int ifail = 0;
  // Inverting a zero matrix raises the flag and the text first. The ASSERT then stops the test if
  // there is nothing to clear, as the checks after it would prove nothing.
  matrix_inverse(Mat3<float>{}, b, ifail);
  ASSERT_TRUE(math3d_error);
  init_err_math3d();
  EXPECT_FALSE(math3d_error);
  EXPECT_TRUE(message().empty());
}

TEST(Math3dProducts, CrossProductIsOrthogonalAndAntisymmetric) {
  const Vec3<double> u{1.5, -2.0, 0.25}, v{0.5, 3.0, -4.0};
  // Here w = (8 - 0.75, 0.125 + 6, 4.5 + 1) = (7.25, 6.125, 5.5), and w.u = 10.875 - 12.25 + 1.375
  // = 0.
  const Vec3<double> w = cross_product_dp(u, v);
  EXPECT_NEAR(dot(w, u), 0.0, 1e-12);
  EXPECT_NEAR(dot(w, v), 0.0, 1e-12);
  const Vec3<double> minus = cross_product_dp(v, u);
  // Exact comparison is justified: the components are short binary fractions, so neither product
  // rounds and swapping the factors only flips signs.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], -minus[i]);
  // |u x v|^2 = |u|^2 |v|^2 - (u.v)^2 (Lagrange's identity).
  EXPECT_NEAR(dot(w, w), dot(u, u) * dot(v, v) - dot(u, v) * dot(u, v), 1e-10);
}

TEST(Math3dProducts, CrossProductOfBasisVectorsAllTypes) {
  // The cyclic rules x × y = z, y × z = x and z × x = y each exercise a different component, so a
  // swapped index or sign in one of them shows up.
  EXPECT_EQ(cross_product_in({1, 0, 0}, {0, 1, 0}), (Vec3<int>{0, 0, 1}));
  EXPECT_EQ(cross_product_in({0, 1, 0}, {0, 0, 1}), (Vec3<int>{1, 0, 0}));
  EXPECT_EQ(cross_product_sp({0, 0, 1}, {1, 0, 0}), (Vec3<float>{0, 1, 0}));
  // Component by component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_EQ(cross_product_in({1, 2, 3}, {4, 5, 6}), (Vec3<int>{-3, 6, -3}));
}

TEST(Math3dProducts, ComplexMembersDoNotConjugate) {
  using C = std::complex<double>;
  const C i1{0.0, 1.0};
  // (i,0,0) x (0,i,0) = (0,0,i*i) = (0,0,-1); a conjugating product would give +1.
  const Vec3<C> w = cross_product_cmpl_dp(Vec3<C>{i1, C{}, C{}}, Vec3<C>{C{}, i1, C{}});
  EXPECT_EQ(w[2], C(-1.0, 0.0));
  using F = std::complex<float>;
  const Mat3<F> t = tensor_product_cmpl_sp(Vec3<F>{F(0, 1), F(), F()}, Vec3<F>{F(0, 1), F(), F()});
  EXPECT_EQ(t[0][0], F(-1.0f, 0.0f));
  const Mat3<C> m = mat_cross_cmpl_dp({C{1, 1}, C{2, 0}, C{0, 3}});
  // Element (1,0) is minus the third component. With v_z = 3i that is -3i; a conjugated component
  // would give +3i.
  EXPECT_EQ(m[1][0], -C(0, 3));
  EXPECT_EQ(cross_product_cmpl_sp(Vec3<F>{F(1, 0), F(), F()}, Vec3<F>{F(), F(1, 0), F()})[2], F(1, 0));
}

TEST(Math3dProducts, TensorProductElements) {
  const Mat3<int> t = tensor_product_in({1, 2, 3}, {4, 5, 6});
  // Element (i,j) is u[i] * v[j] with u = i + 1 and v = j + 4, for example t[1][2] = 2 * 6 = 12.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t[i][j], (i + 1) * (j + 4));
  // A one-sided pair tells the tensor product from its transpose: only row 0, column 1 may be
  // non-zero.
  const Mat3<double> td = tensor_product_dp({1, 0, 0}, {0, 2, 0});
  EXPECT_EQ(td[0][1], 2.0);
  EXPECT_EQ(td[1][0], 0.0);
}

TEST(Math3dProducts, CrossMatrixGivesWCrossV) {
  // M(v) w = w x v for every type.
  EXPECT_EQ(times(mat_cross_dp({1, 2, 3}), Vec3<double>{4, 5, 6}), (Vec3<double>{3, -6, 3}));
  // The matrix is built from the second factor of the cross product, hence the swapped arguments:
  // (4,5,6) × (1,2,3) = (15 - 12, 6 - 12, 8 - 5) = (3, -6, 3).
  EXPECT_EQ(times(mat_cross_in({1, 2, 3}), Vec3<int>{4, 5, 6}), cross_product_in({4, 5, 6}, {1, 2, 3}));
  const Vec3<float> v{0.5f, -1.0f, 2.0f}, w{3.0f, 0.25f, -1.0f};
  const Vec3<float> mw = times(mat_cross_sp(v), w), wv = cross_product_sp(w, v);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mw[i], wv[i]);
  const Mat3<float> m = mat_cross_sp(v);
  // A cross-product matrix is antisymmetric, so its diagonal is zero and mirrored elements differ
  // only in sign.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m[i][i], 0.0f);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], -m[j][i]);
  }
}

TEST(Math3dDeterminants, KnownMatrices) {
  struct Case {
    Mat3<int> a;
    int det;
  };
  // The last matrix, expanded along its first row, gives 2*(2*2 - 1) + 1*(-1*2 - 0) = 6 - 2 = 4.
  const Case cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},
      {{{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}}, 24},
      {{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}, -1},     // a row exchange
      {{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, 0},      // dependent rows
      {{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, 1},      // three-fold about [111]
      {{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, -1}}}, -1},  // hexagonal -3
      {{{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(determ_a_i(c.a), c.det);
    // The same matrix passed as three rows must agree with the array form, which ties the two
    // argument layouts together.
    EXPECT_EQ(determ_v_i(c.a[0], c.a[1], c.a[2]), c.det);
    // Small integers convert to float exactly, so the real routines see the very same matrices.
    Mat3<float> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(c.a[i][j]);
    EXPECT_FLOAT_EQ(determ_a_r(r), static_cast<float>(c.det));
    EXPECT_FLOAT_EQ(determ_v_r(r[0], r[1], r[2]), static_cast<float>(c.det));
  }
}

TEST(Math3dInverses, InverseUndoes) {
  // The determinant is 9 + 1.5 - 0.375 = 10.125, far from singular, so the tight tolerances below
  // measure rounding alone.
  const Mat3<double> a{{{2.0, 1.0, 0.5}, {-1.0, 3.0, 0.0}, {0.25, 0.0, 1.5}}};
  expect_identity(product(a, invert_dp(a)), 1e-14);
  expect_identity(product(invert_dp(a), a), 1e-14);
  // Every element is a short binary fraction and survives the narrowing unchanged; the looser 1e-6
  // covers single-precision arithmetic only.
  Mat3<float> af{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) af[i][j] = static_cast<float>(a[i][j]);
  expect_identity(product(af, invert_sp(af)), 1e-6);
  Mat3<float> b{};
  // Starts at a value that means neither success nor failure here, so the 0 expected below must
  // have been written by the call.
  int ifail = -1;
  matrix_inverse(af, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(math3d_error);
  expect_identity(product(b, af), 1e-6);
}

TEST(Math3dInverses, SingularGivesZeroMatrixAndTheErrorState) {
  // Clears any state left by another test, so the flag seen below comes from invert_sp.
  init_err_math3d();
  const Mat3<float> zero{};
  EXPECT_EQ(invert_sp(zero), zero);
  EXPECT_TRUE(math3d_error);
  // Compared character for character: the library's text and this literal have to change together.
  EXPECT_EQ(message(), "Singular Matrix: inversion imposible");
  EXPECT_EQ(invert_dp(Mat3<double>{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}), Mat3<double>{});
  EXPECT_TRUE(math3d_error);
  // A tiny but normal determinant is still inverted, and the state cleared.
  const Mat3<double> tiny{{{1e-110, 0, 0}, {0, 1e-110, 0}, {0, 0, 1e-80}}};
  // The determinant is 1e-110 * 1e-110 * 1e-80 = 1e-300, still above the smallest normal double
  // (about 2.2e-308). The allowance of 1e66 on 1e80 is a relative 1e-14.
  EXPECT_NEAR(invert_dp(tiny)[2][2], 1e80, 1e66);
  // The flag was set by the singular case above, so a successful inversion clears it without a
  // call to init_err_math3d.
  EXPECT_FALSE(math3d_error);
}

TEST(Math3dInverses, MatrixInverseSingularThreshold) {
  // Rank 2: singular, the adjugate comes back undivided.
  const Mat3<float> dependent{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}};
  Mat3<float> b{};
  int ifail = 0;
  matrix_inverse(dependent, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(math3d_error);
  EXPECT_EQ(message(), "Singular Matrix: inversion imposible");
  // Adjugate elements: (0,0) is 4*1 - 6*0 = 4 and (0,1) is -(2*1 - 3*0) = -2. The invert functions
  // differ here: they return a zero matrix when singular.
  EXPECT_FLOAT_EQ(b[0][0], 4.0f);
  EXPECT_FLOAT_EQ(b[0][1], -2.0f);
  // det 1.0e-21 of a well-conditioned matrix: inverted, and the error state
  // is cleared on entry.
  const Mat3<float> small{{{1e-7f, 0, 0}, {0, 1e-7f, 0}, {0, 0, 1e-7f}}};
  // ifail still holds 1 from the call above, so the 0 expected next shows that success resets it.
  matrix_inverse(small, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(math3d_error);
  EXPECT_FLOAT_EQ(b[0][0], 1e7f);
  EXPECT_FLOAT_EQ(b[2][2], 1e7f);
}

// The three inversions over scales up to the edges of each precision, rows
// of very different scales, matrices singular within rounding and one whose
// conditioning is regular in double but not in single. Expected inverses:
// the exact inverse of the integer matrix M3 (det 18) by
// scripts/generate_numerics_reference_values.py, divided by the scales.
TEST(Math3dInverses, SingularityJudgedRelativeToTheScaleOfEachRow) {
  // det = 2*(3*4 - 1) - 1*(1*4 - 0) = 22 - 4 = 18, so inverse element (0,0) is 11/18 = 0.6111.
  const Mat3<double> m3{{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}};
  const Mat3<double> m3_inverse{{{0.61111111111111116, -0.22222222222222221, 0.055555555555555552},
                                 {-0.22222222222222221, 0.44444444444444442, -0.1111111111111111},
                                 {0.055555555555555552, -0.1111111111111111, 0.27777777777777779}}};
  // The two precisions carry separate expectations because both the exponent range and the
  // rounding threshold differ: a scale of 1e-160 is ordinary in double and zero in single.
  struct Case {
    const char* what;
    Mat3<double> m;            // exact integer (or binary) matrix
    std::array<double, 3> row_scale;  // a = diag(row_scale) m
    bool singular_dp, singular_sp;
  };
  // 1 + 2^-20 is exact in both precisions, so the differing verdicts come from the singularity
  // threshold and not from rounding of the input. In single, 2^-20 is only 8 units in the last
  // place of 1.
  const double tiny = std::ldexp(1.0, -20);
  // At scale 1e-36 the raw determinant, 18e-108, underflows in single, yet the inverse of about
  // 1e36 fits and is expected. A test on the bare determinant would therefore fail. At 1e-39 the
  // inverse would reach about 1e38 to 1e39, past the single maximum of 3.4e38 for its larger
  // elements, and the case counts as singular.
  const std::vector<Case> cases = {
      {"unit scale", m3, {1, 1, 1}, false, false},
      {"scale 1e-160", m3, {1e-160, 1e-160, 1e-160}, false, true},
      {"scale 1e160", m3, {1e160, 1e160, 1e160}, false, true},
      {"scale 1e-300", m3, {1e-300, 1e-300, 1e-300}, false, true},
      {"scale 1e-36", m3, {1e-36, 1e-36, 1e-36}, false, false},
      {"scale 1e36", m3, {1e36, 1e36, 1e36}, false, false},
      {"scale 1e-39, inverse beyond single", m3, {1e-39, 1e-39, 1e-39}, false, true},
      {"scale 1e-310, inverse beyond double", m3, {1e-310, 1e-310, 1e-310}, true, true},
      {"rows 1e-150, 1, 1e150", m3, {1e-150, 1, 1e150}, false, true},
      {"rows 1e-18, 1, 1e18", m3, {1e-18, 1, 1e18}, false, false},
      {"row 3 = row 1", {{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}}, {1, 1, 1}, true, true},
      {"row 3 = row 1 at 1e-160", {{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}}, {1e-160, 1e-160, 1e-160}, true, true},
      {"tenths, singular within rounding", {{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}}, {1, 1, 1}, true,
       true},
      {"rank 1", {{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}}, {1, 1, 1}, true, true},
      {"pivot 2^-20: regular in double only", {{{1, 1, 0}, {1, 1 + tiny, 0}, {0, 0, 1}}}, {1, 1, 1}, false, true},
  };
  // Multiplies row i by its scale, forming a = D M while c.m keeps the unscaled matrix for the
  // later checks.
  auto scaled = [](const Case& c) {
    Mat3<double> a{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = c.row_scale[i] * c.m[i][j];
    return a;
  };
  for (const Case& c : cases) {
    const Mat3<double> a = scaled(c);
    const Mat3<double> b = invert_dp(a);
    EXPECT_EQ(math3d_error, c.singular_dp) << c.what;
    if (c.singular_dp) {
      EXPECT_EQ(b, Mat3<double>{}) << c.what;
    } else if (c.m == m3) {
      // inverse(D M) = inverse(M) inverse(D): column j carries 1/row_scale(j).
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(b[i][j] * c.row_scale[j], m3_inverse[i][j], 4e-15) << c.what << " " << i << "," << j;
    } else {
      // Multiplying column j of the inverse by row_scale[j] turns inverse(M) inverse(D) back into
      // inverse(M), so the product with M is the identity. Only the 2^-20 case gets here; its
      // inverse has elements near 1e6, which magnifies rounding and calls for the wider 1e-9.
      expect_identity(product(c.m, [&] {
        Mat3<double> r = b;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) r[i][j] *= c.row_scale[j];
        return r;
      }()), 1e-9);
    }

    Mat3<float> af{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) af[i][j] = static_cast<float>(a[i][j]);
    // Scales beyond single precision come in as 0 or infinity: singular.
    const Mat3<float> bf = invert_sp(af);
    EXPECT_EQ(math3d_error, c.singular_sp) << c.what << " single";
    Mat3<float> bm{};
    int ifail = -1;
    matrix_inverse(af, bm, ifail);
    // When singular, only the status of matrix_inverse is checked: its output is then not a zero
    // matrix as that of invert_sp is.
    EXPECT_EQ(ifail, c.singular_sp ? 1 : 0) << c.what;
    EXPECT_EQ(math3d_error, c.singular_sp) << c.what;
    if (c.singular_sp) {
      EXPECT_EQ(bf, Mat3<float>{}) << c.what;
    } else if (c.m == m3) {
      // No further branch is needed for other regular matrices, since every case not built on m3
      // is singular in single precision.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double want = m3_inverse[i][j];
          EXPECT_NEAR(bf[i][j] * c.row_scale[j], want, 1e-6) << c.what << " single " << i << "," << j;
          EXPECT_NEAR(bm[i][j] * c.row_scale[j], want, 1e-6) << c.what << " matrix_inverse " << i << "," << j;
        }
    }
  }
}

TEST(Math3dRotations, QuarterTurnsAboutEachAxis) {
  struct Case {
    // A function pointer lets one table drive all three rotations; angles are in degrees.
    Vec3<float> (*rotate)(const Vec3<float>&, float);
    Vec3<float> x;
    float angle;
    Vec3<float> expected;
  };
  // Positive angles follow the right-hand rule: x goes to y about z, y to z about x, and z to x
  // about y. About y, therefore, x goes to -z.
  const Case cases[] = {
      {rotate_oz, {1, 0, 0}, 90, {0, 1, 0}},   {rotate_oz, {0, 1, 0}, 90, {-1, 0, 0}},
      {rotate_ox, {0, 1, 0}, 90, {0, 0, 1}},   {rotate_ox, {0, 0, 1}, 90, {0, -1, 0}},
      {rotate_oy, {0, 0, 1}, 90, {1, 0, 0}},   {rotate_oy, {1, 0, 0}, 90, {0, 0, -1}},
      {rotate_oz, {1, 0, 0}, -90, {0, -1, 0}}, {rotate_ox, {0, 1, 0}, 180, {0, -1, 0}},
      {rotate_oy, {2, 3, 4}, 360, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    const Vec3<float> r = c.rotate(c.x, c.angle);
    // The tolerance is absolute because many expected components are 0, where single-precision
    // sines and cosines leave small remainders.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.expected[i], 1e-6f) << "angle " << c.angle << " component " << i;
  }
}

TEST(Math3dRotations, PreserveNormAndComposeAngles) {
  const Vec3<float> x{0.3f, -1.2f, 2.5f};
  for (auto rotate : {rotate_ox, rotate_oy, rotate_oz}) {
    for (float angle : {17.0f, 120.0f, -63.5f}) {
      const Vec3<float> r = rotate(x, angle);
      // The squared length is 0.09 + 1.44 + 6.25 = 7.78, so 1e-5 allows a relative error of about
      // 1.3e-6.
      EXPECT_NEAR(dot(r, r), dot(x, x), 1e-5f);
      // Two rotations add their angles, and the inverse angle undoes.
      const Vec3<float> twice = rotate(r, 30.0f), direct = rotate(x, angle + 30.0f);
      const Vec3<float> back = rotate(r, -angle);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(twice[i], direct[i], 1e-5f);
        EXPECT_NEAR(back[i], x[i], 1e-5f);
      }
    }
  }
}

TEST(Math3dLengths, LengthInCrystalBasis) {
  // Hexagonal basis a = b = 2, c = 5 with gamma = 120 degrees: the vector
  // (1, 1, 0) has length a and (1, -1, 0) has length a sqrt(3).
  const float a = 2.0f, c = 5.0f;
  // The basis vectors are the columns, b being (-1, sqrt(3), 0). Then (1,1,0) maps to (1, sqrt(3),
  // 0), of length 2, and (1,-1,0) to (3, -sqrt(3), 0), of length sqrt(12).
  const Mat3<float> m{{{a, -a / 2, 0}, {0, a * std::sqrt(3.0f) / 2, 0}, {0, 0, c}}};
  EXPECT_NEAR(veclength(m, {1, 1, 0}), a, 1e-6f);
  EXPECT_NEAR(veclength(m, {1, -1, 0}), a * std::sqrt(3.0f), 1e-5f);
  EXPECT_NEAR(veclength(m, {0, 0, 1}), c, 1e-6f);
  EXPECT_FLOAT_EQ(veclength(m, {0, 0, 0}), 0.0f);
  // Bases and vectors from 2^-70 to 2^70: no square under- or overflows.
  for (const int e : {-70, -30, 30, 70}) {
    // Scaling by a power of two is exact, so the length must scale exactly too. Squaring 2^70
    // directly would give 2^140, above the single-precision limit of 2^128.
    Mat3<float> big = m;
    for (auto& row : big)
      for (float& x : row) x = std::ldexp(x, e);
    EXPECT_FLOAT_EQ(veclength(big, {1, -1, 0}), std::ldexp(a * std::sqrt(3.0f), e)) << "2^" << e;
    // The same stress, with the extreme value in the vector instead of the basis.
    EXPECT_FLOAT_EQ(veclength(m, {0, 0, std::ldexp(1.0f, e)}), std::ldexp(c, e)) << "2^" << e;
  }
}

TEST(Math3dCoordinates, CylindricalRoundTripAndDeadZone) {
  Vec3<double> xo{};
  // Degrees give x = 2 cos 30 = sqrt(3) and y = 2 sin 30 = 1. The unit letter is used in both
  // cases in this test, "D" here and "d" below.
  get_cart_from_cylin_dp(2.0, 30.0, -1.0, xo, "D");
  EXPECT_NEAR(xo[0], std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(xo[1], 1.0, 1e-14);
  EXPECT_EQ(xo[2], -1.0);
  double rho = 0, phi = 0, zeta = 0;
  get_cylindr_coord_dp(xo, rho, phi, zeta, "d");
  EXPECT_NEAR(rho, 2.0, 1e-14);
  EXPECT_NEAR(phi, 30.0, 1e-12);
  EXPECT_EQ(zeta, -1.0);
  get_cylindr_coord_dp({-1.0, 0.0, 0.0}, rho, phi, zeta);  // radians
  EXPECT_NEAR(phi, tlvr::math_general::pi, 1e-15);

  get_cylindr_coord_dp({0, 0, 5}, rho, phi, zeta);
  EXPECT_EQ(rho, 0.0);
  EXPECT_EQ(phi, 0.0);
  EXPECT_EQ(zeta, 5.0);
  // Both components lie below the default tolerance of 1e-5, so the azimuth is set to 0 instead of
  // atan2(2, 1) = 1.107, while rho keeps its real value.
  get_cylindr_coord_dp({1.0e-6, 2.0e-6, 0}, rho, phi, zeta);
  EXPECT_EQ(phi, 0.0);
  EXPECT_GT(rho, 0.0);

  float r = 0, p = 0, z = 0;
  get_cylindr_coord_sp({0.0f, -3.0f, 1.0f}, r, p, z, "D");
  EXPECT_FLOAT_EQ(r, 3.0f);
  // Azimuths are signed: the -y direction is -90 degrees, not 270.
  EXPECT_FLOAT_EQ(p, -90.0f);
  Vec3<float> xf{};
  get_cart_from_cylin_sp(r, p, z, xf, "D");
  EXPECT_NEAR(xf[0], 0.0f, 1e-6f);
  EXPECT_NEAR(xf[1], -3.0f, 1e-6f);
}

// Points at polar angles from 0 to 180 degrees, the neighbourhoods of both
// poles included, at radii from 2^-100 (8e-31) to 2^100 (1.3e30), in both
// precisions: the length and the polar angle are those of the point (closed
// forms of its exact components, in double), where the squares of single
// precision under- or overflow and the arc cosine of z / r loses theta.
TEST(Math3dCoordinates, SphericalAtEveryScaleAndNearThePoles) {
  for (const double t : {0.0, 1e-6, 1e-4, 0.01, 1.0, 45.0, 90.0, 135.0, 179.0, 179.99, 179.9999, 180.0}) {
    const double tr = t * tlvr::math_general::pi / 180.0;
    // The components are rounded to single first and theta_exact is derived from the rounded
    // values, so input rounding is not counted as an error of the conversion.
    const float c = static_cast<float>(std::cos(tr)), s = static_cast<float>(std::sin(tr));
    const double theta_exact = std::atan2(static_cast<double>(s), static_cast<double>(c)) * 180.0 / tlvr::math_general::pi;
    for (const int e : {-100, -60, -20, 0, 20, 60, 100}) {
      // Since 0.6 and 0.8 are the legs of a unit triangle, the distance from the axis stays s
      // while x and y are both non-zero for s > 0.
      const Vec3<float> xo{std::ldexp(0.6f * s, e), std::ldexp(0.8f * s, e), std::ldexp(c, e)};
      const double r = std::ldexp(std::hypot(std::hypot(0.6 * s, 0.8 * s), static_cast<double>(c)), e);
      float ss = -1, theta = -1, phi = -1;
      get_spheric_coord_sp(xo, ss, theta, phi, "D");
      EXPECT_NEAR(ss, r, 4e-7 * r) << t << " 2^" << e;
      // Relative above one degree and absolute below it: at 135 degrees the allowance is 5.4e-5,
      // at 1e-6 degrees it is 4e-7.
      EXPECT_NEAR(theta, theta_exact, 4e-7 * std::max(1.0, theta_exact)) << t << " 2^" << e;
      double ssd = -1, thetad = -1, phid = -1;
      get_spheric_coord_dp(Vec3<double>{xo[0], xo[1], xo[2]}, ssd, thetad, phid, "D");
      EXPECT_NEAR(thetad, std::atan2(std::hypot(double{xo[0]}, double{xo[1]}), double{xo[2]}) * 180.0 / tlvr::math_general::pi,
                  1e-13 * std::max(1.0, thetad))
          << t << " 2^" << e;
      float rho = -1, azimuth = -1, zeta = -1;
      get_cylindr_coord_sp(xo, rho, azimuth, zeta, "D");
      // The tolerance is scaled by the full length r because rho itself shrinks to 0 at the pole.
      EXPECT_NEAR(rho, std::ldexp(std::hypot(0.6 * s, 0.8 * s), e), 4e-7 * r) << t << " 2^" << e;
    }
  }
}

TEST(Math3dCoordinates, ToleranceWidensTheDeadZones) {
  double rho = 0, phi = 0, zeta = 0, ss = 0, theta = 0;
  const Vec3<double> near_axis{5.0e-4, 5.0e-4, 1.0};
  // Both components exceed the default 1e-5, so the azimuth is computed. Raising the tolerance to
  // 1e-3 below puts the same point inside the dead zone.
  get_cylindr_coord_dp(near_axis, rho, phi, zeta);
  EXPECT_NE(phi, 0.0);
  get_spheric_coord_dp({5.0e-4, 5.0e-4, 1.0}, ss, theta, phi);  // theta = 7.07e-4
  EXPECT_NEAR(phi, 0.7853981633974483, 1e-12);
  // x and y are unchanged and only z grows, yet phi drops to 0: the spherical dead zone depends on
  // the polar angle in radians, not on the distance from the axis.
  get_spheric_coord_dp({5.0e-4, 5.0e-4, 1.0e3}, ss, theta, phi);  // theta = 7.07e-7
  EXPECT_EQ(phi, 0.0);
  set_eps(1.0e-3f);
  get_cylindr_coord_dp(near_axis, rho, phi, zeta);
  EXPECT_EQ(phi, 0.0);
  float rf = 0, pf = 0, zf = 0;
  get_cylindr_coord_sp({5.0e-4f, 5.0e-4f, 1.0f}, rf, pf, zf);
  EXPECT_EQ(pf, 0.0f);
  get_spheric_coord_dp({5.0e-4, 5.0e-4, 1.0}, ss, theta, phi);  // theta = 7.07e-4
  EXPECT_EQ(phi, 0.0);
  set_eps_default();
  // Repeats the first spherical conversion to show that restoring the tolerance brings back phi =
  // pi/4.
  get_spheric_coord_dp({5.0e-4, 5.0e-4, 1.0}, ss, theta, phi);
  EXPECT_NEAR(phi, 0.7853981633974483, 1e-12);
}

TEST(Math3dCoordinates, SphericalPolesOriginAndRoundTrip) {
  float ss = -1, theta = -1, phi = -1;
  get_spheric_coord_sp({0, 0, -2}, ss, theta, phi, "D");
  EXPECT_FLOAT_EQ(ss, 2.0f);
  EXPECT_FLOAT_EQ(theta, 180.0f);
  EXPECT_EQ(phi, 0.0f);
  // The origin has no direction; both angles are defined as 0 here, where a plain z / r would be 0
  // / 0.
  get_spheric_coord_sp({0, 0, 0}, ss, theta, phi, "D");
  EXPECT_EQ(ss, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_EQ(phi, 0.0f);

  Vec3<double> xo{};
  get_cart_from_spher_dp(1.0, 90.0, 90.0, xo, "d");
  // 6.12e-17 is the double cosine of the rounded pi/2: the conversion keeps this remainder and
  // does not snap it to 0.
  EXPECT_NEAR(xo[0], 6.123233995736766e-17, 1e-30);
  EXPECT_DOUBLE_EQ(xo[1], 1.0);
  EXPECT_NEAR(xo[2], 6.123233995736766e-17, 1e-30);

  struct Case {
    double r, theta, phi;
  };
  // The points stay off the poles, where phi would be lost, and within -180 to 180 degrees, so the
  // round trip returns the same angles.
  for (const Case c : {Case{1.5, 30.0, 45.0}, Case{2.0, 120.0, -150.0}, Case{0.5, 89.0, 179.0}}) {
    get_cart_from_spher_dp(c.r, c.theta, c.phi, xo, "D");
    EXPECT_NEAR(dot(xo, xo), c.r * c.r, 1e-12);
    double s = 0, t = 0, p = 0;
    get_spheric_coord_dp(xo, s, t, p, "D");
    EXPECT_NEAR(s, c.r, 1e-12);
    EXPECT_NEAR(t, c.theta, 1e-10);
    EXPECT_NEAR(p, c.phi, 1e-10);
  }
  // Radians are the default.
  Vec3<float> xf{};
  // 1.5707964 is pi/2 in single precision. Read as degrees it would give x = sin(1.57 degrees) =
  // 0.027 instead of 1.
  get_cart_from_spher_sp(1.0f, 1.5707964f, 0.0f, xf);
  EXPECT_NEAR(xf[0], 1.0f, 1e-6f);
  EXPECT_NEAR(xf[2], 0.0f, 1e-6f);
}
