// The single-peak fits of command files and of the Calculations menu: the
// peak (or Kalpha doublet) inside the displayed x range fitted without a
// question, from starting values taken from the points themselves.
#pragma once

#include <string>

namespace vantor {

// Fits the peak of the current pattern inside (zoom_Xmin, zoom_Xmax]. The
// code chooses the line: empty or "CMD" a single line; an ending "CU", "MO",
// "CO" or "FE" that anode's Kalpha1/Kalpha2 doublet (ratio 0.5, refined).
// The starting fit data: two background points at the ends of the range,
// the position of the highest point, the width from the second moment of the
// net counts, the intensity from it and the height. The pattern is reduced
// to the range for the fit and restored to its full length afterwards, also
// when the fit fails. A range of fewer than two points, without a point
// beyond zoom_Xmax, with equal end abscissae, without a positive count or
// with a zero net sum starts nothing and leaves the pattern as it was. The
// fit is the fitting procedure's automatic single-peak job.
void fit_single_peak_procedure(const std::string& code);

}  // namespace vantor
