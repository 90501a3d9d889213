// The time-of-flight peak model of the profile fitting: the fit data and,
// for one point of a pattern, the calculated intensity of a sum of
// back-to-back exponentials convolved with a pseudo-Voigt (the library's
// kernel) on a piecewise-linear background, with its derivatives.
//
// Parameter vector (numbered from 1, NPAR = Nbac + 6 + 6 Npeak):
//   1 alpha, 2 beta, 3 Sig-2, 4 Sig-1, 5 Sig-0, 6 the Lorentzian mixing of
//   the pseudo-Voigt part (handed to the kernel);
//   6 + i the height of background point i;
//   Nbac + 7 + 6(k-1) .. + 5: position, intensity, sigma^2 shift, alpha
//   shift, beta shift and mixing shift of peak k.
// Per peak, d = position / d_to_tof, sigma^2 = (Sig-2 d^2 + Sig-1) d^2 +
// Sig-0 + dS (taken by its absolute value), H = 2.35482 sigma.
//
// Same calling contract and shared state as the constant-wavelength model:
// the free values and per-peak quantities are taken up at point 1 of a
// pass; not re-entrant, nothing allocated per point.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "cw_peak_model.h"
#include "tlvr_optimization_lsq.h"
#include "vantor_params.h"

namespace vantor {

inline constexpr int tof_max_peaks = 81;
inline constexpr int tof_max_background = 60;

// The fit data of a time-of-flight job.
struct Tof_Fit_Data {
  tlvr::optimization_lsq::Fit_Parameters_Type tof_params;
  tlvr::optimization_lsq::Fit_Controls_Type tof_controls;
  float TOF_init = 0, TOF_fin = 0;  // ends of the fitted range, microseconds
  int Nbac = 0, Npeak = 0, Ncyc = 0, Inst = 0, Jobt = 0, Cont = 0, Weight = 0, Corr = 50, Constr = 0;
  float Percent = 0;
  float d_to_tof = 0;  // TOF = d_to_tof d
  std::array<float, tof_max_background> background_pos{};  // TOF of point i at i - 1, ascending

  float value(int i) const {
    return i >= 1 && i <= tlvr::optimization_lsq::max_fit_parameters ? tlvr::at1(tof_params.pv, i) : 0.0f;
  }
  int flag(int i) const {
    return i >= 1 && i <= tlvr::optimization_lsq::max_fit_parameters ? tlvr::at1(tof_params.code, i) : 0;
  }
  float& bg_pos(int i) { return tlvr::at1(background_pos, i); }
  float bg_pos(int i) const { return tlvr::at1(background_pos, i); }
  int peak_index(int k) const { return Nbac + 7 + 6 * (k - 1); }
};
inline Tof_Fit_Data tof_fit;

namespace tof_diffraction {

struct Tof_Peak_Work {
  float intensity = 0;
  float sigma2 = 0;  // without the peak's shift
  float ds_sig2 = 0, ds_sig1 = 0, ds_sig0 = 0;
};

struct Tof_Model_Work {
  std::array<float, tlvr::optimization_lsq::max_fit_parameters> values{};
  std::array<float, tlvr::optimization_lsq::max_fit_parameters> der{};
  std::array<Tof_Peak_Work, tof_max_peaks> peak{};
  int npar = 0, npeak = 0;
};
inline Tof_Model_Work tof_work;

// Blanks the 3000 names of tof_params and writes those of the layout (the
// mixing shift of a peak keeps a blank name).
void set_nampar(int nbac, int npeak);

void sum_jorgensen_vondreele_peaks(int i, float x, float& ycalc, std::span<const float> a,
                                   std::optional<std::span<float>> der);

// Column k of ysub (n x m): the background plus peak k alone.
void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int m, Array2<float>& ysub);

float backa_tof(float x);

}  // namespace tof_diffraction
}  // namespace vantor
