// How each plotted pattern is drawn: its line style, pen width, marker and
// colour, chosen for one pattern or for all the plotted ones at once
// (same_for_all). The choices go into the patterns' feature records, from
// which the drawing takes them.
#pragma once

#include "vantor_params.h"

namespace vantor {

// The feature record the style, marker and pen dialogs (and the colour
// chosen for all curves) use for pattern i: the engine profile's own for its
// curves 1 to 4, the fitting file's for 1 to 5, the microstructure plot's,
// else the ordinary one.
Pattern_Features_Type& feature_record(int pattern);

// "Select pattern style:" for pattern i, or for every plotted pattern with
// same_for_all; modif_pattern_style on OK, and the styles of all patterns
// logged.
void dialog_box_select_style(int pattern);
// "Select type of marker:" and its size; modif_pattern_marker on OK (cleared
// on Cancel), the markers of all patterns logged when the size reads.
void dialog_box_select_marker(int pattern);
// "Select pen width:" (the field opens at 1); modif_pattern_pen_width on
// OK, with same_for_all also common_pen_width; the width of pattern i logged.
void dialog_box_select_pen_width(int pattern);
// The colour of every plotted pattern, one chooser for all curves (also
// common_color) or one a pattern, a cancelled chooser skipping it;
// modif_pattern_color when any colour was taken.
void change_pattern_color();

}  // namespace vantor
