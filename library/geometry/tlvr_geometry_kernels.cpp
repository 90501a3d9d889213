// Geometry kernels: distances, angles, torsion angles, rotations, Euler
// angles, local frames, reductions and named point lists.
#include <algorithm>  // max
#include <array>
#include <cmath>  // sqrt, cos, sin, atan2, hypot, fmod
#include <new>    // bad_alloc

#include "tlvr_error_state.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"  // acosd_sp, the circle constants

namespace tlvr::geometry {

namespace {

// The identity, used by the orthogonality test.
constexpr Mat3f identity3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};

bool in_degrees(std::string_view unit) { return !unit.empty() && (unit[0] == 'D' || unit[0] == 'd'); }

// Degrees to radians (and back) in double precision, rounded to single.
float to_radians(float a) { return static_cast<float>(static_cast<double>(a) * math_general::to_rad); }
float to_degrees(float a) { return static_cast<float>(static_cast<double>(a) * math_general::to_deg); }
float angle_in(float a, std::string_view unit) { return in_degrees(unit) ? to_radians(a) : a; }
float angle_out(float a, std::string_view unit) { return in_degrees(unit) ? to_degrees(a) : a; }

using math_3d::dot;
using math_3d::scaled;
using math_3d::times;
float norm(const Vec3f& a) { return math_3d::euclidean_length(a); }
Vec3f minus(const Vec3f& a, const Vec3f& b) { return math_3d::difference(a, b); }

using Vec3d = Vec3<double>;
Vec3d widened(const Vec3f& a) { return {a[0], a[1], a[2]}; }
double norm(const Vec3d& a) { return math_3d::euclidean_length(a); }

Mat3f times(const Mat3f& a, const Mat3f& b) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

// Sum of |M^T M - I| over the nine elements.
bool is_orthogonal(const Mat3f& m) {
  float e = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float p = 0.0f;
      for (int k = 0; k < 3; ++k) p += m[k][i] * m[k][j];
      e += std::fabs(p - identity3[i][j]);
    }
  return e <= 5.0e-5f;
}

// The angle as 2 atan2(|a - b|, |a + b|) of the unit vectors a = u/|u|,
// b = v/|v| (lengths and sums in the metric g when given), in double: it
// equals atan2(|u x v|, u.v) and keeps full precision near 0 and 180 degrees,
// where the arc cosine of the normalised product loses it.
float angle_between(std::span<const float> u, std::span<const float> v, std::span<const float> g) {
  const std::size_t n = u.size() < v.size() ? u.size() : v.size();
  const bool with_metric = g.size() >= n * n;
  auto metric_dot = [&](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double gb = b[i];
      if (with_metric) {
        gb = 0.0;
        for (std::size_t j = 0; j < n; ++j) gb += static_cast<double>(g[i * n + j]) * b[j];
      }
      s += a[i] * gb;
    }
    return s;
  };
  const std::vector<double> du(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<double> dv(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  const double nu = std::sqrt(std::max(metric_dot(du, du), 0.0));
  const double nv = std::sqrt(std::max(metric_dot(dv, dv), 0.0));
  // A zero vector has no direction; any other length, however small or
  // large, is divided out (in double no single-precision square under- or
  // overflows).
  if (!(nu > 0.0) || !(nv > 0.0)) return 0.0f;
  std::vector<double> difference(n), sum(n);
  for (std::size_t i = 0; i < n; ++i) {
    difference[i] = du[i] / nu - dv[i] / nv;
    sum[i] = du[i] / nu + dv[i] / nv;
  }
  const double half_chord = std::sqrt(std::max(metric_dot(difference, difference), 0.0));
  const double half_sum = std::sqrt(std::max(metric_dot(sum, sum), 0.0));
  return static_cast<float>(2.0 * std::atan2(half_chord, half_sum) * math_general::to_deg);
}

// phi, theta, chi (radians) of an orthogonal matrix in the form of
// PhiTheChi_Matrix, in double. theta from both its sine and cosine, phi from
// the third column, chi from the upper 2x2 block, which gives phi + chi as
// atan2(m21 - m12, m11 + m22) (factor 1 + cos theta) and phi - chi as
// atan2(-(m21 + m12), m22 - m11) (factor 1 - cos theta), the better
// conditioned of the two: the angles rebuild the matrix at every theta, up to
// theta = 0 and 180, where only that sum or difference is defined. With sin
// theta within single rounding of 0 (2.5e-7) theta is 0 or 180 and phi is 0,
// and an angle within that rounding of 0 is 0.
void zyz_euler_angles(const Mat3f& m, float& phi, float& theta, float& chi) {
  using math_general::pi;
  auto e = [&](int i, int j) {
    return static_cast<double>(m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
  };
  constexpr double single_rounding = 2.5e-7;
  const double st = std::hypot(e(1, 3), e(2, 3));
  const bool on_z = st <= single_rounding;
  const double t = on_z ? (e(3, 3) >= 0.0 ? 0.0 : pi) : std::atan2(st, e(3, 3));
  const double p = on_z ? 0.0 : std::atan2(e(2, 3), e(1, 3));
  double c = e(3, 3) >= 0.0 ? std::atan2(e(2, 1) - e(1, 2), e(1, 1) + e(2, 2)) - p
                            : p - std::atan2(-(e(2, 1) + e(1, 2)), e(2, 2) - e(1, 1));
  if (c > pi) c -= 2.0 * pi;
  if (c <= -pi) c += 2.0 * pi;
  if (std::abs(c) <= single_rounding) c = 0.0;
  phi = static_cast<float>(p);
  theta = static_cast<float>(t);
  chi = static_cast<float>(c);
}

std::vector<float> as_reals(std::span<const int> v) { return std::vector<float>(v.begin(), v.end()); }

std::vector<float> by_rows(const Mat3f& g) {
  return {g[0][0], g[0][1], g[0][2], g[1][0], g[1][1], g[1][2], g[2][0], g[2][1], g[2][2]};
}

}  // namespace

void init_err_geometry() { clear_error(err_geometry, err_geometry_text); }

float Metric_Distance_Fract(const Vec3f& x0, const Vec3f& x1, const crystal_metrics::Cell_Type& cell) {
  return norm(times(cell.Cr_Orth_cel, minus(x1, x0)));
}

float Metric_Distance_Cart(const Vec3f& x0, const Vec3f& x1, std::string_view code) {
  if (code.empty() || code[0] == 'C' || code[0] == 'c') return norm(minus(x1, x0));
  if (code[0] != 'S' && code[0] != 's') return 0.0f;
  auto cartesian = [](const Vec3f& p) {
    const float st = std::sin(to_radians(p[1])), ct = std::cos(to_radians(p[1]));
    const float sp = std::sin(to_radians(p[2])), cp = std::cos(to_radians(p[2]));
    return Vec3f{p[0] * st * cp, p[0] * st * sp, p[0] * ct};
  };
  return norm(minus(cartesian(x1), cartesian(x0)));
}

float Vector_Angle(std::span<const float> u, std::span<const float> v, std::span<const float> g) {
  return angle_between(u, v, g);
}

float Vector_Angle(std::span<const int> u, std::span<const int> v, std::span<const float> g) {
  const std::vector<float> ru = as_reals(u), rv = as_reals(v);
  return angle_between(ru, rv, g);
}

float Vector_Angle(const Vec3f& u, const Vec3f& v, const Mat3f& g) { return angle_between(u, v, by_rows(g)); }

float Vector_Angle(const Vec3<int>& u, const Vec3<int>& v, const Mat3f& g) {
  const std::vector<float> ru = as_reals(u), rv = as_reals(v);
  return angle_between(ru, rv, by_rows(g));
}

float Torsion_Angle(const Vec3f& u, const Vec3f& v, const Vec3f& w, const Vec3f& t) {
  return Torsion_Angle_Vectors(minus(v, u), minus(w, v), minus(t, w));
}

float Torsion_Angle_Vectors(const Vec3f& b1, const Vec3f& b2, const Vec3f& b3) {
  // In double. The normals c1 = b1 x b2 and c2 = b2 x b3 of the two planes
  // give the cosine c1.c2 and, through m = c1 x c2 (along b2), the signed
  // sine m.b2/|b2| of the torsion times |c1||c2|: their arc tangent keeps
  // full precision at 0 and 180 degrees, where the arc cosine of the
  // normalised product loses it. Three consecutive points are collinear when
  // the sine of their bond angle, |c|/(|b||b'|), is at most 1e-5, whatever
  // the length of the bonds.
  constexpr double collinear_sine = 1.0e-5;
  const Vec3d d1 = widened(b1), d2 = widened(b2), d3 = widened(b3);
  const Vec3d c1 = math_3d::cross_product(d1, d2), c2 = math_3d::cross_product(d2, d3);
  const double l2 = norm(d2);
  if (!(norm(c1) > collinear_sine * norm(d1) * l2) || !(norm(c2) > collinear_sine * l2 * norm(d3))) return 0.0f;
  double sine = dot(math_3d::cross_product(c1, c2), d2) / l2;
  const double cosine = dot(c1, c2);
  // A sine within single rounding (2.5e-7) of the product of the normals is
  // 0: the torsion of planar atoms given in single precision is 0 or -180,
  // not a sign of rounding; an exact half turn is -180 (+0 sine), as the
  // sign rule has it.
  if (std::abs(sine) <= 2.5e-7 * norm(c1) * norm(c2)) sine = 0.0;
  // The sign is opposite to the chemical one (0 - t: a zero torsion is +0);
  // in [-180, 180) also after the rounding to single.
  const float angle = static_cast<float>(0.0 - std::atan2(sine, cosine) * math_general::to_deg);
  return angle >= 180.0f ? -180.0f : angle;
}

Mat3f Rotation_Matrix_X(float angle, std::string_view unit) {
  const float a = angle_in(angle, unit), c = std::cos(a), s = std::sin(a);
  return {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

Mat3f Rotation_Matrix_Y(float angle, std::string_view unit) {
  const float a = angle_in(angle, unit), c = std::cos(a), s = std::sin(a);
  return {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

Mat3f Rotation_Matrix_Z(float angle, std::string_view unit) {
  const float a = angle_in(angle, unit), c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

Mat3f PhiTheChi_Matrix(float phi, float theta, float chi, std::string_view unit) {
  const float p = angle_in(phi, unit), t = angle_in(theta, unit), x = angle_in(chi, unit);
  const float cp = std::cos(p), sp = std::sin(p), ct = std::cos(t), st = std::sin(t);
  const float cc = std::cos(x), sc = std::sin(x);
  return {{{cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st},
           {sp * ct * cc + cp * sc, -sp * ct * sc + cp * cc, sp * st},
           {-st * cc, st * sc, ct}}};
}

void Rotation_Matrix_XYZ(const Vec3f& angles, Mat3f& r) {
  const Mat3f t = times(Rotation_Matrix_Y(angles[1], "D"), Rotation_Matrix_Z(angles[2], "D"));
  r = times(Rotation_Matrix_X(angles[0], "D"), t);
}

void Get_PhiTheChi(const Mat3f& m, float& phi, float& theta, float& chi, std::string_view unit) {
  if (!is_orthogonal(m)) {
    raise_error(err_geometry, err_geometry_text, " Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p, t, c;
  if (std::fabs(m[2][2] - 1.0f) >= 1.0e-5f && std::fabs(m[2][2] + 1.0f) >= 1.0e-5f) {
    // theta from its sine and cosine in double, not the arc cosine of
    // M(3,3), which loses digits of every theta and all but a few near 0
    // and 180 degrees; phi and chi, each from two elements of one size,
    // keep full precision as they stand.
    t = static_cast<float>(std::atan2(std::hypot(static_cast<double>(m[0][2]), static_cast<double>(m[1][2])),
                                      static_cast<double>(m[2][2])));
    p = std::atan2(m[1][2], m[0][2]);
    c = std::atan2(m[2][1], -m[2][0]);
  } else {
    zyz_euler_angles(m, p, t, c);
  }
  phi = angle_out(p, unit);
  theta = angle_out(t, unit);
  chi = angle_out(c, unit);
}

void Get_OmegaChiPhi(const Mat3f& m, float& omega, float& chi, float& phi, std::string_view unit) {
  if (!is_orthogonal(m)) {
    raise_error(err_geometry, err_geometry_text, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  // Omega and Phi are turns about z by minus their angles and Chi the turn
  // about y, so M = PhiTheChi_Matrix(-omega, chi, -phi): its Euler angles in
  // double, which rebuild the matrix at every chi, 0 and 180 degrees and
  // their neighbourhoods included. On the z axis only omega + phi (chi = 0)
  // or phi - omega (chi = 180) is defined and omega is 0.
  float p, t, c;
  zyz_euler_angles(m, p, t, c);
  // The negated angles back into (-pi, pi], the range of the arc tangent
  // (0 - a: a zero stays +0).
  const auto negated = [](float a) { return a == math_general::pi_v<float> ? a : 0.0f - a; };
  omega = angle_out(negated(p), unit);
  chi = angle_out(t, unit);
  phi = angle_out(negated(c), unit);
}

void Get_Local_Frame(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, const Mat3f& m, float& phi, float& theta,
                     float& chi, Mat3f* frame, std::string_view unit) {
  // In double (no square of a single-precision length under- or overflows,
  // and the normal of nearly collinear points stays orthogonal to them).
  Mat3<double> md{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) md[i][j] = m[i][j];
  const math_3d::Orthonormal_Frame e = math_3d::orthonormal_frame(
      times(md, math_3d::difference(widened(x1), widened(x3))), times(md, math_3d::difference(widened(x2), widened(x3))));
  Mat3f f{};
  for (int i = 0; i < 3; ++i) {
    f[i][0] = e.e2[i];
    f[i][1] = e.e3[i];
    f[i][2] = e.e1[i];
  }
  if (frame != nullptr) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, unit);
}

void Rotation_Matrix_From_Vectors(const Vec3f& u, const Vec3f& v, Mat3f& mat, Vec3f* axis, float* angle) {
  if (angle != nullptr) *angle = 0.0f;
  if (axis != nullptr) *axis = {0.0f, 0.0f, 0.0f};
  // In double, on the directions a = u/|u| and b = v/|v|, so that the
  // lengths of the vectors do not matter. A zero vector has no direction:
  // the identity.
  const Vec3d du = widened(u), dv = widened(v);
  const double nu = norm(du), nv = norm(dv);
  if (!(nu > 0.0) || !(nv > 0.0) || !std::isfinite(nu) || !std::isfinite(nv)) {
    mat = identity3;
    return;
  }
  const Vec3d a = math_3d::scaled(du, 1.0 / nu), b = math_3d::scaled(dv, 1.0 / nv);
  const Vec3d sum{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  const Vec3d chord = math_3d::difference(a, b);
  const Vec3d k = math_3d::cross_product(a, b);
  // The rotation as the product of two reflections, R = S(w2) S(w1) with
  // S(w) = I - 2 w w^T / w.w; both planes hold k = a x b, so R turns a onto b
  // about k by the angle between them, exactly up to rounding at every
  // angle. Up to 90 degrees S(a + b) takes a to -b and S(b) takes -b to b;
  // beyond, S(a - b) takes a to b and S(n), with n normal to b and k, keeps
  // b. For opposite directions (k = 0) n is any normal to b: a half turn.
  Vec3d w1 = sum, w2 = b;
  if (norm(sum) < norm(chord)) {
    w1 = chord;
    int j = 0;  // the axis least along b completes it when k vanishes
    for (int i = 1; i < 3; ++i)
      if (std::fabs(b[i]) < std::fabs(b[j])) j = i;
    Vec3d e{0.0, 0.0, 0.0};
    e[j] = 1.0;
    w2 = math_3d::cross_product(b, norm(k) > 0.0 ? k : e);
  }
  const auto reflection = [](const Vec3d& w) {
    const double f = 2.0 / dot(w, w);
    Mat3<double> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? 1.0 : 0.0) - f * w[i] * w[j];
    return r;
  };
  const Mat3<double> s1 = reflection(w1), s2 = reflection(w2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      mat[i][j] = static_cast<float>(s2[i][0] * s1[0][j] + s2[i][1] * s1[1][j] + s2[i][2] * s1[2][j]);
  if (angle != nullptr)
    *angle = static_cast<float>(2.0 * std::atan2(norm(chord), norm(sum)) * math_general::to_deg);
  if (axis != nullptr) {
    // u x v as given; for opposite directions, where it vanishes, the unit
    // axis of the half turn (normal to both reflection planes).
    const Vec3d uv = math_3d::cross_product(du, dv);
    const Vec3d half_turn = math_3d::cross_product(w2, w1);
    const Vec3d x = norm(uv) > 0.0 || !(norm(half_turn) > 0.0) ? uv : math_3d::scaled(half_turn, 1.0 / norm(half_turn));
    *axis = {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
  }
}

void Rotation_Axis_Angle(const Mat3f& m, Vec3f& axis, float& angle) {
  // In double. The antisymmetric part of a rotation by t about the unit n
  // is sin t [n]x, the symmetric part cos t I + (1 - cos t) n n^T: the angle
  // is atan2(|a|, trace - 1) with a = 2 sin t n, and the axis is a/|a| up to
  // 90 degrees; beyond, where a shrinks to 0 at a half turn, it is the
  // largest column of the symmetric part less cos t I, given the sense of a.
  auto e = [&](int i, int j) {
    return static_cast<double>(m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  };
  const std::array<double, 3> a{e(2, 1) - e(1, 2), e(0, 2) - e(2, 0), e(1, 0) - e(0, 1)};
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double trace_less_1 = e(0, 0) + e(1, 1) + e(2, 2) - 1.0;
  angle = static_cast<float>(std::atan2(na, trace_less_1) * math_general::to_deg);
  std::array<double, 3> n{0.0, 0.0, 0.0};
  if (trace_less_1 >= 0.0) {
    if (na > 0.0) n = {a[0] / na, a[1] / na, a[2] / na};
  } else {
    const double c = 0.5 * trace_less_1;
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (e(i, i) > e(k, k)) k = i;
    for (int i = 0; i < 3; ++i) n[static_cast<std::size_t>(i)] = i == k ? e(k, k) - c : 0.5 * (e(i, k) + e(k, i));
    const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double sense = n[0] * a[0] + n[1] * a[1] + n[2] * a[2] < 0.0 ? -1.0 : 1.0;
    for (double& x : n) x *= sense / nn;
  }
  axis = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}

float Reduce_Angle_Pi(float a) {
  using math_general::pi;
  const float r = static_cast<float>(std::fmod(static_cast<double>(a) + 6.0 * pi, 2.0 * pi));
  return static_cast<double>(r) > pi ? static_cast<float>(static_cast<double>(r) - 2.0 * pi) : r;
}

std::vector<float> Reduce_Angle_Pi(std::span<const float> a) {
  std::vector<float> r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = Reduce_Angle_Pi(a[i]);
  return r;
}

float Fraction_In_Cell(float x) {
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

std::vector<float> Fraction_In_Cell(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Fraction_In_Cell(x[i]);
  return r;
}

void Allocate_Named_Points(int n, Named_Points_Type& list, int& status) {
  if (n <= 0) {
    status = 1;
    return;
  }
  status = 0;
  const auto size = static_cast<std::size_t>(n);
  try {
    if (list.label.empty()) list.label.resize(size);
    if (list.flag.empty()) list.flag.resize(size);
    if (list.x.empty()) list.x.resize(size);
  } catch (const std::bad_alloc&) {
    status = 1;
    return;
  }
  for (auto& l : list.label) l.clear();
  for (auto& f : list.flag) f = 0;
  for (auto& p : list.x) p = {0.0f, 0.0f, 0.0f};
  list.count = 0;
}

void Free_Named_Points(Named_Points_Type& list) {
  std::vector<std::string>().swap(list.label);
  std::vector<int>().swap(list.flag);
  std::vector<Vec3f>().swap(list.x);
}

}  // namespace tlvr::geometry
