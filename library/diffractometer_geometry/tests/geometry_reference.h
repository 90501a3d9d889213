// Double-precision textbook geometry for the diffractometer tests, written
// from the formulas and independent of the module: Busing-Levy rotations, the
// B matrix from direct cell parameters, and a seeded table of cells,
// orientations and reflections.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace geometry_reference {

using V = std::array<double, 3>;
using M = std::array<V, 3>;
using tlvr::diffractometer_geometry::Mat3f;
using tlvr::diffractometer_geometry::Vec3f;

inline double rad(double deg) { return deg * std::numbers::pi / 180.0; }
inline double deg(double r) { return r * 180.0 / std::numbers::pi; }

inline M mul(const M& a, const M& b) {
  M c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
inline V mul(const M& a, const V& v) {
  V r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
  return r;
}
inline M transpose(const M& a) {
  M t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}
inline double norm(const V& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Busing-Levy: Omega and Phi about z, Chi about y (passive sense).
inline M about_z(double a) {
  const double c = std::cos(rad(a)), s = std::sin(rad(a));
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}
inline M about_y(double a) {
  const double c = std::cos(rad(a)), s = std::sin(rad(a));
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
inline M setting(double omega, double chi, double phi) { return mul(about_z(omega), mul(about_y(chi), about_z(phi))); }

// Active right-handed rotation about a unit axis (Rodrigues).
inline M rodrigues(V n, double a) {
  const double l = norm(n);
  for (double& x : n) x /= l;
  const double c = std::cos(rad(a)), s = std::sin(rad(a));
  M r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (1 - c) * n[i] * n[j] + (i == j ? c : 0);
  r[0][1] -= s * n[2];
  r[0][2] += s * n[1];
  r[1][0] += s * n[2];
  r[1][2] -= s * n[0];
  r[2][0] -= s * n[1];
  r[2][1] += s * n[0];
  return r;
}

// The laboratory scattering vector of a detector at (gamma, nu).
inline V lab_vector(double lambda, double gamma, double nu) {
  const double g = rad(gamma), n = rad(nu);
  return {std::sin(g) * std::cos(n) / lambda, (std::cos(g) * std::cos(n) - 1) / lambda, std::sin(n) / lambda};
}

// B of the textbook: reciprocal parameters from the direct ones, then
// rows (a*, b* cos g*, c* cos b*), (0, b* sin g*, -c* sin b* cos al), (0, 0, 1/c).
inline M b_matrix(const std::array<double, 6>& p) {
  const double ca = std::cos(rad(p[3])), cb = std::cos(rad(p[4])), cg = std::cos(rad(p[5]));
  const double sa = std::sin(rad(p[3])), sb = std::sin(rad(p[4])), sg = std::sin(rad(p[5]));
  const double v = p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const double as = p[1] * p[2] * sa / v, bs = p[0] * p[2] * sb / v, cs = p[0] * p[1] * sg / v;
  const double cbs = (ca * cg - cb) / (sa * sg), cgs = (ca * cb - cg) / (sa * sb);
  const double sbs = std::sqrt(1 - cbs * cbs), sgs = std::sqrt(1 - cgs * cgs);
  return {{{as, bs * cgs, cs * cbs}, {0, bs * sgs, -cs * sbs * ca}, {0, 0, 1 / p[2]}}};
}

inline Mat3f to_float(const M& m) {
  Mat3f f{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f[i][j] = static_cast<float>(m[i][j]);
  return f;
}
inline Vec3f to_float(const V& v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }
inline V to_double(const Vec3f& v) { return {v[0], v[1], v[2]}; }

inline void expect_near(const Vec3f& got, const V& want, double tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i + 1;
}
inline void expect_near(const Mat3f& got, const M& want, double tol, const char* what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], tol) << what << " (" << i + 1 << "," << j + 1 << ")";
}

// Angles equal modulo 360.
inline double angle_gap(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::abs(d);
}

// A crystal on the diffractometer: cell parameters, B and UB = U B with U a
// seeded rotation.
struct Crystal {
  std::array<double, 6> cell;
  M b, ub;
};

inline std::vector<Crystal> crystals(int count, unsigned seed = 20261219u) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> len(3.0, 12.0), ang(70.0, 115.0), unit(-1.0, 1.0), turn(-180.0, 180.0);
  std::vector<Crystal> out;
  const std::array<double, 6> fixed[] = {{5, 5, 5, 90, 90, 90}, {4.2, 7.9, 6.1, 90, 104.5, 90},
                                         {4.9, 4.9, 13.4, 90, 90, 120}};
  for (const auto& f : fixed) out.push_back({f, b_matrix(f), {}});
  while (static_cast<int>(out.size()) < count) {
    std::array<double, 6> p{len(gen), len(gen), len(gen), ang(gen), ang(gen), ang(gen)};
    const double ca = std::cos(rad(p[3])), cb = std::cos(rad(p[4])), cg = std::cos(rad(p[5]));
    if (1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg < 0.2) continue;
    out.push_back({p, b_matrix(p), {}});
  }
  for (Crystal& c : out) c.ub = mul(rodrigues({unit(gen), unit(gen), unit(gen) + 1.5}, turn(gen)), c.b);
  return out;
}

// Small integer reflections, none zero.
inline std::vector<V> reflections(int count, unsigned seed = 7u) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> index(-4, 4);
  std::vector<V> out;
  while (static_cast<int>(out.size()) < count) {
    V h{double(index(gen)), double(index(gen)), double(index(gen))};
    if (h[0] != 0 || h[1] != 0 || h[2] != 0) out.push_back(h);
  }
  return out;
}

// The current instrument and orientation, given back as they were when the
// object goes.
class Kept_Instrument {
 public:
  Kept_Instrument()
      : instrument_(tlvr::numor_data::Current_Instrm),
        ub_set_(tlvr::numor_data::Current_UB_Set),
        wave_(tlvr::numor_data::Current_UB_Wave),
        ub_(tlvr::numor_data::Current_UB) {}
  ~Kept_Instrument() {
    tlvr::numor_data::Current_Instrm = instrument_;
    tlvr::numor_data::Current_UB_Set = ub_set_;
    tlvr::numor_data::Current_UB_Wave = wave_;
    tlvr::numor_data::Current_UB = ub_;
  }
  Kept_Instrument(const Kept_Instrument&) = delete;
  Kept_Instrument& operator=(const Kept_Instrument&) = delete;

 private:
  tlvr::numor_data::Instrument_Setup_Type instrument_;
  bool ub_set_;
  float wave_;
  tlvr::numor_data::Matrix3 ub_;
};

}  // namespace geometry_reference
