// The numerical rules of the dense linear algebra, the angle and rotation
// routines and the frames on three atoms over their whole input space:
// matrices of every scale from 1e-30 to 1e30, vectors of lengths 1e-20 to
// 1e20 and angles dense near 0 and 180 degrees.
// Each property builds its input from a known answer (eigenvalues, a
// determinant, an angle) and checks the routine against it; the reference
// values of single-precision inputs are formed in long double by a second
// formula.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "matrix_checks.h"
#include "tlvr_crystal_metrics.h"  // rot_matrix
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_molecular_crystals.h"  // the Z-matrix placement of one atom

using namespace tlvr::math_general;
using tlvr::math_3d::Mat3;
using tlvr::math_3d::Mat3f;
using tlvr::math_3d::Vec3;
using tlvr::math_3d::Vec3f;
using C = std::complex<float>;
using Cd = std::complex<double>;
using LD = long double;

namespace {

constexpr double eps_f = std::numeric_limits<float>::epsilon();
constexpr double eps_d = std::numeric_limits<double>::epsilon();
constexpr double deg = 180.0 / std::numbers::pi;

// ---- Generators ---------------------------------------------------------------

// A number spread evenly over [lo, hi].
double uniform(double lo, double hi) {
  constexpr std::int64_t steps = std::int64_t{1} << 40;
  const auto k = *rc::gen::inRange<std::int64_t>(0, steps + 1);
  return lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(steps);
}

// 10^k with k spread evenly over [lo, hi].
double power_of_ten(double lo, double hi) { return std::pow(10.0, uniform(lo, hi)); }

// An angle in degrees, dense near 0 and near 180: 180 10^-u with u in
// [0, 7], or 180 less that, or one spread evenly over (0, 180).
double dense_angle() {
  const int kind = *rc::gen::inRange(0, 3);
  const double small = 180.0 * std::pow(10.0, -uniform(0.0, 7.0));
  if (kind == 0) return small;
  if (kind == 1) return 180.0 - small;
  return uniform(1e-3, 180.0 - 1e-3);
}

// A unit vector of random direction, from its polar angles (no draw is
// retried: a replayed draw must give a vector).
Vec3<double> unit_direction() {
  const double z = uniform(-1.0, 1.0), azimuth = uniform(0.0, 2.0 * std::numbers::pi);
  const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
  return {r * std::cos(azimuth), r * std::sin(azimuth), z};
}

// The product of n Householder reflections I - 2 w w^H / w^H w, the r-th
// (from 0) with w(i) = component(r, i): an orthogonal (T = double) or
// unitary (T complex) n x n matrix.
template <class T, class Component>
Matrix<T> householder_product(int n, Component component) {
  Matrix<T> q = matrix_checks::identity<T>(n);
  for (int r = 0; r < n; ++r) {
    std::vector<T> w(static_cast<std::size_t>(n));
    double ww = 0.0;
    for (int i = 0; i < n; ++i) {
      const Cd z = component(r, i);
      if constexpr (std::is_same_v<T, Cd>)
        w[static_cast<std::size_t>(i)] = z;
      else
        w[static_cast<std::size_t>(i)] = z.real();
      ww += std::norm(w[static_cast<std::size_t>(i)]);
    }
    Matrix<T> h(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        T wj = w[static_cast<std::size_t>(j - 1)];
        if constexpr (std::is_same_v<T, Cd>) wj = std::conj(wj);
        h(i, j) = (i == j ? T(1) : T(0)) - T(2.0 / ww) * w[static_cast<std::size_t>(i - 1)] * wj;
      }
    q = matrix_checks::product(q, h);
  }
  return q;
}

// A random orthogonal or unitary n x n matrix; component r of the r-th
// vector is at least 0.5 in size, so that no w is near zero.
template <class T>
Matrix<T> random_unitary(int n) {
  return householder_product<T>(n, [](int r, int i) {
    const double im = std::is_same_v<T, Cd> ? uniform(-1, 1) : 0.0;
    return Cd(uniform(-1, 1) + (i == r ? 1.5 : 0.0), im);
  });
}

// n eigenvalues of magnitudes 1 to 1e3 and random signs, in decreasing order.
std::vector<double> spectrum(int n) {
  std::vector<double> lambda(static_cast<std::size_t>(n));
  for (double& l : lambda) l = (*rc::gen::arbitrary<bool>() ? 1.0 : -1.0) * power_of_ten(0.0, 3.0);
  std::sort(lambda.begin(), lambda.end(), std::greater<>());
  return lambda;
}

// Q diag(lambda) Q^H, times s, in double (complex for a unitary Q).
template <class T>
Matrix<T> with_spectrum(const Matrix<T>& q, const std::vector<double>& lambda, double s) {
  const int n = q.rows;
  Matrix<T> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      T sum{};
      for (int k = 1; k <= n; ++k) {
        T qjk = q(j, k);
        if constexpr (std::is_same_v<T, Cd>) qjk = std::conj(qjk);
        sum += q(i, k) * lambda[static_cast<std::size_t>(k - 1)] * qjk;
      }
      a(i, j) = sum * s;
    }
  // Exactly Hermitian: the upper triangle mirrored.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      if constexpr (std::is_same_v<T, Cd>)
        a(i, j) = std::conj(a(j, i));
      else
        a(i, j) = a(j, i);
    }
  if constexpr (std::is_same_v<T, Cd>)
    for (int i = 1; i <= n; ++i) a(i, i) = a(i, i).real();
  return a;
}

Matrix<float> to_single(const Matrix<double>& a) {
  Matrix<float> r(a.rows, a.cols);
  for (std::size_t k = 0; k < a.data.size(); ++k) r.data[k] = static_cast<float>(a.data[k]);
  return r;
}

Matrix<C> to_single(const Matrix<Cd>& a) {
  Matrix<C> r(a.rows, a.cols);
  for (std::size_t k = 0; k < a.data.size(); ++k) r.data[k] = C(a.data[k]);
  return r;
}


double largest_magnitude(const std::vector<double>& lambda) {
  double m = 0.0;
  for (const double l : lambda) m = std::max(m, std::abs(l));
  return m;
}

// ---- Long double references for single-precision vectors ------------------------

using Vec3L = std::array<LD, 3>;
Vec3L widened(const Vec3f& a) { return {a[0], a[1], a[2]}; }
Vec3L cross(const Vec3L& a, const Vec3L& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
LD dot(const Vec3L& a, const Vec3L& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
LD length(const Vec3L& a) { return std::sqrt(dot(a, a)); }

// The angle in degrees between u and v, atan2(|u x v|, u.v).
double reference_angle(const Vec3f& u, const Vec3f& v) {
  const Vec3L a = widened(u), b = widened(v);
  return static_cast<double>(std::atan2(length(cross(a, b)), dot(a, b))) * deg;
}

// The vector L (cos t e1 + sin t e2) of the frame (e1, e2) of q, in single.
Vec3f in_plane(const Mat3<double>& q, double length_, double t_deg) {
  const double c = std::cos(t_deg / deg), s = std::sin(t_deg / deg);
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(length_ * (c * q[i][0] + s * q[i][1]));
  return r;
}

// Rotation by t degrees about the unit n (Rodrigues), in double.
Mat3<double> rotation_about(const Vec3<double>& n, double t) {
  const double c = std::cos(t / deg), s = std::sin(t / deg);
  Mat3<double> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + (1.0 - c) * n[i] * n[j];
  r[0][1] -= s * n[2];
  r[1][0] += s * n[2];
  r[0][2] += s * n[1];
  r[2][0] -= s * n[1];
  r[1][2] -= s * n[0];
  r[2][1] += s * n[0];
  return r;
}

// A random rotation: a random turn about a random axis.
Mat3<double> random_rotation() { return rotation_about(unit_direction(), uniform(0.0, 180.0)); }

Mat3<double> product3(const Mat3<double>& a, const Mat3<double>& b) {
  Mat3<double> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Mat3f to_single(const Mat3<double>& m) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

double max_difference(const Mat3<double>& a, const Mat3f& b) {
  double worst = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) worst = std::max(worst, std::abs(a[i][j] - static_cast<double>(b[i][j])));
  return worst;
}

// Rz(phi) Ry(theta) Rz(chi) in double, angles in degrees.
Mat3<double> zyz(double phi, double theta, double chi) {
  const double cp = std::cos(phi / deg), sp = std::sin(phi / deg), ct = std::cos(theta / deg),
               st = std::sin(theta / deg), cc = std::cos(chi / deg), sc = std::sin(chi / deg);
  return {{{cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st},
           {sp * ct * cc + cp * sc, -sp * ct * sc + cp * cc, sp * st},
           {-st * cc, st * sc, ct}}};
}

// Omega(omega) Chi(chi) Phi(phi) of the diffractometer, passive turns.
Mat3<double> omega_chi_phi(double omega, double chi, double phi) {
  const auto about_z = [](double a) {
    const double c = std::cos(a / deg), s = std::sin(a / deg);
    return Mat3<double>{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
  };
  const double c = std::cos(chi / deg), s = std::sin(chi / deg);
  const Mat3<double> chi_m{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
  return product3(about_z(omega), product3(chi_m, about_z(phi)));
}

}  // namespace

// ---- Eigenvalues at every scale ---------------------------------------------------

namespace {

// s A for A = Q diag(lambda) Q^H (Q random, orthogonal for T = double and
// unitary for complex), eigenvalue magnitudes 1 to 1e3, solved in single:
// the eigenvalues come back as s lambda, and A v = mu v relative to s, to
// the backward error of Householder reduction and QL iteration, a small
// multiple of m^2 single roundings of the largest (m the order of the real
// problem: n, or 2n for the real form of a Hermitian matrix); the vectors
// are orthonormal. 2^e s A, exact in single, gives 2^e times the same
// eigenvalues and the same vectors bit for bit.
template <class T, class Solve>
void check_eigen_scaling(int n, int m, Solve solve) {
  const double s = power_of_ten(-30.0, 30.0);
  const int e = *rc::gen::inRange(-60, 61);
  const std::vector<double> lambda = spectrum(n);
  const auto a = to_single(with_spectrum(random_unitary<T>(n), lambda, s));
  const double tolerance = 2.0 * m * m * eps_f * largest_magnitude(lambda);
  RC_LOG() << "n " << n << " scale " << s << " then 2^" << e << "\n";
  for (const double l : lambda) RC_LOG() << l << " ";

  std::vector<float> mu;
  std::decay_t<decltype(a)> v;
  solve(a, mu, v);
  RC_ASSERT_FALSE(mathgen_error);
  for (int k = 0; k < n; ++k)
    RC_ASSERT(std::abs(mu[static_cast<std::size_t>(k)] / s - lambda[static_cast<std::size_t>(k)]) <= tolerance);
  RC_ASSERT(matrix_checks::eigen_residual(a, mu, v) / s <= tolerance);
  RC_ASSERT(matrix_checks::orthogonality_defect(v, n) <= 8.0 * m * eps_f);

  auto b = a;
  for (auto& x : b.data) {
    if constexpr (std::is_same_v<T, Cd>)
      x = C(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
    else
      x = std::ldexp(x, e);
  }
  // Only where 2^e s lies in the range of the property and every element of
  // 2^e s A is still a normal single-precision number (or zero).
  if (s * std::ldexp(1.0, e) < 1e-30 || s * std::ldexp(1.0, e) > 1e30) return;
  const auto subnormal = [](float x) { return x != 0.0f && std::abs(x) < std::numeric_limits<float>::min(); };
  for (const auto& x : b.data)
    if (subnormal(std::real(x)) || subnormal(std::imag(x))) return;
  std::vector<float> mu_b;
  std::decay_t<decltype(a)> v_b;
  solve(b, mu_b, v_b);
  for (int k = 0; k < n; ++k) RC_ASSERT(mu_b[static_cast<std::size_t>(k)] == std::ldexp(mu[static_cast<std::size_t>(k)], e));
  RC_ASSERT(v_b.data == v.data);
}

}  // namespace

RC_GTEST_PROP(NumericsProperties, SymmetricEigenvaluesScaleWithTheMatrix, ()) {
  const int n = *rc::gen::inRange(1, 7);
  check_eigen_scaling<double>(n, n, [n](const Matrix<float>& a, std::vector<float>& mu, Matrix<float>& v) {
    Diagonalize_SYMM(a, n, mu, v);
  });
}

RC_GTEST_PROP(NumericsProperties, HermitianEigenvaluesScaleWithTheMatrix, ()) {
  const int n = *rc::gen::inRange(1, 7);
  check_eigen_scaling<Cd>(n, 2 * n, [n](const Matrix<C>& a, std::vector<float>& mu, Matrix<C>& v) {
    Diagonalize_HERM(a, n, mu, v);
  });
}

// The 3x3 Jacobi solver: eigenvalues unsorted, vectors as columns.
RC_GTEST_PROP(NumericsProperties, JacobiEigenvaluesScaleWithTheMatrix, ()) {
  const double s = power_of_ten(-30.0, 30.0);
  const std::vector<double> lambda = spectrum(3);
  const Matrix<float> a = to_single(with_spectrum(random_unitary<double>(3), lambda, s));
  Mat3f a3{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a3[i][j] = a(i + 1, j + 1);
  const double tolerance = 16.0 * eps_f * largest_magnitude(lambda);
  RC_LOG() << "scale " << s << "\n";

  Vec3f mu{};
  Mat3f c{};
  tlvr::math_3d::matrix_diageigen(a3, mu, c);
  RC_ASSERT_FALSE(tlvr::math_3d::math3d_error);
  std::vector<float> sorted(mu.begin(), mu.end());
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  for (int k = 0; k < 3; ++k)
    RC_ASSERT(std::abs(sorted[static_cast<std::size_t>(k)] / s - lambda[static_cast<std::size_t>(k)]) <= tolerance);
  Matrix<float> v(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v(i + 1, j + 1) = c[i][j];
  RC_ASSERT(matrix_checks::eigen_residual(a, std::vector<float>(mu.begin(), mu.end()), v) / s <= tolerance);
  RC_ASSERT(matrix_checks::orthogonality_defect(v, 3) <= 16.0 * eps_f);
  // 2^e s A (exact in single, within 1e-30 to 1e30): 2^e times the same
  // eigenvalues and the same vectors, bit for bit.
  const int e = *rc::gen::inRange(-60, 61);
  if (s * std::ldexp(1.0, e) < 1e-30 || s * std::ldexp(1.0, e) > 1e30) return;
  Mat3f b3 = a3;
  for (auto& row : b3)
    for (float& x : row) x = std::ldexp(x, e);
  Vec3f mu_b{};
  Mat3f c_b{};
  tlvr::math_3d::matrix_diageigen(b3, mu_b, c_b);
  for (int k = 0; k < 3; ++k) RC_ASSERT(mu_b[static_cast<std::size_t>(k)] == std::ldexp(mu[static_cast<std::size_t>(k)], e));
  RC_ASSERT(c_b == c);
}

// ---- LU factors, determinants and inverses at every scale ---------------------------

namespace {

// A general n x n matrix Q1 diag(sigma) Q2^T with singular values 1 to 1e3
// and its determinant, sign included (each Householder reflection has
// determinant -1, so each random Q has (-1)^n).
struct Conditioned {
  Matrix<double> a;
  double det = 1.0;
};

Conditioned conditioned(int n) {
  const Matrix<double> q1 = random_unitary<double>(n), q2 = random_unitary<double>(n);
  std::vector<double> sigma(static_cast<std::size_t>(n));
  for (double& x : sigma) x = power_of_ten(0.0, 3.0);
  Conditioned c{Matrix<double>(n, n), 1.0};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += q1(i, k) * sigma[static_cast<std::size_t>(k - 1)] * q2(j, k);
      c.a(i, j) = sum;
    }
  for (const double x : sigma) c.det *= x;  // det Q1 det Q2 = (-1)^(2n) = 1
  return c;
}

// The LU factors of a as lu_decomp leaves them.
template <class T>
struct Factors {
  Matrix<T> lu;
  T d{};
  bool singular = true;
  std::vector<int> indx;
};

template <class T>
Factors<T> factors_of(const Matrix<T>& a) {
  Factors<T> f;
  f.lu = a;
  lu_decomp(f.lu, f.d, f.singular, f.indx);
  return f;
}

// The inverse from the factors, column by column.
template <class T>
Matrix<T> inverse_from_factors(const Matrix<T>& lu, const std::vector<int>& indx) {
  const int n = lu.rows;
  Matrix<T> x(n, n);
  for (int j = 1; j <= n; ++j) {
    std::vector<T> b(static_cast<std::size_t>(n), T(0));
    b[static_cast<std::size_t>(j - 1)] = T(1);
    lu_backsub(lu, indx, b);
    for (int i = 1; i <= n; ++i) x(i, j) = b[static_cast<std::size_t>(i - 1)];
  }
  return x;
}

}  // namespace

// s A of condition at most 1e3, in double: not singular, det(s A) = s^n det A
// and (s A)^-1 = A^-1 / s, both to 1e-10 relative; in single the same
// verdict, the inverse to single roundings times the condition, and the
// determinant either right or, out of the single range, refused.
RC_GTEST_PROP(NumericsProperties, LuDeterminantAndInverseScaleWithTheMatrix, ()) {
  const int n = *rc::gen::inRange(1, 7);
  const double s = power_of_ten(-30.0, 30.0);
  const Conditioned c = conditioned(n);
  RC_LOG() << "n " << n << " scale " << s << "\n";
  Matrix<double> sa = c.a;
  for (double& x : sa.data) x *= s;
  const auto a_factors = factors_of(c.a);
  RC_ASSERT_FALSE(a_factors.singular);
  const Matrix<double> a_inverse = inverse_from_factors(a_factors.lu, a_factors.indx);
  const double inverse_size = matrix_checks::max_element(a_inverse);

  const auto [lu, d, singular, indx] = factors_of(sa);
  RC_ASSERT_FALSE(singular);
  double det = d;
  for (int i = 1; i <= n; ++i) det *= lu(i, i);
  const double expected_det = c.det * std::pow(s, n);
  RC_ASSERT(std::abs(det - expected_det) <= 1e-10 * std::abs(expected_det));
  Matrix<double> x = inverse_from_factors(lu, indx);
  for (double& e : x.data) e *= s;
  RC_ASSERT(matrix_checks::max_difference(x, a_inverse) <= 1e-10 * inverse_size);

  // Single precision, where s A and its inverse fit.
  const Matrix<float> saf = to_single(sa);
  RC_ASSERT_FALSE(factors_of(saf).singular);
  const double condition_bound = 1e3;
  if (s < 1e34 && s > 1e-34) {
    Matrix<float> xf;
    bool singular_inv = true;
    invert_matrix(saf, xf, singular_inv);
    RC_ASSERT_FALSE(singular_inv);
    Matrix<double> xd(n, n);
    for (std::size_t k = 0; k < xf.data.size(); ++k) xd.data[k] = static_cast<double>(xf.data[k]) * s;
    RC_ASSERT(matrix_checks::max_difference(xd, a_inverse) <= 16.0 * n * eps_f * condition_bound * inverse_size);
  }
  init_err_mathgen();
  float detf = 0.0f;
  determinant_r(saf, n, detf);
  const double magnitude = std::abs(expected_det);
  if (magnitude < 0.5 * std::numeric_limits<float>::max() && magnitude > 2.0 * std::numeric_limits<float>::min()) {
    RC_ASSERT_FALSE(mathgen_error);
    RC_ASSERT(std::abs(detf - expected_det) <= 16.0 * n * eps_f * condition_bound * magnitude);
  } else if (magnitude > 2.0 * std::numeric_limits<float>::max() || magnitude < 0.5 * std::numeric_limits<float>::min()) {
    RC_ASSERT(mathgen_error);
  }
  init_err_mathgen();
}

// An integer matrix, singular or not, times 2^e (exact) from 2^-100 to
// 2^100: the verdict, the exchanges and the multipliers are those of the
// matrix itself and U is scaled by 2^e, bit for bit, in both precisions; an
// exactly singular one (its last row an integer combination of the others)
// has the same verdict at every such scale.
RC_GTEST_PROP(NumericsProperties, LuVerdictAndFactorsAreTheSameAtEveryScale, ()) {
  const int n = *rc::gen::inRange(1, 7);
  const int e = *rc::gen::inRange(-100, 101);
  const bool dependent = *rc::gen::arbitrary<bool>();
  Matrix<double> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = *rc::gen::inRange(-9, 10);
  if (dependent && n > 1)
    for (int j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (int i = 1; i < n; ++i) sum += *rc::gen::inRange(-3, 4) * a(i, j);
      a(n, j) = sum;
    }
  RC_LOG() << "n " << n << " 2^" << e << "\n";
  const auto check = [&](auto unit) {
    using T = decltype(unit);
    Matrix<T> lu(n, n), scaled_lu(n, n);
    for (std::size_t k = 0; k < a.data.size(); ++k) {
      lu.data[k] = static_cast<T>(a.data[k]);
      scaled_lu.data[k] = std::ldexp(static_cast<T>(a.data[k]), e);
    }
    const auto f = factors_of(lu), g = factors_of(scaled_lu);
    RC_ASSERT(f.singular == g.singular);
    RC_ASSERT(f.indx == g.indx);
    RC_ASSERT(f.d == g.d);
    if (f.singular) return;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) RC_ASSERT(g.lu(i, j) == (j >= i ? std::ldexp(f.lu(i, j), e) : f.lu(i, j)));
  };
  check(0.0);
  check(0.0f);
}

// ---- Angles of vectors dense near 0 and 180 degrees --------------------------------

namespace {

struct Vector_Pair {
  Vec3f u, v;
  double angle;  // between u and v as rounded, in long double
};

// Two vectors of lengths 1e-20 to 1e20 at an angle dense near 0 and 180
// degrees, in a random plane.
Vector_Pair vectors_at_an_angle() {
  const double t = dense_angle();
  const Mat3<double> q = random_rotation();
  Vector_Pair p{in_plane(q, power_of_ten(-20.0, 20.0), 0.0), in_plane(q, power_of_ten(-20.0, 20.0), t), 0.0};
  p.angle = reference_angle(p.u, p.v);
  RC_LOG() << "angle " << t << " reference " << p.angle << "\n";
  return p;
}

}  // namespace

// Two vectors of lengths 1e-20 to 1e20 at a known angle in a random plane:
// Vector_Angle is their angle to single rounding of itself.
RC_GTEST_PROP(NumericsProperties, VectorAngleAtEveryAngleAndLength, ()) {
  const auto [u, v, expected] = vectors_at_an_angle();
  const float got = tlvr::geometry::Vector_Angle(std::span<const float>(u), std::span<const float>(v));
  RC_ASSERT(std::abs(got - expected) <= 4.0 * eps_f * expected + 1e-12);
}

// The same in crystal components with the metric G = M^T M of a random
// cell M (axes 1 to 10 long at angles 60 to 120 degrees): the angle between
// M u and M v.
RC_GTEST_PROP(NumericsProperties, VectorAngleInAMetricAtEveryAngleAndLength, ()) {
  const double t = dense_angle();
  const double a = uniform(1, 10), b = uniform(1, 10), c = uniform(1, 10);
  const double gamma = uniform(60, 120) / deg, beta = uniform(60, 120) / deg, alpha = uniform(60, 120) / deg;
  // Columns: a along x, b in the xy plane, c completing the cell.
  const double cx = c * std::cos(beta), cy = c * (std::cos(alpha) - std::cos(beta) * std::cos(gamma)) / std::sin(gamma);
  const Mat3<double> m{{{a, b * std::cos(gamma), cx}, {0.0, b * std::sin(gamma), cy}, {0.0, 0.0, std::sqrt(c * c - cx * cx - cy * cy)}}};
  RC_PRE(std::isfinite(m[2][2]) && m[2][2] > 0.1);
  const Mat3<double> inverse = tlvr::math_3d::invert_dp(m);
  // Cartesian vectors at the angle, turned into crystal components.
  const Mat3<double> q = random_rotation();
  const Vec3f uc = in_plane(q, power_of_ten(-20.0, 20.0), 0.0), vc = in_plane(q, power_of_ten(-20.0, 20.0), t);
  const auto crystal = [&](const Vec3f& x) {
    Vec3f r{};
    for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(inverse[i][0] * x[0] + inverse[i][1] * x[1] + inverse[i][2] * x[2]);
    return r;
  };
  const Vec3f u = crystal(uc), v = crystal(vc);
  Mat3f g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i][j] = static_cast<float>(m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j]);
  // The reference: the angle of M u and M v in long double.
  const auto cartesian = [&](const Vec3f& x) {
    Vec3L r{};
    for (int i = 0; i < 3; ++i)
      r[i] = static_cast<LD>(m[i][0]) * x[0] + static_cast<LD>(m[i][1]) * x[1] + static_cast<LD>(m[i][2]) * x[2];
    return r;
  };
  const Vec3L mu = cartesian(u), mv = cartesian(v);
  const double expected = static_cast<double>(std::atan2(length(cross(mu, mv)), dot(mu, mv))) * deg;
  RC_LOG() << "angle " << t << " reference " << expected << "\n";
  const float got = tlvr::geometry::Vector_Angle(u, v, g);
  // The metric rounded to single moves the angle by a few roundings of
  // itself (parallel vectors stay parallel in any metric).
  RC_ASSERT(std::abs(got - expected) <= 32.0 * eps_f * expected);
}

// Four points of a known torsion angle, bonds of lengths 1e-20 to 1e20 in a
// random orientation: Torsion_Angle gives the opposite of the chemical
// torsion to single rounding of itself, in [-180, 180).
RC_GTEST_PROP(NumericsProperties, TorsionAngleAtEveryAngleAndLength, ()) {
  const double t = (*rc::gen::arbitrary<bool>() ? 1.0 : -1.0) * dense_angle();
  const Mat3<double> q = random_rotation();
  // In the frame of q: b2 along the third axis, b1 and b3 with components
  // along it as well (bond angles other than 90 degrees).
  const double l1 = power_of_ten(-20.0, 20.0), l2 = power_of_ten(-20.0, 20.0), l3 = power_of_ten(-20.0, 20.0);
  const double z1 = uniform(-2.0, 2.0), z3 = uniform(-2.0, 2.0);
  const auto in_frame = [&](double x, double y, double z) {
    Vec3f r{};
    for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(x * q[i][0] + y * q[i][1] + z * q[i][2]);
    return r;
  };
  const Vec3f b1 = in_frame(-l1, 0.0, l1 * z1);
  const Vec3f b2 = in_frame(0.0, 0.0, l2);
  const Vec3f b3 = in_frame(l3 * std::cos(t / deg), l3 * std::sin(t / deg), l3 * z3);
  // The reference: minus atan2(|b2| b1.(b2 x b3), (b1 x b2).(b2 x b3)).
  const Vec3L d1 = widened(b1), d2 = widened(b2), d3 = widened(b3);
  const Vec3L c2 = cross(d2, d3);
  double expected = -static_cast<double>(std::atan2(length(d2) * dot(d1, c2), dot(cross(d1, d2), c2))) * deg;
  if (expected >= 180.0) expected = -180.0;
  RC_LOG() << "torsion " << t << " reference " << expected << "\n";
  const float got = tlvr::geometry::Torsion_Angle_Vectors(b1, b2, b3);
  RC_ASSERT(got >= -180.0f && got < 180.0f);
  // Near the half turn either end of the range is the same angle.
  const double gap = std::min(std::abs(got - expected), 360.0 - std::abs(got - expected));
  RC_ASSERT(gap <= 4.0 * eps_f * std::abs(expected) + 1e-12);
}

// The rotation from u to v, lengths 1e-20 to 1e20 at a known angle: proper,
// orthogonal, turns u/|u| onto v/|v|, and its angle is the angle between
// them.
RC_GTEST_PROP(NumericsProperties, RotationFromVectorsAtEveryAngleAndLength, ()) {
  const auto [u, v, expected] = vectors_at_an_angle();
  Mat3f r{};
  Vec3f axis{};
  float angle = -1.0f;
  tlvr::geometry::Rotation_Matrix_From_Vectors(u, v, r, &axis, &angle);
  RC_ASSERT(std::abs(angle - expected) <= 4.0 * eps_f * expected + 1e-12);
  RC_ASSERT(std::abs(static_cast<double>(tlvr::math_3d::determ_a(Mat3<double>{
                         {{r[0][0], r[0][1], r[0][2]}, {r[1][0], r[1][1], r[1][2]}, {r[2][0], r[2][1], r[2][2]}}})) -
                     1.0) <= 8.0 * eps_f);
  const Vec3L a = widened(u), b = widened(v);
  const LD la = length(a), lb = length(b);
  for (int i = 0; i < 3; ++i) {
    LD ra = 0;
    for (int j = 0; j < 3; ++j) ra += static_cast<LD>(r[i][j]) * a[j] / la;
    RC_ASSERT(std::abs(static_cast<double>(ra - b[i] / lb)) <= 8.0 * eps_f);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double p = 0.0;
      for (int k = 0; k < 3; ++k) p += static_cast<double>(r[k][i]) * r[k][j];
      RC_ASSERT(std::abs(p - (i == j ? 1.0 : 0.0)) <= 8.0 * eps_f);
    }
}

// A rotation by a known angle about a random axis: Rotation_Axis_Angle
// gives that angle to single rounding of itself, and rot_matrix of the axis
// and angle rebuilds the matrix.
RC_GTEST_PROP(NumericsProperties, RotationAxisAngleAtEveryAngle, ()) {
  const double t = dense_angle();
  const Vec3<double> n = unit_direction();
  const Mat3f m = to_single(rotation_about(n, t));
  RC_LOG() << "angle " << t << "\n";
  Vec3f axis{};
  float angle = -1.0f;
  tlvr::geometry::Rotation_Axis_Angle(m, axis, angle);
  RC_ASSERT(std::abs(angle - t) <= 8.0 * eps_f * t);
  const Vec3<double> unit_axis{axis[0], axis[1], axis[2]};
  RC_ASSERT(std::abs(tlvr::math_3d::euclidean_length(unit_axis) - 1.0) <= 8.0 * eps_f);
  RC_ASSERT(max_difference(rotation_about(unit_axis, angle), m) <= 16.0 * eps_f);
  const Mat3f rebuilt = tlvr::crystal_metrics::rot_matrix(axis, angle);
  RC_ASSERT(max_difference(rotation_about(n, t), rebuilt) <= 16.0 * eps_f);
}

// ---- Euler angles dense near the poles ----------------------------------------------

namespace {

// A matrix built in double from three angles, the middle one dense near 0
// and 180 degrees and the outer ones spread over (-180, 180], rounded to
// single; the routine's angles: the middle one in [0, 180] to single
// rounding of itself, the outer ones in (-180, 180], and all three rebuild
// the matrix to single rounding.
template <class Build, class Solve>
void check_euler_angles(Build build, Solve solve) {
  const double first = uniform(-179.999, 180.0), middle = dense_angle(), last = uniform(-179.999, 180.0);
  const Mat3f m = to_single(build(first, middle, last));
  RC_LOG() << "angles " << first << " " << middle << " " << last << "\n";
  tlvr::geometry::init_err_geometry();
  float a = 0.0f, b = 0.0f, c = 0.0f;
  solve(m, a, b, c);
  RC_ASSERT_FALSE(tlvr::geometry::err_geometry);
  RC_ASSERT(b >= 0.0f && b <= 180.0f);
  RC_ASSERT(a > -180.0f && a <= 180.0f);
  RC_ASSERT(c > -180.0f && c <= 180.0f);
  RC_ASSERT(std::abs(b - middle) <= 8.0 * eps_f * middle);
  RC_ASSERT(max_difference(build(a, b, c), m) <= 16.0 * eps_f);
}

}  // namespace

// Rz(phi) Ry(theta) Rz(chi) and Get_PhiTheChi, theta dense near 0 and 180.
RC_GTEST_PROP(NumericsProperties, PhiTheChiAtEveryTheta, ()) {
  check_euler_angles(zyz, [](const Mat3f& m, float& phi, float& theta, float& chi) {
    tlvr::geometry::Get_PhiTheChi(m, phi, theta, chi, "D");
  });
}

// Omega(omega) Chi(chi) Phi(phi) and Get_OmegaChiPhi, chi dense near 0 and
// 180.
RC_GTEST_PROP(NumericsProperties, OmegaChiPhiAtEveryChi, ()) {
  check_euler_angles(omega_chi_phi, [](const Mat3f& m, float& omega, float& chi, float& phi) {
    tlvr::geometry::Get_OmegaChiPhi(m, omega, chi, phi, "D");
  });
}

// An atom placed from its Z-matrix values (d, theta, tau) on three
// reference atoms of sizes 1e-15 to 1e15 whose own angle lies dense near 0
// and 180 degrees (nearly collinear references), then measured again: the
// values come back to the rounding of the placed atom's coordinates.
RC_GTEST_PROP(NumericsProperties, ZmatrixPlacementRoundTripAtEveryScale, ()) {
  const double size = power_of_ten(-15.0, 15.0);
  const double reference_angle = std::clamp(dense_angle(), 1e-3, 180.0 - 1e-3);
  const Mat3<double> q = random_rotation();
  const Vec3f ref_dist = in_plane(q, size * uniform(0.0, 1.0), uniform(0.0, 360.0));
  const Vec3f along = in_plane(q, size * power_of_ten(0.0, 0.5), 0.0);
  const Vec3f onward = in_plane(q, size * power_of_ten(0.0, 0.5), reference_angle);
  Vec3f ref_angle{}, ref_torsion{};
  for (int i = 0; i < 3; ++i) {
    ref_angle[i] = ref_dist[i] + along[i];
    ref_torsion[i] = ref_angle[i] - onward[i];
  }
  const float d = static_cast<float>(size * power_of_ten(0.0, 0.5));
  const float theta = static_cast<float>(uniform(5.0, 175.0));
  const float tau = static_cast<float>(uniform(-179.9, 179.9));
  RC_LOG() << "size " << size << " reference angle " << reference_angle << " theta " << theta << " tau " << tau << "\n";
  Vec3f x{};
  tlvr::molecular_crystals::Zmatrix_Point_To_Cartesian({d, theta, tau}, x, ref_dist, ref_angle, ref_torsion);
  Vec3f zm{};
  tlvr::molecular_crystals::Cartesian_Point_To_Zmatrix(zm, x, ref_dist, ref_angle, ref_torsion);
  // The rounding of x, relative to d.
  const double spread = 16.0 * eps_f * (static_cast<double>(length(widened(x))) / d + 1.0);
  RC_ASSERT(std::abs(zm[0] - d) <= spread * d);
  RC_ASSERT(std::abs(zm[1] - theta) <= spread * deg);
  const double gap = std::min<double>(std::abs(zm[2] - tau), 360.0 - std::abs(zm[2] - tau));
  RC_ASSERT(gap <= spread * deg / std::sin(theta / deg));
}

namespace {

// A fixed orthogonal or unitary n x n matrix.
template <class T>
Matrix<T> fixed_unitary(int n) {
  return householder_product<T>(
      n, [](int r, int i) { return Cd(std::cos(1.0 + i + 3.0 * r) + (i == r ? 1.5 : 0.0), std::sin(2.0 * i - r)); });
}

}  // namespace

// ---- Shrunk counterexamples, kept as fixed cases ---------------------------------

// theta near 10 degrees and near the poles: theta from the arc cosine of
// M(3,3) in single was off by 1e-5 degrees at 10 and by 1e-3 at 0.3.
TEST(NumericsProperties, PhiTheChiKeepsThetaNearThePoles) {
  for (const double theta : {9.95314, 0.3, 1e-3, 179.7, 170.04686, 180.0 - 1e-3}) {
    const Mat3f m = to_single(zyz(-179.999, theta, -179.999));
    tlvr::geometry::init_err_geometry();
    float p = 0.0f, t = 0.0f, c = 0.0f;
    tlvr::geometry::Get_PhiTheChi(m, p, t, c, "D");
    EXPECT_FALSE(tlvr::geometry::err_geometry) << theta;
    EXPECT_LE(std::abs(t - theta), 8.0 * eps_f * theta) << theta;
    EXPECT_LE(max_difference(zyz(p, t, c), m), 16.0 * eps_f) << theta;
  }
}

// Hermitian matrices with close but distinct eigenvalues (1.3e-5 to 5e-4 of
// the largest apart, and 3% apart): the complex vectors taken from different
// pairs of the real form were orthogonal only to 2e-3, or, made orthogonal,
// left a residual of 1e-5 where both columns of a pair stood for a vector
// already taken.
TEST(NumericsProperties, HermitianVectorsOfCloseEigenvaluesAreOrthonormal) {
  const std::vector<std::vector<double>> spectra = {
      {-1.0, -1.0, -1.00005, -1.00055}, {-1.00032, -1.03048}, {1.2881, -1.03732, -2.58962}, {-48.2965, -51.7353},
      {-15.7203, -15.7205}, {2.0, 2.00003, -1.0}};
  for (const auto& lambda : spectra) {
    const int n = static_cast<int>(lambda.size());
    const Matrix<Cd> q = fixed_unitary<Cd>(n);
    std::vector<double> sorted = lambda;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const double s : {1e-30, 1.0, 1e30}) {
      const Matrix<C> a = to_single(with_spectrum(q, sorted, s));
      std::vector<float> mu;
      Matrix<C> v;
      Diagonalize_HERM(a, n, mu, v);
      EXPECT_FALSE(mathgen_error);
      EXPECT_LE(matrix_checks::orthogonality_defect(v, n), 16.0 * n * eps_f) << sorted[0] << " at " << s;
      EXPECT_LE(matrix_checks::eigen_residual(a, mu, v) / s, 16.0 * n * eps_f * largest_magnitude(sorted)) << sorted[0] << " at " << s;
    }
  }
}

// ---- Frames on three points at every scale --------------------------------------------

// Three points a triangle of size 1e-20 to 1e20 apart (a random shape,
// angle at the third point dense near 0 and 180 degrees): Get_Local_Frame
// gives a proper orthonormal frame, third axis along x1 - x3, second normal
// to the plane, whose Euler angles rebuild it.
RC_GTEST_PROP(NumericsProperties, LocalFrameAtEveryScale, ()) {
  const double size = power_of_ten(-20.0, 20.0);
  const double t = std::clamp(dense_angle(), 1e-3, 180.0 - 1e-3);
  const Mat3<double> q = random_rotation();
  const Vec3f x3{0.0f, 0.0f, 0.0f};
  const Vec3f x1 = in_plane(q, size * power_of_ten(0.0, 1.0), 0.0);
  const Vec3f x2 = in_plane(q, size * power_of_ten(0.0, 1.0), t);
  const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  RC_LOG() << "size " << size << " angle " << t << "\n";
  tlvr::geometry::init_err_geometry();
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  Mat3f f{};
  tlvr::geometry::Get_Local_Frame(x1, x2, x3, identity, phi, theta, chi, &f, "D");
  RC_ASSERT_FALSE(tlvr::geometry::err_geometry);
  Mat3<double> fd{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) fd[i][j] = f[i][j];
  RC_ASSERT(std::abs(tlvr::math_3d::determ_a(fd) - 1.0) <= 8.0 * eps_f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double p = 0.0;
      for (int k = 0; k < 3; ++k) p += fd[k][i] * fd[k][j];
      RC_ASSERT(std::abs(p - (i == j ? 1.0 : 0.0)) <= 8.0 * eps_f);
    }
  // Third column along x1 - x3, second along the normal q e3 (the plane of
  // the points is that of q's first two columns, x1 x x2 along +q e3).
  const LD l1 = length(widened(x1));
  for (int i = 0; i < 3; ++i) {
    RC_ASSERT(std::abs(static_cast<double>(static_cast<LD>(fd[i][2]) - static_cast<LD>(x1[i]) / l1)) <= 8.0 * eps_f);
    RC_ASSERT(std::abs(fd[i][1] - q[i][2]) <= 8.0 * eps_f / std::sin(t / deg));
  }
  RC_ASSERT(max_difference(zyz(phi, theta, chi), f) <= 16.0 * eps_f);
}

// Triangles of 1e-20 with an angle of 179.999 degrees, of 1e-23 and of 1e20:
// the frame built in single was not orthogonal (5e-6), or not a number
// where the squares of the lengths under- or overflowed.
TEST(NumericsProperties, LocalFrameOfTinyHugeAndFlatTriangles) {
  struct Case {
    double size, angle;
  };
  const Mat3<double> q = rotation_about({0.6, 0.0, 0.8}, 37.0);
  const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const Case c : {Case{1e-20, 179.999}, Case{1e-23, 60.0}, Case{1e20, 90.0}, Case{1e-20, 1e-3}}) {
    const Vec3f x1 = in_plane(q, c.size, 0.0), x2 = in_plane(q, 2.0 * c.size, c.angle);
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    Mat3f f{};
    tlvr::geometry::init_err_geometry();
    tlvr::geometry::Get_Local_Frame(x1, x2, {0.0f, 0.0f, 0.0f}, identity, phi, theta, chi, &f, "D");
    EXPECT_FALSE(tlvr::geometry::err_geometry) << c.size << " " << c.angle;
    double defect = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double p = 0.0;
        for (int k = 0; k < 3; ++k) p += static_cast<double>(f[k][i]) * f[k][j];
        defect = std::max(defect, std::abs(p - (i == j ? 1.0 : 0.0)));
      }
    EXPECT_LE(defect, 8.0 * eps_f) << c.size << " " << c.angle;
    EXPECT_LE(max_difference(zyz(phi, theta, chi), f), 16.0 * eps_f) << c.size << " " << c.angle;
  }
}

// Matrices at 1e-30 and 2^-100: the reduction's products of elements fell
// among the subnormal numbers and the vectors lost five digits; the solvers
// now give, for 2^e A, 2^e times the eigenvalues of A and the same vectors,
// bit for bit.
TEST(NumericsProperties, EigenSolversAreExactUnderPowersOfTwo) {
  const std::vector<double> lambda = {9.49003, 9.40636, 1.0, 1.0, -3.13913, -58.6985};
  const int n = static_cast<int>(lambda.size());
  const Matrix<float> a = to_single(with_spectrum(fixed_unitary<double>(n), lambda, 1.0));
  const Matrix<C> h = to_single(with_spectrum(fixed_unitary<Cd>(4), {1.0, -1.0, -1.0, -1.0}, 1.0));
  std::vector<float> mu, mu_h;
  Matrix<float> v;
  Matrix<C> v_h;
  Diagonalize_SYMM(a, n, mu, v);
  Diagonalize_HERM(h, 4, mu_h, v_h);
  for (const int e : {-100, -99, -60, 60, 99}) {
    Matrix<float> b = a;
    for (float& x : b.data) x = std::ldexp(x, e);
    Matrix<C> g = h;
    for (C& z : g.data) z = C(std::ldexp(z.real(), e), std::ldexp(z.imag(), e));
    std::vector<float> mu_b, mu_g;
    Matrix<float> v_b;
    Matrix<C> v_g;
    Diagonalize_SYMM(b, n, mu_b, v_b);
    Diagonalize_HERM(g, 4, mu_g, v_g);
    for (int k = 0; k < n; ++k) EXPECT_EQ(mu_b[static_cast<std::size_t>(k)], std::ldexp(mu[static_cast<std::size_t>(k)], e)) << e;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mu_g[static_cast<std::size_t>(k)], std::ldexp(mu_h[static_cast<std::size_t>(k)], e)) << e;
    EXPECT_EQ(v_b.data, v.data) << e;
    EXPECT_EQ(v_g.data, v_h.data) << e;
  }
}

// Reference atoms 179.999 degrees apart at sizes 1e-15, 1 and 1e15: the
// single-precision frame gave no number at 1e-15 and 1e15 and torsions off
// by tenths of a degree at 1.
TEST(NumericsProperties, ZmatrixPlacementOnNearlyCollinearReferences) {
  const Mat3<double> q = rotation_about({0.0, 0.6, 0.8}, 71.0);
  for (const double size : {1e-15, 1.0, 1e15}) {
    const Vec3f ref_dist = in_plane(q, 0.3 * size, 40.0);
    const Vec3f along = in_plane(q, 1.5 * size, 0.0), onward = in_plane(q, 1.4 * size, 179.999);
    Vec3f ref_angle{}, ref_torsion{};
    for (int i = 0; i < 3; ++i) {
      ref_angle[i] = ref_dist[i] + along[i];
      ref_torsion[i] = ref_angle[i] - onward[i];
    }
    for (const Vec3f zm0 : {Vec3f{1.1f, 5.0f, -179.9f}, Vec3f{1.1f, 109.5f, 60.0f}, Vec3f{1.1f, 120.0f, -30.0f}}) {
      const Vec3f z{static_cast<float>(zm0[0] * size), zm0[1], zm0[2]};
      Vec3f x{}, zm{};
      tlvr::molecular_crystals::Zmatrix_Point_To_Cartesian(z, x, ref_dist, ref_angle, ref_torsion);
      tlvr::molecular_crystals::Cartesian_Point_To_Zmatrix(zm, x, ref_dist, ref_angle, ref_torsion);
      EXPECT_NEAR(zm[0] / size, zm0[0], 1e-6) << size << " " << zm0[1] << " " << zm0[2];
      EXPECT_NEAR(zm[1], zm0[1], 1e-4) << size << " " << zm0[1] << " " << zm0[2];
      EXPECT_NEAR(zm[2], zm0[2], 2e-3) << size << " " << zm0[1] << " " << zm0[2];
    }
  }
}

// Reference atoms 179.99 degrees apart (well above the collinear limit of the
// frame): the axes of the Cartesian frame of a molecule were orthogonal only
// to 1e-4 when built in single.
TEST(NumericsProperties, MoleculeFrameOnNearlyCollinearReferences) {
  namespace mc = tlvr::molecular_crystals;
  const Mat3<double> q = rotation_about({0.48, 0.6, 0.64}, 53.0);
  for (const double angle : {179.99, 179.9, 90.0, 0.05}) {
    mc::Rigid_Molecule_Type m;
    mc::Clear_Molecule(m, 3);
    m.coord_type = "C";
    const Vec3f x = in_plane(q, 1.54, 0.0), y = in_plane(q, 1.47, angle);
    m.atom_coord = {{0.5f, -0.25f, 1.0f}, {0.5f + x[0], -0.25f + x[1], 1.0f + x[2]}, {0.5f + y[0], -0.25f + y[1], 1.0f + y[2]}};
    Mat3f axes{};
    mc::Fix_Orient_Cartesian(m, nullptr, {}, {}, {}, &axes);
    ASSERT_FALSE(mc::mol_error) << angle;
    double defect = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double p = 0.0;
        for (int k = 0; k < 3; ++k) p += static_cast<double>(axes[k][i]) * axes[k][j];
        defect = std::max(defect, std::abs(p - (i == j ? 1.0 : 0.0)));
      }
    EXPECT_LE(defect, 8.0 * eps_f) << angle;
  }
}
