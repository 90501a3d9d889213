// The mouse in the contour and 3-D graphs of the main window, and the left
// clicks of the calculation mode that insert and remove selected peaks,
// background points and the peaks to fit.
#pragma once

#include "tlvr_gui_kit.h"

namespace vantor2006 {

// The mouse message the main window is handling: the mouse tools read it.
struct Root_Mouse_Message {
  int kind = 0;
  tlvr::gui_kit::Win_Message message;
};
inline Root_Mouse_Message Root_Mouse;

// Plot mode "graph2dcontour": read-out of x and pattern, zoom by a dragged
// band over x and patterns (a click redraws the drawn range), the right
// button shows every x and pattern.
void MouseMovement_graph2dcontour();
// Plot modes "graph3d" and "graph3dsurf": a drag turns the graph (rotation
// -180 to 180 with x, elevation 0 to 45 with y), a degree a message.
void MouseMovement_graph3d();

// A left click at (x, y) in data units in the calculation mode, handed to
// the present calculation tool: 1 fitting peaks, 2 selected peaks, 3
// background points.
void Calculation_Click(float x, float y);
// The fitting tool: the first two clicks set the fitting range, the next
// add a peak or delete the one within 0.001 of the range width; with
// no_fwhm (time of flight) no width is estimated.
void Mouse_Fit_Peak(float x, float y, bool no_fwhm);
// Insert or delete (by the flags; equal flags do nothing) a selected peak
// or a background point.
void Mouse_Peak(float x, float y, bool insert, bool remove);
void Mouse_Background_Point(float x, float y, bool insert, bool remove);

}  // namespace vantor2006
