// The measures of one peak: the centroid of the peak in the plot window
// (drawn over the plot and listed in a text window) and the integrated
// intensity between two limits picked with the mouse (shaded, listed, logged
// and appended to the integration results file).
#pragma once

#include <string>

#include "tlvr_realwin.h"

namespace vantor {

// Over the points of the current pattern inside [first_X, last_X]: a
// straight background through the means of the three points at each end,
// the highest point, the centroid of the net intensity, the intensity at it,
// the sum of the intensities above the background and a Gaussian-equivalent
// width; drawn on the surface and listed. A range of fewer than three
// points, or net intensities summing to zero, makes nothing.
void calcul_centroide(tlvr::realwin::Paint& surface);

// The integration results file that calcul_integration appends to (empty:
// none); the dispatcher names it when the integration tool starts.
void set_integration_results_file(const std::string& name);
// The integrated intensity of the current pattern between its points i1 and
// i2 (exchanged when i1 > i2) above the line through the two limit points
// held as points 1 and 2 of pattern Npat + 1 (the clicked levels).
void calcul_integration(int& i1, int& i2);

}  // namespace vantor
