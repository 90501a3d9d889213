// The quadrature kernel of the axial-divergence profile: the Gaussian and
// Lorentzian of every node with their derivatives, branch-free over the node
// arrays so that the compiler computes node_lanes nodes at once, and the
// sums, lane by lane in double precision and added up in one fixed order.
//
// The unit is compiled without floating-point traps (-fno-trapping-math),
// which lets the selects of the cut-off be vector blends; no contraction and
// no reassociation, so every lane does the arithmetic as written and the
// result is the same whatever the vector width of the machine.
#include <bit>      // bit_cast
#include <cmath>    // fabs
#include <cstdint>

#include "tlvr_powderprofiles_finger_internal.h"
#include "tlvr_target_clones.h"

namespace tlvr::powderprofiles_finger::internal {

namespace {

// 2 sqrt(ln 2), 2 sqrt(ln 2 / pi), 8 ln 2, 2/pi and 16/pi.
constexpr double gauss_scale = 1.6651092223153954;
constexpr double gauss_norm = 0.93943727869965133;
constexpr double gauss_slope = 5.5451774444795623;
constexpr double lorentz_norm = 0.63661977236758134;
constexpr double lorentz_slope = 5.0929581789406507;
constexpr double cut_off_widths = 6.0;

// e^-u for u >= 0: u = n ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor
// series to r^11 (relative error below 1e-14), 2^n built in the exponent
// field. u is held at 708, where e^-u is still a normal number: the
// Gaussian is cut off long before.
inline double exp_minus(double u) {
  const double x = -(u < 708.0 ? u : 708.0);
  constexpr double log2e = 1.4426950408889634;
  constexpr double shifter = 6755399441055744.0;  // 1.5 2^52: adding it rounds to an integer
  constexpr double ln2_hi = 0.693147180369123816490;  // ln 2 split so that n ln2_hi is exact
  constexpr double ln2_lo = 1.90821492927058770002e-10;
  const double t = x * log2e + shifter;
  const double n = t - shifter;
  const double r = (x - n * ln2_hi) - n * ln2_lo;
  double p = 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // The low bits of t hold n (two's complement): n + 1023 in the exponent.
  const std::uint64_t scale = (std::bit_cast<std::uint64_t>(t) + 1023u) << 52;
  return p * std::bit_cast<double>(scale);
}

// What a point needs of its width and mixing.
struct Shape {
  double h, eta, inv_h, inv_h2, cut, hh;
  Shape(double fwhm, double mixing)
      : h(fwhm), eta(mixing), inv_h(1.0 / fwhm), inv_h2(inv_h * inv_h), cut(cut_off_widths * fwhm), hh(fwhm * fwhm) {}
};

// The Gaussian (0 beyond the cut-off) and Lorentzian of one node.
struct Node_Kernels {
  double g, l, u, dd_inverse;
};
inline Node_Kernels kernels(const Shape& s, double delta) {
  const double t = gauss_scale * delta * s.inv_h;
  const double u = t * t;
  const double inside = std::fabs(delta) <= s.cut ? 1.0 : 0.0;
  const double g = gauss_norm * exp_minus(u) * s.inv_h * inside;
  const double dd_inverse = 1.0 / (s.hh + 4.0 * delta * delta);
  const double l = lorentz_norm * s.h * dd_inverse;
  return {g, l, u, dd_inverse};
}

inline double mixed(const Shape& s, double g, double l) { return (1.0 - s.eta) * g + s.eta * l; }

// The lanes of one sum added up in one order.
inline double lane_total(const double (&lane)[node_lanes]) {
  return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

}  // namespace

TLVR_TARGET_CLONES Node_Sums sum_nodes(const Node_Arrays& nodes, double tth, double fwhm, double eta) {
  const Shape s(fwhm, eta);
  const double* __restrict twophi = nodes.twophi;
  const double* __restrict omega = nodes.omega;
  const double* __restrict dphi_tth0 = nodes.dphi_tth0;
  const double* __restrict dphi_sum = nodes.dphi_sum;
  const double* __restrict domega_tth0 = nodes.domega_tth0;
  const double* __restrict domega_a = nodes.domega_a;
  const double* __restrict domega_b = nodes.domega_b;
  double value[node_lanes] = {}, width[node_lanes] = {}, mixing[node_lanes] = {}, move_tth0[node_lanes] = {},
         move_sum[node_lanes] = {}, reweigh_tth0[node_lanes] = {}, reweigh_a[node_lanes] = {},
         reweigh_b[node_lanes] = {};
  for (int k = 0; k < nodes.count; k += node_lanes) {
    for (int j = 0; j < node_lanes; ++j) {
      const int n = k + j;
      const double delta = tth - twophi[n];
      const Node_Kernels q = kernels(s, delta);
      const double g_pos = gauss_slope * delta * q.g * s.inv_h2;
      const double g_wid = (2.0 * q.u - 1.0) * q.g * s.inv_h;
      const double dd2 = q.dd_inverse * q.dd_inverse;
      const double l_pos = lorentz_slope * s.h * delta * dd2;
      const double l_wid = lorentz_norm * (4.0 * delta * delta - s.hh) * dd2;
      const double pv = mixed(s, q.g, q.l);
      const double w = omega[n];
      const double pos = w * mixed(s, g_pos, l_pos);
      value[j] += w * pv;
      width[j] += w * mixed(s, g_wid, l_wid);
      mixing[j] += w * (q.l - q.g);
      move_tth0[j] += pos * dphi_tth0[n];
      move_sum[j] += pos * dphi_sum[n];
      reweigh_tth0[j] += domega_tth0[n] * pv;
      reweigh_a[j] += domega_a[n] * pv;
      reweigh_b[j] += domega_b[n] * pv;
    }
  }
  Node_Sums sums;
  sums.value = lane_total(value);
  sums.width = lane_total(width);
  sums.eta = lane_total(mixing);
  sums.move_tth0 = lane_total(move_tth0);
  sums.move_sum = lane_total(move_sum);
  sums.reweigh_tth0 = lane_total(reweigh_tth0);
  sums.reweigh_a = lane_total(reweigh_a);
  sums.reweigh_b = lane_total(reweigh_b);
  return sums;
}

TLVR_TARGET_CLONES double sum_node_values(const Node_Arrays& nodes, double tth, double fwhm, double eta) {
  const Shape s(fwhm, eta);
  const double* __restrict twophi = nodes.twophi;
  const double* __restrict omega = nodes.omega;
  double value[node_lanes] = {};
  for (int k = 0; k < nodes.count; k += node_lanes) {
    for (int j = 0; j < node_lanes; ++j) {
      const int n = k + j;
      const Node_Kernels q = kernels(s, tth - twophi[n]);
      value[j] += omega[n] * mixed(s, q.g, q.l);
    }
  }
  return lane_total(value);
}

}  // namespace tlvr::powderprofiles_finger::internal
