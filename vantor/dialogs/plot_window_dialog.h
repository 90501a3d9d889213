// The typed plot window: the limits, major intervals, first and last
// graduations and minor intervals of both axes ("Select plot extrema and
// graduations:"), and the x window alone with the y window following the
// data inside it ("Select X plot extrema:").
#pragma once

namespace vantor {

// Validates the fields in order, each step storing its values before the
// next; a step that fails shows its message and ends with zoom false. On
// success zoom is set and the plot redrawn.
void new_dialog_box_zoom();
// Sets the x window (a blank limit reads as 0), brought back onto the data
// when it lies wholly beside it, and the y window from the patterns inside
// it; focus is set from the OK on, and the plot redrawn when both limits
// read.
void dialog_box_focus();

}  // namespace vantor
