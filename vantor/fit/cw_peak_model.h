// The constant-wavelength peak model of the profile fitting: the fit data
// (parameter vector, controls, job settings, background points) and, for one
// point of a pattern, the calculated intensity of a sum of pseudo-Voigt peaks
// with a Kalpha1/Kalpha2 doublet, Caglioti widths, a mixing parameter linear
// in 2theta, axial-divergence asymmetry and a piecewise-linear background,
// with its derivatives with respect to every refined parameter.
//
// Parameter vector (numbered from 1, NPAR = Nbac + 9 + 4 Npeak):
//   1 ratio R = I(Ka2)/I(Ka1), 2 S_L, 3 D_L, 4 U, 5 V, 6 W, 7 Z, 8 eta0, 9 X;
//   9 + i the height of background point i;
//   Nbac + 10 + 4(k-1) .. + 3: position, intensity (Ka1 plus Ka2), width
//   shift and mixing shift of peak k.
// Per peak: Gamma = sqrt(tan t (U tan t + V) + W) + Z/cos t + dGamma (the root
// taken as 0 where its argument is negative), eta = eta0 + X 2theta + deta.
//
// The model follows the calling contract of the library's Marquardt fit: a
// pass over the points starts at point 1 and presents the same free values
// to every point; the parameters and the per-peak quantities (trigonometry,
// widths, Ka2 positions, derivative factors) are taken up at point 1 only and
// kept in `cwl_work` for the other points, the per-peak curves and the result
// windows. The model keeps shared state and is not re-entrant; it allocates
// nothing per point.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "tlvr_one_based.h"
#include "tlvr_optimization_lsq.h"
#include "vantor_params.h"

namespace vantor {

inline constexpr int cwl_max_peaks = 100;
inline constexpr int cwl_max_background = 100;

// The fit data of a constant-wavelength job, shared by the input file, the
// parameter dialog, the peak search, the fit driver, the result files and the
// fit plots.
struct Cwl_Fit_Data {
  tlvr::optimization_lsq::Fit_Parameters_Type cwl_params;  // the whole parameter vector
  tlvr::optimization_lsq::Fit_Controls_Type cwl_controls;  // constraint switch, reached, Corr, Ncyc, Percent
  // Job settings, named as in the header of the fitting input file.
  float Ang_init = 0, Ang_fin = 0;  // ends of the 2theta range, degrees
  int Nbac = 0, Npeak = 0, Ncyc = 0, Inte = 0, Inst = 0;
  int Jobt = 0;  // 1 doublet, 2 single line, 3 and 4 simulation (as 1 and 2)
  int Cont = 0, Weight = 0, Corr = 50, Constr = 0;
  float Percent = 0;
  int IRF = 0;
  float Lambda1 = 0, Lambda2 = 0;  // wavelengths, angstrom
  float lambda_ratio = 1.0f;       // Lambda2 / Lambda1 (1 for a single line)
  std::array<float, cwl_max_background> background_pos{};  // 2theta of point i at i - 1, ascending
  bool asymmetry_on = false, asymmetry_sl_only = false;
  std::string title;  // the title of the fitting input file

  // Value and code of parameter i (from 1); 0 outside the vector.
  float value(int i) const {
    return i >= 1 && i <= tlvr::optimization_lsq::max_fit_parameters ? tlvr::at1(cwl_params.pv, i) : 0.0f;
  }
  int flag(int i) const {
    return i >= 1 && i <= tlvr::optimization_lsq::max_fit_parameters ? tlvr::at1(cwl_params.code, i) : 0;
  }
  float& bg_pos(int i) { return tlvr::at1(background_pos, i); }
  float bg_pos(int i) const { return tlvr::at1(background_pos, i); }
  // The first parameter of peak k.
  int peak_index(int k) const { return Nbac + 10 + 4 * (k - 1); }
};
inline Cwl_Fit_Data cwl_fit;

namespace cw_diffraction_pv {

// The quantities of one peak, taken up at point 1 of a pass: component 1 is
// Kalpha1, component 2 Kalpha2 (absent for a single line or when no Kalpha2
// position exists).
struct Cwl_Peak_Work {
  float area1 = 0, fwhm1 = 0, eta1 = 0;
  float pos2 = 0, area2 = 0, dpos2 = 1, fwhm2 = 0, eta2 = 0;
  bool has2 = false;
  float dg1_du = 0, dg1_dv = 0, dg1_dw = 0, dg1_dz = 0, de1_dx = 0;
  float dg2_du = 0, dg2_dv = 0, dg2_dw = 0, dg2_dz = 0, de2_dx = 0;
  // How each component's width and mixing follow the peak position.
  float dg1_dpos = 0, de1_dpos = 0, dg2_dpos = 0, de2_dpos = 0;
};

struct Cwl_Model_Work {
  std::array<float, tlvr::optimization_lsq::max_fit_parameters> values{};  // parameter j at j - 1
  std::array<float, tlvr::optimization_lsq::max_fit_parameters> der{};
  std::array<Cwl_Peak_Work, cwl_max_peaks> peak{};
  float kappa = 1.0f;  // 1 / (1 + R)
  int npar = 0, npeak = 0;
};
inline Cwl_Model_Work cwl_work;

// The interval of the background points that serves 2theta (or TOF) x: the
// first i in 1..nbac-1 with pos(i) <= x <= pos(i+1), the first or the last
// interval extended outside them; f the fraction along it. One point gives
// i = 1 and f = 0 (a flat background), none i = 0.
struct Background_Interval {
  int i = 0;
  float f = 0;
};
Background_Interval background_interval(std::span<const float> pos, int nbac, float x);

// The numbered name of a parameter: one digit for 1 to 9, two for 10 to 99,
// three from 100 on.
std::string numbered_name(const std::string& stem, int k);

// Blanks the 3000 names of cwl_params and writes those of the layout.
void set_nampar(int nbac, int npeak);
// The full reset: the 3000 values of cwl_params and their refinement codes
// set to zero.
void reset_fitting_parameters();

// How close to 0 and 1 the fit lets a mixing come (a value on a bound
// stays there whatever the rounding of its sum).
inline constexpr float mixing_margin = 1.0e-6f;

// The narrowest width the fit lets a component come to (in x units): a
// width at or below 0 is no peak.
inline constexpr float width_floor = 1.0e-4f;

// The step limit of the fit: shortens the shifts of the free mixing
// parameters (eta0, X, each peak's mixing shift) of a trial b from a so that
// the mixing of every component of every peak, eta0 + X 2theta + deta at the
// trial's positions, stays within mixing_margin of 0 to 1, and those of the
// free width parameters (Z, each peak's width shift) so that the width of
// every component, its Caglioti root + Z / cos(theta) + the shift, stays
// above width_floor (one already outside comes no further out). The model
// evaluates every mixing and width as it is, with its true derivatives.
void limit_mixing_shifts(std::span<const float> a, std::span<float> b);

// The model in the Marquardt routine's form: point i (1 starts a pass) at
// 2theta x; ycalc out; a the free values in the order of the vector; der, when
// given, the derivatives with respect to the free parameters.
void sum_pv_peaks(int i, float x, float& ycalc, std::span<const float> a, std::optional<std::span<float>> der);

// Column k of ysub (n x m) receives the background plus peak k alone at the
// points x(1..n), for the first min(Npeak, m) peaks, from the quantities of
// the last model pass.
void cwl_sub_profile(int n, std::span<const float> x, int m, Array2<float>& ysub);

// The background at 2theta x from the stored values of cwl_params.
float backa_cwl(float x);

// Kalpha1 FWHM and mixing of peak j after the last model pass.
float fwhm1(int j);
float eta1(int j);

// The FWHM the model gives a peak at 2theta (degrees) from the U, V, W and
// Z of the fit data, without a width shift of its own:
// sqrt(U tan^2(theta) + V tan(theta) + W) + Z / cos(theta), the root 0
// where its argument is negative.
float instrument_fwhm(float two_theta);

}  // namespace cw_diffraction_pv
}  // namespace vantor
