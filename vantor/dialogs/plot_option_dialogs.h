// The dialogs of single plot options: the step of the pseudo-3-D lines, the
// page orientation of the vector exports, and the place of a horizontal or
// vertical line drawn across the plot.
#pragma once

#include <string>

namespace vantor {

// "Enter the step to plot 3D lines (1- n-1):": plot_3D_lines_step and
// plot_3D_lines (on while the step is above 0), click_on_ok on OK. The field
// keeps what the user left from one call to the next.
void dialog_box_3dlines_step();
// "      Orientation": orientation_paysage, taken only on OK.
void orientation_box();
// "Draw horizontal line:" ("Y") or "Draw vertical line:" (any other axis):
// the line's value is stored as read; the draw flag and click_on_ok only
// when it lies within the axis's graduations.
void select_xy_line_value(const std::string& axis);

}  // namespace vantor
