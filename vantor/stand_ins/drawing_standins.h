// Stand-ins of the drawing parts not built yet: the Y scales, the texts on
// the plot, the exports, the text windows and the warning with nothing
// loaded. Each records its call; the texts draw nothing.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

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
// The [TEXT FONTS] section of the settings file (mode "set"): a blank line,
// the header and the eight font lines, each face in 20 columns, the size in
// 3 and the italic, underline, strike-out and bold flags.
inline void write_text_fonts(std::ostream& out, const std::string& mode) {
  stand_in::record("write_text_fonts", mode);
  const int fonts[8] = {vp.legend_main.font, vp.legend_X.font, vp.legend_Y.font, vp.grad_X.font,
                        vp.grad_Y.font, vp.legend_filename.font, vp.indices_hkl.font, vp.dialog_box_font};
  out << "\n[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold\n";
  static const char* labels[8] = {" main title   :  ", " X legend     :  ", " Y legend     :  ", " X graduations:  ",
                                  " Y graduations:  ", " file name    :  ", " (hkl) indices:  ", " dialog boxes :  "};
  for (int k = 0; k < 8; ++k) {
    tlvr::realwin::Font_Data d;
    tlvr::realwin::get_font_data(fonts[k], d);
    std::string face = d.name.substr(0, 20);
    face.resize(20, ' ');
    std::string size = std::to_string(d.size);
    if (size.size() < 3) size.insert(0, 3 - size.size(), ' ');
    auto flag = [](bool b) { return std::string(10, ' ') + (b ? "T" : "F"); };
    out << labels[k] << face << "     " << size << flag(d.italic) << flag(d.underline) << flag(d.strikeout)
        << flag(d.bold) << "\n";
  }
}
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
// The reflection list of a search result, and the reflection marks stepped.
inline void display_liste_reflexions() { stand_in::record("display_liste_reflexions"); }
inline void affichage_reflexion_precedente() { stand_in::record("affichage_reflexion_precedente"); }
inline void affichage_reflexion_suivante() { stand_in::record("affichage_reflexion_suivante"); }

}  // namespace vantor
