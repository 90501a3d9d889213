// Stand-ins of the drawing parts not built yet: the Y scales, the texts on
// the plot, the exports, the text windows and the warning with nothing
// loaded. Each records its call; the texts draw nothing.
#pragma once

#include <istream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"

namespace vantor {

// The Y scales ("plot" redraws, "no_plot" transforms only).
inline void linear_y_scale(const std::string& mode) { stand_in::record("linear_y_scale", mode); }
inline void log_y_scale(const std::string& mode) { stand_in::record("log_y_scale", mode); }
inline void sqrt_y_scale(const std::string& mode) { stand_in::record("sqrt_y_scale", mode); }
inline void y_q2_scale(const std::string& mode) { stand_in::record("y_q2_scale", mode); }
// Title and axis legends, the file names and the reflection texts.
inline void display_legendes(tlvr::realwin::Paint& /*surface*/) { stand_in::record("display_legendes"); }
inline void display_file_name(tlvr::realwin::Paint& /*surface*/) { stand_in::record("display_file_name"); }
inline void display_reflexion_text(tlvr::realwin::Paint& /*surface*/) {
  stand_in::record("display_reflexion_text");
}
// The file-information window and the reflection list window.
inline void display_file_infos() { stand_in::record("display_file_infos"); }
inline void liste_hkl() { stand_in::record("liste_hkl"); }
// The exports.
inline void create_postscript_file() { stand_in::record("create_postscript_file"); }
inline void create_hpgl_file() { stand_in::record("create_hpgl_file"); }
inline void create_bmp_file() { stand_in::record("create_bmp_file"); }
// A font line of the settings, plot and graphics files ("label: face size
// flags"): the stand-in records the line and leaves the font as it is.
inline void read_font_params(const std::string& line, int& /*font*/) { stand_in::record("read_font_params", line); }
// A legend-position line of the open settings file ("label: x y angle"): the
// stand-in reads the line, records it and changes nothing (a failed read
// clears ok).
inline void read_legende_positions(std::istream& in, float& /*x*/, float& /*y*/, float& /*angle*/, bool& ok) {
  std::string line;
  if (!std::getline(in, line)) {
    ok = false;
    return;
  }
  stand_in::record("read_legende_positions", line);
}
// The box of a plot command with nothing loaded.
inline void warning_no_file() { stand_in::record("warning_no_file"); }

}  // namespace vantor
