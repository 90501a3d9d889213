// Constant-wavelength peak shapes and the axial-divergence asymmetric
// pseudo-Voigt by Gauss-Legendre quadrature.
#include "tlvr_powderprofiles_finger.h"

#include <algorithm>  // min, max
#include <array>
#include <atomic>
#include <bit>        // bit_ceil
#include <cmath>      // acos, asin, cos, sin, exp, log, sqrt, abs
#include <cstdint>
#include <cstring>    // memcpy
#include <mutex>      // once_flag, call_once
#include <utility>    // as_const
#include <vector>

#include "tlvr_math_general.h"  // the circle constants
#include "tlvr_powderprofiles_finger_internal.h"

namespace tlvr::powderprofiles_finger {

namespace {

using internal::node_lanes;

// The shape kernels work in single precision.
using math_general::pi_v;
constexpr float half_pi = pi_v<float> / 2.0f;

// ------------------------------------------------------ the quadrature tables
// Entries of every order, made once each on first use.
struct Gauss_Legendre_Tables {
  std::array<float, gl_table_size> abscissa{};
  std::array<float, gl_table_size> weight{};
  std::array<std::once_flag, gl_order_count> made;
};
Gauss_Legendre_Tables tables;

// ------------------------------------------------------ the set-up tables
// The set-up of one asymmetric peak: its key, its height ratios and its
// quadrature nodes with their derivatives (internal::Node_Arrays), in double
// precision: the node next to 2theta0 lies very close to it, where the
// weight function peaks and c^2 - u0^2 loses most of its digits. The node
// arrays are padded to a multiple of the kernel's lanes with nodes of zero
// weight.
enum Node_Array { twophi, omega, dphi_tth0, dphi_sum, domega_tth0, domega_a, domega_b, node_arrays };

struct Peak_Setup {
  bool valid = false;
  float tth0 = 0, s_l = 0, d_l = 0;  // key
  bool half_sum = false;             // key
  unsigned stamp = 0;                // when last used, for the replacement
  int count = 0;                     // nodes, padded
  double sum_omega = 0;              // the normalisation of the sum
  double sum_domega_tth0 = 0, sum_domega_a = 0, sum_domega_b = 0;
  std::vector<double> nodes;         // node_arrays x count, grown once to the largest order met
  const double* array(Node_Array k) const {
    return nodes.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(count);
  }
  double* array(Node_Array k) { return const_cast<double*>(std::as_const(*this).array(k)); }
  internal::Node_Arrays arrays() const {
    return {array(twophi),      array(omega),    array(dphi_tth0), array(dphi_sum),
            array(domega_tth0), array(domega_a), array(domega_b),  count};
  }
};

// The set-ups of the peaks in reach on one thread: the points of a pattern
// alternate between the reflections that reach them, so one set-up per
// reflection is kept, four-way associative over a hash of the key, the
// least recently used of the four replaced. `last` is the entry of the
// previous call.
constexpr int setup_ways = 4;
constexpr int smallest_table = 64;
struct Setup_Table {
  std::vector<Peak_Setup> entries;
  int last = -1;
  unsigned clock = 0;
  long made = 0;
};
thread_local Setup_Table setups;

// The number of peaks in reach that callers announced (set_prof_val_reach).
std::atomic<int> announced_reach{0};

int table_size_for(int reach) {
  const unsigned wanted = static_cast<unsigned>(std::max(smallest_table, 4 * std::max(reach, 0)));
  return static_cast<int>(std::bit_ceil(wanted));
}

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

// The rule of order gl_order[index] made in the tables.
void make_rule(int index) {
  const int n = gl_order[static_cast<std::size_t>(index)];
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
    const std::size_t at = static_cast<std::size_t>(gl_first[static_cast<std::size_t>(index)] + half - 1 - j);
    tables.abscissa[at] = static_cast<float>(x);
    tables.weight[at] = static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp));
  }
}

// The set-up of a peak at tth0 with ratios from s_l and d_l. The nodes 2phi
// stand between 2phi_min and 2theta0 and move with both; their weights omega
// (the weight function of the divergence times the Gauss-Legendre weight)
// change with 2theta0 and with the two ratios A and B.
void build_setup(Peak_Setup& s, float s_l, float d_l, float tth0, bool half_sum) {
  s.valid = true;
  s.tth0 = tth0;
  s.s_l = s_l;
  s.d_l = d_l;
  s.half_sum = half_sum;
  constexpr double rad = math_general::pi / 180.0;
  const double sd = s_l, dd = d_l;
  const bool halved = half_sum || d_l < 1.0e-6f;
  const double a = halved ? 0.5 * (sd - dd) : sd;
  const double b = halved ? 0.5 * (sd + dd) : dd;
  const double t0 = tth0;
  const double u0 = std::cos(t0 * rad);
  const double du0 = -std::sin(t0 * rad) * rad;  // du0/d(2theta0), per degree

  const double q = u0 * std::sqrt(1.0 + (a - b) * (a - b));
  double tth_infl = std::abs(q) > 1.0 || std::abs(u0) >= std::abs(q) ? t0 : std::acos(q) / rad;
  if (std::abs(a) <= 1.0e-6 || std::abs(b) <= 1.0e-6 || std::abs(a - b) < 1.0e-5) tth_infl = t0;

  // 2phi_min (cos 2phi_min = u0 sqrt(1 + (A + B)^2)) with its derivatives by
  // 2theta0 and by A + B.
  const double sum_ab = a + b, min_ab = std::min(a, b);
  const double root_sum = std::sqrt(1.0 + sum_ab * sum_ab);
  const double qm = u0 * root_sum;
  double tth_min = qm > 1.0 ? 0.0 : 180.0, dmin_tth0 = 0, dmin_sum = 0;
  if (std::abs(qm) <= 1.0) {
    tth_min = std::acos(qm) / rad;
    // d(acos q)/dq = -1/sqrt(1 - q^2).
    const double root = std::sqrt(1.0 - qm * qm);
    if (root > 0.0) {
      dmin_tth0 = -(du0 * root_sum) / root / rad;
      dmin_sum = -(u0 * sum_ab / root_sum) / root / rad;
    }
  }

  // About 1000 points per degree of extent (either side of the peak).
  const int extent = static_cast<int>(1000.0 * std::abs(t0 - tth_min));
  int index = 0;
  while (index < gl_order_count - 1 && gl_order[static_cast<std::size_t>(index)] < extent) ++index;
  const int order = gl_order[static_cast<std::size_t>(index)];
  const Gauss_Legendre_Half rule = gl_rule(index);
  s.count = (order + node_lanes - 1) / node_lanes * node_lanes;
  const std::size_t needed = static_cast<std::size_t>(node_arrays) * static_cast<std::size_t>(s.count);
  if (s.nodes.size() < needed) s.nodes.resize(needed);
  // The padding: zero weight at 2theta0, nothing moves.
  for (int k = order; k < s.count; ++k) {
    for (int m = 0; m < node_arrays; ++m) s.array(static_cast<Node_Array>(m))[k] = 0.0;
    s.array(twophi)[k] = t0;
  }

  const double mid = 0.5 * (t0 + tth_min), half = 0.5 * (t0 - tth_min);
  const double infl_span = std::abs(tth_infl - tth_min);
  const bool a_smaller = !(b < a);  // min(a, b) is a
  const double sign_u0 = u0 < 0.0 ? -1.0 : 1.0;
  double* node_twophi = s.array(twophi);
  double* node_omega = s.array(omega);
  double* node_dphi_tth0 = s.array(dphi_tth0);
  double* node_dphi_sum = s.array(dphi_sum);
  double* node_domega_tth0 = s.array(domega_tth0);
  double* node_domega_a = s.array(domega_a);
  double* node_domega_b = s.array(domega_b);
  double sum_w = 0, sum_t = 0, sum_a = 0, sum_b = 0;
  for (int j = 0; j < order / 2; ++j) {
    const double xj = rule.abscissa[static_cast<std::size_t>(j)];
    const double wj = rule.weight[static_cast<std::size_t>(j)];
    for (int side = 0; side < 2; ++side) {
      const double sigma = side == 0 ? xj : -xj;
      const double phi = mid + sigma * half;
      double c = std::cos(phi * rad);
      if (std::abs(c) < 1.0e-15) c = 1.0e-15;
      const double c2 = c * c - u0 * u0;
      const double abs_c = std::abs(c);
      const double r = c2 > 0.0 ? std::abs(u0) / std::sqrt(c2) : 0.0;
      // Beyond the inflection point only the smaller ratio shapes the weight.
      const bool near_peak = std::abs(phi - tth_min) > infl_span;
      const double w = near_peak ? 2.0 * min_ab * r / abs_c : (sum_ab * r - 1.0) / abs_c;
      const auto k = static_cast<std::size_t>(2 * j + side);
      node_twophi[k] = phi;
      node_omega[k] = w * wj;

      // How the node moves (2phi = mid + sigma half) and how its weight
      // changes, from c = cos 2phi, u0 and the ratios themselves.
      const double dphi_t = 0.5 * (1.0 + dmin_tth0) + 0.5 * sigma * (1.0 - dmin_tth0);
      const double dphi_s = 0.5 * dmin_sum * (1.0 - sigma);
      double dw_t = 0, dw_a = 0, dw_b = 0;
      if (c2 > 0.0) {
        const double root_c2 = std::sqrt(c2);
        const double dc_dphi = -std::sin(phi * rad) * rad;
        const double sign_c = c < 0.0 ? -1.0 : 1.0;
        const auto dw = [&](double dc, double du, double dmin, double dsum) {
          const double dc2 = 2.0 * c * dc - 2.0 * u0 * du;
          const double dr = sign_u0 * du / root_c2 - r * dc2 / (2.0 * c2);
          const double dabs_c = sign_c * dc;
          return near_peak ? (2.0 * (dmin * r + min_ab * dr) - w * dabs_c) / abs_c
                           : (dsum * r + sum_ab * dr - w * dabs_c) / abs_c;
        };
        dw_t = dw(dc_dphi * dphi_t, du0, 0.0, 0.0) * wj;
        dw_a = dw(dc_dphi * dphi_s, 0.0, a_smaller ? 1.0 : 0.0, 1.0) * wj;
        dw_b = dw(dc_dphi * dphi_s, 0.0, a_smaller ? 0.0 : 1.0, 1.0) * wj;
      }
      node_dphi_tth0[k] = dphi_t;
      node_dphi_sum[k] = dphi_s;
      node_domega_tth0[k] = dw_t;
      node_domega_a[k] = dw_a;
      node_domega_b[k] = dw_b;
      sum_w += w * wj;
      sum_t += dw_t;
      sum_a += dw_a;
      sum_b += dw_b;
    }
  }
  s.sum_omega = std::abs(sum_w) <= 1.0e-6 ? 1.0 : sum_w;
  s.sum_domega_tth0 = sum_t;
  s.sum_domega_a = sum_a;
  s.sum_domega_b = sum_b;
}

// The set-up of this key on the calling thread, made when no entry holds it.
const Peak_Setup& setup_for(float s_l, float d_l, float tth0, bool half_sum) {
  Setup_Table& t = setups;
  ++t.clock;
  if (t.last >= 0) {
    Peak_Setup& s = t.entries[static_cast<std::size_t>(t.last)];
    if (same_key(s, tth0, s_l, d_l, half_sum)) {
      s.stamp = t.clock;
      return s;
    }
  }
  const int wanted = table_size_for(announced_reach.load(std::memory_order_relaxed));
  if (static_cast<int>(t.entries.size()) < wanted) {
    t.entries.assign(static_cast<std::size_t>(wanted), Peak_Setup{});
    t.last = -1;
  }
  const int sets = static_cast<int>(t.entries.size()) / setup_ways;
  const int first = static_cast<int>(key_hash(tth0, s_l, d_l, half_sum) % static_cast<unsigned>(sets)) * setup_ways;
  int oldest = first;
  for (int e = first; e < first + setup_ways; ++e) {
    Peak_Setup& s = t.entries[static_cast<std::size_t>(e)];
    if (same_key(s, tth0, s_l, d_l, half_sum)) {
      s.stamp = t.clock;
      t.last = e;
      return s;
    }
    const Peak_Setup& o = t.entries[static_cast<std::size_t>(oldest)];
    if (o.valid && (!s.valid || s.stamp < o.stamp)) oldest = e;
  }
  Peak_Setup& s = t.entries[static_cast<std::size_t>(oldest)];
  build_setup(s, s_l, d_l, tth0, half_sum);
  ++t.made;
  s.stamp = t.clock;
  t.last = oldest;
  return s;
}

// Kernels at delta = x - x0; all zero for a width that is not positive.
// Each divides once, by the width or by the Lorentzian's denominator, and
// multiplies by the reciprocal after that.
struct Kernel {
  float value = 0, d_pos = 0, d_fwhm = 0;
};

Kernel gauss(float delta, float h) {
  Kernel k;
  if (!(h > 0.0f) || std::abs(delta) > 6.0f * h) return k;
  const float inverse = 1.0f / h;
  const float t = 1.6651093f * delta * inverse;
  const float u = t * t;
  k.value = 0.93943727f * std::exp(-u) * inverse;
  k.d_pos = 5.545178f * delta * k.value * (inverse * inverse);
  k.d_fwhm = (2.0f * u - 1.0f) * k.value * inverse;
  return k;
}

Kernel lorentz(float delta, float h) {
  Kernel k;
  if (!(h > 0.0f)) return k;
  const float inverse = 1.0f / (h * h + 4.0f * delta * delta);
  const float inverse2 = inverse * inverse;
  k.value = 0.63661975f * h * inverse;
  k.d_pos = 5.092958f * h * delta * inverse2;
  k.d_fwhm = 0.63661975f * (4.0f * delta * delta - h * h) * inverse2;
  return k;
}

// The values alone, by the same expressions.
float gauss_value(float delta, float h) {
  if (!(h > 0.0f) || std::abs(delta) > 6.0f * h) return 0.0f;
  const float inverse = 1.0f / h;
  const float t = 1.6651093f * delta * inverse;
  return 0.93943727f * std::exp(-(t * t)) * inverse;
}

float lorentz_value(float delta, float h) {
  if (!(h > 0.0f)) return 0.0f;
  return 0.63661975f * h * (1.0f / (h * h + 4.0f * delta * delta));
}

// Whether the ratios of S_L and D_L give an asymmetric peak: the larger
// ratio B positive.
bool divergent(float s_l, float d_l, bool half_sum) {
  const bool direct_ratios = !half_sum && d_l >= 1.0e-6f;
  const float b_ratio = direct_ratios ? d_l : 0.5f * (s_l + d_l);
  return b_ratio > 0.0f;
}

}  // namespace

Gauss_Legendre_Half gl_rule(int index) {
  index = std::clamp(index, 0, gl_order_count - 1);
  std::call_once(tables.made[static_cast<std::size_t>(index)], make_rule, index);
  const std::size_t first = static_cast<std::size_t>(gl_first[static_cast<std::size_t>(index)]);
  const std::size_t half = static_cast<std::size_t>(gl_order[static_cast<std::size_t>(index)] / 2);
  return {std::span<const float>(tables.abscissa).subspan(first, half),
          std::span<const float>(tables.weight).subspan(first, half)};
}

void init_prof_val() { prof_val_ready = true; }

void set_prof_val_reach(int peaks) {
  int known = announced_reach.load(std::memory_order_relaxed);
  while (peaks > known && !announced_reach.compare_exchange_weak(known, peaks, std::memory_order_relaxed)) {
  }
}

int prof_val_table_size() { return table_size_for(announced_reach.load(std::memory_order_relaxed)); }

long prof_val_setups_made() { return setups.made; }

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
  if (!asymmetric || !divergent(s_l, d_l, half_sum)) {
    psvoigtian(tth, tth0, eta, fwhm, d_tth0, d_fwhm, d_eta, value);
    d_s_l = d_d_l = 0.0f;
    return;
  }
  if (!(fwhm > 0.0f)) {
    value = d_tth0 = d_fwhm = d_eta = d_s_l = d_d_l = 0.0f;
    return;
  }
  const Peak_Setup& s = setup_for(s_l, d_l, tth0, half_sum);
  // value = sum omega pv / sum omega over the nodes; each derivative sums how
  // the weights change and how the kernel moves with its node.
  const internal::Node_Sums n = internal::sum_nodes(s.arrays(), tth, fwhm, eta);
  const double f = s.sum_omega;
  const double v = n.value / f;
  value = static_cast<float>(v);
  d_tth0 = static_cast<float>((n.move_tth0 + n.reweigh_tth0 - v * s.sum_domega_tth0) / f);
  d_fwhm = static_cast<float>(n.width / f);
  d_eta = static_cast<float>(n.eta / f);
  const double da = (n.move_sum + n.reweigh_a - v * s.sum_domega_a) / f;
  const double db = (n.move_sum + n.reweigh_b - v * s.sum_domega_b) / f;
  if (half_sum || d_l < 1.0e-6f) {
    d_s_l = static_cast<float>(0.5 * (da + db));
    d_d_l = static_cast<float>(0.5 * (db - da));
  } else {
    d_s_l = static_cast<float>(da);
    d_d_l = static_cast<float>(db);
  }
}

float prof_val_value(float eta, float fwhm, float s_l, float d_l, float tth, float tth0, bool asymmetric,
                     bool half_sum) {
  if (!asymmetric || !divergent(s_l, d_l, half_sum)) {
    const float delta = tth - tth0;
    return eta * lorentz_value(delta, fwhm) + (1.0f - eta) * gauss_value(delta, fwhm);
  }
  if (!(fwhm > 0.0f)) return 0.0f;
  const Peak_Setup& s = setup_for(s_l, d_l, tth0, half_sum);
  return static_cast<float>(internal::sum_node_values(s.arrays(), tth, fwhm, eta) / s.sum_omega);
}

}  // namespace tlvr::powderprofiles_finger
