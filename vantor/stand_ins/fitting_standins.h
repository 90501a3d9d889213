// Stand-ins of the peak profile fitting not built yet.
#pragma once

#include <string>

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
// The fitting procedures' own mouse routines (constant wavelength, time of
// flight): bound while a peak choice is under way, they do nothing yet.
inline int cwl_quendo_proc(int&, tlvr::realwin::Point&, tlvr::realwin::Point&, int&, tlvr::realwin::Rect&, int&) {
  return 0;
}
inline int tof_quendo_proc(int&, tlvr::realwin::Point&, tlvr::realwin::Point&, int&, tlvr::realwin::Rect&, int&) {
  return 0;
}

}  // namespace vantor
