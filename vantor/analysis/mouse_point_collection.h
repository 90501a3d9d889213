// The mouse routines of the editing modes that collect points on the plot:
// background points and selected points (kept as a new pattern and listed in
// a window) and the two limits of a peak integration. A left click inside
// the axes adds, a right click validates and leaves the mode, a move shows
// the pointer's coordinates.
#pragma once

#include "tlvr_realwin.h"

namespace vantor {

int mouse_background(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                     tlvr::realwin::Rect& rect, int& keys);
int selected_points_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                         tlvr::realwin::Rect& rect, int& keys);
int integration_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                     tlvr::realwin::Rect& rect, int& keys);

// A click of an editing mode: its window portions (px, py) and data values
// (x, y); true when it lies inside the axes, bounds included.
bool click_in_axes(int window, const tlvr::realwin::Point& at, float& px, float& py, float& x, float& y);

}  // namespace vantor
