// The lists the calculation tools of vantor-2006 share: the detection
// parameters, the peak list, the background points, the table of peaks for
// profile fitting with its fitting range, wavelengths and global set-up, and
// the reflections of the HKL generator. Fields only: the detection, fitting
// and generator commands fill them; the plot draws their markers.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vantor2006 {

inline constexpr int max_peaks = 200;
inline constexpr int max_bkg_points = 300;
inline constexpr int max_fit_peaks = 100;

struct Peak_Record {
  float peak_position = 0.0f;
  float peak_intensity = 0.0f;
  float peak_background = 0.0f;
};

struct Bkg_Point {
  float position = 0.0f;
  float background = 0.0f;
};

struct Fit_Peak_Record {
  std::string label;             // 10 characters, blank after a reset
  float position = 0.0f;
  float intensity = 0.0f;
  bool first_estimate = false;   // the "defined" flag of the peak
  float left_half_position = 0.0f;
  float half_height = 0.0f;
  float fwhm = 0.0f;
  float eta_shift = 0.0f;
  bool fwhm_known = false;       // the "defined" flag of the half-width point
  int selected = 1;
  std::array<int, 6> refine{1, 1, 1, 0, 0, 0};
};

struct Fit_Range_End {
  float x = 0.0f;
  float y = 0.0f;
  bool set = false;
  int code = 0;
};

struct Generated_Reflection {
  float position = 0.0f;
  float intensity = 0.0f;
  std::string label;  // 30 characters
};

struct Peak_Lists_Type {
  // Detection parameters.
  float peak_threshold = 0.02f;
  float shoulder_threshold = 2.0f;
  float bkg_threshold = 0.05f;
  int iterations = 3;
  int peak_type = 1;
  // Peak list and background points, in ascending position.
  int npeaks = 0;
  std::array<Peak_Record, max_peaks> peaks{};
  int nbkg_points = 0;
  std::array<Bkg_Point, max_bkg_points> bkg_points{};
  // Profile fitting.
  int nfit_peaks = 0;
  std::array<Fit_Peak_Record, max_fit_peaks> fit_peaks{};
  Fit_Range_End fit_range_left, fit_range_right;
  float lambda1 = 0.0f, lambda2 = 0.0f, alpha2_ratio = 0.0f;
  int alpha2_ratio_code = 0;
  float d_to_tof = 0.0f;
  std::array<float, 6> global_parameters{};
  std::array<int, 6> global_codes{};
  float S_L = 0.0f, D_L = 0.0f;
  int S_L_code = 0, D_L_code = 0;
  int fit_cycles = 30;
  // HKL generator.
  int ngen_refl = 0;
  std::vector<Generated_Reflection> gen_refl;
};

inline Peak_Lists_Type Peak_Lists;

}  // namespace vantor2006
