// The dialogs of the plot frame: its width, its line and tic features and
// sides, the numbers of major and minor graduations, the grid, which
// graduation values are written, and where the rows of reflection tics and
// the difference curve stand.
#pragma once

#include <span>

#include "tlvr_realwin.h"

namespace vantor {

// The frame width (0.2 to 0.8): the frame's edges and the Y legend's place;
// click_on_ok only when a width in that range was stored. A width outside
// it leaves the frame as it was.
void dialog_box_frame_width();
// "Select frame features:": nine scroll bars (line and tic thicknesses and
// tic lengths) and the four sides drawn; click_on_ok on OK. The log gets
// the features after Cancel too.
void dialog_box_frame_features();
// "Select numbers of X and Y graduations:": the major (0 automatic) and
// minor intervals of both axes; redraws on OK.
void dialog_box_graduations();
// "- Plot Grid -" and "- Write graduations -": their boxes show what the
// user left at the previous call; redraw on OK.
void dialog_box_grille();
void dialog_box_write_grad();
// "Enter tics and diff. position criteria:": the tics shift and interval
// and the difference curve's shift; the rows placed again and redrawn.
void dialog_box_tics_positions();
// The scroll bars' routine: the position of bar `bar` (numbered from 1)
// written in I4 into the value text that follows it. Returns 1.
int horiz_scroll_proc(int dialog, std::span<tlvr::realwin::Dialog_t> items, int bar);

}  // namespace vantor
