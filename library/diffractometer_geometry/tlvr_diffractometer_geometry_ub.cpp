// The orientation (UB) matrix from two reflections or from a reflection and
// its reciprocal plane, and the cells and report of a UB matrix.
#include "tlvr_diffractometer_geometry_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"  // Vector_Angle

namespace tlvr::diffractometer_geometry {

using namespace detail;
using crystal_metrics::Cell_Type;

namespace {

float quadratic(const Mat3f& g, const Vec3f& a, const Vec3f& b) { return dot(a, times(g, b)); }

// The phi-frame vector of a reflection of reciprocal length d diffracting
// with the detector in the horizontal plane at omega.
Vec3f horizontal_vector(float d, float theta, float omega) {
  Vec3f z3;
  Unrotate_Omega({d * cosd_sp(theta), -d * sind_sp(theta), 0.0f}, omega, z3);
  return z3;
}

std::string out_of_reach(const Vec3f& h) {
  return fortran_io::fmt("(A,3F8.3,A)", "The reflection: ", h,
                         " lies beyond the reach of the wavelength, no UB-matrix can be calculated");
}

// Reciprocal lengths and Bragg angles of two reflections and the angle
// between them; reachable when both Bragg angles exist.
struct Pair_Geometry {
  float d1, d2, theta1, theta2, rho;
  bool reachable;
};

Pair_Geometry pair_geometry(float lambda, const Mat3f& gr, const Vec3f& h1, const Vec3f& h2) {
  Pair_Geometry p{};
  p.d1 = std::sqrt(quadratic(gr, h1, h1));
  p.d2 = std::sqrt(quadratic(gr, h2, h2));
  const float s1 = lambda * p.d1 / 2.0f, s2 = lambda * p.d2 / 2.0f;
  p.reachable = std::abs(s1) <= 1.0f && std::abs(s2) <= 1.0f;
  p.theta1 = asind_sp(s1);
  p.theta2 = asind_sp(s2);
  // By the arc tangent of the unit vectors, exact also near 0 and 180.
  p.rho = geometry::Vector_Angle(h1, h2, gr);
  return p;
}

}  // namespace

namespace {

// UB of the cell from the observed pair; a frame failure gives ok false with
// its message (UB then zero).
void solve_pair(const Cell_Type& cell, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2, Mat3f& ub,
                bool& ok, std::string& message) {
  Mat3f b;
  B_Matrix_From_Cell(cell, b);
  int status = 0;
  UB_From_Vector_Pairs(b, h1, h2, u1, u2, ub, status);
  if (status != 0) {
    ok = false;
    message = "Error in the calculation of UB-matrix ";
  }
}

}  // namespace

void UB_From_Vector_Pairs(const Mat3f& b, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                          Mat3f& ub, int& status) {
  Vec3f c1 = times(b, h1), c2 = times(b, h2);
  Mat3f tc{}, to{};
  Orthonormal_Frame(c1, c2, tc, status);
  if (status == 0) {
    Vec3f o1 = u1, o2 = u2;
    Orthonormal_Frame(o1, o2, to, status);
  }
  if (status != 0) {
    ub = {};
    status = -1;
    return;
  }
  ub = product(product(to, transposed(tc)), b);
}

void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const Vec3f& h1, const Vec3f& h2, float omega,
                             Mat3f& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  if (math_general::co_linear_r(h1, h2, 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  const Pair_Geometry p = pair_geometry(lambda, cell.GR, h1, h2);
  if (!p.reachable) {
    ok = false;
    message = out_of_reach(std::abs(lambda * p.d1 / 2.0f) > 1.0f ? h1 : h2);
    return;
  }
  const Vec3f u2 = horizontal_vector(p.d2, p.theta2, omega);
  const Vec3f u1 = horizontal_vector(p.d1, p.theta1, omega + p.rho + p.theta1 - p.theta2);
  solve_pair(cell, h1, h2, u1, u2, ub, ok, message);
}

void UB_From_Reflection_Plane(float lambda, const Cell_Type& cell, crystal_metrics::Uvw_Basis_Type& plane,
                              const Vec3f& h, float omega, Mat3f& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  const Vec3f uvw{static_cast<float>(plane.Axis[0]), static_cast<float>(plane.Axis[1]),
                  static_cast<float>(plane.Axis[2])};
  if (std::abs(dot(uvw, h)) > 0.01f) {
    ok = false;
    message = fortran_io::fmt("(A,3F8.3,A,3F8.3)", "The given reflection: ", h, " is not perpendicular to: ", uvw);
    return;
  }
  const crystal_metrics::Vec3<int> axis = plane.Axis;
  crystal_metrics::get_basis_from_uvw(1.0f, axis, cell, plane, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane ";
    return;
  }
  auto as_real = [](const crystal_metrics::Vec3<int>& v) {
    return Vec3f{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  };
  Vec3f v = as_real(plane.Basis_1);
  if (math_general::co_linear_r(h, v, 3)) v = as_real(plane.Basis_2);
  const Pair_Geometry p = pair_geometry(lambda, cell.GR, h, v);
  if (!p.reachable) {
    ok = false;
    message = out_of_reach(std::abs(lambda * p.d1 / 2.0f) > 1.0f ? h : v);
    return;
  }
  const Vec3f uh = horizontal_vector(p.d1, p.theta1, omega);
  const Vec3f uv = horizontal_vector(p.d2, p.theta2, omega + p.rho - p.theta1 + p.theta2);
  solve_pair(cell, h, v, uh, uv, ub, ok, message);
}

namespace {

// Lengths and angles of the cell of the metric g; 0 for a length whose square
// is not positive and for an angle it makes undefined.
std::array<float, 6> cell_of_metric(const Mat3f& g) {
  std::array<float, 6> c{};
  for (int i = 0; i < 3; ++i) c[i] = g[i][i] > 0.0f ? std::sqrt(g[i][i]) : 0.0f;
  auto angle = [&](int i, int j) {
    const float l = c[i] * c[j];
    return l > 0.0f ? acosd_sp(g[i][j] / l) : 0.0f;
  };
  c[3] = angle(1, 2);
  c[4] = angle(2, 0);
  c[5] = angle(0, 1);
  return c;
}

}  // namespace

void Write_UB_Info(const Mat3f& ub, std::optional<int> unit, std::array<float, 6>* direct,
                   std::array<float, 6>* reciprocal) {
  const Mat3f gr = product(transposed(ub), ub);
  const std::array<float, 6> rec = cell_of_metric(gr);
  const std::array<float, 6> dir = cell_of_metric(math_3d::invert_sp(gr));
  if (direct) *direct = dir;
  if (reciprocal) *reciprocal = rec;
  if (!unit) return;
  using fortran_io::write_formatted;
  using fortran_io::write_record;
  const int u = *unit;
  write_record(u, "");
  write_record(u, " => Parameters deduced from the UB matrix ");
  write_formatted(u, "(A,3F12.5,4X,3F9.4)", " => Direct     cell dimensions: ", std::array{dir[0], dir[1], dir[2]},
                  std::array{dir[3], dir[4], dir[5]});
  write_formatted(u, "(A,3F12.8,4X,3F9.4)", " => Reciprocal cell dimensions: ", std::array{rec[0], rec[1], rec[2]},
                  std::array{rec[3], rec[4], rec[5]});
  write_record(u, "");
  write_record(u, " =>  Inverse of UB-Matrix ");
  write_record(u, "");
  write_record(u, "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  const Mat3f inv = math_3d::invert_sp(ub);
  const char* const index_names[3] = {"          H", "          K", "          L"};
  for (int i = 0; i < 3; ++i) write_formatted(u, "(A,3F14.8)", index_names[i], inv[i]);
  Mat3f angles{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (!(rec[j] > 0.0f)) continue;  // no reciprocal vector: no angle, 0
      const float x = ub[i][j] / rec[j];
      if (x > 1.0f) {
        write_formatted(u, "(A,3E12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub[i][j], rec[j]);
        continue;
      }
      // The angle of column j with axis i from its components along and
      // across the axis, in double: exact also near 0 and 180 degrees, where
      // the arc cosine of x loses it.
      double across = 0.0;
      for (int k = 0; k < 3; ++k)
        if (k != i) across += static_cast<double>(ub[k][j]) * ub[k][j];
      angles[i][j] = static_cast<float>(std::atan2(std::sqrt(across), static_cast<double>(ub[i][j])) *
                                        math_general::to_deg);
    }
  write_record(u, "");
  write_record(u, "    With all diffractometer angles set to 0, the angles between the ");
  write_record(u, "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* const axis_names[3] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                                     "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 0; i < 3; ++i) write_formatted(u, "(A,3F12.4,A)", axis_names[i], angles[i], ")");
}

}  // namespace tlvr::diffractometer_geometry
