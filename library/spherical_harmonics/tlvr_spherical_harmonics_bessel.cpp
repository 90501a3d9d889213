// Spherical Bessel functions by downward recurrence, the start orders of the
// recurrence, and Fourier-Bessel integrals of Slater-type radial functions.
#include "tlvr_spherical_harmonics.h"

#include <algorithm>  // min, max
#include <cmath>      // sin, cos, log10, abs, trunc, isfinite
#include <vector>

namespace tlvr::spherical_harmonics {

namespace {

// Magnitude at which the downward recurrence of the spherical Bessel
// functions is scaled back.
constexpr double recurrence_ceiling = 1.0e250;

// int(1.1 |x|) + 1, kept within the integers.
int first_trial_order(double ax) { return static_cast<int>(std::min(1.1 * ax, 1.0e9)) + 1; }

int envelope_secant_search(double ax, int na, double target);

// j_1(x) = (sin x / x - cos x)/x; below |x| = 1, where that difference
// cancels, its series x sum_k (-x^2/2)^k / (k! (2k+3)!!), whose twelfth term
// is below 1e-24 of the first.
double spherical_bessel_j1(double x) {
  if (std::abs(x) >= 1.0) return (std::sin(x) / x - std::cos(x)) / x;
  const double h = -0.5 * x * x;
  double term = 1.0 / 3.0, sum = term;
  for (int k = 0; k < 12; ++k) {
    term *= h / ((k + 1.0) * (2.0 * k + 5.0));
    sum += term;
  }
  return x * sum;
}

}  // namespace

double bessel_envelope(int n, double x) {
  const double dn = static_cast<double>(n);
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

int bessel_start_order_magnitude(double x, int mp) {
  const double ax = std::abs(x);
  return envelope_secant_search(ax, first_trial_order(ax), static_cast<double>(mp));
}

int bessel_start_order_precision(double x, int n, int mp) {
  const double ax = std::abs(x);
  const double ejn = bessel_envelope(n, ax);
  const double half = 0.5 * static_cast<double>(mp);
  if (ejn <= half) return envelope_secant_search(ax, first_trial_order(ax), static_cast<double>(mp)) + 10;
  return envelope_secant_search(ax, n, half + ejn) + 10;
}

void spherical_bessel_jn(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj) {
  nm = n;
  if (n < 0) return;
  const auto size = static_cast<std::size_t>(n) + 1;
  if (sj.size() < size) sj.resize(size);
  if (dj.size() < size) dj.resize(size);

  if (std::abs(x) <= 1.0e-30) {
    for (std::size_t k = 0; k < size; ++k) sj[k] = dj[k] = 0.0;
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 0.3333333333333333;
    return;
  }
  sj[0] = std::sin(x) / x;
  // j_1 also gives the derivative of j_0, j_0' = -j_1.
  const double j1 = spherical_bessel_j1(x);
  if (n >= 1) sj[1] = j1;
  if (n >= 2) {
    const double sa = sj[0];
    const double sb = sj[1];
    int m = bessel_start_order_magnitude(x, 200);
    if (m < n)
      nm = m;
    else
      m = bessel_start_order_precision(x, n, 15);
    double f0 = 0.0;
    double f1 = 1.0e-100;
    double f = 0.0;
    for (int k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[static_cast<std::size_t>(k)] = f;
      if (std::abs(f) > recurrence_ceiling) {
        // Very small arguments grow the values by about 1/x a step: bring
        // them back into range with the values already stored; what falls
        // below the double range there is negligible against order 0.
        f *= 1.0 / recurrence_ceiling;
        f1 *= 1.0 / recurrence_ceiling;
        for (int i = k; i <= std::min(m, nm); ++i) sj[static_cast<std::size_t>(i)] *= 1.0 / recurrence_ceiling;
      }
      f0 = f1;
      f1 = f;
    }
    // f is now the value of order 0 and f0 that of order 1: scale by the
    // larger of the two closed forms.
    const double cs = std::abs(sa) > std::abs(sb) ? sa / f : sb / f0;
    for (int k = 0; k <= nm; ++k) sj[static_cast<std::size_t>(k)] *= cs;
  }
  dj[0] = -j1;
  for (int k = 1; k <= nm; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    dj[kk] = sj[kk - 1] - (k + 1.0) * sj[kk] / x;
  }
}

float slater_bessel_integral(int n, int l, float z, float k) {
  if (n < -1 || l > n + 1 || l < 0) return 0.0f;
  // l! F and the power w are joined in double: l! leaves the 32-bit integers
  // above l = 12 and the single range above l = 34, while F w stays of the
  // size of the integral.
  const float r2 = z * z + k * k;
  const double ratio = static_cast<double>(2.0f * k / r2);
  double fw = 1.0;
  for (int i = 1; i <= l; ++i) fw *= static_cast<double>(i) * ratio;
  const float first = static_cast<float>(fw / static_cast<double>(r2));  // I(l-1)
  if (l == n + 1) return first;
  const float second = static_cast<float>(
      static_cast<double>(2 * l + 2) * fw * static_cast<double>(z) / (static_cast<double>(r2) * r2));  // I(l)
  if (l == n) return second;
  float previous = first;
  float current = second;
  for (int m = l; m <= n - 1; ++m) {
    const float next = (2.0f * z * static_cast<float>(m + 2) * current -
                        static_cast<float>((m + l + 2) * (m - l + 1)) * previous) / r2;
    previous = current;
    current = next;
  }
  return current;
}

namespace {

// Secant search for the order at which the envelope estimate meets the
// target, from na and na + 5, in at most 20 steps. The search stops where
// the envelope is flat between the last two orders (the secant would
// divide by zero) and never steps below order 1, where the estimate has
// no value.
int envelope_secant_search(double ax, int na, double target) {
  const auto f = [&](int order) { return bessel_envelope(order, ax) - target; };
  int nb = na + 5;
  double f0 = f(na);
  double f1 = f(nb);
  int nn = nb;
  for (int step = 0; step < 20; ++step) {
    const double denominator = 1.0 - f0 / f1;
    if (denominator == 0.0 || !std::isfinite(denominator)) return nb;
    const double next = static_cast<double>(nb) - static_cast<double>(nb - na) / denominator;
    if (!std::isfinite(next)) return nb;
    nn = std::max(1, static_cast<int>(std::trunc(std::min(next, 1.0e9))));
    if (nn == nb) break;
    na = nb;
    f0 = f1;
    nb = nn;
    f1 = f(nn);
  }
  return nn;
}

}  // namespace

}  // namespace tlvr::spherical_harmonics
