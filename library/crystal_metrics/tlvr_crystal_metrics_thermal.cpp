// Displacement-parameter conversions (B, U, beta), equivalent isotropic U,
// Cartesian lattice vectors, rotations about an axis and the derivatives of
// the orthogonalisation matrix by the cell parameters.
#include <cmath>  // sqrt, isfinite

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystal_metrics_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"  // largest_component, unit_direction
#include "tlvr_math_general.h"

namespace tlvr::crystal_metrics {

using math_general::cosd_sp;
using math_general::eight_pi2_v;
using math_general::sind_sp;
using detail::times;

namespace {

// B = 8 pi^2 U, and beta = 2 pi^2 U on the reciprocal axes.
constexpr float two_pi2 = eight_pi2_v<float> / 4.0f;

// The factors that turn a symmetric tensor on the direct axes into beta:
// a*^2, b*^2, c*^2, a*b*, a*c*, b*c*, times `scale`.
Tensor6 beta_factors(const Cell_Type& cell, float scale) {
  const Vec3<float>& r = cell.Rec_Lengths;
  return {scale * cell.GR[0][0], scale * cell.GR[1][1], scale * cell.GR[2][2],
          scale * r[0] * r[1],   scale * r[0] * r[2],   scale * r[1] * r[2]};
}

// v over its largest component (v itself when that is 0 or no number): the
// direction of v with components near 1, whose products neither over- nor
// underflow.
Vec3<float> by_largest_component(const Vec3<float>& v) {
  const float big = math_3d::largest_component(v);
  if (!(big > 0.0f) || !std::isfinite(big)) return v;
  return {v[0] / big, v[1] / big, v[2] / big};
}

Tensor6 multiplied(const Tensor6& t, const Tensor6& f) {
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = t[i] * f[i];
  return r;
}

Tensor6 divided(const Tensor6& t, const Tensor6& f) {
  Tensor6 r{};
  for (int i = 0; i < 6; ++i) r[i] = t[i] / f[i];
  return r;
}

}  // namespace

Tensor6 convert_b_u(const Tensor6& b) {
  Tensor6 u{};
  for (int i = 0; i < 6; ++i) u[i] = b[i] / eight_pi2_v<float>;
  return u;
}

Tensor6 convert_u_b(const Tensor6& u) {
  Tensor6 b{};
  for (int i = 0; i < 6; ++i) b[i] = u[i] * eight_pi2_v<float>;
  return b;
}

Tensor6 convert_b_betas(const Tensor6& b, const Cell_Type& cell) { return multiplied(b, beta_factors(cell, 0.25f)); }

Tensor6 convert_betas_b(const Tensor6& beta, const Cell_Type& cell) {
  Tensor6 r{};
  const Tensor6 f = beta_factors(cell, 1.0f);
  for (int i = 0; i < 6; ++i) r[i] = 4.0f * beta[i] / f[i];
  return r;
}

Tensor6 convert_u_betas(const Tensor6& u, const Cell_Type& cell) { return multiplied(u, beta_factors(cell, two_pi2)); }

Tensor6 convert_betas_u(const Tensor6& beta, const Cell_Type& cell) {
  return divided(beta, beta_factors(cell, two_pi2));
}

Tensor6 get_betas_from_biso(float biso, const Cell_Type& cell) {
  const Mat3<float>& o = cell.Orth_Cr_cel;
  Mat3<float> p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2];
  const float s = biso / 4.0f;
  return {s * p[0][0], s * p[1][1], s * p[2][2], s * p[0][1], s * p[0][2], s * p[1][2]};
}

float u_equiv(const Cell_Type& cell, const Tensor6& u) {
  const Vec3<float>& l = cell.Lengths;
  const Vec3<float>& r = cell.Rec_Lengths;
  const float ca = cosd_sp(cell.Angles[0]), cb = cosd_sp(cell.Angles[1]), cg = cosd_sp(cell.Angles[2]);
  const float s = u[0] * l[0] * l[0] * r[0] * r[0] + u[1] * l[1] * l[1] * r[1] * r[1] +
                  u[2] * l[2] * l[2] * r[2] * r[2] + 2.0f * u[3] * l[0] * l[1] * r[0] * r[1] * cg +
                  2.0f * u[4] * l[0] * l[2] * r[0] * r[2] * cb + 2.0f * u[5] * l[1] * l[2] * r[1] * r[2] * ca;
  return s / 3.0f;
}

Vec3<float> cart_vector(std::string_view code, const Vec3<float>& v, const Cell_Type& cell) {
  const std::string_view c = text::trimmed(code);
  if (c == "d" || c == "D") return times(cell.Cr_Orth_cel, v);
  if (c == "r" || c == "R") return times(cell.Cr_Orth_cel, times(cell.GR, v));
  if (c == "bl" || c == "BL") return times(cell.BL_M, v);
  if (c == "bld" || c == "BLD") return times(cell.BL_M, times(cell.GD, v));
  return {};
}

Vec3<float> cart_u_vector(std::string_view code, const Vec3<float>& v, const Cell_Type& cell) {
  // Every code maps linearly: the vector enters by its direction alone, so a
  // lattice vector of any length has a unit vector (see rot_matrix).
  const Vec3<float> w = cart_vector(code, by_largest_component(v), cell);
  if (math_3d::largest_component(w) > 0.0f) return math_3d::single(math_3d::unit_direction(w));
  return w;
}

Mat3<float> rot_matrix(const Vec3<float>& u, float phi, const Cell_Type* cell) {
  // The axis enters by its direction alone: scaled to its largest component
  // before the cell's matrix turns it and again before it is normalised, an
  // axis of any length holds its direction. Only an exact zero is no axis.
  Vec3<float> w = by_largest_component(u);
  if (cell) w = times(cell->Cr_Orth_cel, w);
  if (math_3d::largest_component(w) == 0.0f)
    w = {0.0f, 0.0f, 1.0f};
  else
    w = math_3d::single(math_3d::unit_direction(w));
  const float c = cosd_sp(phi), s = sind_sp(phi), t = 1.0f - c;
  const float x = w[0], y = w[1], z = w[2];
  return {{{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
           {x * y * t + z * s, y * y * t + c, y * z * t - x * s},
           {x * z * t - y * s, y * z * t + x * s, z * z * t + c}}};
}

void get_deriv_orth_cell(const Cell_Type& cell, Orth_Derivs& d, std::optional<std::string_view> frame) {
  for (auto& m : d) m = {};
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float ca = cosd_sp(cell.Angles[0]), sa = sind_sp(cell.Angles[0]);
  const float cb = cosd_sp(cell.Angles[1]), sb = sind_sp(cell.Angles[1]);
  const float cg = cosd_sp(cell.Angles[2]), sg = sind_sp(cell.Angles[2]);
  enum { da, db, dc, dalpha, dbeta, dgamma };
  if (frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a')) {
    // Columns a = (a, 0, 0), b = (b cg, b sg, 0), c = (c cb, c g, c t).
    const float g = (ca - cb * cg) / sg;
    const float t = std::sqrt(sb * sb - g * g);
    d[da][0][0] = 1.0f;
    d[db][0][1] = cg;
    d[db][1][1] = sg;
    d[dc][0][2] = cb;
    d[dc][1][2] = g;
    d[dc][2][2] = t;
    d[dalpha][1][2] = -c * sa / sg;
    d[dalpha][2][2] = c * sa * g / (sg * t);
    d[dbeta][0][2] = -c * sb;
    d[dbeta][1][2] = c * sb * cg / sg;
    d[dbeta][2][2] = c * (cb * sb - (sb * cg / sg) * g) / t;
    d[dgamma][0][1] = -b * sg;
    d[dgamma][1][1] = b * cg;
    d[dgamma][1][2] = c * (cb - ca * cg) / (sg * sg);
    d[dgamma][2][2] = -c * g * (cb - ca * cg) / (t * sg * sg);
    return;
  }
  // Columns a = (a t, -a h, a cb), b = (0, b sa, b ca), c = (0, 0, c), with
  // h = (ca cb - cg)/sa and t = sqrt(sb^2 - h^2).
  const float h = (ca * cb - cg) / sa;
  const float t = std::sqrt(sb * sb - h * h);
  const float h_alpha = (ca * cg - cb) / (sa * sa);
  const float h_beta = -ca * sb / sa;
  const float h_gamma = sg / sa;
  d[da][0][0] = t;
  d[da][1][0] = -h;
  d[da][2][0] = cb;
  d[db][1][1] = sa;
  d[db][2][1] = ca;
  d[dc][2][2] = 1.0f;
  d[dalpha][0][0] = -a * h * h_alpha / t;
  d[dalpha][1][0] = -a * h_alpha;
  d[dalpha][1][1] = b * ca;
  d[dalpha][2][1] = -b * sa;
  d[dbeta][0][0] = a * (sb * cb - h * h_beta) / t;
  d[dbeta][1][0] = -a * h_beta;
  d[dbeta][2][0] = -a * sb;
  d[dgamma][0][0] = -a * h * h_gamma / t;
  d[dgamma][1][0] = -a * h_gamma;
}

}  // namespace tlvr::crystal_metrics
