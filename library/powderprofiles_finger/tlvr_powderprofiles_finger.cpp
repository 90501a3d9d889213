// Constant-wavelength peak shapes and the axial-divergence asymmetric
// pseudo-Voigt by Gauss-Legendre quadrature.
#include "tlvr_powderprofiles_finger.h"

#include <algorithm>  // min
#include <array>
#include <cmath>      // acos, asin, cos, sin, exp, log, sqrt, abs
#include <cstdint>
#include <cstring>    // memcpy
#include <vector>

#include "tlvr_math_general.h"  // the circle constants

namespace tlvr::powderprofiles_finger {

namespace {

// The shapes work in single precision throughout.
using math_general::pi_v;
using math_general::to_deg_v;
using math_general::to_rad_v;
constexpr float half_pi = pi_v<float> / 2.0f;

// The set-up of one asymmetric peak: its key, its height ratios and its
// quadrature nodes with their derivatives. The nodes 2phi stand between
// 2phi_min and 2theta0 and move with both; their weights omega (the weight
// function of the divergence times the Gauss-Legendre weight) change with
// 2theta0 and with the two ratios A and B. Node k of each array is at
// nodes[array * order + k]:
//   twophi     2phi (degrees)
//   omega      the weight of the node
//   dphi_tth0  d(2phi)/d(2theta0)
//   dphi_sum   d(2phi)/dA = d(2phi)/dB (2phi_min depends on A + B only)
//   domega_*   d(omega)/d(2theta0), dA, dB
// and sum_domega_* are the sums of the last three over the nodes.
enum Node_Array { twophi, omega, dphi_tth0, dphi_sum, domega_tth0, domega_a, domega_b, node_arrays };

struct Peak_Setup {
  bool valid = false;
  float tth0 = 0, s_l = 0, d_l = 0;  // key
  bool half_sum = false;             // key
  unsigned stamp = 0;                // when last used, for the replacement
  float a = 0, b = 0;                // height ratios
  int order = 0;                     // quadrature nodes
  float sum_domega_tth0 = 0, sum_domega_a = 0, sum_domega_b = 0;
  std::vector<float> nodes;          // node_arrays x order, grown once to the largest order met
  const float* array(Node_Array k) const { return nodes.data() + static_cast<std::size_t>(k * order); }
  float* array(Node_Array k) { return nodes.data() + static_cast<std::size_t>(k * order); }
};

// The set-ups of the peaks in reach: the points of a pattern alternate
// between the reflections that reach them, so one set-up per reflection is
// kept, two-way associative over a hash of the key, the older of the two
// replaced. `last` is the entry of the previous call.
constexpr int setup_entries = 128;
std::array<Peak_Setup, setup_entries> setups;
int last_setup = -1;
unsigned setup_clock = 0;

bool same_key(const Peak_Setup& s, float tth0, float s_l, float d_l, bool half_sum) {
  return s.valid && s.tth0 == tth0 && s.s_l == s_l && s.d_l == d_l && s.half_sum == half_sum;
}

unsigned key_hash(float tth0, float s_l, float d_l, bool half_sum) {
  const auto bits = [](float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  std::uint32_t h = bits(tth0) * 0x9E3779B1u;
  h ^= bits(s_l) * 0x85EBCA77u + (h >> 15);
  h ^= bits(d_l) * 0xC2B2AE3Du + (h >> 13);
  h ^= half_sum ? 0x27D4EB2Fu : 0u;
  return h ^ (h >> 16);
}

void invalidate_setups() {
  for (Peak_Setup& s : setups) s.valid = false;
  last_setup = -1;
}

// The weights and positions of the nodes are those of the single-precision
// set-up the profile has always had; their derivatives are formed in double
// from the same formulas, since the node next to 2theta0 lies a few units of
// the last place from it, where c^2 - u0^2 loses most of its digits.
void build_setup(Peak_Setup& s, float s_l, float d_l, float tth0, bool half_sum) {
  s.valid = true;
  s.tth0 = tth0;
  s.s_l = s_l;
  s.d_l = d_l;
  s.half_sum = half_sum;
  const float tth0_rad = tth0 * to_rad_v<float>;
  const float u0 = std::cos(tth0_rad);
  if (half_sum || d_l < 1.0e-6f) {
    s.a = 0.5f * (s_l - d_l);
    s.b = 0.5f * (s_l + d_l);
  } else {
    s.a = s_l;
    s.b = d_l;
  }
  const float a = s.a, b = s.b;

  const float q = u0 * std::sqrt(1.0f + (a - b) * (a - b));
  float tth_infl = 0;
  if (std::abs(q) > 1.0f || std::abs(u0) >= std::abs(q))
    tth_infl = tth0;
  else
    tth_infl = std::acos(q) * to_deg_v<float>;
  if (std::abs(a) <= 1.0e-6f || std::abs(b) <= 1.0e-6f || std::abs(a - b) < 1.0e-5f) tth_infl = tth0;

  const float qm = u0 * std::sqrt(1.0f + (a + b) * (a + b));
  float tth_min = 0;
  if (std::abs(qm) <= 1.0f)
    tth_min = std::acos(qm) * to_deg_v<float>;
  else
    tth_min = qm > 1.0f ? 0.0f : 180.0f;

  // About 1000 points per degree of extent (either side of the peak).
  const int extent = static_cast<int>(1000.0f * std::abs(tth0 - tth_min));
  int i = 0;
  while (i < gl_order_count - 1 && gl_order[static_cast<std::size_t>(i)] < extent) ++i;
  const int first = gl_first[static_cast<std::size_t>(i)];
  s.order = gl_order[static_cast<std::size_t>(i)];
  const std::size_t needed = static_cast<std::size_t>(node_arrays * s.order);
  if (s.nodes.size() < needed) s.nodes.resize(needed);

  const float min_ab = std::min(a, b);
  const float abs_u0 = std::abs(u0);
  const float mid = 0.5f * (tth0 + tth_min);
  const float half = 0.5f * (tth0 - tth_min);
  const float infl_span = std::abs(tth_infl - tth_min);

  // The same quantities in double, with the derivatives of 2phi_min
  // (cos 2phi_min = u0 sqrt(1 + (A + B)^2)) by 2theta0 and by A + B.
  constexpr double rad = math_general::pi / 180.0;
  const double ad = a, bd = b, sum_ab = ad + bd, min_d = std::min(ad, bd);
  const double t0d = tth0, u0d = std::cos(t0d * rad);
  const double du0 = -std::sin(t0d * rad) * rad;  // du0/d(2theta0), per degree
  const double root_sum = std::sqrt(1.0 + sum_ab * sum_ab);
  const double qmd = u0d * root_sum;
  double tmd = tth_min, dmin_tth0 = 0, dmin_sum = 0;
  if (std::abs(qmd) < 1.0) {
    tmd = std::acos(qmd) / rad;
    // d(acos q)/dq = -1/sqrt(1 - q^2).
    const double root = std::sqrt(1.0 - qmd * qmd);
    dmin_tth0 = -(du0 * root_sum) / root / rad;
    dmin_sum = -(u0d * sum_ab / root_sum) / root / rad;
  }
  const double mid_d = 0.5 * (t0d + tmd), half_d = 0.5 * (t0d - tmd);
  const bool a_smaller = !(b < a);  // min(a, b) is a
  const double sign_u0 = u0d < 0.0 ? -1.0 : 1.0;

  float* node_twophi = s.array(twophi);
  float* node_omega = s.array(omega);
  float* node_dphi_tth0 = s.array(dphi_tth0);
  float* node_dphi_sum = s.array(dphi_sum);
  float* node_domega_tth0 = s.array(domega_tth0);
  float* node_domega_a = s.array(domega_a);
  float* node_domega_b = s.array(domega_b);
  double sum_t = 0, sum_a = 0, sum_b = 0;
  for (int j = 0; j < s.order / 2; ++j) {
    const float xj = gl_abscissa[static_cast<std::size_t>(first + j)];
    const float wj = gl_weight[static_cast<std::size_t>(first + j)];
    for (int side = 0; side < 2; ++side) {
      const float phi = side == 0 ? mid + half * xj : mid - half * xj;
      float c_phi = std::cos(phi * to_rad_v<float>);
      if (std::abs(c_phi) < 1.0e-15f) c_phi = 1.0e-15f;
      const float c2 = c_phi * c_phi - u0 * u0;
      const float r = c2 > 0.0f ? abs_u0 / std::sqrt(c2) : 0.0f;
      const float abs_c = std::abs(c_phi);
      // Beyond the inflection point only the smaller ratio shapes the weight.
      const bool near_peak = std::abs(phi - tth_min) > infl_span;
      const float w = near_peak ? 2.0f * min_ab * r / abs_c : ((a + b) * r - 1.0f) / abs_c;
      const auto k = static_cast<std::size_t>(2 * j + side);
      node_twophi[k] = phi;
      node_omega[k] = w * wj;

      // How the node moves (2phi = mid + sigma half) and how its weight
      // changes, from c = cos 2phi, u0 and the ratios themselves.
      const double sigma = side == 0 ? xj : -xj;
      const double phi_d = mid_d + sigma * half_d;
      const double dphi_t = 0.5 * (1.0 + dmin_tth0) + 0.5 * sigma * (1.0 - dmin_tth0);
      const double dphi_s = 0.5 * dmin_sum * (1.0 - sigma);
      const double cd = std::cos(phi_d * rad);
      const double c2d = cd * cd - u0d * u0d;
      double dw_t = 0, dw_a = 0, dw_b = 0;
      if (c2d > 0.0 && c2 > 0.0f) {
        const double root_c2 = std::sqrt(c2d);
        const double rd = std::abs(u0d) / root_c2;
        const double abs_cd = std::abs(cd);
        const double wd = near_peak ? 2.0 * min_d * rd / abs_cd : (sum_ab * rd - 1.0) / abs_cd;
        const double dc_dphi = -std::sin(phi_d * rad) * rad;
        const double sign_c = cd < 0.0 ? -1.0 : 1.0;
        const auto dw = [&](double dc, double du, double dmin, double dsum) {
          const double dc2 = 2.0 * cd * dc - 2.0 * u0d * du;
          const double dr = sign_u0 * du / root_c2 - rd * dc2 / (2.0 * c2d);
          const double dabs_c = sign_c * dc;
          return near_peak ? (2.0 * (dmin * rd + min_d * dr) - wd * dabs_c) / abs_cd
                           : (dsum * rd + sum_ab * dr - wd * dabs_c) / abs_cd;
        };
        dw_t = dw(dc_dphi * dphi_t, du0, 0.0, 0.0) * wj;
        dw_a = dw(dc_dphi * dphi_s, 0.0, a_smaller ? 1.0 : 0.0, 1.0) * wj;
        dw_b = dw(dc_dphi * dphi_s, 0.0, a_smaller ? 0.0 : 1.0, 1.0) * wj;
      }
      node_dphi_tth0[k] = static_cast<float>(dphi_t);
      node_dphi_sum[k] = static_cast<float>(dphi_s);
      node_domega_tth0[k] = static_cast<float>(dw_t);
      node_domega_a[k] = static_cast<float>(dw_a);
      node_domega_b[k] = static_cast<float>(dw_b);
      sum_t += dw_t;
      sum_a += dw_a;
      sum_b += dw_b;
    }
  }
  s.sum_domega_tth0 = static_cast<float>(sum_t);
  s.sum_domega_a = static_cast<float>(sum_a);
  s.sum_domega_b = static_cast<float>(sum_b);
}

// The set-up of this key, made when no entry holds it.
Peak_Setup& setup_for(float s_l, float d_l, float tth0, bool half_sum) {
  ++setup_clock;
  if (last_setup >= 0) {
    Peak_Setup& s = setups[static_cast<std::size_t>(last_setup)];
    if (same_key(s, tth0, s_l, d_l, half_sum)) {
      s.stamp = setup_clock;
      return s;
    }
  }
  const int pair = static_cast<int>(key_hash(tth0, s_l, d_l, half_sum) % (setup_entries / 2)) * 2;
  for (int e = pair; e < pair + 2; ++e) {
    Peak_Setup& s = setups[static_cast<std::size_t>(e)];
    if (same_key(s, tth0, s_l, d_l, half_sum)) {
      s.stamp = setup_clock;
      last_setup = e;
      return s;
    }
  }
  const Peak_Setup& first = setups[static_cast<std::size_t>(pair)];
  const Peak_Setup& second = setups[static_cast<std::size_t>(pair + 1)];
  const int e = !first.valid || (second.valid && first.stamp <= second.stamp) ? pair : pair + 1;
  Peak_Setup& s = setups[static_cast<std::size_t>(e)];
  build_setup(s, s_l, d_l, tth0, half_sum);
  s.stamp = setup_clock;
  last_setup = e;
  return s;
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

// The values alone, by the same expressions.
float gauss_value(float delta, float h) {
  if (!(h > 0.0f) || std::abs(delta) / h > 6.0f) return 0.0f;
  const float t = 1.6651093f * delta / h;
  const float u = t * t;
  return 0.93943727f * std::exp(-u) / h;
}

float lorentz_value(float delta, float h) {
  if (!(h > 0.0f)) return 0.0f;
  const float d = h * h + 4.0f * delta * delta;
  return 0.63661975f * h / d;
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
  invalidate_setups();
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
  const Peak_Setup& s = setup_for(s_l, d_l, tth0, half_sum);
  // value = sum omega pv / sum omega over the nodes; each derivative sums how
  // the weights change and how the kernel moves with its node.
  float f = 0, p = 0, s_wid = 0, s_eta = 0;
  float move_tth0 = 0, move_sum = 0, reweigh_tth0 = 0, reweigh_a = 0, reweigh_b = 0;
  const int nodes = s.order;
  const float* node_twophi = s.array(twophi);
  const float* node_omega = s.array(omega);
  const float* node_dphi_tth0 = s.array(dphi_tth0);
  const float* node_dphi_sum = s.array(dphi_sum);
  const float* node_domega_tth0 = s.array(domega_tth0);
  const float* node_domega_a = s.array(domega_a);
  const float* node_domega_b = s.array(domega_b);
  for (int k = 0; k < nodes; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const float om = node_omega[at];
    const float delta = tth - node_twophi[at];
    const Kernel g = gauss(delta, fwhm), l = lorentz(delta, fwhm);
    const float pv = (1.0f - eta) * g.value + eta * l.value;
    f += om;
    p += om * pv;
    const float pos = om * ((1.0f - eta) * g.d_pos + eta * l.d_pos);
    s_wid += om * ((1.0f - eta) * g.d_fwhm + eta * l.d_fwhm);
    s_eta += om * (l.value - g.value);
    move_tth0 += pos * node_dphi_tth0[at];
    move_sum += pos * node_dphi_sum[at];
    reweigh_tth0 += node_domega_tth0[at] * pv;
    reweigh_a += node_domega_a[at] * pv;
    reweigh_b += node_domega_b[at] * pv;
  }
  if (std::abs(f) <= 1.0e-6f) f = 1.0f;
  value = p / f;
  d_tth0 = (move_tth0 + reweigh_tth0 - value * s.sum_domega_tth0) / f;
  d_fwhm = s_wid / f;
  d_eta = s_eta / f;
  const float da = (move_sum + reweigh_a - value * s.sum_domega_a) / f;
  const float db = (move_sum + reweigh_b - value * s.sum_domega_b) / f;
  if (half_sum || d_l < 1.0e-6f) {
    d_s_l = 0.5f * (da + db);
    d_d_l = 0.5f * (db - da);
  } else {
    d_s_l = da;
    d_d_l = db;
  }
}

float prof_val_value(float eta, float fwhm, float s_l, float d_l, float tth, float tth0, bool asymmetric,
                     bool half_sum) {
  const bool direct_ratios = !half_sum && d_l >= 1.0e-6f;
  const float b_ratio = direct_ratios ? d_l : 0.5f * (s_l + d_l);
  if (!asymmetric || !(b_ratio > 0.0f)) {
    const Kernel g = gauss(tth - tth0, fwhm), l = lorentz(tth - tth0, fwhm);
    return eta * l.value + (1.0f - eta) * g.value;
  }
  if (!prof_val_ready) init_prof_val();
  const Peak_Setup& s = setup_for(s_l, d_l, tth0, half_sum);
  // The same sums, in the same order, as prof_val: the same value.
  float f = 0, p = 0;
  const int nodes = s.order;
  const float* node_twophi = s.array(twophi);
  const float* node_omega = s.array(omega);
  for (int k = 0; k < nodes; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const float om = node_omega[at];
    const float delta = tth - node_twophi[at];
    const float pv = (1.0f - eta) * gauss_value(delta, fwhm) + eta * lorentz_value(delta, fwhm);
    f += om;
    p += om * pv;
  }
  if (std::abs(f) <= 1.0e-6f) f = 1.0f;
  return p / f;
}

}  // namespace tlvr::powderprofiles_finger
