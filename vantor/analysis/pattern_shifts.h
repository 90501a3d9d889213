// Moving patterns along their axes: the instrumental 2theta zero shift, the
// staggering of the plotted patterns (a waterfall of curves), constant
// offsets of one pattern, the place of the difference curve and of the rows
// of reflection marks of a profile plot, and the Plot-menu dialogs that
// enter the zero shift, the staggering steps and the offsets.
#pragma once

#include <string>

namespace vantor {

// The zero shift of a 2theta abscissa (degrees): GLB1 + GLB8 cos(theta) +
// GLB9 sin(2 theta).
float decalage_angulaire(float x);
// Moves every plotted pattern j from 2 on by (j - 1) step along "X" or "Y"
// (any other axis does nothing); pattern 1 never moves, and a pattern not
// plotted still counts in the multiplier.
void shift_calc(const std::string& axis, double step);
// Moves pattern j by the value along "X" or "Y" (any other axis does
// nothing), whether it is plotted or not.
void offset_calc(const std::string& axis, double value, int j);
// Places the difference curve (pattern 3) of a profile plot below the
// observed and calculated patterns (1 and 2) of the plot window, and the
// reflection marks (pattern 4) in one row per phase below it.
void position_y3y4();

// "Enter 2theta zero shift values:": the three terms, taken off every
// abscissa of 2theta data (only stored for other data).
void dialog_box_zero_shifts();
// "Enter X and Y shift values:": the staggering steps, added to the totals
// and applied; Cancel clears the flags of steps entered by the user.
void dialog_box_shifts();
// The offsets of pattern j (its number and name as title; the pattern is
// not moved here), or, while same_for_all is set, the offsets given to all
// patterns at once ("Same offset values for all curves:"), which moves the
// plotted ones. click_on_ok on OK with values that read.
void dialog_box_offsets(int j);

}  // namespace vantor
