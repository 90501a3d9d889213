// Stand-ins of the pattern analysis not built yet: x-space conversions,
// shifts and offsets, the mouse routines of the plot and of the text
// windows. Each records its call; the mouse routines do nothing.
#pragma once

#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"

namespace vantor {

inline void transf_x_space(const std::string& from, const std::string& to) {
  stand_in::record("transf_x_space", from + " " + to);
}
inline void shift_calc(const std::string& axis, float value) {
  stand_in::record("shift_calc", axis + " " + std::to_string(value));
}
inline void offset_calc(const std::string& axis, float value, int pattern) {
  stand_in::record("offset_calc", axis + " " + std::to_string(value) + " " + std::to_string(pattern));
}
// A mouse routine of the kit's item-record face that does nothing.
inline int mouse_stand_in(int& /*event*/, tlvr::realwin::Point& /*start*/, tlvr::realwin::Point& /*current*/,
                          int& /*window*/, tlvr::realwin::Rect& /*rect*/, int& /*keys*/) {
  return 0;
}
// The mouse routine of the text windows ("&View file").
inline int drag_proc(int& event, tlvr::realwin::Point& start, tlvr::realwin::Point& current, int& window,
                     tlvr::realwin::Rect& rect, int& keys) {
  return mouse_stand_in(event, start, current, window, rect, keys);
}
// The mouse routines of the plot's modes.
inline const char* mouse_routine_name(int mode) {
  static const char* names[] = {"mouse_zoom",        "mouse_background", "selected_points_proc",
                                "integration_proc",  "cwl_quendo_proc",  "tof_quendo_proc",
                                "add_peaks_proc",    "remove_peaks_proc"};
  return mode >= 0 && mode < 8 ? names[mode] : "mouse_zoom";
}
// The centroid lines of an integration range.
inline void calcul_centroide(tlvr::realwin::Paint& /*surface*/) { stand_in::record("calcul_centroide"); }

}  // namespace vantor
