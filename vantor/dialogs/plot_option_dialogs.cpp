// The 3-D line step, page orientation and x-y line dialogs.
#include "plot_option_dialogs.h"

#include <array>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "reader_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

rw::Dialog_t closing(int kind, int x, int y) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = 40};
}

}  // namespace

void dialog_box_3dlines_step() {
  // Kept between showings, so that the field shows what the user left;
  // made again when the step or the point count of the last loaded pattern
  // (the range) is no longer as the dialog left it: another file read, a
  // plot file's step.
  struct Step {
    int step, points;
    bool operator==(const Step&) const = default;
  };
  const auto step_now = [] {
    const int n = vp.Npat >= 1 && vp.Npat <= vp.nombre_de_points.size() ? vp.nombre_de_points(vp.Npat) : 0;
    return Step{vp.plot_3D_lines_step, n};
  };
  static Kept_Items<Step> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  const int n = step_now().points;
  if (kept.stale(step_now())) {
    if (vp.plot_3D_lines_step == 0) vp.plot_3D_lines_step = 1;
    items.assign(3, rw::Dialog_t{});
    // A text field: a step typed above the range reaches the rules below
    // rather than being held to the range by a spinner.
    rw::set_dialog_item(items[0], {.kind = rw::DI_EDIT, .text = std::to_string(vp.plot_3D_lines_step), .x = 10,
                                   .y = 10, .width = 60, .min = 0, .max = n - 1, .step = 1});
    rw::set_dialog_item(items[1], closing(rw::DI_OK, 10, 30));
    rw::set_dialog_item(items[2], closing(rw::DI_CANCEL, 60, 30));
  }
  const std::string title = trimmed("Enter the step to plot 3D lines (1-" + fio::fmt("(I6)", n - 1) + "): ");
  const int code = show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 200);
  if (trimmed(adjustl(items[0].text)).empty()) items[0].text = "0";
  vp.click_on_ok = false;
  int step = 0;
  if (code == rw::IDOK && reading::list_values(items[0].text, step) == 0) {
    vp.click_on_ok = true;
    vp.plot_3D_lines_step = step;
    vp.plot_3D_lines = step > 0;
    if (vp.plot_3D_lines_step > n) vp.plot_3D_lines_step = n - 1;
  }
  kept.left = step_now();
}

void orientation_box() {
  // Kept between showings; made again when the orientation is no longer as
  // the dialog left it (a command file's PostScript export, a reset).
  static Kept_Items<bool> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (kept.stale(vp.orientation_paysage)) {
    items.assign(3, rw::Dialog_t{});
    rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = "Lanscape", .value = vp.orientation_paysage ? 1 : 0,
                                   .x = 10, .y = 10, .width = 80});
    rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = "Portrait (Half)",
                                   .value = vp.orientation_paysage ? 0 : 1, .x = 10, .y = 21, .width = 80});
    rw::set_dialog_item(items[2], closing(rw::DI_OK, 30, 40));
  }
  if (show_dialog(items, "      Orientation", menu_module().fenetre_principale, 0.3f, 0.3f, 100) == rw::IDOK)
    vp.orientation_paysage = items[0].value == 1;
  kept.left = vp.orientation_paysage;
}

void select_xy_line_value(const std::string& axis) {
  const bool horizontal = axis == "Y";
  const float low = horizontal ? vp.first_y : vp.first_X, high = horizontal ? vp.last_y : vp.last_X;
  float& value = horizontal ? vp.Y_line_value : vp.X_line_value;
  bool& draw = horizontal ? vp.draw_horiz_line : vp.draw_vert_line;
  std::string range = trimmed(transf_variable_text_formate(low)) + " - " +
                      trimmed(transf_variable_text_formate(high)) + ") : ";
  if (range.size() > 17) range.resize(17);
  std::array<rw::Dialog_t, 5> items;
  rw::set_dialog_item(items[0],
                      {.kind = rw::DI_STATIC, .label = "Enter " + axis + " value (" + range, .x = 10, .y = 10,
                       .width = 140});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = field_value(value), .x = 150, .y = 10, .width = 60});
  rw::set_dialog_item(items[2], {.kind = rw::DI_CHECK,
                                 .label = horizontal ? "Draw horizontal line" : "Draw vertical line",
                                 .value = draw ? 1 : 0, .x = 10, .y = 24, .width = 100});
  rw::set_dialog_item(items[3], closing(rw::DI_OK, 50, 42));
  rw::set_dialog_item(items[4], closing(rw::DI_CANCEL, 120, 42));
  vp.click_on_ok = false;
  const int code = show_dialog(items, horizontal ? "Draw horizontal line:" : "Draw vertical line:",
                               menu_module().fenetre_principale, 0.3f, 0.3f, 230);
  if (trimmed(adjustl(items[1].text)).empty()) items[1].text = "0.0";
  if (code != rw::IDOK) return;
  if (!read_real(items[1].text, value)) return;
  // A value outside the axis stays stored; nothing is drawn anew.
  if (value < low || value > high) return;
  draw = items[2].value == 1;
  vp.click_on_ok = true;
}

}  // namespace vantor
