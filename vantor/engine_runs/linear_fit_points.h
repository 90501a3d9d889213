// The two questions of the linear fit of the plotted points: whether every
// point takes part, and which ones, one tick box a point.
#pragma once

namespace vantor {

// "Fit all points ?": true on YES.
void fit_all_points_dialog_box(bool& fit_all);
// "Select points for the linear fit": one ticked box a point of the pattern
// on screen (twenty a column), labelled with its number and its reflection
// text; on OK the unticked points leave the fit (fit_point), otherwise all
// points stay in it.
void fit_points_dialog_box();
// The layout of that dialog for n points: its columns and its width.
struct Fit_Points_Layout {
  int columns = 0;
  int width = 0;
};
Fit_Points_Layout fit_points_layout(int n);

}  // namespace vantor
