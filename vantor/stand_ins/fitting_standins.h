// Stand-ins of the peak profile fitting not built yet.
#pragma once

#include <string>
#include <vector>

#include "stand_in_log.h"
#include "tlvr_realwin.h"

namespace vantor {

// Sets the 3000 parameter values of the fitting procedure and their codes to
// zero (the full reset).
inline void reset_fitting_parameters() { stand_in::record("reset_fitting_parameters"); }
// The profile format of the pattern to fit (the fitting module's itype).
inline int cwl_fitting_itype = 0;
inline void cwl_quendo_procedure() { stand_in::record("cwl_quendo_procedure"); }
inline void tof_quendo_procedure() { stand_in::record("tof_quendo_procedure"); }
inline void fit_single_peak_procedure(const std::string& mode) { stand_in::record("fit_single_peak_procedure", mode); }
inline void linear_fit() { stand_in::record("linear_fit"); }
// The fitting procedures' own mouse routines (constant wavelength, time of
// flight): bound while a peak choice is under way, they do nothing yet.
inline int cwl_quendo_proc(int&, tlvr::realwin::Point&, tlvr::realwin::Point&, int&, tlvr::realwin::Rect&, int&) {
  return 0;
}
inline int tof_quendo_proc(int&, tlvr::realwin::Point&, tlvr::realwin::Point&, int&, tlvr::realwin::Rect&, int&) {
  return 0;
}

// The fitting procedure's module data that its input writers read: the
// parameter vector (values and flags, parameter i at element i - 1) and the
// control values of a constant-wavelength or time-of-flight fit. The fitting
// procedure fills them; until it is built, tests do.
struct Quendo_Fit_Data {
  std::vector<float> pv;
  std::vector<int> code;
  float ain = 0, afin = 0, rla1 = 0, rla2 = 0;
  float rla = 1.0f;  // rla2 / rla1, 1 for a single wavelength
  int npeak = 0, icyc = 0, inter = 0, jobtyp = 0, icont = 0;
  // Time of flight: the range, the background points, the weighting, the
  // correlation limit, the percentage and the d-to-time coefficient.
  float tof_ini = 0, tof_fin = 0, percent = 0, dtt1 = 0;
  int iw = 0, corrmax = 0;
  std::vector<float> background_positions;
  float value(int i) const { return i >= 1 && i <= static_cast<int>(pv.size()) ? pv[static_cast<std::size_t>(i - 1)] : 0.0f; }
  int flag(int i) const { return i >= 1 && i <= static_cast<int>(code.size()) ? code[static_cast<std::size_t>(i - 1)] : 0; }
};
inline Quendo_Fit_Data cwl_fit, tof_fit;

}  // namespace vantor
