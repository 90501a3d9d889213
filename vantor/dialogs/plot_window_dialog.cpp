// The zoom dialog (limits, graduations and minor intervals of both axes) and
// the focus dialog (the x window alone).
#include "plot_window_dialog.h"

#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "pattern_shifts.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Items lie in a fixed order: item 0 is the "Auto" heading, row r takes items 3r - 2 (label), 3r -
// 1 (field) and 3r (box), and the two buttons close the list. With 12 rows that makes 39 items,
// the last row at 34 to 36 and the buttons at 37 and 38. Those two button indices are written out
// as numbers below, so a change of ROWS must move them too.
constexpr int ROWS = 12;
constexpr int ITEMS = 3 * ROWS + 3;

// "Xmin (<extremum>) : " as a 32-character label shows it.
std::string limit_label(const std::string& prefix, float extremum) {
  std::string value = trimmed(transf_variable_text_formate(extremum));
  // The number is cut before the closing text is added, then the whole is cut again. With the
  // 6-character "Xmin (" a number of 12 characters gives a label of 22 before the trim, while one
  // of 26 fills all 32 and the ") : " is lost.
  if (value.size() > 26) value.resize(26);
  std::string label = prefix + value + ") : ";
  if (label.size() > 32) label.resize(32);
  return trimmed(label);
}

void message(const std::string& text) { vp.info_box = message_box(text, "Vantor message: "); }

// The items of row r (1 to 12): its label, its field and its box.
struct Row_Items {
  // A reference to the dialog's own array: a text replaced through field() is the text that
  // take_axis reads afterwards, and the array must outlive this view.
  std::array<rw::Dialog_t, ITEMS>& items;
  // Rows count from 1 and r is not checked. Row 1 has its field at item 2 and its box at item 3; a
  // row 0 would index outside the array.
  rw::Dialog_t& field(int r) { return items[static_cast<std::size_t>(3 * r - 1)]; }
  bool ticked(int r) const { return items[static_cast<std::size_t>(3 * r)].value == 1; }
};

// The variables and messages of one axis; its rows are first_row to
// first_row + 4 (limits, major intervals, first and last graduations).
struct Axis {
  // 1 for the X axis and 6 for the Y axis. The members are filled by position in
  // new_dialog_box_zoom, so their order here has to match the two lists there.
  int first_row;
  // The references are bound to members of vp, so take_axis writes straight into the program's
  // state, even through a const Axis, and a later failure does not undo what earlier steps stored.
  bool &auto_min, &auto_max;
  // zoom_min and user_min both receive the typed limit, but only zoom_min is moved outwards by a
  // fixed graduation. user_min keeps what was typed and is what the dialog shows next time; the
  // maxima work the same way.
  float &zoom_min, &user_min, &zoom_max, &user_max;
  int& intervals;
  bool& grad_auto;
  float& first_grad;
  bool& auto_first;
  float& last_grad;
  bool& auto_last;
  // The smallest part of the window that the span between two fixed graduations may take. In a
  // window from 0 to 100, graduations 50 and 50.5 give 0.005: refused at the X threshold of 0.01,
  // accepted at the Y threshold of 0.0001.
  float ratio_threshold;
  // Messages are numbered from 1 in the calls to fail, so message m is element m - 1; number 0
  // stands for a silent failure.
  std::array<const char*, 8> messages;
  bool second_read_told;  // a failed second read of the interval count is told (message 3)
};

// The seven steps of one axis, each storing before the next; false (with
// the step's message, if it has one) at the first that fails.
bool take_axis(Row_Items& rows, const Axis& a) {
  const int r = a.first_row;
  auto fail = [&a](int m) {
    if (m > 0) message(a.messages[static_cast<std::size_t>(m - 1)]);
    return false;
  };
  float v = 0.0f;
  // The tick is stored before its number is read, so it stays changed even when the text beside it
  // does not read.
  a.auto_min = rows.ticked(r);
  if (!read_real(rows.field(r).text, v)) return fail(1);
  a.zoom_min = a.user_min = v;
  a.auto_max = rows.ticked(r + 1);
  if (!read_real(rows.field(r + 1).text, v)) return fail(2);
  a.zoom_max = a.user_max = v;
  // A ticked box makes the count 0 without reading the field, so a text that is no number does no
  // harm at this step.
  if (rows.ticked(r + 2)) a.intervals = 0;
  else if (!read_integer(rows.field(r + 2).text, a.intervals)) return fail(3);
  // A typed 0 therefore means automatic just as the tick does.
  a.grad_auto = a.intervals == 0;
  a.auto_first = rows.ticked(r + 3);
  if (a.auto_first) {
    a.first_grad = 0.0f;
  } else {
    if (!read_real(rows.field(r + 3).text, a.first_grad)) return fail(4);
    // The window widens to hold the graduation and never narrows to it: with a limit of 10, a
    // first graduation of 5 moves zoom_min to 5, while 12 leaves it at 10.
    if (a.first_grad < a.zoom_min) a.zoom_min = a.first_grad;
  }
  a.auto_last = rows.ticked(r + 4);
  if (a.auto_last) {
    a.last_grad = 0.0f;
  } else {
    if (!read_real(rows.field(r + 4).text, a.last_grad)) return fail(5);
    if (a.last_grad > a.zoom_max) a.zoom_max = a.last_grad;
  }
  // The count typed is the one used whenever a graduation is fixed, 5 in
  // place of 0.
  auto fixed_count = [&](int failure) {
    // Reads the field again even if its box was ticked, which replaces the 0 stored earlier. With
    // the box ticked and "8" in the field, a fixed graduation gives 8 intervals and turns
    // grad_auto off.
    if (!read_integer(rows.field(r + 2).text, a.intervals)) return fail(failure);
    if (a.intervals == 0) a.intervals = 5;
    a.grad_auto = false;
    return true;
  };
  if (!a.auto_first && !a.auto_last) {
    if (a.last_grad < a.first_grad) return fail(6);
    // A window of no width with equal graduations is refused as well.
    const double ratio = (static_cast<double>(a.last_grad) - a.first_grad) /
                         (static_cast<double>(a.zoom_max) - a.zoom_min);
    // The window has been widened to hold both graduations, so the ratio lies between 0 and 1. For
    // a window of no width it is 0/0, not a number; the negated comparison catches that, where a
    // plain "less than" would let it pass.
    if (!(std::fabs(ratio) >= a.ratio_threshold)) return fail(7);
    if (!fixed_count(a.second_read_told ? 3 : 0)) return false;
  }
  // Both graduations fixed were dealt with above, so this runs fixed_count only when exactly one
  // is fixed.
  if (!a.auto_first || !a.auto_last) return fixed_count(8);
  return true;
}

// A minor-interval count: the value truncated, 1 when it does not read or
// lies below 1.
int minor_count(const std::string& text) {
  float v = 0.0f;
  if (!read_real(text, v)) return 1;
  const double t = std::trunc(static_cast<double>(v));
  // Written as a negation so that a value that is not a number gives 1 as well. "4.7" gives 4,
  // "0.9" is truncated to 0 and gives 1.
  if (!(t >= 1.0)) return 1;
  // The bound is tested before the cast, because converting a double beyond the range of int is
  // undefined.
  return t >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(t);
}

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

}  // namespace

void new_dialog_box_zoom() {
  struct Row {
    int y;
    std::string label;
    float value;
    std::size_t length;
    bool box;
  };
  // The order is a contract: rows 1 to 5 are X, 6 to 10 Y, 11 and 12 the minor counts, and the
  // code after the dialog finds them by these numbers. The values are copied before the dialog
  // opens, which is what allows a cleared limit to be restored.
  const std::array<Row, ROWS> rows{{
      {21, limit_label("Xmin (", vp.Xmini), vp.user_zoom_xmin, 16, vp.auto_Xmin},
      {32, limit_label("Xmax (", vp.Xmaxi), vp.user_zoom_xmax, 16, vp.auto_Xmax},
      {43, "Number of major X intervals:", static_cast<float>(vp.grad_X.nb), 16, vp.grad_auto_X},
      {54, "First X graduation:", vp.first_grad_X, 16, vp.auto_first_grad_X},
      {65, "Last X graduation:", vp.last_grad_X, 16, vp.auto_last_grad_X},
      {87, limit_label("Ymin (", vp.Ymini), vp.user_zoom_ymin, 16, vp.auto_Ymin},
      {98, limit_label("Ymax (", vp.Ymaxi), vp.user_zoom_ymax, 16, vp.auto_Ymax},
      {109, "Number of major Y intervals:", static_cast<float>(vp.grad_Y.nb), 16, vp.grad_auto_Y},
      {120, "First Y graduation:", vp.first_grad_Y, 16, vp.auto_first_grad_Y},
      {131, "Last Y graduation:", vp.last_grad_Y, 16, vp.auto_last_grad_Y},
      {153, "Number of minor X intervals:", static_cast<float>(vp.X_tics_number), 32, vp.minor_X_tics.extra},
      {164, "Number of minor Y intervals:", static_cast<float>(vp.Y_tics_number), 32, vp.minor_Y_tics.extra},
  }};
  std::array<rw::Dialog_t, ITEMS> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Auto", .x = 200, .y = 10, .font = vp.bold_font});
  for (int r = 1; r <= ROWS; ++r) {
    const Row& row = rows[static_cast<std::size_t>(r - 1)];
    const auto k = static_cast<std::size_t>(3 * r - 2);
    rw::set_dialog_item(items[k], {.kind = rw::DI_STATIC, .label = row.label, .x = 10, .y = row.y, .width = 108,
                                   .font = vp.bold_font});
    rw::set_dialog_item(items[k + 1],
                        {.kind = rw::DI_EDIT, .text = field_value(row.value, row.length), .x = 120, .y = row.y,
                         .width = 50});
    rw::set_dialog_item(items[k + 2],
                        {.kind = rw::DI_CHECK, .value = row.box ? 1 : 0, .x = 200, .y = row.y, .width = 10});
  }
  rw::set_dialog_item(items[37], {.kind = rw::DI_OK, .label = "OK", .x = 83, .y = 186});
  rw::set_dialog_item(items[38], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 166, .y = 186});
  const int code = show_dialog(items, "Select plot extrema and graduations:", menu_module().fenetre_principale, 0.3f,
                               0.3f, 250);
  Row_Items fields{items};
  // A cleared limit keeps the value it was shown with.
  for (int r : {1, 2, 6, 7})
    if (trimmed(fields.field(r).text).empty())
      fields.field(r).text = field_value(rows[static_cast<std::size_t>(r - 1)].value, 16);
  // Cleared before anything is checked, so that Cancel and every failing step leave the zoom off;
  // only the end of the function turns it on.
  vp.zoom = false;
  if (code != rw::IDOK) return;

  const Axis x_axis{1, vp.auto_Xmin, vp.auto_Xmax, vp.zoom_Xmin, vp.user_zoom_xmin, vp.zoom_Xmax, vp.user_zoom_xmax,
                    vp.grad_X.nb, vp.grad_auto_X, vp.first_grad_X, vp.auto_first_grad_X, vp.last_grad_X,
                    vp.auto_last_grad_X, 0.01f,
                    {" ! Erroneous value for Xmin !", " ! Erroneous value for Xmax !",
                     " ! Erroneous value for the number of X intervals",
                     " ! Erroneous value for the first X graduation !",
                     " ! Erroneous value for the last X graduation !",
                     " ! Warning: last X graduation < first X graduation !",
                     " ! Warning: First and last X graduations are identical !",
                     " ! Erroneous value for the number of X intervals !"},
                    false};
  const Axis y_axis{6, vp.auto_Ymin, vp.auto_Ymax, vp.zoom_Ymin, vp.user_zoom_ymin, vp.zoom_Ymax, vp.user_zoom_ymax,
                    vp.grad_Y.nb, vp.grad_auto_Y, vp.first_grad_Y, vp.auto_first_grad_Y, vp.last_grad_Y,
                    vp.auto_last_grad_Y, 0.0001f,
                    {" ! Erroneous value for Ymin !", " ! Erroneous value for Ymax !",
                     " ! Erroneous value for the number of Y intervals !",
                     " ! Erroneous value for the first Y graduation !",
                     " ! Erroneous value for the last Y graduation !",
                     " ! Warning: last Y graduation < first Y graduation !",
                     " ! First and last Y graduations are identical !",
                     " ! Erroneous value for the number of Y intervals"},
                    true};
  // X goes first, and a failure there leaves the Y settings untouched. The minor counts below are
  // stored only once both axes have passed, and they cannot fail.
  if (!take_axis(fields, x_axis) || !take_axis(fields, y_axis)) return;
  vp.X_tics_number = minor_count(fields.field(11).text);
  vp.minor_X_tics.extra = fields.ticked(11);
  vp.Y_tics_number = minor_count(fields.field(12).text);
  vp.minor_Y_tics.extra = fields.ticked(12);

  // The logged limits are those after widening by the graduations, which may differ from the typed
  // ones.
  log(fio::fmt("(10X,A,2F10.4)", "X:", vp.zoom_Xmin, vp.zoom_Xmax));
  log(fio::fmt("(10X,A,2F10.4)", "Y:", vp.zoom_Ymin, vp.zoom_Ymax));
  log(fio::fmt("(10X,A,I4)", ". Number of X major intervals:", vp.grad_X.nb));
  log(fio::fmt("(10X,A,I4)", ". Number of Y major intervals:", vp.grad_Y.nb));
  log(fio::fmt("(10X,A,I4)", ". Number of X minor intervals:", vp.X_tics_number));
  log(fio::fmt("(10X,A,I4)", ". Number of Y minor intervals:", vp.Y_tics_number));
  log(std::string(10, ' ') + ". Extra X minor tics         : " + (vp.minor_X_tics.extra ? "1" : "0"));
  log(std::string(10, ' ') + ". Extra Y minor tics         : " + (vp.minor_Y_tics.extra ? "1" : "0"));
  vp.zoom = true;
  dessin();
}

void dialog_box_focus() {
  std::array<rw::Dialog_t, 6> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = limit_label("Xmin (", vp.Xmini), .x = 10, .y = 10,
                                 .width = 88, .font = vp.bold_font});
  // The field starts from the zoom limit in force, not from user_zoom_xmin, so it can show a limit
  // widened in the zoom dialog.
  rw::set_dialog_item(items[1],
                      {.kind = rw::DI_EDIT, .text = field_value(vp.zoom_Xmin, 16), .x = 100, .y = 10, .width = 50});
  rw::set_dialog_item(items[2], {.kind = rw::DI_STATIC, .label = limit_label("Xmax (", vp.Xmaxi), .x = 10, .y = 21,
                                 .width = 88, .font = vp.bold_font});
  rw::set_dialog_item(items[3],
                      {.kind = rw::DI_EDIT, .text = field_value(vp.zoom_Xmax, 16), .x = 100, .y = 21, .width = 50});
  rw::set_dialog_item(items[4], {.kind = rw::DI_OK, .label = "OK", .x = 66, .y = 43, .width = 30});
  rw::set_dialog_item(items[5], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 133, .y = 43, .width = 30});
  const int code = show_dialog(items, "Select X plot extrema:", menu_module().fenetre_principale, 0.3f, 0.3f, 200);
  // Here a blank limit reads as 0.
  for (std::size_t k : {1u, 3u})
    if (trimmed(items[k].text).empty()) items[k].text = "0.0";
  vp.focus = false;
  if (code != rw::IDOK) return;
  vp.focus = true;
  // Xmin is stored before Xmax is read, and Xmax is not read if Xmin fails. Either failure ends
  // the dialog without a message or a redraw.
  if (!read_real(items[1].text, vp.zoom_Xmin) || !read_real(items[3].text, vp.zoom_Xmax)) return;
  // The x window is settled first because the y range is then worked out from the data inside it;
  // the log and the drawing below need both final.
  test_min_max(vp.zoom_Xmin, vp.zoom_Xmax, vp.zoom_Ymin, vp.zoom_Ymax);
  if (vp.prof_fit_type.Pradex) position_y3y4();
  calcul_yextrema_range();
  log(fio::fmt("(18X,A,2F10.4)", "X:", vp.zoom_Xmin, vp.zoom_Xmax));
  dessin();
}

}  // namespace vantor
