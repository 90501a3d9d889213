// TLS groups: the anisotropic displacement tensor of an atom from the T, L
// and S tensors of its group, its form on the fractional axes, the
// coefficients of the exponent's derivatives by the 21 parameters, and the
// listings of the tensors and of the principal values of T and L.
//
// With p the atom's Cartesian position relative to the TLS origin and
// A = ((0, z, -y), (-z, 0, x), (y, -x, 0)), the displacement of a small
// rigid motion (translation t, rotation lambda) is u = t + A lambda, so
//   U = <u u^T> = T + A L A^T + A S + S^T A^T,   S = <lambda t^T>.
// Positions are mapped x_frac = O x_cart (O = Orth_Cr_cel), so the fractional
// tensor is W = O U O^T, beta = 2 pi^2 W, and the exponent of a rotated
// reflection h' is q = 2 pi^2 g^T U g with g = O^T h'.
#include <array>
#include <string>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"

namespace tlvr::engine {

namespace {

namespace fio = tlvr::fortran_io;
using M3 = crystal_metrics::Mat3<float>;
constexpr double two_pi2 = 19.739208802178716;  // 2 pi^2
constexpr float square_degrees = 3282.8064f;     // (180/pi)^2
constexpr float degrees = 57.29578f;

using D3 = std::array<std::array<double, 3>, 3>;

D3 symmetric(const std::array<float, 6>& t) {
  return {{{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}}};
}
// S(i, j) from S11 S22 S33 S12 S13 S23 S21 S31 S32.
D3 screw(const std::array<float, 9>& s) {
  return {{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}};
}
D3 product(const D3& a, const D3& b) {
  D3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
D3 transposed(const D3& a) {
  D3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}
D3 widened(const M3& m) {
  D3 d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i][j] = m[i][j];
  return d;
}
std::array<float, 6> packed(const D3& u) {
  return {static_cast<float>(u[0][0]), static_cast<float>(u[1][1]), static_cast<float>(u[2][2]),
          static_cast<float>(u[0][1]), static_cast<float>(u[0][2]), static_cast<float>(u[1][2])};
}

}  // namespace

std::array<float, 6> Tls_Tensor_U(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                  const std::array<float, 9>& s, const std::array<float, 3>& p) {
  const double x = p[0], y = p[1], z = p[2];
  const D3 a = {{{0, z, -y}, {-z, 0, x}, {y, -x, 0}}};
  const D3 ala = product(product(a, symmetric(l)), transposed(a));
  const D3 as = product(a, screw(s));
  const D3 tt = symmetric(t);
  D3 u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i][j] = tt[i][j] + ala[i][j] + as[i][j] + as[j][i];
  return packed(u);
}

std::array<float, 6> Tls_Betas(const std::array<float, 6>& u, const M3& o) {
  const D3 od = widened(o);
  const D3 w = product(product(od, symmetric(u)), transposed(od));
  std::array<float, 6> beta = packed(w);
  for (float& b : beta) b = static_cast<float>(two_pi2 * b);
  return beta;
}

void Tls_Derivative_Coefficients(const std::array<float, 3>& h, const M3& o, float x, float y, float z,
                                 std::array<float, 21>& coef) {
  double g[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) g[i] += static_cast<double>(o[k][i]) * h[k];
  const double a[3] = {y * g[2] - z * g[1], z * g[0] - x * g[2], x * g[1] - y * g[0]};
  const double c2 = -two_pi2, c4 = -2.0 * two_pi2;
  const double e[3] = {c4 * a[0] * g[0], c4 * a[1] * g[1], c4 * a[2] * g[2]};
  const double values[21] = {c2 * g[0] * g[0], c2 * g[1] * g[1], c2 * g[2] * g[2], c4 * g[0] * g[1],
                             c4 * g[0] * g[2], c4 * g[1] * g[2], c2 * a[0] * a[0], c2 * a[1] * a[1],
                             c2 * a[2] * a[2], c4 * a[0] * a[1], c4 * a[0] * a[2], c4 * a[1] * a[2],
                             // S22 follows -(S11 + S33): its own slot has no effect.
                             e[0] - e[1], 0.0, e[2] - e[1], c4 * a[0] * g[1], c4 * a[0] * g[2], c4 * a[1] * g[2],
                             c4 * a[1] * g[0], c4 * a[2] * g[0], c4 * a[2] * g[1]};
  for (int k = 0; k < 21; ++k) coef[static_cast<std::size_t>(k)] = static_cast<float>(values[k]);
}

void List_Tls_Tensors(const std::array<float, 6>& t, const std::array<float, 6>& l, const std::array<float, 9>& s) {
  const float L11 = l[0] * square_degrees, L22 = l[1] * square_degrees, L33 = l[2] * square_degrees;
  const float L12 = l[3] * square_degrees, L13 = l[4] * square_degrees, L23 = l[5] * square_degrees;
  std::array<float, 9> sd{};
  for (int k = 0; k < 9; ++k) sd[static_cast<std::size_t>(k)] = s[static_cast<std::size_t>(k)] * degrees;
  // Rows of S in degree angstroms: S11 S12 S13 / S21 S22 S23 / S31 S32 S33.
  const float S11 = sd[0], S22 = sd[1], S33 = sd[2], S12 = sd[3], S13 = sd[4], S23 = sd[5], S21 = sd[6],
              S31 = sd[7], S32 = sd[8];
  fio::write_formatted(7,
                       "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
                       "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
                       " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', "
                       "3(f6.4,' '),'|')",
                       t[0], t[3], t[4], L11, L12, L13, S11, S12, S13, t[1], t[5], L22, L23, S21, S22, S23, t[2], L33,
                       S31, S32, S33);
  Write_Screen_Line(fio::fmt_apart("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", t[0],
                             t[3], t[4], L11, L12, L13, S11, S12, S13));
  Write_Screen_Line(fio::fmt_apart("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", t[1],
                             t[5], L22, L23, S21, S22, S23));
  Write_Screen_Line(fio::fmt_apart("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')",
                             t[2], L33, S31, S32, S33));
}

void List_TL_Eigen(std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l, int group,
                   int unit, int unit2, int cycle, int ncycles) {
  const bool last = cycle == ncycles;
  const auto both = [&](std::string_view line) {
    fio::write_record(unit, line);
    if (last) fio::write_record(unit2, line);
  };
  const std::string tag = fio::fmt("(I2)", group) + "(" + text::pad_to(label, 2) + ")";
  const auto tensor = [&](const std::array<float, 6>& v, float scale, std::string_view title, bool first) {
    M3 m{};
    const std::array<float, 6> s = {v[0] * scale, v[1] * scale, v[2] * scale, v[3] * scale, v[4] * scale,
                                    v[5] * scale};
    m = {{{s[0], s[3], s[4]}, {s[3], s[1], s[5]}, {s[4], s[5], s[2]}}};
    math_3d::Vec3f values{};
    M3 vectors{};
    math_3d::matrix_diageigen(m, values, vectors);
    const std::string head = std::string(text::trimmed(title)) + tag;
    fio::write_record(unit, head);
    fio::write_record(unit, "    Eigen Value ---->    Eigen vector(Orth. syst.)");
    if (last && first) {
      fio::write_record(unit2, "");
      fio::write_record(unit2, " => TL-tensors of RBG defined for the refined phase(s) below:");
      fio::write_record(unit2, "");
    }
    if (last) {
      fio::write_record(unit2, head);
      fio::write_record(unit2, "    Eigen Value ---->    Eigen vector(Orth. syst.)");
    }
    for (int k = 0; k < 3; ++k)
      both(fio::fmt_apart("(3X,F10.4,3X,'----',3(1X,F10.5))", values[static_cast<std::size_t>(k)], vectors[0][k],
                          vectors[1][k], vectors[2][k]));
  };
  tensor(t, 100.0f, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", true);
  tensor(l, square_degrees, " => Diagonalization of L-tensor(degrees**2) of RBG no. ", false);
  if (last) fio::write_record(unit2, " ");
}

}  // namespace tlvr::engine
