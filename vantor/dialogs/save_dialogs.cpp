// The column and range choices of the file exports.
#include "save_dialogs.h"

#include <array>
#include <string>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Asks which patterns, which range and which format a file export should use, and checks the
// answers before the export goes on. The two column dialogs share one routine that lays out tick
// boxes for the patterns and copies them into the caller's vectors. The two range dialogs open
// with limits taken from vp, read the edited texts back into vp.Theta_ini and vp.Theta_fin, and
// refuse ranges that do not suit the data. All of them report through vp.click_on_ok, which is
// true only after an accepted answer.
constexpr int PER_COLUMN = 20;

// Returns nothing, which lets the checks below show a message and leave the function in one return
// statement.
void message(const std::string& text) { vp.info_box = message_box(text, "Vantor message:"); }

// A value in F12.6 as the label shows it (without its trailing blanks) and
// as the 16-character field opens with it.
std::string f12(float value) { return trimmed(fio::fmt("(F12.6)", value)); }
std::string field_of(float value) {
  // F12.6 aligns to the right, so 5 becomes four blanks and 5.000000; four more blanks then bring
  // the text to 16 characters.
  std::string t = fio::fmt("(F12.6)", value);
  t.resize(16, ' ');
  return t;
}

rw::Dialog_t label(const std::string& text, int x, int y, int width) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width};
}
rw::Dialog_t edit(const std::string& text, int x, int y, int width) {
  return {.kind = rw::DI_EDIT, .text = text, .x = x, .y = y, .width = width};
}
rw::Dialog_t check(const std::string& text, bool ticked, int x, int y, int width) {
  return {.kind = rw::DI_CHECK, .label = text, .value = ticked ? 1 : 0, .x = x, .y = y, .width = width};
}
rw::Dialog_t radio(const std::string& text, bool set, int x, int y, int width) {
  return {.kind = rw::DI_RADIO, .label = text, .value = set ? 1 : 0, .x = x, .y = y, .width = width};
}
rw::Dialog_t closing(int kind, int x, int y, int width = 0) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = width};
}

// The column dialogs: `boxes` boxes a pattern (2: X and Y, 1: Y alone). The
// items are kept between calls and made again when the pattern count
// changes; they are set from the patterns at every call.
bool choose_columns(int patterns, int boxes, std::vector<bool>* x_column, std::vector<bool>& y_column) {
  // One list serves both column dialogs, which is why the number of boxes it was built for is
  // remembered beside it.
  static std::vector<rw::Dialog_t> items;
  static int built_boxes = 0;
  vp.click_on_ok = false;
  if (patterns < 1) return false;
  // One label and its boxes for each pattern, plus the heading, OK and Cancel: three patterns with
  // X and Y need 3 * 3 + 3 = 12 items.
  const int count = (boxes + 1) * patterns + 3;
  // The count alone cannot tell the two dialogs apart: two patterns with X and Y and three
  // patterns with Y alone both give 9 items. The number of boxes is therefore compared too.
  if (items.empty() || count != vp.nb_item_multi || boxes != built_boxes) {
    items.assign(static_cast<std::size_t>(count), rw::Dialog_t{});
    vp.nb_item_multi = count;
    built_boxes = boxes;
  }
  auto item = [&](int k) -> rw::Dialog_t& { return items[static_cast<std::size_t>(k)]; };
  rw::set_dialog_item(item(0), label(boxes == 2 ? "X    Y" : "Y", 85, 10, 100));
  int k = 1, last_y = 20, last_x = 10;
  for (int p = 1; p <= patterns; ++p) {
    // Patterns fill columns of 20 from top to bottom: pattern 20 is at the foot of the first
    // column, y = 210, and pattern 21 starts the second at x = 110, y = 20.
    const int c = (p - 1) / PER_COLUMN;
    const int y = 20 + 10 * ((p - 1) % PER_COLUMN);
    // Patterns drawn in the plot start ticked. A number beyond trace_pattern counts as not drawn.
    const bool drawn = p <= vp.trace_pattern.size() && vp.trace_pattern(p);
    rw::set_dialog_item(item(k++), label(pattern_label(p), 10 + 100 * c, y, 100));
    rw::set_dialog_item(item(k++), check("", drawn, 85 + 100 * c, y, 10));
    if (boxes == 2) rw::set_dialog_item(item(k++), check("", drawn, 95 + 100 * c, y, 10));
    last_y = y;
    last_x = 10 + 100 * c;
  }
  // The buttons go below the last pattern placed, in its column. k has moved with the items and
  // now points at the last two places.
  rw::set_dialog_item(item(k++), closing(rw::DI_OK, last_x, last_y + 20));
  rw::set_dialog_item(item(k), closing(rw::DI_CANCEL, last_x + 50, last_y + 20));
  // Rounds up, so 20 patterns take one column and 21 take two; the dialog is made one column wider
  // than that.
  const int columns = (patterns - 1) / PER_COLUMN + 1;
  const int code = show_dialog(items, boxes == 2 ? "Select X and Y columns to save:" : "Select Y columns to save:",
                               menu_module().fenetre_principale, 0.0f, 0.0f, 100 * (columns + 1));
  if (code != rw::IDOK) return false;
  bool any = false;
  for (int p = 1; p <= patterns; ++p) {
    // Item of the pattern's first box, after the heading, the earlier patterns and its own label.
    // With two boxes, pattern 2 gives 1 + 3 + 1 = 5 for X, and Y follows at 6.
    const int first = 1 + (boxes + 1) * (p - 1) + 1;
    const auto entry = static_cast<std::size_t>(p - 1);
    const bool x = boxes == 2 && item(first).value == 1;
    // Y is the last box of the pattern: the second when there are two, the only one otherwise.
    const bool y = item(first + boxes - 1).value == 1;
    // The vectors are not resized, so the caller must size them for its patterns; entries past
    // their end are dropped. x_column is null for the Y dialog.
    if (x_column && entry < x_column->size()) (*x_column)[entry] = x;
    if (entry < y_column.size()) y_column[entry] = y;
    any = any || x || y;
  }
  // The vectors are already overwritten at this point, so after this message they hold no ticks; a
  // Cancel leaves them as they were.
  if (!any) {
    message("! No selected column !");
    return false;
  }
  vp.click_on_ok = true;
  return true;
}

// An emptied field reads as 0.
void default_empty(rw::Dialog_t& field) {
  if (trimmed(adjustl(field.text)).empty()) field.text = "0.0";
}

}  // namespace

// The result of choose_columns is dropped here, so the caller has to look at vp.click_on_ok.
void save_colonnes_dialog_box(int patterns, std::vector<bool>& x_column, std::vector<bool>& y_column) {
  choose_columns(patterns, 2, &x_column, y_column);
}

void save_colonnes_yy_dialog_box(int patterns, std::vector<bool>& y_column) {
  choose_columns(patterns, 1, nullptr, y_column);
}

void dialog_box_2theta_limits(bool& pradex_format) {
  const int shown = vp.num_file_on_screen;
  // Number of points of the pattern on screen, or 0 when none is. The step is the range divided by
  // n - 1 intervals: 1001 points from 0 to 100 give 0.1.
  const int n = shown >= 1 && shown <= vp.nombre_de_points.size() ? vp.nombre_de_points(shown) : 0;
  vp.Theta_ini = vp.Xmini;
  vp.Theta_fin = vp.Xmaxi;
  // A pattern of one point has no step: 0 is shown and the saver decides.
  vp.Theta_step = n > 1 ? (vp.Xmaxi - vp.Xmini) / static_cast<float>(n - 1) : 0.0f;
  // Texts of the limits as first shown. They are kept for the messages below, because Theta_ini
  // and Theta_fin are overwritten by what the user types.
  const std::string first = field_of(vp.Theta_ini), second = field_of(vp.Theta_fin);
  std::array<rw::Dialog_t, 10> items;
  rw::set_dialog_item(items[0], label("2theta_min (" + f12(vp.Xmini) + " deg.) : ", 10, 10, 100));
  rw::set_dialog_item(items[1], edit(first, 120, 10, 50));
  rw::set_dialog_item(items[2], label("2theta_max (" + f12(vp.Xmaxi) + " deg.) : ", 10, 21, 100));
  rw::set_dialog_item(items[3], edit(second, 120, 21, 50));
  rw::set_dialog_item(items[4], label("Step in 2theta (" + f12(vp.Theta_step) + " deg.):", 10, 32, 100));
  rw::set_dialog_item(items[5], edit(field_of(vp.Theta_step), 120, 32, 50));
  rw::set_dialog_item(items[6], radio("Pradex/Vantor format ", true, 10, 54, 125));
  rw::set_dialog_item(items[7], radio("Checkcell format", false, 10, 65, 125));
  rw::set_dialog_item(items[8], closing(rw::DI_OK, 73, 87, 30));
  rw::set_dialog_item(items[9], closing(rw::DI_CANCEL, 146, 87, 30));
  const int code = show_dialog(items, "Create INSTRM_0 file:", menu_module().fenetre_principale, 0.0f, 0.0f, 220);
  for (int f : {1, 3, 5}) default_empty(items[static_cast<std::size_t>(f)]);
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  // Read in the order step, end, start. The first text that does not read stops the rest, and the
  // values before it stay changed.
  if (!read_real(items[5].text, vp.Theta_step) || !read_real(items[3].text, vp.Theta_fin) ||
      !read_real(items[1].text, vp.Theta_ini))
    return;
  // Set before the range checks, so the format is passed back even when the range is then refused.
  pradex_format = items[6].value == 1;
  if (vp.Theta_ini > vp.Theta_fin) return message("!! 2theta_min > 2theta_max !!");
  // The start may lie up to one step, as just entered, before the data: with data from 10 and a
  // step of 0.5, 9.5 passes and 9.4 is refused. The end has the same margin above Xmaxi.
  if (vp.Theta_ini < vp.Xmini - vp.Theta_step) return message(" !! 2theta_min < " + first + " !!");
  if (vp.Theta_ini > vp.Xmaxi) return message(" !! 2theta_min > " + second + " !!");
  if (vp.Theta_fin > vp.Xmaxi + vp.Theta_step) return message(" !! 2theta_max > " + second + " !!");
  vp.click_on_ok = true;
}

void dialog_box_2theta_limits_xy(bool& header, bool& sigma) {
  // Both limits below eps, as when they are still 0, means no range has been chosen yet, and the
  // full range of the data is offered. Otherwise the range left in vp is shown again.
  if (vp.Theta_ini < vp.eps && vp.Theta_fin < vp.eps) {
    vp.Theta_ini = vp.Xmini;
    vp.Theta_fin = vp.Xmaxi;
  }
  const std::string first = field_of(vp.Theta_ini), second = field_of(vp.Theta_fin);
  // The labels speak of 2Theta and degrees only when the X axis carries the 2theta legend; for
  // other axes they read X_min and X_max.
  const bool angle = vp.legend_X.text == vp.legend_2theta;
  std::array<rw::Dialog_t, 8> items;
  rw::set_dialog_item(items[0], label(angle ? "2Theta_min (" + f12(vp.Xmini) + " deg.) : "
                                            : "X_min (" + f12(vp.Xmini) + " : ",
                                      10, 10, 120));
  rw::set_dialog_item(items[1], edit(first, 120, 10, 50));
  rw::set_dialog_item(items[2], label(angle ? "2Theta_max (" + f12(vp.Xmaxi) + " deg.) : "
                                            : "X_max (" + f12(vp.Xmaxi) + " : ",
                                      10, 21, 120));
  rw::set_dialog_item(items[3], edit(second, 120, 21, 50));
  rw::set_dialog_item(items[4], check("Write header", true, 10, 32, 100));
  rw::set_dialog_item(items[5], check("Save esd's", false, 10, 43, 100));
  rw::set_dialog_item(items[6], closing(rw::DI_OK, 73, 65, 30));
  rw::set_dialog_item(items[7], closing(rw::DI_CANCEL, 146, 65, 30));
  const int code = show_dialog(items, "Save data as XY file in a selected X range:", menu_module().fenetre_principale,
                               0.0f, 0.0f, 220);
  for (int f : {1, 3}) default_empty(items[static_cast<std::size_t>(f)]);
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  if (!read_real(items[1].text, vp.Theta_ini) || !read_real(items[3].text, vp.Theta_fin)) return;
  // Header and esd choices reach the caller once both limits have read, even if the range is
  // refused just after.
  header = items[4].value == 1;
  sigma = items[5].value == 1;
  if (vp.Theta_ini > vp.Theta_fin) return message("!! 2theta_min > 2theta_max !!");
  // No margin of one step here, since this dialog asks for no step: the start must lie within the
  // data.
  if (vp.Theta_ini < vp.Xmini) return message(" !! 2theta_min < " + first + " !!");
  if (vp.Theta_ini > vp.Xmaxi) return message(" !! 2theta_min > " + second + " !!");
  vp.click_on_ok = true;
}

}  // namespace vantor
