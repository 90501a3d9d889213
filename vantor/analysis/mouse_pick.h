// The left click of the zoom mode: what lies under the pointer is listed.
// By the kind of plot: the reflection marks of a profile, the points of a
// single-crystal plot, the fitted peaks of a fitting-procedure profile (with
// the Gaussian and Lorentzian parts of their widths), the reflections of a
// microstructure list with their multiples and fundamental, or the points
// of a graphics file that carries a text per point. Each one gets a line in
// the reflection-information window and an entry of a pop-up menu at the
// pointer, and is shown again as a temporary pattern over the plot.
#pragma once

#include "tlvr_realwin.h"

namespace vantor {

// The click at a pixel of the main window.
void mouse_zoom_pick(int window, const tlvr::realwin::Point& click);

}  // namespace vantor
