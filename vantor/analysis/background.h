// The background commands: background points chosen by the automatic search
// or with the mouse, a background curve drawn through them by linear or
// cubic-spline interpolation on the abscissae of the current pattern, and
// the computed pattern "data - background".
#pragma once

namespace vantor {

// "Select your background selection:": the automatic search (after its
// threshold dialog) or the mouse; nothing while points are selected.
void background_points_selection();
// The background points (searched first when none are selected), then
// "Select your interpolation type:", the curve and "data - background".
void remove_background_contribution();
// The choice dialogs: choice 1 automatic, 2 the mouse; kind 1 linear, 2
// spline. Each is set on OK only, with click_on_ok.
void background_type_box(int& choice);
void interpolation_type_box(int& kind);
// The background curve (kind 1 linear, 2 spline) through background_X,
// background_Y at every abscissa of the current pattern, in place of the
// last loaded pattern; BG_num returns to 0.
void interpolate_background_points(int kind);
// The current pattern less the last one, as the computed pattern; with
// sigmas, each the root of sigma squared plus the background (its Poisson
// variance).
void data_moins_background();

}  // namespace vantor
