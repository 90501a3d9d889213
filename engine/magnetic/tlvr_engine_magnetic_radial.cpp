// Radial integrals <j_L>(Q) of model densities: Slater and hydrogen-like
// functions, the s-p cross density of hydrogen-like functions and the
// tabulated integrals of magnetic form-factor species; and the form factor
// of MPOL atoms. Single precision, as the models are refined in.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>

#include "tlvr_engine_magnetic_models_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_spherical_harmonics.h"

namespace tlvr::engine {

namespace {

using spherical_harmonics::slater_bessel_integral;
using magnetic_internal::Real_Factorial;

constexpr float bohr = magnetic_internal::bohr_radius;

// Integer power of a real by repeated multiplication (negative powers by
// the reciprocal).
float power(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < std::abs(n); ++i) r *= x;
  return n < 0 ? 1.0f / r : r;
}

void clear(std::span<float> a) { std::fill(a.begin(), a.end(), 0.0f); }

// The number of orders L = 0, 2, ..., 2 floor(lmax/2) that fit both arrays.
int order_count(int lmax, std::span<float> R, std::span<float> dR) {
  if (lmax < 0) return 0;
  const int wanted = lmax / 2 + 1;
  return std::min({wanted, static_cast<int>(R.size()), static_cast<int>(dR.size())});
}

}  // namespace

namespace magnetic_internal {

float Real_Factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= std::abs(n); ++i) f *= static_cast<double>(i);
  return static_cast<float>(f);
}

}  // namespace magnetic_internal

void Slater_Radial(int n, int lmax, float zeta, float Q, std::span<float> R, std::span<float> dR) {
  clear(R);
  clear(dR);
  const int orders = order_count(lmax, R, dR);
  // A function without a positive exponent has no normalised density (and
  // its derivative would divide by zero).
  if (orders <= 0 || !(zeta > 0.0f)) return;
  const float z2 = 2.0f * zeta;
  const float norm = power(z2, 2 * n + 3) / Real_Factorial(2 * n + 2);
  for (int i = 0; i < orders; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int L = 2 * i;
    R[k] = norm * slater_bessel_integral(2 * n, L, z2, Q);
    dR[k] = R[k] * static_cast<float>(2 * n + 3) / zeta - 2.0f * norm * slater_bessel_integral(2 * n + 1, L, z2, Q);
  }
}

void Hydrogen_Like_Radial(int n, int l, int lmax, float Zeff, float Q, std::span<float> R, std::span<float> dR) {
  clear(R);
  clear(dR);
  if (n <= l) {
    Stop_Warning_Box(" Invalid n in hydrogen-like radial function", 1);
    return;
  }
  const float k = 2.0f * Zeff / (static_cast<float>(n) * bohr);
  if (k <= 0.0f) {
    Stop_Warning_Box("Zeff smaller or equal zero in hydrogen-like radial function", 1);
    return;
  }
  const int m = n - l - 1;
  // The terms of the squared polynomial alternate in sign and exceed the sum
  // by up to two orders for functions with nodes: they are summed in double
  // and the sums rounded once.
  const double F = static_cast<double>(Real_Factorial(n + l)) * static_cast<double>(Real_Factorial(m)) * 0.5 / n;
  const int orders = order_count(lmax, R, dR);
  std::array<double, 8> sum{}, dsum{};
  const auto kd = static_cast<double>(k);
  for (int p = 0; p <= 2 * m; ++p) {
    double c = 0.0;
    for (int i = std::max(0, p - m); i <= std::min(p, m); ++i) {
      const int j = p - i;
      c += 1.0 / (static_cast<double>(Real_Factorial(i)) * Real_Factorial(j) * Real_Factorial(2 * l + 1 + i) *
                  Real_Factorial(2 * l + 1 + j) * Real_Factorial(m - i) * Real_Factorial(m - j));
    }
    const double w = (p % 2 == 0) ? c : -c;
    const int N = p + 2 * l;
    const double kN2 = std::pow(kd, N + 2);
    const double kN3 = kN2 * kd;
    for (int i = 0; i < std::min(orders, 8); ++i) {
      const auto e = static_cast<std::size_t>(i);
      const double I0 = slater_bessel_integral(N, 2 * i, k, Q);
      const double I1 = slater_bessel_integral(N + 1, 2 * i, k, Q);
      sum[e] += w * kN3 * I0;
      dsum[e] += w * ((N + 3) * kN2 * I0 - kN3 * I1);
    }
  }
  const double chain = 2.0 * F / (n * static_cast<double>(bohr));
  for (int i = 0; i < std::min(orders, 8); ++i) {
    const auto e = static_cast<std::size_t>(i);
    R[e] = static_cast<float>(F * sum[e]);
    dR[e] = static_cast<float>(chain * dsum[e]);
  }
}

void Hydrogen_Like_Cross_Radial(int n, float Zp, float Zs, float Q, std::span<float> R, std::span<float> dR) {
  clear(R);
  clear(dR);
  if (n < 2) {
    Stop_Warning_Box(" Invalid n in hydrogen-like radial function ", 1);
    return;
  }
  const float na0 = static_cast<float>(n) * bohr;
  const float a = Zs / na0;  // the s function's exponent
  const float b = Zp / na0;  // the p function's
  if (a <= 0.0f || b <= 0.0f) {
    Stop_Warning_Box("Zeff smaller or equal zero in hydrogen-like radial function", 1);
    return;
  }
  if (R.empty() || dR.size() < 2) return;
  // Summed in double as the hydrogen-like densities, whose terms alternate.
  const double F = 8.0 *
                   std::sqrt(static_cast<double>(Real_Factorial(n + 1)) * Real_Factorial(n) * Real_Factorial(n - 1) *
                             Real_Factorial(n - 2)) /
                   n;
  const float z = a + b;
  const auto ad = static_cast<double>(a), bd = static_cast<double>(b);
  double sum = 0.0, by_p = 0.0, by_s = 0.0;
  for (int k = 0; k <= 2 * n - 3; ++k) {
    double V = 0.0, Ga = 0.0, Gb = 0.0;
    const double sign_power = std::pow(-2.0, k);
    for (int i = std::max(0, k - n + 1); i <= std::min(k, n - 2); ++i) {
      const int j = k - i;
      const double w = sign_power / (static_cast<double>(Real_Factorial(j)) * Real_Factorial(j + 1) *
                                     Real_Factorial(n - 1 - j) * Real_Factorial(i) * Real_Factorial(i + 3) *
                                     Real_Factorial(n - 2 - i));
      const double aj = std::pow(ad, j + 0.5);
      const double bi = std::pow(bd, i + 1.5);
      V += w * aj * ad * bi * bd;
      Ga += w * (j + 1.5) * aj * bi * bd;
      Gb += w * (i + 2.5) * aj * ad * bi;
    }
    const double I1 = slater_bessel_integral(k + 1, 1, z, Q);
    const double I2 = slater_bessel_integral(k + 2, 1, z, Q);
    sum += V * I1;
    by_p += Gb * I1 - V * I2;
    by_s += Ga * I1 - V * I2;
  }
  const double chain = F / static_cast<double>(na0);
  R[0] = static_cast<float>(F * sum);
  dR[0] = static_cast<float>(chain * by_p);
  dR[1] = static_cast<float>(chain * by_s);
}

void Tabulated_Radial_Integrals(int pattern, int species, float s2, std::span<float> R, std::span<float> dR) {
  clear(dR);
  clear(R);
  if (pattern < 1 || pattern > Max_Patterns || species < 1 || species > Max_Scattering_Entries) return;
  const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(species, pattern);
  const std::size_t n = std::min<std::size_t>(R.size(), 4);
  for (std::size_t i = 0; i < n; ++i) {
    const float* c = e.Table_Y.data() + 7 * i;  // A, a, B, b, C, c, D of order 2i
    R[i] = c[6] + c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2);
  }
  for (std::size_t i = 1; i < R.size(); ++i) R[i] *= s2;
}

void Mpol_Form_Factor(int pattern, int species, int atom, float s2, float& F1, float& F2, Model_Form_Factor_Derivatives* d) {
  std::array<float, 4> j{}, unused{};
  Tabulated_Radial_Integrals(pattern, species, s2, j, unused);
  const Atom_Parameters_Type& A = Atom_Parameters;
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) sum += A.Atom_Value(atom, 19 + k) * j[static_cast<std::size_t>(k)];
  F1 = magnetic_internal::magnetic_length * sum;
  F2 = 0.0f;
  if (d == nullptr) return;
  d->clear();
  for (int k = 0; k < 4; ++k)
    if (A.Atom_Number(atom, 19 + k) != 0) d->dF1_of(19 + k) = magnetic_internal::magnetic_length * j[static_cast<std::size_t>(k)];
}

}  // namespace tlvr::engine
