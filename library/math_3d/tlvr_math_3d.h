// 3-D mathematics of the library: the module's tolerance and error state,
// cross and tensor products, 3x3 determinants and inverses, rotations about
// the Cartesian axes, lengths in a crystal basis, conversions between
// Cartesian, cylindrical and spherical coordinates (tlvr_math_3d.cpp);
// polyhedra, planes, centroids and the symmetric 3x3 eigenproblem
// (tlvr_math_3d_polyhedra.cpp); small integer linear systems
// (tlvr_math_3d_integer_systems.cpp).
//
// Representation used throughout the module:
//   - a vector is Vec3<T> = std::array<T, 3>; component i (numbered from 1)
//     is v[i-1];
//   - a matrix is Mat3<T> = std::array<std::array<T, 3>, 3> stored by rows:
//     element (row i, column j), numbered from 1, is m[i-1][j-1].
//     So m[i] is row i+1, and a matrix times a vector is
//     (m v)[i] = sum over j of m[i][j] v[j].
// Variable numbers that users see (free-parameter indices of the integer
// systems, vertex numbers) keep their numbering from 1.
//
// Unless a name ends in _dp (or works on int), everything is single precision.
#pragma once

#include <algorithm>  // max
#include <array>
#include <cmath>  // sqrt
#include <complex>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::math_3d {

template <class T>
using Vec3 = std::array<T, 3>;
template <class T>
using Mat3 = std::array<Vec3<T>, 3>;

// The single-precision vector and matrix that most of the library passes.
using Vec3f = Vec3<float>;
using Mat3f = Mat3<float>;

// ---- Module state -----------------------------------------------------------

// Tolerance of the dead zones of the coordinate conversions and of the
// consistency tests of the integer systems. Global to the program: a caller
// that widens it restores it with set_eps_default().
inline constexpr float eps_default = 1.0e-5f;
inline float eps = eps_default;

// Error state of the module: set by a failing routine together with its
// message (at most 150 characters; trailing blanks carry no meaning).
inline bool math3d_error = false;
inline std::string math3d_error_message;

// eps := value.
void set_eps(float value);

// eps := 1.0e-5.
void set_eps_default();

// Clears the error flag and message.
void init_err_math3d();

// ---- Products and the cross-product matrix ------------------------------------
// One template per operation; the typed names are the members other modules
// call. Complex members use plain products, without conjugation.

// ---- Vector arithmetic --------------------------------------------------------
// Sums are formed in component order, so every caller gets the same rounding.

// u . v.
template <class T>
constexpr T dot(const Vec3<T>& u, const Vec3<T>& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// a - b.
template <class T>
constexpr Vec3<T> difference(const Vec3<T>& a, const Vec3<T>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// s v.
template <class T>
constexpr Vec3<T> scaled(const Vec3<T>& v, T s) {
  return {v[0] * s, v[1] * s, v[2] * s};
}

// |v| in the orthonormal basis of the components.
template <class T>
T euclidean_length(const Vec3<T>& v) {
  using std::sqrt;
  return sqrt(dot(v, v));
}

// The largest magnitude of the components of v; no number when one is none.
template <class T>
T largest_component(const Vec3<T>& v) {
  using std::abs;
  const T a = abs(v[0]), b = abs(v[1]), c = abs(v[2]);
  if (a != a || b != b || c != c) return std::numeric_limits<T>::quiet_NaN();
  return std::max(a, std::max(b, c));
}

// v in single precision.
template <class T>
constexpr Vec3<float> single(const Vec3<T>& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// The unit vector along v, formed in double: v is first divided by its
// largest component, so that no square over- or underflows at any length
// (1e-30 as 1e30). The zero vector has no direction and comes back as 0; a
// vector with a component that is no finite number gives no numbers.
template <class T>
Vec3<double> unit_direction(const Vec3<T>& v) {
  const double big = static_cast<double>(largest_component(v));
  if (big == 0.0) return {};
  if (!std::isfinite(big)) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    return {none, none, none};
  }
  const Vec3<double> w = {static_cast<double>(v[0]) / big, static_cast<double>(v[1]) / big,
                          static_cast<double>(v[2]) / big};
  const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  return {w[0] / length, w[1] / length, w[2] / length};
}

// m v.
template <class T>
constexpr Vec3<T> times(const Mat3<T>& m, const Vec3<T>& v) {
  return {dot(m[0], v), dot(m[1], v), dot(m[2], v)};
}

// m^t v.
template <class T>
constexpr Vec3<T> transpose_times(const Mat3<T>& m, const Vec3<T>& v) {
  return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
          m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}

// u x v.
template <class T>
constexpr Vec3<T> cross_product(const Vec3<T>& u, const Vec3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// T(i,j) = u(i) v(j).
template <class T>
constexpr Mat3<T> tensor_product(const Vec3<T>& u, const Vec3<T>& v) {
  Mat3<T> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = u[i] * v[j];
  return t;
}

// The antisymmetric matrix M of v with M w = w x v (the negative of v x w).
template <class T>
constexpr Mat3<T> mat_cross(const Vec3<T>& v) {
  const T zero{};
  return {{{zero, v[2], -v[1]}, {-v[2], zero, v[0]}, {v[1], -v[0], zero}}};
}

inline Vec3<int> cross_product_in(const Vec3<int>& u, const Vec3<int>& v) { return cross_product(u, v); }
inline Vec3<float> cross_product_sp(const Vec3<float>& u, const Vec3<float>& v) { return cross_product(u, v); }
inline Vec3<double> cross_product_dp(const Vec3<double>& u, const Vec3<double>& v) { return cross_product(u, v); }
inline Vec3<std::complex<float>> cross_product_cmpl_sp(const Vec3<std::complex<float>>& u,
                                                       const Vec3<std::complex<float>>& v) {
  return cross_product(u, v);
}
inline Vec3<std::complex<double>> cross_product_cmpl_dp(const Vec3<std::complex<double>>& u,
                                                        const Vec3<std::complex<double>>& v) {
  return cross_product(u, v);
}

inline Mat3<int> tensor_product_in(const Vec3<int>& u, const Vec3<int>& v) { return tensor_product(u, v); }
inline Mat3<float> tensor_product_sp(const Vec3<float>& u, const Vec3<float>& v) { return tensor_product(u, v); }
inline Mat3<double> tensor_product_dp(const Vec3<double>& u, const Vec3<double>& v) { return tensor_product(u, v); }
inline Mat3<std::complex<float>> tensor_product_cmpl_sp(const Vec3<std::complex<float>>& u,
                                                        const Vec3<std::complex<float>>& v) {
  return tensor_product(u, v);
}
inline Mat3<std::complex<double>> tensor_product_cmpl_dp(const Vec3<std::complex<double>>& u,
                                                         const Vec3<std::complex<double>>& v) {
  return tensor_product(u, v);
}

inline Mat3<int> mat_cross_in(const Vec3<int>& v) { return mat_cross(v); }
inline Mat3<float> mat_cross_sp(const Vec3<float>& v) { return mat_cross(v); }
inline Mat3<double> mat_cross_dp(const Vec3<double>& v) { return mat_cross(v); }
inline Mat3<std::complex<float>> mat_cross_cmpl_sp(const Vec3<std::complex<float>>& v) { return mat_cross(v); }
inline Mat3<std::complex<double>> mat_cross_cmpl_dp(const Vec3<std::complex<double>>& v) { return mat_cross(v); }

// ---- Determinants and inverses ------------------------------------------------

// Determinant by cofactor expansion along the first row (exact for int).
template <class T>
constexpr T determ_a(const Mat3<T>& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Triple product a . (b x c): the determinant of the matrix with rows a, b, c.
template <class T>
constexpr T determ_v(const Vec3<T>& a, const Vec3<T>& b, const Vec3<T>& c) {
  const Vec3<T> bc = cross_product(b, c);
  return a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
}

inline int determ_a_i(const Mat3<int>& a) { return determ_a(a); }
inline float determ_a_r(const Mat3<float>& a) { return determ_a(a); }
inline int determ_v_i(const Vec3<int>& a, const Vec3<int>& b, const Vec3<int>& c) { return determ_v(a, b, c); }
inline float determ_v_r(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c) {
  return determ_v(a, b, c);
}

// Inverse of a 3x3 matrix of any scale; when singular relative to its scale (rows scaled to a largest element of 1
// spanning a volume of at most 16 epsilon of the product of their lengths, a zero row, or an inverse out of range) the
// zero matrix and the error state "Singular Matrix: inversion imposible". Clears the error state on entry.
Mat3<double> invert_dp(const Mat3<double>& a);
Mat3<float> invert_sp(const Mat3<float>& a);

// b := inverse of a, ifail := 0. When a is singular as for invert_sp: ifail := 1, b holds the undivided adjugate and
// the error state says "Singular Matrix: inversion imposible". Clears the error
// state on entry.
void matrix_inverse(const Mat3<float>& a, Mat3<float>& b, int& ifail);
// The same inverse without the error state: true with b the inverse, false
// (a singular) with b the undivided adjugate. Safe on any thread.
bool inverted_matrix(const Mat3<float>& a, Mat3<float>& b);

// ---- Rotations and lengths (angles in degrees) --------------------------------

// Right-handed rotation of x by +angle about the x, y or z axis.
Vec3<float> rotate_ox(const Vec3<float>& x, float angle);
Vec3<float> rotate_oy(const Vec3<float>& x, float angle);
Vec3<float> rotate_oz(const Vec3<float>& x, float angle);

// Euclidean length of a . b, where a turns crystal components into
// Cartesian ones.
float veclength(const Mat3<float>& a, const Vec3<float>& b);

// The right-handed orthonormal frame of two directions: e1 along a, e3 along
// a x b, e2 = e3 x e1 (b on the +e2 side of e1). Formed in double, so that
// vectors of any length, 1e-20 as 1e20, and nearly parallel ones give axes
// orthonormal to single rounding. A zero a, or a b parallel to it, has no
// frame: its axes are not numbers (callers test the atoms first).
struct Orthonormal_Frame {
  Vec3<float> e1{}, e2{}, e3{};
};
Orthonormal_Frame orthonormal_frame(const Vec3<double>& a, const Vec3<double>& b);
Orthonormal_Frame orthonormal_frame(const Vec3<float>& a, const Vec3<float>& b);

// ---- Coordinate conversions -----------------------------------------------------
// `mode` "D" or "d" means angles in degrees; anything else, or none, radians.
// The _sp and _dp members behave alike; the unsuffixed names overload both.

void get_cart_from_cylin(double rho, double phi, double zeta, Vec3<double>& xo, std::string_view mode = {});
void get_cart_from_cylin(float rho, float phi, float zeta, Vec3<float>& xo, std::string_view mode = {});
void get_cylindr_coord(const Vec3<double>& xo, double& rho, double& phi, double& zeta, std::string_view mode = {});
void get_cylindr_coord(const Vec3<float>& xo, float& rho, float& phi, float& zeta, std::string_view mode = {});
void get_cart_from_spher(double r, double theta, double phi, Vec3<double>& xo, std::string_view mode = {});
void get_cart_from_spher(float r, float theta, float phi, Vec3<float>& xo, std::string_view mode = {});
void get_spheric_coord(const Vec3<double>& xo, double& ss, double& theta, double& phi, std::string_view mode = {});
void get_spheric_coord(const Vec3<float>& xo, float& ss, float& theta, float& phi, std::string_view mode = {});

inline void get_cart_from_cylin_dp(double rho, double phi, double zeta, Vec3<double>& xo, std::string_view mode = {}) {
  get_cart_from_cylin(rho, phi, zeta, xo, mode);
}
inline void get_cart_from_cylin_sp(float rho, float phi, float zeta, Vec3<float>& xo, std::string_view mode = {}) {
  get_cart_from_cylin(rho, phi, zeta, xo, mode);
}
inline void get_cylindr_coord_dp(const Vec3<double>& xo, double& rho, double& phi, double& zeta,
                                 std::string_view mode = {}) {
  get_cylindr_coord(xo, rho, phi, zeta, mode);
}
inline void get_cylindr_coord_sp(const Vec3<float>& xo, float& rho, float& phi, float& zeta,
                                 std::string_view mode = {}) {
  get_cylindr_coord(xo, rho, phi, zeta, mode);
}
inline void get_cart_from_spher_dp(double r, double theta, double phi, Vec3<double>& xo, std::string_view mode = {}) {
  get_cart_from_spher(r, theta, phi, xo, mode);
}
inline void get_cart_from_spher_sp(float r, float theta, float phi, Vec3<float>& xo, std::string_view mode = {}) {
  get_cart_from_spher(r, theta, phi, xo, mode);
}
inline void get_spheric_coord_dp(const Vec3<double>& xo, double& ss, double& theta, double& phi,
                                 std::string_view mode = {}) {
  get_spheric_coord(xo, ss, theta, phi, mode);
}
inline void get_spheric_coord_sp(const Vec3<float>& xo, float& ss, float& theta, float& phi,
                                 std::string_view mode = {}) {
  get_spheric_coord(xo, ss, theta, phi, mode);
}

// ---- Polyhedra, planes, centroids and the symmetric 3x3 eigenproblem ----------
// Vertices are Cartesian points, vertex k (numbered from 1) at vertices[k-1];
// n is the number of vertices used and must not exceed vertices.size().

// Volume of a convex polyhedron around `centre` (a point inside it), summed
// over its faces as pyramids on the centre. A face is found from any three
// of its vertices with no vertex beyond their plane; faces of any number of
// vertices count once, with the area of their polygon. Faces whose plane
// passes through the centre add nothing. n < 4: error, result 0.
float polyhedron_volume(int n, const std::vector<Vec3<float>>& vertices, const Vec3<float>& centre);

// Plane a x + b y + c z + d = 0 through three points, (a, b, c) not normalised.
void get_plane_from_points(const Vec3<float>& p1, const Vec3<float>& p2, const Vec3<float>& p3, float& a, float& b,
                           float& c, float& d);

// Centre of the circle through three vertices (n = 3) or of the sphere
// fitted by least squares to n > 3 vertices, and the mean of the vertices.
// On failure both are zero and the error state says why.
void get_centroid_coord(int n, const std::vector<Vec3<float>>& vertices, Vec3<float>& centroid,
                        Vec3<float>& baricenter);

// Eigenvalues v and eigenvectors (columns of c: eigenvector i is c[.][i]) of
// the symmetric matrix whose upper triangle and diagonal are those of a, by
// cyclic Jacobi sweeps (at most 50) in double with tests relative to the
// matrix, alike at every scale. The eigenvalues are not sorted. A matrix that
// does not converge (non-finite elements among them) sets the error state.
void matrix_diageigen(const Mat3<float>& a, Vec3<float>& v, Mat3<float>& c);

// ---- Integer linear systems ---------------------------------------------------
// Small systems w . v = t with integer coefficients w(row, column) (row i is
// equation i, column j belongs to variable j) and a real right-hand side, as
// the fixed points of symmetry operators give them. The answer is three
// arrays of the size of v: variable i equals ts(i) + x(i) * v(ip(i)), where
// ip(i) is the number (from 1) of the variable that serves as its free
// parameter, or 0 when variable i is fixed at ts(i) (then x(i) = 0). A free
// variable has ts = 0, x = 1 and its own number in ip.
// On entry every routine sets ts = 0, x = 1, ip = 0 and clears the error
// state. Every equation of the system is checked against the answer, also
// those the reduction leaves aside: an inconsistent system sets the error
// state and the message names the case.

using IntRow2 = std::array<int, 2>;
using IntRows2x2 = std::array<IntRow2, 2>;
using IntRows2x3 = std::array<Vec3<int>, 2>;

void resolv_sist_1x2(const IntRow2& w, float t, std::array<float, 2>& ts, std::array<float, 2>& x,
                     std::array<int, 2>& ip);
void resolv_sist_1x3(const Vec3<int>& w, float t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip);
void resolv_sist_2x2(const IntRows2x2& w, const std::array<float, 2>& t, std::array<float, 2>& ts,
                     std::array<float, 2>& x, std::array<int, 2>& ip);
void resolv_sist_2x3(const IntRows2x3& w, const std::array<float, 2>& t, Vec3<float>& ts, Vec3<float>& x,
                     Vec3<int>& ip);
void resolv_sist_3x3(const Mat3<int>& w, const Vec3<float>& t, Vec3<float>& ts, Vec3<float>& x, Vec3<int>& ip);

}  // namespace tlvr::math_3d
