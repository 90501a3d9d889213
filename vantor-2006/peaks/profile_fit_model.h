// The profile-fit work values shared by the set-ups, the run and the two
// model functions that the Marquardt fit calls for every fit point: the
// constant-wavelength model (linear background plus pseudo-Voigt doublets
// with axial divergence) and the time-of-flight model (linear background
// plus back-to-back exponentials convolved with a pseudo-Voigt).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace vantor2006 {

using tlvr::optimization_lsq::Fit_Controls_Type;
using tlvr::optimization_lsq::Fit_Parameters_Type;

// Per-peak values of the constant-wavelength model, computed at the first
// point of every evaluation (component 1 and component 2 of the doublet).
struct CW_Peak_Table {
  float i1 = 0, pos1 = 0, h1 = 0, eta1 = 0;
  float dh1_u = 0, dh1_v = 0, dh1_w = 0, dh1_z = 0;
  float dh1_pos = 0;  // dH1/d(2theta1) through tan and cos of theta
  bool second = false;  // the second component exists (q sin(theta) < 1)
  float i2 = 0, pos2 = 0, h2 = 0, eta2 = 0, dpos2 = 0;
  float dh2_u = 0, dh2_v = 0, dh2_w = 0, dh2_z = 0;
  float dh2_pos = 0;  // dH2/d(2theta1)
};

// Per-peak values of the time-of-flight model.
struct TOF_Peak_Table {
  float intensity = 0, sigma2 = 0;
  float ds_sig2 = 0, ds_sig1 = 0, ds_sig0 = 0;
  float ds_pos = 0;  // d(sigma^2)/d(position) through d = position / coefficient
};

struct Profile_Fit_State {
  Fit_Parameters_Type params;      // the vector the set-up builds (np = npar)
  Fit_Controls_Type controls;      // cycles filled by the set-up
  int nbck = 2;                    // background points
  std::vector<float> bkg_x = std::vector<float>(2, 0.0f);
  int npeaks = 0;                  // selected peaks of the run
  float lambda_quotient = 0.0f;    // lambda2 / lambda1 (CW)
  bool asymmetric = false;         // axial divergence on (CW)
  bool half_sum = false;           // D_L taken as 0 (CW)
  float d2tof = 0.0f;              // TOF = coefficient x d (TOF)
  // Resolution output chosen in the constant-wavelength set-up (both false
  // whenever its dialog opens): append the run's resolution table to
  // <stem>_pf.IRF, or write the IPC file.
  bool write_resolution = false;
  bool write_ipc = false;
  // Evaluation work of the models (rebuilt at point 1).
  std::vector<float> full;         // P(1..npar)
  std::vector<float> deriv;        // D(1..npar)
  float f1 = 1.0f;
  std::vector<CW_Peak_Table> cw;   // kept after the fit for the resolution table
  std::vector<TOF_Peak_Table> tof;
};

inline Profile_Fit_State Profile_Fit;

// The models of the Marquardt fit: point i (from 1; the per-peak tables are
// rebuilt when i is 1), its x, the calculated value, the values of the
// refined parameters (code non-zero) in increasing index order and, when
// asked, the derivatives with respect to them in the same order.
void CW_Profile_Model(int i, float x, float& y, std::span<const float> refined,
                      std::optional<std::span<float>> derivatives);
void TOF_Profile_Model(int i, float x, float& y, std::span<const float> refined,
                       std::optional<std::span<float>> derivatives);

// How close to 0 and 1 the constant-wavelength fit lets a mixing come.
inline constexpr float CW_Mixing_Margin = 1.0e-6f;
// The narrowest width the constant-wavelength fit lets a component come to
// (in x units): a width at or below 0 is no peak.
inline constexpr float CW_Width_Floor = 1.0e-4f;

// The step limit of the constant-wavelength fit: shortens the shifts of the
// refined mixing parameters (eta0, X, each peak's mixing shift) from the
// refined values a to a trial b so that the mixing of both components of
// every peak, at the trial's positions, stays within CW_Mixing_Margin of 0
// to 1, and those of the refined width parameters (Z, each peak's width
// shift) so that the width of both components, Caglioti root + Z / cos(theta)
// + the shift, stays above CW_Width_Floor (one already outside comes no
// further out). The model takes every mixing and width as it is, with its
// true derivatives.
void CW_Limit_Mixing_Shifts(std::span<const float> a, std::span<float> b);

}  // namespace vantor2006
