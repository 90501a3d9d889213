// Real spherical and cubic harmonics with the cubic point-group lists.
#include "tlvr_spherical_harmonics.h"

#include <algorithm>  // min, max
#include <cmath>      // sqrt, cos, sin, atan2, abs, isfinite
#include <limits>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"       // unit_direction
#include "tlvr_math_general.h"  // pi, to_rad

namespace tlvr::spherical_harmonics {

namespace {

using math_general::pi;
using math_general::to_rad;

// sqrt(pi) and 2 sqrt(pi) in single, used by the vector harmonics.
constexpr float sqrt_pi_single = 1.7724539f;
constexpr float two_sqrt_pi_single = 3.5449078f;

// y_00 = 1 / (2 sqrt(pi)).
constexpr float y00 = 0.28209478f;

// Magnitude at which the downward recurrence of the spherical Bessel
// functions is scaled back.

// Highest degree and order of the density normalisation table.
constexpr int density_max = 10;

template <class Real>
Real legendre_value(int l, int m, Real x);
template <class Real>
Real legendre_of(int l, int m, Real x, Real sine);
double density_value(int l, int m, int c);

// (2l + 1) (l - m)! / (l + m)!, formed by successive division in double: it
// falls below the single range for the highest orders (41/40! at l = m = 20).
double factorial_weight(int l, int m) {
  double e = 2.0 * l + 1.0;
  for (int i = l - m + 1; i <= l + m; ++i) e /= static_cast<double>(i);
  return e;
}

// N_lm in double: N^2 = e / (2 pi) for m > 0 and e / (4 pi) for m = 0.
double harmonic_norm(int l, int m) {
  const double e = factorial_weight(l, m);
  return m > 0 ? std::sqrt(e / (2.0 * pi)) : std::sqrt(e / (4.0 * pi));
}

struct Harmonic_Term {
  int m;
  int p;  // +1 cosine, -1 sine harmonic
  float coefficient;
};

struct Cubic_Harmonic {
  int l;
  int j;  // 1 or 2; a degree with a single harmonic lists it as j = 1 only
  std::vector<Harmonic_Term> terms;
};

const std::vector<Cubic_Harmonic>& cubic_harmonics();
const Cubic_Harmonic* find_cubic(int l, int j);

}  // namespace

void init_err_spher_harm() { clear_error(spher_harm_error, spher_harm_error_message); }

float legendre_plm(int l, int m, float x) { return legendre_value<float>(l, m, x); }

float tesseral_harmonic_angles(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  const double t_rad = static_cast<double>(theta) * to_rad;
  const float x = static_cast<float>(std::cos(t_rad));
  // sin(theta) from the angle itself: from x = cos(theta) near the poles
  // sqrt(1 - x^2) would keep few of its digits.
  const float sine = static_cast<float>(std::abs(std::sin(t_rad)));
  const double a = static_cast<double>(static_cast<float>(m) * phi) * to_rad;
  const double t = p >= 1 ? std::cos(a) : std::sin(a);
  const float plm = legendre_of<float>(l, m, x, sine);
  return static_cast<float>(t * static_cast<double>(plm) * harmonic_norm(l, m));
}

float tesseral_harmonic_vector(int l, int m, int p, const std::array<float, 3>& u) {
  if (m < 0 || m > l) return 0.0f;
  // The sine harmonic of order 0 vanishes, as in the angle form.
  if (l == 0) return p >= 1 ? y00 : 0.0f;
  // Normalised by the largest component first: any length holds a direction.
  const math_3d::Vec3<double> d = math_3d::unit_direction(u);
  if (d == math_3d::Vec3<double>{}) return 0.0f;  // a zero vector has none
  if (!std::isfinite(d[2])) return std::numeric_limits<float>::quiet_NaN();
  const float z = std::min(1.0f, std::max(-1.0f, static_cast<float>(d[2])));
  const float sine = static_cast<float>(std::sqrt(d[0] * d[0] + d[1] * d[1]));
  // The azimuth of every direction off the z axis, however close to it.
  const float phi = d[0] == 0.0 && d[1] == 0.0 ? 0.0f : static_cast<float>(std::atan2(d[1], d[0]));
  const float mphi = static_cast<float>(m) * phi;
  const float t = p >= 1 ? std::cos(mphi) : std::sin(mphi);
  const float plm = legendre_of<float>(l, m, z, sine);
  // Only the normalisation is rounded to single, not the factorial weight.
  const double e = factorial_weight(l, m);
  const float norm = m > 0 ? static_cast<float>(std::sqrt(e / 2.0) / static_cast<double>(sqrt_pi_single))
                           : static_cast<float>(std::sqrt(e) / static_cast<double>(two_sqrt_pi_single));
  return t * plm * norm;
}

float tesseral_harmonic_density(int l, int m, int p, const std::array<float, 3>& u) {
  if (l > density_max || m > density_max || m > l || m < 0) return 0.0f;
  const int c = p >= 1 ? 1 : 2;
  return static_cast<float>(density_value(l, m, c) * static_cast<double>(tesseral_harmonic_vector(l, m, p, u)));
}

double density_normalisation(int l, int m, int c) {
  if (l < 0 || m < 0 || l > density_max || m > l || (c != 1 && c != 2)) return 0.0;
  return density_value(l, m, c);
}

float cubic_harmonic_vector(int l, int j, const std::array<float, 3>& u) {
  const Cubic_Harmonic* k = find_cubic(l, j);
  if (k == nullptr) return 0.0f;
  float sum = 0.0f;
  for (const auto& t : k->terms) sum += t.coefficient * tesseral_harmonic_vector(l, t.m, t.p, u);
  return sum;
}

float cubic_harmonic_angles(int l, int j, float theta, float phi) {
  if (l > 10) return 0.0f;
  const Cubic_Harmonic* k = find_cubic(l, j);
  if (k == nullptr) return 0.0f;
  float sum = 0.0f;
  for (const auto& t : k->terms) sum += t.coefficient * tesseral_harmonic_angles(l, t.m, t.p, theta, phi);
  return sum;
}

void pikout_lj_cubic(std::string_view group, Cubic_Pairs& lj, int& nlj, int lun) {
  struct Group_List {
    std::string_view symbol;
    std::string_view header;
    std::string_view count;
    std::vector<std::array<int, 2>> pairs;
  };
  static const std::vector<Group_List> groups = {
      {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients",
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients",
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  init_err_spher_harm();
  for (const auto& g : groups) {
    if (!text::blank_padded_equal(group, g.symbol)) continue;
    nlj = static_cast<int>(g.pairs.size());
    std::vector<int> flat;
    for (std::size_t k = 0; k < g.pairs.size(); ++k) {
      lj[k] = g.pairs[k];
      flat.push_back(g.pairs[k][0]);
      flat.push_back(g.pairs[k][1]);
    }
    if (lun >= 1) {
      fortran_io::write_record(lun, g.header);
      fortran_io::write_record(lun, g.count);
      fortran_io::write_formatted(lun, "(11(:'  (',2I3,')'))", flat);
    }
    return;
  }
  raise_error(spher_harm_error, spher_harm_error_message,
              " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

namespace {

template <class Real>
Real legendre_value(int l, int m, Real x) {
  if (m < 0 || m > l || std::abs(x) > Real(1)) return Real(0);
  return legendre_of(l, m, x, m > 0 ? std::sqrt((Real(1) - x) * (Real(1) + x)) : Real(0));
}

// P_l^m(x) with sine = sqrt(1 - x^2) given (0 <= m <= l, |x| <= 1).
template <class Real>
Real legendre_of(int l, int m, Real x, Real sine) {
  Real pmm = Real(1);
  if (m > 0) {
    Real fact = Real(1);
    for (int k = 1; k <= m; ++k) {
      pmm = -pmm * fact * sine;
      fact += Real(2);
    }
  }
  if (l == m) return pmm;
  Real pmmp1 = x * static_cast<Real>(2 * m + 1) * pmm;
  if (l == m + 1) return pmmp1;
  Real pll = Real(0);
  for (int ll = m + 2; ll <= l; ++ll) {
    pll = (x * static_cast<Real>(2 * ll - 1) * pmmp1 - static_cast<Real>(ll + m - 1) * pmm) /
          static_cast<Real>(ll - m);
    pmm = pmmp1;
    pmmp1 = pll;
  }
  return pll;
}

// Integral over theta in [0, pi] of |P_l^m(cos theta)| sin theta, in double:
// the integrand is smooth in theta, so Gauss-Legendre on each interval
// between its sign changes is exact to rounding.
double absolute_legendre_integral(int l, int m) {
  // 20-point Gauss-Legendre nodes and weights on [-1, 1], found by Newton
  // iteration on P_20.
  constexpr int order = 20;
  std::array<double, order> node{};
  std::array<double, order> weight{};
  for (int i = 0; i < order; ++i) {
    double x = std::cos(pi * (i + 0.75) / (order + 0.5));
    double dp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p0 = 1.0;
      double p1 = x;
      for (int k = 2; k <= order; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = order * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::abs(dx) < 1.0e-16) break;
    }
    node[static_cast<std::size_t>(i)] = x;
    weight[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - x * x) * dp * dp);
  }
  const auto f = [&](double theta) { return legendre_value<double>(l, m, std::cos(theta)) * std::sin(theta); };
  const auto gauss = [&](double a, double b) {
    const double mid = 0.5 * (a + b);
    const double half = 0.5 * (b - a);
    double s = 0.0;
    for (int i = 0; i < order; ++i)
      s += weight[static_cast<std::size_t>(i)] * f(mid + half * node[static_cast<std::size_t>(i)]);
    return half * s;
  };
  // The l - m interior zeros are simple and at least ~1/l^2 apart: a scan of
  // 2000 steps separates them, bisection places them.
  constexpr int steps = 2000;
  const double h = pi / steps;
  double total = 0.0;
  double start = 0.0;
  double previous = f(h * 0.5);
  for (int i = 1; i < steps; ++i) {
    const double t = h * (i + 0.5);
    const double value = f(t);
    if ((previous < 0.0) != (value < 0.0)) {
      double a = t - h;
      double b = t;
      for (int it = 0; it < 200 && b - a > 1.0e-15; ++it) {
        const double c = 0.5 * (a + b);
        if ((f(c) < 0.0) == (previous < 0.0)) a = c; else b = c;
      }
      const double root = 0.5 * (a + b);
      total += std::abs(gauss(start, root));
      start = root;
    }
    previous = value;
  }
  total += std::abs(gauss(start, pi));
  return total;
}

// D(l, m, c), built once from the rule: 2 over the absolute integral over
// the sphere of the normalised harmonic; D(0,0,1) makes the l = 0 density
// integrate to 1.
double density_value(int l, int m, int c) {
  static const auto table = [] {
    std::array<std::array<double, density_max + 1>, density_max + 1> d{};
    d[0][0] = 0.28209481;
    for (int ll = 1; ll <= density_max; ++ll) {
      for (int mm = 0; mm <= ll; ++mm) {
        const double norm = harmonic_norm(ll, mm);
        // Absolute integral of cos(m phi) or sin(m phi) over a turn.
        const double azimuthal = mm > 0 ? 4.0 : 2.0 * pi;
        d[static_cast<std::size_t>(ll)][static_cast<std::size_t>(mm)] =
            2.0 / (norm * azimuthal * absolute_legendre_integral(ll, mm));
      }
    }
    return d;
  }();
  if (c == 2 && m == 0) return 0.0;
  return table[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)];
}

const std::vector<Cubic_Harmonic>& cubic_harmonics() {
  static const std::vector<Cubic_Harmonic> table = {
      {0, 1, {{0, 1, 1.0f}}},
      {3, 1, {{2, -1, 1.0f}}},
      {4, 1, {{0, 1, 0.7637626f}, {4, 1, 0.6454972f}}},
      {6, 1, {{0, 1, 0.35355338f}, {4, 1, -0.9354144f}}},
      {6, 2, {{2, 1, 0.8291562f}, {6, 1, -0.559017f}}},
      {7, 1, {{2, -1, 0.7359801f}, {6, -1, 0.6770032f}}},
      {8, 1, {{0, 1, 0.7180703f}, {4, 1, 0.3818813f}, {8, 1, 0.5818433f}}},
      {9, 1, {{2, -1, 0.4330127f}, {6, -1, -0.9013878f}}},
      {9, 2, {{4, -1, 0.8416254f}, {8, -1, -0.5400617f}}},
      {10, 1, {{0, 1, 0.41142535f}, {4, 1, -0.586302f}, {8, 1, -0.6978389f}}},
      {10, 2, {{2, 1, 0.8020157f}, {6, 1, 0.15728822f}, {10, 1, -0.5762215f}}},
      {12, 1, {{0, 1, 0.69550264f}, {4, 1, 0.31412554f}, {8, 1, 0.34844953f}, {12, 1, 0.54422796f}}},
      {12, 2, {{4, 1, 0.5589794f}, {8, 1, -0.8062675f}, {12, 1, 0.193584f}}},
      {14, 1, {{0, 1, 0.44009644f}, {4, 1, -0.45768183f}, {8, 1, -0.4911323f}, {12, 1, -0.59634846f}}},
      {16, 1,
       {{0, 1, 0.6813617f}, {4, 1, 0.275868f}, {8, 1, 0.29048988f}, {12, 1, 0.32756975f}, {16, 1, 0.5176454f}}},
      {16, 2,
       {{4, 1, 0.6370482f}, {8, 1, -0.32999033f}, {12, 1, -0.64798075f}, {16, 1, 0.25572816f}}},
      {18, 1,
       {{0, 1, 0.45791513f}, {4, 1, -0.38645598f}, {8, 1, -0.40209463f}, {12, 1, -0.43746594f},
        {16, 1, -0.5365715f}}},
      {18, 2,
       {{4, 1, 0.1487275f}, {8, 1, -0.63774604f}, {12, 1, 0.72334164f}, {16, 1, -0.21894515f}}},
      {20, 1,
       {{0, 1, 0.671415f}, {4, 1, 0.2498262f}, {8, 1, 0.25782847f}, {12, 1, 0.27469334f},
        {16, 1, 0.31248918f}, {20, 1, 0.49719957f}}},
      {20, 2,
       {{4, 1, 0.6629954f}, {8, 1, -0.11295259f}, {12, 1, -0.4273844f}, {16, 1, -0.5281043f},
        {20, 1, 0.29347435f}}},
  };
  return table;
}

// The harmonic (l, j): j = 1 is the first, any other j the second where a
// degree has two, and the only one where it has one.
const Cubic_Harmonic* find_cubic(int l, int j) {
  const Cubic_Harmonic* first = nullptr;
  const Cubic_Harmonic* second = nullptr;
  for (const auto& k : cubic_harmonics()) {
    if (k.l != l) continue;
    if (k.j == 1) first = &k; else second = &k;
  }
  if (j == 1 || second == nullptr) return first;
  return second;
}

}  // namespace

}  // namespace tlvr::spherical_harmonics
