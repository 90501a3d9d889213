// The direct cell and its standard deviations from the reciprocal-metric
// coefficients A..F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) and
// their covariance, by first-order propagation.
#include <cmath>

#include "tlvr_engine_profile.h"

namespace tlvr::engine {

namespace {

constexpr double degrees = 180.0 / 3.1415927;
using Gradient = std::array<double, 6>;

// |g' K g| over the upper triangle of K (K[t][r] = K(r, t)), off-diagonal
// terms counted twice, times s. The variance is taken by its magnitude, as
// that of every refined parameter is (|RJAC(h, h)|): the inverse of a normal
// matrix that is singular but for its rounding (a cell refined with its
// pattern's wavelength, of which only their ratio is measured) may hold a
// diagonal below zero, and its deviations are those of that inverse still.
double quadratic_form(const Metric_Covariance& K, const Gradient& g, double s) {
  double q = 0.0;
  for (int t = 0; t < 6; ++t)
    for (int r = 0; r <= t; ++r) {
      const double term = static_cast<double>(K[t][r]) * g[r] * g[t];
      q += r == t ? term : 2.0 * term;
    }
  return std::fabs(q * s);
}

}  // namespace

void Cell_And_Sigmas_Scaled(Metric_Covariance& K, std::array<float, 6>& v, float s) {
  std::array<double, 6> m{};
  for (int n = 0; n < 6; ++n) m[n] = v[n];
  const double A = m[0], B = m[1], C = m[2], D = m[3], E = m[4], F = m[5];
  const double delta = 4.0 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const Gradient d_delta = {4.0 * B * C - D * D, 4.0 * A * C - E * E, 4.0 * A * B - F * F,
                            E * F - 2.0 * A * D, D * F - 2.0 * B * E, D * E - 2.0 * C * F};
  std::array<double, 6> cell{}, sigma{};
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    // The cross coefficient of two axes is the one that the third axis names.
    const int gi = i, gj = j, gk = k, xjk = 3 + i, xij = 3 + k, xik = 3 + j;
    // Length of axis i: a^2 = N / Delta.
    const double N = 4.0 * m[gj] * m[gk] - m[xjk] * m[xjk];
    const double a2 = delta != 0.0 ? N / delta : 0.0;
    const double a = std::sqrt(std::fabs(a2));
    Gradient g{};
    if (delta != 0.0) {
      for (int n = 0; n < 6; ++n) g[n] = -a2 * d_delta[n] / delta;
      g[gj] += 4.0 * m[gk] / delta;
      g[gk] += 4.0 * m[gj] / delta;
      g[xjk] += -2.0 * m[xjk] / delta;
    }
    cell[i] = a;
    sigma[i] = a > 0.0 ? std::sqrt(quadratic_form(K, g, s)) / (2.0 * a) : 0.0;

    // The angle between axes j and k: cos^2 = w^2 / (P Q).
    const double w = m[xij] * m[xik] - 2.0 * m[gi] * m[xjk];
    const double P = 4.0 * m[gi] * m[gj] - m[xij] * m[xij];
    const double Q = 4.0 * m[gi] * m[gk] - m[xik] * m[xik];
    const double c2 = P * Q != 0.0 ? w * w / (P * Q) : 0.0;
    double angle = 90.0, sigma_angle = 0.0;
    if (std::fabs(c2) > 1.0e-10) {
      angle = std::atan(std::sqrt(std::fabs(1.0 - c2) / c2)) * degrees;
      if (w < 0.0) angle = 180.0 - angle;
      Gradient h{};
      Gradient dw{}, dP{}, dQ{};
      dw[xij] += m[xik];
      dw[xik] += m[xij];
      dw[gi] += -2.0 * m[xjk];
      dw[xjk] += -2.0 * m[gi];
      dP[gi] += 4.0 * m[gj];
      dP[gj] += 4.0 * m[gi];
      dP[xij] += -2.0 * m[xij];
      dQ[gi] += 4.0 * m[gk];
      dQ[gk] += 4.0 * m[gi];
      dQ[xik] += -2.0 * m[xik];
      for (int n = 0; n < 6; ++n) h[n] = 2.0 * w * dw[n] / (P * Q) - c2 * (dP[n] / P + dQ[n] / Q);
      const double root = std::sqrt(std::fabs(c2 * (1.0 - c2)));
      if (root > 0.0) sigma_angle = std::sqrt(quadratic_form(K, h, s)) / (2.0 * root) * degrees;
    }
    // An angle whose cross coefficient is not refined has no deviation.
    if (!(std::fabs(K[xjk][xjk]) > 1.0e-30f)) sigma_angle = 0.0;
    cell[3 + i] = angle;
    sigma[3 + i] = sigma_angle;
  }
  if (std::fabs(cell[0] - cell[1]) < 1.0e-9) sigma[0] = sigma[1];
  for (int n = 0; n < 6; ++n) {
    v[n] = static_cast<float>(cell[n]);
    K[n][n] = static_cast<float>(sigma[n]);
  }
}

namespace {

// The metric terms A..F of the phase in the pattern and their covariance from
// the inverted normal matrix (RJAC times the multipliers of slots 6 to 11).
void metric_and_covariance(int pattern, int phase, std::array<float, 6>& metric, Metric_Covariance& K) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const Engine_Array<float, 2>& rjac = Parameter_Vector.RJAC;
  std::array<int, 6> number{};
  std::array<float, 6> multiplier{};
  for (int n = 0; n < 6; ++n) {
    metric[n] = P.Profile_Value(phase, 6 + n, pattern);
    number[n] = P.Profile_Number(phase, 6 + n, pattern);
    multiplier[n] = P.Profile_Code(phase, 6 + n, pattern);
  }
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const bool both = number[i] > 0 && number[j] > 0 && rjac.contains({number[j], number[i]});
      K[j][i] = both ? multiplier[i] * multiplier[j] * rjac(number[j], number[i]) : 0.0f;
    }
}

}  // namespace

void Cell_And_Sigmas_From_Metric(int pattern, Metric_Covariance& K, std::array<float, 6>& cell, int phase) {
  metric_and_covariance(pattern, phase, cell, K);
  Cell_And_Sigmas_Scaled(K, cell, 1.0f);
}

double Cell_Volume_Variance_From_Metric(int pattern, int phase) {
  std::array<float, 6> v{};
  Metric_Covariance K{};
  metric_and_covariance(pattern, phase, v, K);
  const double A = v[0], B = v[1], C = v[2], D = v[3], E = v[4], F = v[5];
  // V = 2 / sqrt(Delta): dV = -V / (2 Delta) dDelta.
  const double delta = 4.0 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  if (!(delta > 0.0)) return 0.0;
  const double volume = 2.0 / std::sqrt(delta), factor = -volume / (2.0 * delta);
  const Gradient g = {factor * (4.0 * B * C - D * D), factor * (4.0 * A * C - E * E), factor * (4.0 * A * B - F * F),
                      factor * (E * F - 2.0 * A * D), factor * (D * F - 2.0 * B * E), factor * (D * E - 2.0 * C * F)};
  return quadratic_form(K, g, 1.0);
}

}  // namespace tlvr::engine
