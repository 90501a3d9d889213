// Pseudo-Voigt widths, mixing parameter and values in single precision.
#include "tlvr_engine_profile_peak_shapes.h"

#include <algorithm>  // max
#include <cmath>      // abs, exp, pow, sqrt

namespace tlvr::engine {

namespace {

// The Thompson-Cox-Hastings polynomial, of degree 5 in the two widths.
float tch_polynomial(float hg, float hl) {
  // Fifth power of the total width. With hl = 0 it reduces to hg^5; hg = hl = 1 gives 11.67117,
  // whose fifth root is about 1.635.
  const float hg2 = hg * hg, hl2 = hl * hl;
  return hg2 * hg2 * hg + 2.69269f * hg2 * hg2 * hl + 2.42843f * hg2 * hg * hl2 + 4.47163f * hg2 * hl2 * hl +
         0.07842f * hg * hl2 * hl2 + hl2 * hl2 * hl;
}

// The coefficients sum to 1, so a pure Lorentzian (q = 1) gives eta = 1; at q = 0 the floor takes
// over.
float tch_eta_of_q(float q) {
  const float eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
  return std::max(eta, tch_eta_floor);
}

// Slope of the polynomial itself, without regard to the floor.
float tch_eta_slope(float q) { return 1.36603f - 0.95438f * q + 0.33348f * q * q; }

// q = hl / h, and 0 for a peak without width.
float lorentzian_share(float hl, float h) { return h == 0.0f ? 0.0f : hl / h; }

// dh/dhg and dh/dhl; zero where h^4 vanishes rather than an infinite factor.
void tch_width_slopes(float hg, float hl, float h, float& dh_dhg, float& dh_dhl) {
  const float h2 = h * h;
  const float h4 = h2 * h2;
  // Tested on h^4 because it can underflow while h is non-zero: h = 1e-12 already gives 0 in
  // single precision.
  if (h4 == 0.0f) {
    dh_dhg = 0.0f;
    dh_dhl = 0.0f;
    return;
  }
  const float f = 0.2f / h4;
  const float hg2 = hg * hg, hl2 = hl * hl;
  dh_dhg = f * (5.0f * hg2 * hg2 + 10.77076f * hg2 * hg * hl + 7.28529f * hg2 * hl2 + 8.94326f * hg * hl2 * hl +
                0.07842f * hl2 * hl2);
  dh_dhl = f * (2.69269f * hg2 * hg2 + 4.85686f * hg2 * hg * hl + 13.41489f * hg2 * hl2 + 0.31368f * hg * hl2 * hl +
                5.0f * hl2 * hl2);
}

// The argument is the squared offset in units of the full width, so x = 0.25 is the half-height
// point and returns 0.5.
float gaussian_factor(float x) { return std::exp(-2.7725887f * x); }

}  // namespace

void Tch_Fwhm_Eta(float hg, float hl, float& h, float& eta) {
  h = std::pow(tch_polynomial(hg, hl), 0.2f);
  eta = tch_eta_of_q(lorentzian_share(hl, h));
}

// The modes build on each other: 0 sets h and q, 1 reads h and 2 reads q, so a caller runs mode 0
// first or supplies them. Null outputs are skipped, and mode 1 writes nothing unless both pointers
// are given.
void Tch_Fwhm_Eta_Derivatives(int mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg,
                              float* dh_dhl, float* deta_dq) {
  switch (mode) {
    case 0:
      h = std::pow(std::abs(tch_polynomial(hg, hl)), 0.2f);
      q = lorentzian_share(hl, h);
      if (eta != nullptr) *eta = tch_eta_of_q(q);
      break;
    case 1:
      if (dh_dhg != nullptr && dh_dhl != nullptr) tch_width_slopes(hg, hl, h, *dh_dhg, *dh_dhl);
      break;
    case 2:
      if (deta_dq != nullptr) *deta_dq = tch_eta_slope(q);
      break;
    default:
      break;
  }
}

void Tch_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                     float& deta_dhl) {
  tch_width_slopes(hg, hl, h, dh_dhg, dh_dhl);
  if (h == 0.0f) {
    deta_dhg = 0.0f;
    deta_dhl = 0.0f;
    return;
  }
  const float q = hl / h;
  const float slope = tch_eta_slope(q);
  // Total derivatives through q = hl / h: hg acts only through h, while hl also acts directly. For
  // hg = h = 1 and hl = 0 they are 0 and 1.36603.
  deta_dhg = -slope * q * dh_dhg / h;
  deta_dhl = slope * (1.0f - q * dh_dhl) / h;
}

// The constants normalise each part to unit area over the offset divided by the full width.
float Pv_Peak(float eta, float x) {
  return (1.0f - eta) * 0.93943727f * gaussian_factor(x) + eta * 0.63661975f / (1.0f + 4.0f * x);
}

// Returns minus the derivative by x, hence a positive value for eta between 0 and 1; callers must
// supply the sign.
float Pv_Peak_Deriv_X(float eta, float x) {
  const float lorentzian = 1.0f + 4.0f * x;
  return 2.546479f * eta / (lorentzian * lorentzian) + (1.0f - eta) * 2.6046731f * gaussian_factor(x);
}

float Pv_Peak_Deriv_Eta(float x) { return 0.63661975f / (1.0f + 4.0f * x) - 0.93943727f * gaussian_factor(x); }

// Scaled to height 1 instead of unit area: 1 at x = 0 and 0.5 at x = 0.25, whatever eta is.
float Pv_Unit_Peak(float eta, float x) { return (1.0f - eta) * gaussian_factor(x) + eta / (1.0f + 4.0f * x); }

float Pv_Unit_Deriv_Eta(float x) { return 1.0f / (1.0f + 4.0f * x) - gaussian_factor(x); }

void Voigt_Fwhm_From_Breadth(float h, float eta, float& hg, float& hl) {
  // Ratio of full width to integral breadth, from 0.93944 at eta = 0 down to 0.63662 at eta = 1.
  const float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
  const float beta = h / phi;
  const float excess = phi - 0.63661975f;
  // Keeps the square root below from a negative argument, which arises once eta exceeds 1.
  if (excess < 0.0f) {
    hg = 2.0f * beta / 2.1289341f;
    hl = 0.0f;
    return;
  }
  // Shares the breadth between the two parts. At eta = 0 the factors are about 1.003 and 0.002, so
  // nearly all of it is Gaussian.
  const float beta_g = beta * (0.642f + 1.4187f * std::sqrt(excess) - 2.2043f * phi + 1.8706f * phi * phi);
  const float beta_l = beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
  hg = 2.0f * beta_g / 2.1289341f;
  hl = 0.63661975f * beta_l;
}

}  // namespace tlvr::engine
