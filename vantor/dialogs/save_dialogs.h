// The choices of the file exports: which columns of which patterns the
// multi-column and X,Y,Y... savers write, and the range, step and variant of
// the free-format and X,Y exports. Each sets click_on_ok only when the saver
// may go on.
#pragma once

#include <vector>

namespace vantor {

// "Select X and Y columns to save:": per pattern (1 to `patterns`, entry
// p - 1) whether its X and its Y are written; the boxes open ticked for the
// patterns drawn. No box ticked: "! No selected column !".
void save_colonnes_dialog_box(int patterns, std::vector<bool>& x_column, std::vector<bool>& y_column);
// "Select Y columns to save:": the Y columns alone.
void save_colonnes_yy_dialog_box(int patterns, std::vector<bool>& y_column);
// "Create INSTRM_0 file:": Theta_ini, Theta_fin and Theta_step, opened at
// the data's range and step; `pradex_format` false for the Checkcell one.
void dialog_box_2theta_limits(bool& pradex_format);
// "Save data as XY file in a selected X range:": Theta_ini and Theta_fin
// (kept from the last use), whether a header and the standard deviations
// are written.
void dialog_box_2theta_limits_xy(bool& header, bool& sigma);

}  // namespace vantor
