// The interactive road into the profile fitting: the mouse selection of the
// two background points and the peaks on the plot (a top and a half-height
// point per constant-wavelength peak, a position per time-of-flight peak,
// at most 15), and the procedures that, after the selection or for a
// fitting input file, ask for a resolution file when one is needed, show the
// parameter dialog, run the fit and leave its result on the screen.
#pragma once

#include <array>
#include <string>

#include "tlvr_realwin.h"

namespace vantor {

inline constexpr int max_selected_peaks = 15;

// The mouse routines bound by the redraw while quendo_calcul is on: a left
// click inside the plot frame takes the next point of the selection, the
// right click ends it (and starts the procedure when peaks were chosen), a
// move shows the pointer's coordinates.
int cwl_quendo_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                    tlvr::realwin::Rect& rect, int& keys);
int tof_quendo_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                    tlvr::realwin::Rect& rect, int& keys);

// The constant-wavelength procedure: with fit_from_pik (or the automatic
// peak search) the fits of an input file and the fit profile loaded; else
// the dialog and the fit of the selected peaks, shown again after a
// resolution file was loaded from it. "fit_auto_single_peak" fits the one
// peak of the fit data without the dialog.
void cwl_quendo_procedure(const std::string& option = {});
// The time-of-flight procedure; an interactive fit needs a resolution file.
void tof_quendo_procedure();

// The FWHM clicked for each peak of the current constant-wavelength
// selection (peak k at k - 1).
std::array<float, max_selected_peaks>& selected_fwhm();

}  // namespace vantor
