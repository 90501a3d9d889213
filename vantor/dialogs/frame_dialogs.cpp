// The frame, graduation, grid and tic dialogs.
#include "frame_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "pattern_shifts.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Does nothing unless logging is on, so the dialogs can call it without testing the flag
// themselves.
void log(const std::string& text) {
  if (vp.log_file) write_log_file(trimmed(text));
}

// Makes an OK or a Cancel button; a kind other than DI_OK is labelled Cancel.
rw::Dialog_t closing(int kind, int x, int y, int width = 0) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = width};
}

// Shortens only; a text within the length is returned without padding.
std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// A row of scroll bar: its label, `label_width` units wide, the bar
// (positions 0 to `max`) beside it and the text of its value, at item
// `first` (from 0) of the array.
template <std::size_t N>
void scroll_row(std::array<rw::Dialog_t, N>& items, int first, const std::string& label, int value, int max, int y,
                std::size_t value_length, int label_width = 90) {
  // The row takes three items in sequence: label at k, bar at k + 1, value text at k + 2. Callers
  // step `first` by 3 and read the result from item first + 1.
  const auto k = static_cast<std::size_t>(first);
  // The horizontal position of the bar: 95 for the default label width, with the value text at
  // 150.
  const int bar = 5 + label_width;
  rw::set_dialog_item(items[k], {.kind = rw::DI_STATIC, .label = label, .x = 5, .y = y, .width = label_width});
  // The callback holds the array by reference, so the array must outlive the dialog. Its own `bar`
  // is not the position above but the item number of the bar counted from 1: with first = 3 the
  // bar is item 4 from 0, thus number 5.
  rw::set_dialog_item(items[k + 1],
                      {.kind = rw::DI_HSCROLL, .value = value, .x = bar, .y = y, .width = 50, .min = 0, .max = max,
                       .step = 1, .change = [&items, bar = first + 2](int dialog, rw::Dialog_t&) {
                         horiz_scroll_proc(dialog, items, bar);
                       }});
  rw::set_dialog_item(items[k + 2],
                      {.kind = rw::DI_STATIC,
                       .label = cut(trimmed(transf_variable_text_formate(static_cast<float>(value))), value_length),
                       .x = bar + 55, .y = y, .width = 30});
}

// Both texts are three characters long, so the logged lines have equal length.
const char* yes_no(bool flag) { return flag ? "yes" : "no "; }

}  // namespace

// Copies the position of a scroll bar into the text beside it. `bar` counts from 1, so the bar is
// at index bar - 1 and its text at index bar: for 5 these are items 4 and 5.
int horiz_scroll_proc(int, std::span<rw::Dialog_t> items, int bar) {
  // The text item must exist too, so a bar that is the last item is turned away. The result is 1
  // here as well as after an update.
  if (bar < 1 || bar >= static_cast<int>(items.size())) return 1;
  rw::Dialog_t& scroll = items[static_cast<std::size_t>(bar - 1)];
  rw::Dialog_t& text = items[static_cast<std::size_t>(bar)];
  text.label = fio::fmt("(I4)", scroll.value);
  rw::update_dialog_item_s(text);
  rw::update_dialog_item_s(scroll);
  return 1;
}

// Asks for the frame width and centres the frame on 0.5. It draws nothing itself; click_on_ok is
// true only when a width within the range was stored.
void dialog_box_frame_width() {
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Frame width [0.2-0.8]:", .x = 10, .y = 10,
                                 .width = 70, .font = vp.bold_font});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = fio::fmt("(F4.2)", vp.cadre.largeur), .x = 100,
                                 .y = 10, .width = 30, .real_min = 0.2f, .real_max = 0.8f, .real_step = 0.01f,
                                 .format = "(F4.2)"});
  rw::set_dialog_item(items[2], closing(rw::DI_OK, 25, 34));
  rw::set_dialog_item(items[3], closing(rw::DI_CANCEL, 75, 34));
  const int code = show_dialog(items, "", menu_module().fenetre_principale, 0.3f, 0.3f, 140);
  // An emptied field counts as 0.0, which reads as a number but then falls outside the range, so
  // the frame does not change.
  if (trimmed(adjustl(items[1].text)).empty()) items[1].text = "0.0";
  vp.click_on_ok = false;
  if (code == rw::IDOK) {
    float width = 0.0f;
    // A text that does not read ends the command here, before the legend is placed and the log
    // line written.
    if (!read_real(items[1].text, width)) return;
    // A width outside the range leaves the frame as it was, and nothing is
    // redrawn.
    if (width >= 0.2f && width <= 0.8f) {
      vp.cadre.largeur_tmp = width;
      // Half the width on each side of the middle: 0.6 gives a left edge of 0.2 and a right edge
      // of 0.8.
      vp.cadre.gauche = 0.5f - width / 2.0f;
      vp.cadre.droite = 0.5f + width / 2.0f;
      vp.click_on_ok = true;
    }
  }
  // Keeps the Y legend 0.08 to the left of the frame: a left edge of 0.2 puts it at 0.12. This
  // also runs after a cancel or a width out of range, using the edge as it stands.
  vp.legend_Y.position_X = vp.cadre.gauche - 0.08f;
  log("     . frame width = " + fio::fmt("(F6.3)", vp.cadre.largeur_tmp));
}

// Edits nine line and tic sizes and four side switches through two tables. The same tables build
// the items, store the answers and write the log, so their order ties a setting to its items.
void dialog_box_frame_features() {
  struct Row {
    const char* label;
    const char* logged;
    // Refers to the setting in vp, so that storing the answer through the table changes the
    // setting itself and the log loop then reads the new value.
    int& value;
  };
  const std::array<Row, 9> rows{{{"Frame line thickness:", "Frame line thickness   : ", vp.frame_line_thickness},
                                 {"Major X tics thickness:", "Major X tics thickness : ", vp.major_X_tics.thickness},
                                 {"Major Y tics thickness:", "Major Y tics thickness : ", vp.major_Y_tics.thickness},
                                 {"Minor X tics thickness:", "Minor X tics thickness : ", vp.minor_X_tics.thickness},
                                 {"Minor Y tics thickness:", "Minor Y tics thickness : ", vp.minor_Y_tics.thickness},
                                 {"Major X tics length:", "Major X tics length    : ", vp.major_X_tics.length},
                                 {"Major Y tics length:", "Major Y tics length    : ", vp.major_Y_tics.length},
                                 {"Minor X tics length:", "Minor X tics length    : ", vp.minor_X_tics.length},
                                 {"Minor Y tics length:", "Minor Y tics length    : ", vp.minor_Y_tics.length}}};
  struct Side {
    const char* label;
    const char* logged;
    // A reference for the same reason as in Row: the check box is written back through it.
    bool& drawn;
  };
  const std::array<Side, 4> sides{{{"Draw down X line", "Draw down  X line    : ", vp.X_line_down},
                                   {"Draw up X line", "Draw up    X line    : ", vp.X_line_up},
                                   {"Draw left Y line", "Draw left  Y line    : ", vp.Y_line_left},
                                   {"Draw right Y line", "Draw right Y line    : ", vp.Y_line_right}}};
  // Nine rows of three items take 0 to 26, the four check boxes 27 to 30, OK is 31 and Cancel 32.
  // Another row moves all that follow and changes the size.
  std::array<rw::Dialog_t, 33> items;
  // Row r starts at item 3r, and its bar runs from 0 to 9. The last row stands at 10 + 88 = 98,
  // clear of the check boxes that begin at 120.
  for (std::size_t r = 0; r < rows.size(); ++r)
    scroll_row(items, static_cast<int>(3 * r), rows[r].label, rows[r].value, 9, 10 + 11 * static_cast<int>(r), 32);
  for (std::size_t s = 0; s < sides.size(); ++s)
    rw::set_dialog_item(items[27 + s], {.kind = rw::DI_CHECK, .label = sides[s].label,
                                        .value = sides[s].drawn ? 1 : 0, .x = 5, .y = 120 + 11 * static_cast<int>(s),
                                        .width = 150});
  rw::set_dialog_item(items[31], closing(rw::DI_OK, 25, 175));
  rw::set_dialog_item(items[32], closing(rw::DI_CANCEL, 75, 175));
  const int code =
      show_dialog(items, "Select frame features:", menu_module().fenetre_principale, 0.3f, 0.2f, 180);
  vp.click_on_ok = false;
  if (code == rw::IDOK) {
    vp.click_on_ok = true;
    // The bar is the second item of its row: row 2 is read from item 7.
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].value = items[3 * r + 1].value;
    for (std::size_t s = 0; s < sides.size(); ++s) sides[s].drawn = items[27 + s].value == 1;
  }
  // Written after a cancel too, in which case the lines give the settings that stay in force.
  log("> New frame features:");
  for (const Row& r : rows) log(std::string(5, ' ') + r.logged + fio::fmt("(I4)", r.value));
  for (const Side& s : sides) log(std::string(5, ' ') + s.logged + yes_no(s.drawn));
}

// Sets the numbers of major and minor intervals. For the major ones, 0 on the bar stands for
// automatic graduation.
void dialog_box_graduations() {
  std::array<rw::Dialog_t, 14> items;
  // The labels are wider than the frame features' ones: the bars stand
  // further right, with room for a dialog font of wider letters.
  constexpr int label_width = 115;
  // An automatic axis is shown as 0 whatever its nb holds, so that OK without a change keeps it
  // automatic.
  scroll_row(items, 0, "Number of major X intervals:", vp.grad_auto_X ? 0 : vp.grad_X.nb, 10, 10, 16, label_width);
  scroll_row(items, 3, "Number of major Y intervals:", vp.grad_auto_Y ? 0 : vp.grad_Y.nb, 10, 21, 16, label_width);
  scroll_row(items, 6, "Number of minor X intervals:", vp.X_tics_number, 10, 32, 16, label_width);
  scroll_row(items, 9, "Number of minor Y intervals:", vp.Y_tics_number, 10, 43, 16, label_width);
  rw::set_dialog_item(items[12], closing(rw::DI_OK, 40, 65));
  rw::set_dialog_item(items[13], closing(rw::DI_CANCEL, 100, 65));
  const int code = show_dialog(items, "Select numbers of X and Y graduations:", menu_module().fenetre_principale,
                               0.3f, 0.3f, 210);
  if (code == rw::IDOK) {
    // The bars are the second items of the rows that start at 0, 3, 6 and 9.
    vp.grad_X.nb = items[1].value;
    vp.grad_Y.nb = items[4].value;
    vp.X_tics_number = items[7].value;
    vp.Y_tics_number = items[10].value;
    // The reverse of what the bars show: 0 turns automatic graduation on, while 5 turns it off and
    // asks for five intervals. Both flags must be set before dessin() so that the drawing uses
    // them.
    vp.grad_auto_X = vp.grad_X.nb == 0;
    vp.grad_auto_Y = vp.grad_Y.nb == 0;
    dessin();
  }
  // Logged after a cancel as well, with the numbers then held in vp.
  log("> Number of major X and Y intervals: " + fio::fmt("(2I3)", vp.grad_X.nb, vp.grad_Y.nb));
  log("> Number of minor X and Y intervals: " + fio::fmt("(2I3)", vp.X_tics_number, vp.Y_tics_number));
}

void dialog_box_grille() {
  // Kept between showings, so that the boxes show what the user left;
  // made again when the grid flags are no longer as the dialog left them
  // (a plot or graphics file read, the settings read again at a reset).
  struct Grid {
    bool x, y;
    bool operator==(const Grid&) const = default;
  };
  // Reads the flags afresh at each call; it is used both to test whether the items are out of date
  // and to record the state left behind.
  const auto grid = [] { return Grid{vp.grille_X, vp.grille_Y}; };
  static Kept_Items<Grid> kept;
  // A reference to the kept vector, not a copy: the ticks set in the dialog must remain there for
  // the next showing.
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const Grid now = grid(); kept.stale(now)) {
    items.assign(4, rw::Dialog_t{});
    rw::set_dialog_item(items[0], {.kind = rw::DI_CHECK, .label = "X Grid", .value = now.x ? 1 : 0, .x = 50, .y = 10});
    rw::set_dialog_item(items[1], {.kind = rw::DI_CHECK, .label = "Y Grid", .value = now.y ? 1 : 0, .x = 50, .y = 22});
    rw::set_dialog_item(items[2], closing(rw::DI_OK, 15, 46));
    rw::set_dialog_item(items[3], closing(rw::DI_CANCEL, 75, 46));
  }
  const int code = show_dialog(items, "- Plot Grid -", menu_module().fenetre_principale, 0.3f, 0.3f, 130);
  if (code == rw::IDOK) {
    vp.grille_X = items[0].value == 1;
    vp.grille_Y = items[1].value == 1;
  }
  // Recorded after a cancel too, and after the flags are stored on OK. If it were taken earlier,
  // the user's own change would look like one made elsewhere and the items would be made again.
  kept.left = grid();
  // Left until the state is recorded, so a change to the flags during the drawing still counts as
  // made elsewhere.
  if (code == rw::IDOK) dessin();
}

// Chooses whether the graduations of either axis are written. The items are made once with both
// boxes ticked and kept for the run; a cancel changes no flag and redraws nothing.
void dialog_box_write_grad() {
  static std::array<rw::Dialog_t, 4> items;
  static bool built = false;
  if (!built) {
    rw::set_dialog_item(items[0], {.kind = rw::DI_CHECK, .label = "Write X graduations", .value = 1, .width = 100});
    rw::set_dialog_item(items[1], {.kind = rw::DI_CHECK, .label = "Write Y graduations", .value = 1, .width = 100});
    rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK"});
    rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel"});
    built = true;
  }
  if (show_dialog(items, "- Write graduations -", menu_module().fenetre_principale, 0.3f, 0.3f, 0) != rw::IDOK)
    return;
  vp.grad_X.write = items[0].value == 1;
  vp.grad_Y.write = items[1].value == 1;
  dessin();
}

// Edits the tics shift, the tics interval and the difference shift, then repositions and redraws.
// Logging and drawing happen only when all three fields read as numbers.
void dialog_box_tics_positions() {
  std::array<rw::Dialog_t, 8> items;
  // The pairs hold copies of the values, for display only; the answers are stored through the
  // names in vp further down.
  const std::array<std::pair<const char*, float>, 3> rows{{{"Tics shift (for phase #1):", vp.tics_space[0]},
                                                           {"Tics interval:", vp.tics_space[1]},
                                                           {"Prf diff. shift:", vp.prf_diff_shift}}};
  // Row r has its label at item 2r and its field at 2r + 1, so the fields are items 1, 3 and 5.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = 10 + 11 * static_cast<int>(r);
    rw::set_dialog_item(items[2 * r], {.kind = rw::DI_STATIC, .label = rows[r].first, .x = 10, .y = y,
                                       .width = 150, .font = vp.bold_font});
    rw::set_dialog_item(items[2 * r + 1],
                        {.kind = rw::DI_EDIT, .text = field_value(rows[r].second), .x = 150, .y = y, .width = 50});
  }
  rw::set_dialog_item(items[6], closing(rw::DI_OK, 83, 54, 30));
  rw::set_dialog_item(items[7], closing(rw::DI_CANCEL, 166, 54, 30));
  if (show_dialog(items, "Enter tics and diff. position criteria:", menu_module().fenetre_principale, 0.3f, 0.3f,
                  210) != rw::IDOK)
    return;
  // An emptied field is taken as zero and not as a text that fails to read.
  for (int f : {1, 3, 5})
    if (trimmed(adjustl(items[static_cast<std::size_t>(f)].text)).empty())
      items[static_cast<std::size_t>(f)].text = "0.0";
  // Each value is stored as it reads; the first that does not read ends
  // the command.
  if (!read_real(items[1].text, vp.tics_space[0]) || !read_real(items[3].text, vp.tics_space[1]) ||
      !read_real(items[5].text, vp.prf_diff_shift))
    return;
  // Indents by 18 and fills the label to 26 characters, so the numbers line up: "Tics interval:"
  // has 14 and gains 12 blanks. The longest label has exactly 26; a longer one would be cut.
  auto padded = [](std::string label) {
    label.resize(26, ' ');
    return std::string(18, ' ') + label;
  };
  log(padded("Tics shift (for phase #1):") + fio::fmt("(F10.4)", vp.tics_space[0]));
  log(padded("Tics interval:") + fio::fmt("(F10.4)", vp.tics_space[1]));
  log(padded("Diff. shift coef.:") + fio::fmt("(F10.4)", vp.prf_diff_shift));
  position_y3y4();
  dessin();
}

}  // namespace vantor
