// The lines the plot file and the graphics file share.
#include "plot_file_values.h"

#include <utility>

#include "small_routines.h"

namespace vantor::plot_values {

namespace fio = tlvr::fortran_io;

// Returns a reference into the store, so the writer reads and the reader assigns through the same
// table. The colour lines are read back by position, not by label, so a new order here would swap
// colours in existing files; COLOR_LABELS and COLOR_MESSAGES must follow it. The index is not
// checked.
int& colour_field(int k) {
  int* fields[9] = {&vp.legend_main.color, &vp.legend_X.color, &vp.legend_Y.color,
                    &vp.grad_X.color,      &vp.grad_Y.color,   &vp.back_screen_color,
                    &vp.back_text_color,   &vp.back_plot_color, &vp.frame_color};
  return *fields[k];
}

// The main title is third here but first among the colours. default_position and the reader's test
// on k == 2 rely on this order.
Legend_Record& position_record(int k) {
  Legend_Record* records[4] = {&vp.legend_X, &vp.legend_Y, &vp.legend_main, &vp.legend_filename};
  return *records[k];
}

int flag(bool b) { return b ? 1 : 0; }

// A longer text comes back uncut, so a long file name shifts the columns but is never shortened.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string item_text(const std::string& text) {
  const std::string t = trimmed(text);
  // A text of ten dashes first would read as the line that ends a list.
  const bool quote = t.empty() || t.find_first_of(" ,/\t") != std::string::npos || t[0] == '"' || t[0] == '\'' ||
                     t.rfind("----------", 0) == 0;
  if (!quote) return t;
  // An inner quote is doubled so that it does not end the item: a "b" is written as "a ""b""".
  std::string q = "\"";
  for (char c : t) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

int count_of(const std::string& value) {
  if (adjustl(value).empty()) return 0;
  // Counting must leave no trace in the outcome flag, so its value is put back whatever the count
  // did to it.
  const bool kept = vp.Lecture_ok;
  const int n = nombre_de_colonnes(value);
  vp.Lecture_ok = kept;
  return n;
}

std::string real_text(float x) {
  const std::string fixed = fio::fmt("(F15.5)", x);
  // The leading blank is required because pattern_line writes these reals side by side with
  // nothing between them. 12345678 gives 14 characters and keeps its blank; 1e8 would fill all 15
  // columns, so it takes the scientific form.
  if (fixed.find('*') == std::string::npos && fixed[0] == ' ') return fixed;
  return fio::fmt("(ES15.7)", x);
}

std::string limits_text(char axis) {
  const bool x = axis == 'X';
  // The third and fourth values come from the bounds in use, yet read_limits stores them as
  // first_grad and last_grad.
  const float values[4] = {x ? vp.zoom_Xmin : vp.zoom_Ymin, x ? vp.zoom_Xmax : vp.zoom_Ymax,
                           static_cast<float>(x ? vp.borne_inf_x : vp.borne_inf_y),
                           static_cast<float>(x ? vp.borne_sup_x : vp.borne_sup_y)};
  std::string text;
  for (float v : values) text += "  " + real_text(v);
  if (x)
    return text + fio::fmt("(3(2X,I2))", flag(vp.auto_first_grad_X), flag(vp.auto_last_grad_X),
                           flag(vp.minor_X_tics.extra));
  return text + fio::fmt("(3(2X,I2))", flag(vp.auto_first_grad_Y), flag(vp.auto_last_grad_Y),
                         flag(vp.minor_Y_tics.extra));
}

bool read_limits(char axis, const std::string& value) {
  const bool x = axis == 'X';
  float& lo = x ? vp.zoom_Xmin : vp.zoom_Ymin;
  float& hi = x ? vp.zoom_Xmax : vp.zoom_Ymax;
  float& first = x ? vp.first_grad_X : vp.first_grad_Y;
  float& last = x ? vp.last_grad_X : vp.last_grad_Y;
  bool& auto_first = x ? vp.auto_first_grad_X : vp.auto_first_grad_Y;
  bool& auto_last = x ? vp.auto_last_grad_X : vp.auto_last_grad_Y;
  bool& extra = x ? vp.minor_X_tics.extra : vp.minor_Y_tics.extra;
  const int n = count_of(value);
  // Values are parsed into locals first, so a line that fails halfway changes neither the range
  // nor the flags.
  float a = 0, b = 0, c = 0, d = 0;
  int f1 = 0, f2 = 0, f3 = 0;
  if (n == 2) {
    if (!read_values(value, a, b)) return false;
  } else if (n == 6) {
    if (!read_values(value, a, b, c, d, f1, f2)) return false;
  } else if (n == 7) {
    if (!read_values(value, a, b, c, d, f1, f2, f3)) return false;
  } else {
    return false;
  }
  lo = a, hi = b;
  // A two-value line leaves the graduation limits and flags as they were; a flag other than 1
  // reads as false.
  if (n >= 6) first = c, last = d, auto_first = f1 == 1, auto_last = f2 == 1;
  if (n == 7) extra = f3 == 1;
  return true;
}

std::string graduations_text() {
  std::string text;
  // An automatic axis is written as 0 whatever count it holds, and read_graduations turns that 0
  // back into the automatic flag.
  for (int v : {vp.grad_auto_X ? 0 : vp.grad_X.nb, vp.grad_auto_Y ? 0 : vp.grad_Y.nb, vp.X_tics_number, vp.Y_tics_number})
    text += fitted_apart("(I3)", v);
  return text;
}

bool read_graduations(const std::string& value) {
  const int n = count_of(value);
  if (n == 2) {
    int a = 0, b = 0;
    if (!read_values(value, a, b)) return false;
    vp.grad_X.nb = a, vp.grad_Y.nb = b;
    vp.X_tics_number = vp.Y_tics_number = 0;
  } else if (n == 4) {
    int a = 0, b = 0, c = 0, d = 0;
    if (!read_values(value, a, b, c, d)) return false;
    vp.grad_X.nb = a, vp.grad_Y.nb = b, vp.X_tics_number = c, vp.Y_tics_number = d;
  }
  // This runs for every count of values, so even when none was taken the flags are set again from
  // the counts already held.
  vp.grad_auto_X = vp.grad_X.nb == 0;
  vp.grad_auto_Y = vp.grad_Y.nb == 0;
  return true;
}

std::string write_text_flags() {
  return fio::fmt("(4I3)", flag(vp.grad_X.write), flag(vp.grad_Y.write), flag(vp.write_neg_grad),
                  flag(vp.legend_filename.write));
}

std::string grid_text() { return fio::fmt("(2I3)", flag(vp.grille_X), flag(vp.grille_Y)); }

std::string frame_text() {
  return fio::fmt("(F5.2,9(2X,I3))", vp.cadre.largeur, vp.frame_line_thickness, vp.major_X_tics.thickness,
                  vp.major_Y_tics.thickness, vp.minor_X_tics.thickness, vp.minor_Y_tics.thickness,
                  vp.major_X_tics.length, vp.major_Y_tics.length, vp.minor_X_tics.length, vp.minor_Y_tics.length);
}

bool read_frame(const std::string& value) {
  const int n = count_of(value);
  float width = 0.0f;
  // Starting from the current settings lets a line with only the width keep them.
  int t[9] = {vp.frame_line_thickness, vp.major_X_tics.thickness, vp.major_Y_tics.thickness,
              vp.minor_X_tics.thickness, vp.minor_Y_tics.thickness, vp.major_X_tics.length,
              vp.major_Y_tics.length, vp.minor_X_tics.length, vp.minor_Y_tics.length};
  if (n == 1) {
    if (!read_values(value, width)) return false;
  } else if (n == 6) {
    // The Y tics as the X tics.
    if (!read_values(value, width, t[0], t[1], t[3], t[5], t[7])) return false;
    // With "0.7 3 2 1 4 3", the major thickness 2, minor thickness 1, major length 4 and minor
    // length 3 each go to both axes.
    t[2] = t[1], t[4] = t[3], t[6] = t[5], t[8] = t[7];
  } else if (n == 10) {
    if (!read_values(value, width, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8])) return false;
  } else {
    return false;
  }
  vp.cadre.largeur_tmp = width;
  if (width > 0.8f || width < 0.2f) width = 0.7f;
  vp.cadre.largeur = width;
  // The frame is centred: a width of 0.7 spans 0.15 to 0.85. default_position later places the X
  // legend from this left edge.
  vp.cadre.gauche = 0.5f - width / 2.0f;
  vp.cadre.droite = 0.5f + width / 2.0f;
  // Same order as t: frame line, major then minor thicknesses, major then minor lengths. Values
  // kept from the store are checked too.
  const int defaults[9] = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  for (int k = 0; k < 9; ++k)
    if (t[k] < 0 || t[k] > 9) t[k] = defaults[k];
  vp.frame_line_thickness = t[0];
  vp.major_X_tics.thickness = t[1], vp.major_Y_tics.thickness = t[2];
  vp.minor_X_tics.thickness = t[3], vp.minor_Y_tics.thickness = t[4];
  vp.major_X_tics.length = t[5], vp.major_Y_tics.length = t[6];
  vp.minor_X_tics.length = t[7], vp.minor_Y_tics.length = t[8];
  return true;
}

std::string position_text(const std::string& label, const Legend_Record& l) {
  // The blanks between fields matter because a value can fill its field: -1 in F6.3 is "-1.000",
  // all six columns.
  return label + " " + fitted("(F6.3)", l.position_X) + " " + fitted("(F6.3)", l.position_Y) + " " +
         fitted("(F5.1)", l.rotation);
}

bool read_colour(const std::string& text, int& colour) {
  const std::string t = adjustl(text);
  // The caller's colour is assigned only after success; 16777215 is accepted and 16777216 refused.
  int c = 0;
  if (t.rfind("RGB(", 0) == 0) {
    if (!decode_rgb_color(t, c)) return false;
  } else if (!read_values(t, c) || c < 0 || c > 0xFFFFFF) {
    return false;  // a colour value is three bytes
  }
  colour = c;
  return true;
}

bool read_keeping_store(const std::function<bool()>& read) {
  // The point arrays are moved out before the copy, so the backup does not duplicate them, then
  // moved back for `read` to find.
  Array2<double> x = std::move(vp.X), y = std::move(vp.Y), s = std::move(vp.sigY);
  Vantor_Params kept = vp;
  vp.X = std::move(x), vp.Y = std::move(y), vp.sigY = std::move(s);
  if (read()) {
    vp.Lecture_ok = true;
    return true;
  }
  // Saved before the restore, which would otherwise overwrite the failure's message and box with
  // the old ones.
  const std::string message = vp.message_line;
  const int box = vp.info_box;
  // The backup holds only the arrays left after the move, so the live ones must be taken out
  // before the assignment and returned after it; otherwise the points would be lost.
  x = std::move(vp.X), y = std::move(vp.Y), s = std::move(vp.sigY);
  vp = std::move(kept);
  vp.X = std::move(x), vp.Y = std::move(y), vp.sigY = std::move(s);
  vp.message_line = message;
  vp.info_box = box;
  vp.Lecture_ok = false;
  return false;
}

}  // namespace vantor::plot_values
