// 3-D vector and tensor algebra: module state, inverses, axis rotations,
// lengths and coordinate conversions.
#include "tlvr_math_3d.h"

#include <algorithm>  // clamp, max
#include <array>
#include <cmath>      // ilogb, scalbn, isfinite, hypot, atan2
#include <limits>
#include <string_view>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"

namespace tlvr::math_3d {

namespace {

using math_general::to_deg;
using math_general::to_rad;

constexpr std::string_view singular_matrix_message = "Singular Matrix: inversion imposible";

// "D" or "d" selects degrees.
bool in_degrees(std::string_view mode) {
  const std::string_view m = text::trimmed(mode);
  return m == "D" || m == "d";
}

// Adjugate (transposed cofactor matrix) of a.
template <class T>
Mat3<T> adjugate(const Mat3<T>& a) {
  Mat3<T> b{};
  b[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  b[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  b[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  b[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  b[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  b[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  b[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  b[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  b[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return b;
}

// Determinant from the first row of a and the first column of its adjugate.
template <class T>
T adjugate_determinant(const Mat3<T>& a, const Mat3<T>& b) {
  return a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
}

// The inverse of a through the adjugate of its rows scaled by powers of two
// (exact) to a largest element in [1, 2), so that no scale of the matrix
// under- or overflows on the way. The matrix counts as singular when the
// volume of the scaled rows is at most 16 epsilon of the product of their
// lengths (the relative pivots of an orthogonal reduction of the rows), or
// when the inverse leaves the range of T; inverse is then not written.
template <class T>
bool invert_by_scaled_rows(const Mat3<T>& a, Mat3<T>& inverse) {
  Mat3<T> s{};
  std::array<int, 3> exponent{};
  T lengths = T(1);
  for (std::size_t i = 0; i < 3; ++i) {
    const T big = std::max({std::abs(a[i][0]), std::abs(a[i][1]), std::abs(a[i][2])});
    if (!(big > T(0)) || !std::isfinite(big)) return false;
    exponent[i] = std::ilogb(big);
    for (std::size_t j = 0; j < 3; ++j) s[i][j] = std::scalbn(a[i][j], -exponent[i]);
    lengths *= std::sqrt(s[i][0] * s[i][0] + s[i][1] * s[i][1] + s[i][2] * s[i][2]);
  }
  const Mat3<T> b = adjugate(s);
  const T det = adjugate_determinant(s, b);
  if (!(std::abs(det) > T(16) * std::numeric_limits<T>::epsilon() * lengths)) return false;
  Mat3<T> r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      r[i][j] = std::scalbn(b[i][j] / det, -exponent[j]);
      if (!std::isfinite(r[i][j])) return false;
    }
  inverse = r;
  return true;
}

template <class T>
Mat3<T> invert(const Mat3<T>& a) {
  init_err_math3d();
  Mat3<T> r{};
  if (!invert_by_scaled_rows(a, r)) raise_error(math3d_error, math3d_error_message, singular_matrix_message);
  return r;
}

// An angle scaled by a factor held in double, rounded back to the member's type.
template <class T>
T scaled(T angle, double factor) {
  return static_cast<T>(static_cast<double>(angle) * factor);
}

template <class T>
void cart_from_cylin(T rho, T phi, T zeta, Vec3<T>& xo, std::string_view mode) {
  if (in_degrees(mode)) phi = scaled(phi, to_rad);
  xo = {rho * std::cos(phi), rho * std::sin(phi), zeta};
}

template <class T>
void cylindr_coord(const Vec3<T>& xo, T& rho, T& phi, T& zeta, std::string_view mode) {
  zeta = xo[2];
  rho = std::hypot(xo[0], xo[1]);  // no square under- or overflows
  // Inside the dead zone around the axis the azimuth is undefined: 0.
  if (std::abs(xo[0]) > static_cast<T>(eps) || std::abs(xo[1]) > static_cast<T>(eps))
    phi = std::atan2(xo[1], xo[0]);
  else
    phi = T(0);
  if (in_degrees(mode)) phi = scaled(phi, to_deg);
}

template <class T>
void cart_from_spher(T r, T theta, T phi, Vec3<T>& xo, std::string_view mode) {
  if (in_degrees(mode)) {
    theta = scaled(theta, to_rad);
    phi = scaled(phi, to_rad);
  }
  xo = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

template <class T>
void spheric_coord(const Vec3<T>& xo, T& ss, T& theta, T& phi, std::string_view mode) {
  // Lengths by hypot, which no scale under- or overflows, and theta by the
  // arc tangent of rho and z, exact also near the poles, where the arc cosine
  // of z / ss loses it.
  const T rho = std::hypot(xo[0], xo[1]);
  ss = std::hypot(rho, xo[2]);
  theta = T(0);
  phi = T(0);
  if (ss > T(0)) {
    theta = std::atan2(rho, xo[2]);
    // On the polar axis the azimuth is undefined: 0.
    const T tol = static_cast<T>(eps);
    if (std::abs(theta) >= tol && std::abs(theta - math_general::pi_v<T>) >= tol) phi = std::atan2(xo[1], xo[0]);
  }
  if (in_degrees(mode)) {
    theta = scaled(theta, to_deg);
    phi = scaled(phi, to_deg);
  }
}

}  // namespace

// ---- Module state -----------------------------------------------------------

void set_eps(float value) { eps = value; }

void set_eps_default() { eps = eps_default; }

void init_err_math3d() { clear_error(math3d_error, math3d_error_message); }

// ---- Inverses -----------------------------------------------------------------

Mat3<double> invert_dp(const Mat3<double>& a) { return invert(a); }

Mat3<float> invert_sp(const Mat3<float>& a) { return invert(a); }

void matrix_inverse(const Mat3<float>& a, Mat3<float>& b, int& ifail) {
  init_err_math3d();
  ifail = 0;
  if (inverted_matrix(a, b)) return;
  ifail = 1;
  raise_error(math3d_error, math3d_error_message, singular_matrix_message);
}

bool inverted_matrix(const Mat3<float>& a, Mat3<float>& b) {
  if (invert_by_scaled_rows(a, b)) return true;
  b = adjugate(a);
  return false;
}

// ---- Rotations and lengths ----------------------------------------------------

Vec3<float> rotate_ox(const Vec3<float>& x, float angle) {
  const float co = math_general::cosd_sp(angle);
  const float si = math_general::sind_sp(angle);
  return {x[0], co * x[1] - si * x[2], si * x[1] + co * x[2]};
}

Vec3<float> rotate_oy(const Vec3<float>& x, float angle) {
  const float co = math_general::cosd_sp(angle);
  const float si = math_general::sind_sp(angle);
  return {co * x[0] + si * x[2], x[1], -si * x[0] + co * x[2]};
}

Vec3<float> rotate_oz(const Vec3<float>& x, float angle) {
  const float co = math_general::cosd_sp(angle);
  const float si = math_general::sind_sp(angle);
  return {co * x[0] - si * x[1], si * x[0] + co * x[1], x[2]};
}

float veclength(const Mat3<float>& a, const Vec3<float>& b) {
  // In double: no product or square of single-precision values under- or
  // overflows.
  std::array<double, 3> v{};
  for (std::size_t i = 0; i < 3; ++i)
    v[i] = static_cast<double>(a[i][0]) * b[0] + static_cast<double>(a[i][1]) * b[1] +
           static_cast<double>(a[i][2]) * b[2];
  return static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

Orthonormal_Frame orthonormal_frame(const Vec3<double>& a, const Vec3<double>& b) {
  const auto unit = [](const Vec3<double>& v) { return math_3d::scaled(v, 1.0 / euclidean_length(v)); };
  // Unit a before the cross product: a x b then stays within the double
  // range for any single-precision lengths.
  const Vec3<double> e1 = unit(a);
  const Vec3<double> e3 = unit(cross_product(e1, unit(b)));
  return {single(e1), single(cross_product(e3, e1)), single(e3)};
}

Orthonormal_Frame orthonormal_frame(const Vec3<float>& a, const Vec3<float>& b) {
  return orthonormal_frame(Vec3<double>{a[0], a[1], a[2]}, Vec3<double>{b[0], b[1], b[2]});
}

// ---- Coordinate conversions -----------------------------------------------------

void get_cart_from_cylin(double rho, double phi, double zeta, Vec3<double>& xo, std::string_view mode) {
  cart_from_cylin(rho, phi, zeta, xo, mode);
}
void get_cart_from_cylin(float rho, float phi, float zeta, Vec3<float>& xo, std::string_view mode) {
  cart_from_cylin(rho, phi, zeta, xo, mode);
}
void get_cylindr_coord(const Vec3<double>& xo, double& rho, double& phi, double& zeta, std::string_view mode) {
  cylindr_coord(xo, rho, phi, zeta, mode);
}
void get_cylindr_coord(const Vec3<float>& xo, float& rho, float& phi, float& zeta, std::string_view mode) {
  cylindr_coord(xo, rho, phi, zeta, mode);
}
void get_cart_from_spher(double r, double theta, double phi, Vec3<double>& xo, std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_cart_from_spher(float r, float theta, float phi, Vec3<float>& xo, std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_spheric_coord(const Vec3<double>& xo, double& ss, double& theta, double& phi, std::string_view mode) {
  spheric_coord(xo, ss, theta, phi, mode);
}
void get_spheric_coord(const Vec3<float>& xo, float& ss, float& theta, float& phi, std::string_view mode) {
  spheric_coord(xo, ss, theta, phi, mode);
}

}  // namespace tlvr::math_3d
