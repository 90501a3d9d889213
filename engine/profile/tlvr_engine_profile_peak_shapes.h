// The engine's pseudo-Voigt functions, which every peak shape the profile
// evaluates is built on: the Thompson-Cox-Hastings combination of a Gaussian
// and a Lorentzian width into the width and mixing parameter of a
// pseudo-Voigt, with their derivatives; the normalised and the unit-height
// pseudo-Voigt with their derivatives; and the split of a pseudo-Voigt into the
// Gaussian and Lorentzian widths of the Voigt of the same shape. Every peak
// shape of the engine (constant wavelength, time of flight, energy dispersive,
// the fast modes), the reflection generator, the resolution-file set-up and the
// size and strain files use these, and no other copy.
//
// Symbols (all single precision):
//   hg, hl   full widths at half maximum of the Gaussian and Lorentzian parts;
//   h        full width at half maximum of the pseudo-Voigt;
//   q        hl / h;
//   eta      Lorentzian fraction of the pseudo-Voigt, never below 1e-6;
//   x        (D / h)^2, D the distance from the peak centre in the unit of h.
// The normalised pseudo-Voigt of width h is P(D) = Pv_Peak(eta, x) / h, which
// integrates to 1 over D.
//
// Both widths zero (h = 0) is a reflection without width; callers skip such
// reflections. So that a stray one cannot carry a NaN into the normal matrix,
// it gives h = 0, q = 0, eta = 1e-6 and zero derivatives.
//
// The routines keep no state and may be called from anywhere.
#pragma once

namespace tlvr::engine {

// The smallest Lorentzian fraction the combination returns.
inline constexpr float tch_eta_floor = 1.0e-6f;

// h = S^0.2 with S the TCH polynomial of hg and hl, q = hl / h and eta the
// TCH cubic in q. Negative widths make S negative and give NaN: the width is
// the fifth root of S as it stands.
void Tch_Fwhm_Eta(float hg, float hl, float& h, float& eta);

// Three calculations chosen by `mode`; the outputs given as null pointers are
// absent:
//   mode 0: h = |S|^0.2 and q = hl / h, and eta when `eta` is given;
//   mode 1: dh/dhg and dh/dhl for the given h, written only when both
//           outputs are given;
//   mode 2: d eta / d q for the given q, written only when the output is given.
// Any other mode writes nothing.
void Tch_Fwhm_Eta_Derivatives(int mode, float hg, float hl, float& h, float& q, float* eta = nullptr,
                              float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);

// dh/dhg, dh/dhl, d eta/dhg and d eta/dhl at the widths hg, hl whose TCH
// width is h (q is formed here as hl / h).
void Tch_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                     float& deta_dhl);

// Pv(eta, x) = (1 - eta) 2 sqrt(ln 2 / pi) exp(-4 ln 2 x) + eta (2 / pi) / (1 + 4x).
float Pv_Peak(float eta, float x);

// -dPv/dx.
float Pv_Peak_Deriv_X(float eta, float x);

// dPv/d eta (independent of eta).
float Pv_Peak_Deriv_Eta(float x);

// The pseudo-Voigt of unit peak height: (1 - eta) exp(-4 ln 2 x) + eta / (1 + 4x).
float Pv_Unit_Peak(float eta, float x);

// Its derivative with respect to eta.
float Pv_Unit_Deriv_Eta(float x);

// Gaussian and Lorentzian widths hg, hl of the Voigt function whose ratio of
// width to integral breadth is that of the pseudo-Voigt (h, eta). A ratio
// below 2/pi (eta above 1) gives the pure Gaussian of the same integral
// breadth, hl = 0.
void Voigt_Fwhm_From_Breadth(float h, float eta, float& hg, float& hl);

}  // namespace tlvr::engine
