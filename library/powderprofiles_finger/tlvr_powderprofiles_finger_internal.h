// What the units of the axial-divergence profile share: the node arrays of
// one peak's set-up and the quadrature kernel that sums a point over them.
#pragma once

#include <cstddef>

namespace tlvr::powderprofiles_finger::internal {

// The kernel sums node_lanes nodes side by side; a set-up pads its node
// arrays to a multiple of it with nodes of zero weight, whose terms are 0.
inline constexpr int node_lanes = 4;

// The nodes of one peak, `count` of them (a multiple of node_lanes), each
// array contiguous:
//   twophi     2phi (degrees)
//   omega      the weight of the node
//   dphi_tth0  d(2phi)/d(2theta0)
//   dphi_sum   d(2phi)/dA = d(2phi)/dB (2phi_min depends on A + B only)
//   domega_*   d(omega)/d(2theta0), dA, dB
struct Node_Arrays {
  const double* twophi = nullptr;
  const double* omega = nullptr;
  const double* dphi_tth0 = nullptr;
  const double* dphi_sum = nullptr;
  const double* domega_tth0 = nullptr;
  const double* domega_a = nullptr;
  const double* domega_b = nullptr;
  int count = 0;
};

// The sums over the nodes of the pseudo-Voigt pv = (1 - eta) G + eta L at
// delta = tth - 2phi (width fwhm > 0) and of its derivatives:
//   value         sum omega pv
//   width, eta    sum omega dpv/dH, sum omega (L - G)
//   move_*        sum omega dpv/d(2phi0) d(2phi)/d(2theta0), ... /dA
//   reweigh_*     sum domega_* pv
struct Node_Sums {
  double value = 0, width = 0, eta = 0, move_tth0 = 0, move_sum = 0, reweigh_tth0 = 0, reweigh_a = 0,
         reweigh_b = 0;
};
Node_Sums sum_nodes(const Node_Arrays& nodes, double tth, double fwhm, double eta);
// The value sum alone, bit for bit that of sum_nodes.
double sum_node_values(const Node_Arrays& nodes, double tth, double fwhm, double eta);

}  // namespace tlvr::powderprofiles_finger::internal
