// The single-peak fits of command files and of the Calculations menu: the
// peak (or Kalpha doublet) inside the displayed x range fitted without a
// question, from starting values taken from the points themselves.
#pragma once

#include <string>

namespace vantor {

// Fits the peak of the current pattern on its points inside [zoom_Xmin,
// zoom_Xmax], both ends included: the first point inside the range and the
// points that follow it there (a freshly opened pattern, whose range is its
// own extent, is fitted whole). The code chooses the line: empty or "CMD" a
// single line; an ending "CU", "MO", "CO" or "FE" that anode's
// Kalpha1/Kalpha2 doublet (ratio 0.5, refined). The starting fit data: two
// background points at the ends of the range, the position of the highest
// point, the full width at half maximum sqrt(8 ln 2) sigma of a Gaussian of
// the second moment sigma^2 of the net counts, the intensity from it and the
// height. The pattern is reduced to the range for the fit and restored to
// its full length afterwards, also when the fit fails. A range of fewer than
// two points, with equal end abscissae, without a positive count, without a
// peak above the background or with a zero net sum starts nothing and
// leaves the pattern as it was. The fit is the fitting procedure's
// automatic single-peak job.
//
// True when the job fitted the peak to a convergence it declares, with
// values a peak can have, and wrote its result files whole; false when
// nothing was fitted (the box says why), when the fit did not converge or
// ended outside the physical range (its records carry "! not converged" or
// "! not physical"), or when a result file could not be written.
bool fit_single_peak_procedure(const std::string& code);

}  // namespace vantor
