// Constant-wavelength peak shapes and the axial-divergence asymmetric
// pseudo-Voigt by Gauss-Legendre quadrature.
#include "tlvr_powderprofiles_finger.h"

#include <algorithm>  // min
#include <array>
#include <cmath>      // acos, asin, cos, sin, exp, log, sqrt, abs

#include "tlvr_math_general.h"  // the circle constants

namespace tlvr::powderprofiles_finger {

namespace {

// The shapes work in single precision throughout.
using math_general::pi_v;
using math_general::to_deg_v;
using math_general::to_rad_v;
constexpr float half_pi = pi_v<float> / 2.0f;

// Set-up of the last asymmetric peak, reused while its key holds.
struct Peak_Setup {
  bool valid = false;
  float tth0 = 0, s_l = 0, d_l = 0;  // key
  bool half_sum = false;             // key
  float a = 0, b = 0;                // height ratios
  float u0 = 0;                      // cos 2theta0
  float tth_min = 0, tth_infl = 0;   // 2phi_min and 2phi_infl, degrees
  float cos_infl = 0;
  float g = 1, e = 0, o = 0;         // normalisation and its derivative terms
  int first = 0, order = 6;          // quadrature rule
};

Peak_Setup setup;

// The quadrature points of the set-up, which do not depend on the point of
// the pattern: 2phi (degrees), the weight omega of the point, the factor of
// the asymmetry sums and which sums receive it.
enum class Asymmetry_Sum : unsigned char { both, a_twice, b_twice };
constexpr int max_nodes = 1000;
std::array<float, max_nodes> node_twophi{};
std::array<float, max_nodes> node_omega{};
std::array<float, max_nodes> node_factor{};
std::array<Asymmetry_Sum, max_nodes> node_sum{};

bool key_differs(float a, float b) { return std::abs(a - b) > 1.0e-6f; }

void build_setup(float s_l, float d_l, float tth0, bool half_sum) {
  Peak_Setup& s = setup;
  s.valid = true;
  s.tth0 = tth0;
  s.s_l = s_l;
  s.d_l = d_l;
  s.half_sum = half_sum;
  const float tth0_rad = tth0 * to_rad_v<float>;
  s.u0 = std::cos(tth0_rad);
  if (half_sum || d_l < 1.0e-6f) {
    s.a = 0.5f * (s_l - d_l);
    s.b = 0.5f * (s_l + d_l);
  } else {
    s.a = s_l;
    s.b = d_l;
  }
  const float a = s.a, b = s.b;

  const float q = s.u0 * std::sqrt(1.0f + (a - b) * (a - b));
  if (std::abs(q) > 1.0f || std::abs(s.u0) >= std::abs(q))
    s.tth_infl = tth0;
  else
    s.tth_infl = std::acos(q) * to_deg_v<float>;
  s.cos_infl = std::cos(s.tth_infl * to_rad_v<float>);
  if (std::abs(a) <= 1.0e-6f || std::abs(b) <= 1.0e-6f || std::abs(a - b) < 1.0e-5f) s.tth_infl = tth0;

  const float qm = s.u0 * std::sqrt(1.0f + (a + b) * (a + b));
  if (std::abs(qm) <= 1.0f)
    s.tth_min = std::acos(qm) * to_deg_v<float>;
  else
    s.tth_min = qm > 1.0f ? 0.0f : 180.0f;

  const float d_min = dfunc_int(s.tth_min * to_rad_v<float>, tth0_rad);
  const float k = 1.0f / (2.0f * b);
  const float e_span = extra_int(s.tth_infl * to_rad_v<float>) - extra_int(s.tth_min * to_rad_v<float>);
  float o_prime = 0;
  if (std::abs(a - b) < 1.0e-5f) {
    s.g = (half_pi - d_min) - k * e_span;
    s.e = k * (half_pi - d_min);
    o_prime = s.e;
  } else {
    const float d_infl = dfunc_int(s.tth_infl * to_rad_v<float>, tth0_rad);
    s.g = (a + b) * k * (d_infl - d_min) - 2.0f * k * e_span + (std::min(a, b) / b) * (half_pi - d_infl);
    const float u1 = k * (d_infl - d_min);
    const float u2 = k * (pi_v<float> - d_min - d_infl);
    s.e = a > b ? u1 : u2;
    o_prime = a > b ? u2 : u1;
  }
  s.o = o_prime - 2.0f * k * s.g;

  // About 1000 points per degree of extent (either side of the peak).
  const int extent = static_cast<int>(1000.0f * std::abs(tth0 - s.tth_min));
  int i = 0;
  while (i < gl_order_count - 1 && gl_order[static_cast<std::size_t>(i)] < extent) ++i;
  s.first = gl_first[static_cast<std::size_t>(i)];
  s.order = gl_order[static_cast<std::size_t>(i)];

  const float min_ab = std::min(a, b);
  const float abs_u0 = std::abs(s.u0);
  const float mid = 0.5f * (tth0 + s.tth_min);
  const float half = 0.5f * (tth0 - s.tth_min);
  const float infl_span = std::abs(s.tth_infl - s.tth_min);
  const float abs_cos_infl = std::abs(s.cos_infl);
  for (int j = 0; j < s.order / 2; ++j) {
    const float xj = gl_abscissa[static_cast<std::size_t>(s.first + j)];
    const float wj = gl_weight[static_cast<std::size_t>(s.first + j)];
    for (int side = 0; side < 2; ++side) {
      const float twophi = side == 0 ? mid + half * xj : mid - half * xj;
      float c_phi = std::cos(twophi * to_rad_v<float>);
      if (std::abs(c_phi) < 1.0e-15f) c_phi = 1.0e-15f;
      const float c2 = c_phi * c_phi - s.u0 * s.u0;
      const float r = c2 > 0.0f ? abs_u0 / std::sqrt(c2) : 0.0f;
      const float abs_c = std::abs(c_phi);
      // Beyond the inflection point only the smaller ratio shapes the weight.
      const float w = std::abs(twophi - s.tth_min) > infl_span ? 2.0f * min_ab * r / abs_c
                                                                : ((a + b) * r - 1.0f) / abs_c;
      const auto k = static_cast<std::size_t>(2 * j + side);
      node_twophi[k] = twophi;
      node_omega[k] = w * wj;
      node_factor[k] = wj * r / abs_c;
      node_sum[k] = abs_c > abs_cos_infl ? Asymmetry_Sum::both : (b > a ? Asymmetry_Sum::a_twice : Asymmetry_Sum::b_twice);
    }
  }
}

// Kernels at delta = x - x0; all zero for a width that is not positive.
struct Kernel {
  float value = 0, d_pos = 0, d_fwhm = 0;
};

Kernel gauss(float delta, float h) {
  Kernel k;
  if (!(h > 0.0f) || std::abs(delta) / h > 6.0f) return k;
  const float t = 1.6651093f * delta / h;
  const float u = t * t;
  k.value = 0.93943727f * std::exp(-u) / h;
  k.d_pos = 5.545178f * delta * k.value / (h * h);
  k.d_fwhm = (2.0f * u - 1.0f) * k.value / h;
  return k;
}

Kernel lorentz(float delta, float h) {
  Kernel k;
  if (!(h > 0.0f)) return k;
  const float d = h * h + 4.0f * delta * delta;
  k.value = 0.63661975f * h / d;
  k.d_pos = 5.092958f * h * delta / (d * d);
  k.d_fwhm = 0.63661975f * (4.0f * delta * delta - h * h) / (d * d);
  return k;
}

// Legendre polynomial P_n and its derivative at x, in double.
void legendre(int n, double x, double& p, double& dp) {
  double p0 = 1.0, p1 = x;
  for (int k = 2; k <= n; ++k) {
    const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  p = p1;
  dp = n * (x * p1 - p0) / (x * x - 1.0);
}

}  // namespace

void init_prof_val() {
  for (int i = 0; i < gl_order_count; ++i) {
    const int n = gl_order[static_cast<std::size_t>(i)];
    const int half = n / 2;
    for (int j = 0; j < half; ++j) {
      // Root number j counted from the largest; refined from the asymptotic guess.
      double x = std::cos(math_general::pi * (j + 0.75) / (n + 0.5));
      double p = 0, dp = 1;
      for (int it = 0; it < 100; ++it) {
        legendre(n, x, p, dp);
        const double step = p / dp;
        x -= step;
        if (std::abs(step) < 1.0e-16) break;
      }
      legendre(n, x, p, dp);
      const std::size_t at = static_cast<std::size_t>(gl_first[static_cast<std::size_t>(i)] + half - 1 - j);
      gl_abscissa[at] = static_cast<float>(x);
      gl_weight[at] = static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp));
    }
  }
  setup.valid = false;
  prof_val_ready = true;
}

void gaussian(float x, float x0, float fwhm, float& d_pos, float& d_fwhm, float& value) {
  const Kernel k = gauss(x - x0, fwhm);
  d_pos = k.d_pos;
  d_fwhm = k.d_fwhm;
  value = k.value;
}

void lorentzian(float x, float x0, float fwhm, float& d_pos, float& d_fwhm, float& value) {
  const Kernel k = lorentz(x - x0, fwhm);
  d_pos = k.d_pos;
  d_fwhm = k.d_fwhm;
  value = k.value;
}

void psvoigtian(float x, float x0, float eta, float fwhm, float& d_pos, float& d_fwhm, float& d_eta, float& value) {
  const Kernel g = gauss(x - x0, fwhm), l = lorentz(x - x0, fwhm);
  value = eta * l.value + (1.0f - eta) * g.value;
  d_pos = eta * l.d_pos + (1.0f - eta) * g.d_pos;
  d_fwhm = eta * l.d_fwhm + (1.0f - eta) * g.d_fwhm;
  d_eta = l.value - g.value;
}

float dfunc_int(float twopsi, float twoth0) {
  if (std::abs(twopsi - twoth0) < 1.0e-5f) return half_pi;
  const float s0 = std::sin(twoth0);
  const float t = std::sin(twopsi);
  const float a = std::min(1.0f, (t - s0 * s0) / std::abs((t - 1.0f) * s0));
  const float b = std::max(-1.0f, -(s0 * s0 + t) / std::abs((t + 1.0f) * s0));
  return 0.5f * (std::asin(a) - std::asin(b));
}

float extra_int(float y) {
  const float s = std::sin(y);
  return 0.25f * (std::log(std::abs(1.0f + s)) - std::log(std::abs(s - 1.0f)));
}

void prof_val(float eta, float fwhm, float s_l, float d_l, float tth, float tth0, float& d_tth0, float& d_fwhm,
              float& d_eta, float& d_s_l, float& d_d_l, float& value, bool asymmetric, bool half_sum) {
  const bool direct_ratios = !half_sum && d_l >= 1.0e-6f;
  const float b_ratio = direct_ratios ? d_l : 0.5f * (s_l + d_l);
  if (!asymmetric || !(b_ratio > 0.0f)) {
    psvoigtian(tth, tth0, eta, fwhm, d_tth0, d_fwhm, d_eta, value);
    d_s_l = d_d_l = 0.0f;
    return;
  }
  if (!prof_val_ready) init_prof_val();
  if (!setup.valid || key_differs(tth0, setup.tth0) || key_differs(s_l, setup.s_l) || key_differs(d_l, setup.d_l) ||
      half_sum != setup.half_sum)
    build_setup(s_l, d_l, tth0, half_sum);
  Peak_Setup& s = setup;
  const float b = s.b;
  float f = 0, p = 0, s_pos = 0, s_wid = 0, s_eta = 0, s_a = 0, s_b = 0;
  const int nodes = s.order;
  for (int k = 0; k < nodes; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const float omega = node_omega[at];
    const float delta = tth - node_twophi[at];
    const Kernel g = gauss(delta, fwhm), l = lorentz(delta, fwhm);
    const float pv = (1.0f - eta) * g.value + eta * l.value;
    f += omega;
    p += omega * pv;
    s_pos += omega * ((1.0f - eta) * g.d_pos + eta * l.d_pos);
    s_wid += omega * ((1.0f - eta) * g.d_fwhm + eta * l.d_fwhm);
    s_eta += omega * (l.value - g.value);
    const float t = pv * node_factor[at];
    switch (node_sum[at]) {
      case Asymmetry_Sum::both:
        s_a += t;
        s_b += t;
        break;
      case Asymmetry_Sum::a_twice: s_a += 2.0f * t; break;
      case Asymmetry_Sum::b_twice: s_b += 2.0f * t; break;
    }
  }
  if (std::abs(f) <= 1.0e-6f) f = 1.0f;
  value = p / f;
  d_tth0 = s_pos / f;
  d_fwhm = s_wid / f;
  d_eta = s_eta / f;
  if (s.g <= 1.0e-6f) s.g = 1.0f;
  const float da = s_a / f - s.e * value / s.g;
  const float db = s_b / f - value / b - s.o * value / s.g;
  if (half_sum || d_l < 1.0e-6f) {
    d_s_l = 0.5f * (da + db);
    d_d_l = 0.5f * (db - da);
  } else {
    d_s_l = da;
    d_d_l = db;
  }
}

}  // namespace tlvr::powderprofiles_finger
