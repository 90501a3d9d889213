// Stand-ins of the pattern analysis not built yet: the mouse routines of the
// editing modes and the pick of the zoom mode. Each records its call; the
// mouse routines do nothing.
#pragma once

#include <string>

#include "jzx_X_space.h"
#include "jzx_mous.h"
#include "jzx_mouse_edit.h"
#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

// A mouse routine of the kit's item-record face that does nothing.
inline int mouse_stand_in(int& /*event*/, tlvr::realwin::Point& /*start*/, tlvr::realwin::Point& /*current*/,
                          int& /*window*/, tlvr::realwin::Rect& /*rect*/, int& /*keys*/) {
  return 0;
}
// The mouse routines of the modes that add peaks and remove them: bound by
// the redraw, they do nothing yet.
inline int add_peaks_proc(int& e, tlvr::realwin::Point& s, tlvr::realwin::Point& c, int& w, tlvr::realwin::Rect& r,
                          int& k) {
  return mouse_stand_in(e, s, c, w, r, k);
}
inline int remove_peaks_proc(int& e, tlvr::realwin::Point& s, tlvr::realwin::Point& c, int& w,
                             tlvr::realwin::Rect& r, int& k) {
  return mouse_stand_in(e, s, c, w, r, k);
}
// A left click of the zoom mode (the pick of a point, peak or reflection),
// at window portions: recorded.
inline void mouse_zoom_pick(float x, float y) {
  stand_in::record("mouse_zoom_pick", std::to_string(x) + " " + std::to_string(y));
}

}  // namespace vantor
