// The mouse routines that edit the current point list on the plot: the
// peak list of the automatic search, the selected points or the background
// points. Adding: each left click inside the axes is a new point, shown in a
// temporary pattern; the right click appends them to the list pattern, sorts
// the list and rewrites its window. Removing: a left click marks every
// point of the list pattern within the x tolerance; the right click drops
// them. Both keep the peaks of the profile fit's parameter list in step.
#pragma once

#include "tlvr_realwin.h"

namespace vantor {

int add_peaks_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                   tlvr::realwin::Rect& rect, int& keys);
int remove_peaks_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                      tlvr::realwin::Rect& rect, int& keys);

// The pattern that holds the list being added to (5 for a fitting-procedure
// profile, 2 after an automatic background search, else the last loaded),
// and the one points are removed from (5 for an engine, format-102 or
// fitting-procedure profile, else 2).
int adding_list_pattern();
int removing_list_pattern();

}  // namespace vantor
