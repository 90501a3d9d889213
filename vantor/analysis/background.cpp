// Background search, interpolation and subtraction.
#include "background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "peak_search.h"
#include "tlvr_one_based.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;

namespace {

// Turns a set of background points into a curve and subtracts it from the pattern on screen. The
// points come from the automatic search or from mouse picks, are held in background_X and
// background_Y, and are interpolated on the abscissae of the current pattern. The curve replaces
// the last loaded pattern and the difference goes into the column after it. All steps share their
// state through vp, where click_on_ok tells whether the latest dialog was accepted and BG_num
// whether points are waiting.
constexpr int DARK_GREEN = 32768;   // RGB(0,128,0)
constexpr int DARK_BLUE = 8388608;  // RGB(0,0,128)

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// Two radio buttons, the first checked, with OK and Cancel: the button
// chosen (1 or 2), or 0 on Cancel.
int two_way_choice(const std::string& title, const std::string& first, const std::string& second) {
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = first, .value = 1});
  rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = second, .value = 0});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK"});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel"});
  // Cleared before the dialog and set again on IDOK only, because callers test this flag and not
  // just the value returned.
  vp.click_on_ok = false;
  if (show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 150) != rw::IDOK) return 0;
  vp.click_on_ok = true;
  return items[1].value == 1 ? 2 : 1;
}

// The automatic search in background mode with the settings as they stand.
void search_background_points() {
  // automatic_search takes no argument: the mode reaches it through these flags, so they are set
  // before the call.
  vp.peak_search = false;
  vp.background_search = vp.auto_background_search = true;
  automatic_search();
  if (vp.Npat == 2) dessin();
  set_menu_state(417, rw::MF_ENABLED);
  log("   . automatic background points selection");
}

// The points picked with the mouse (the first BG_num of the last pattern),
// in increasing x with points of equal x reduced to the first picked, so
// that the splines see strictly increasing positions.
void take_picked_points() {
  const int last = vp.Npat;
  const int n = last >= 1 && last <= vp.X.columns() ? std::clamp(vp.BG_num, 0, vp.X.rows()) : 0;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return vp.X(a, last) < vp.X(b, last); });
  vp.background_X.clear();
  vp.background_Y.clear();
  for (int i : order) {
    // The stable sort keeps picks of equal x in picking order: picks at 30, 10, 30 come out as 10,
    // 30, and the second 30 is skipped here.
    if (!vp.background_X.empty() && !(vp.X(i, last) > vp.background_X.back())) continue;
    vp.background_X.push_back(vp.X(i, last));
    vp.background_Y.push_back(vp.Y(i, last));
  }
}

}  // namespace

void background_type_box(int& choice) {
  const int c = two_way_choice("Select your background selection:", "automatic background", "select background points");
  if (c != 0) choice = c;
}

void interpolation_type_box(int& kind) {
  const int c = two_way_choice("Select your interpolation type:", "Linear interpolation", "Spline interpolation");
  if (c != 0) kind = c;
}

void background_points_selection() {
  if (vp.BG_num > 0) return;
  int choice = 0;
  background_type_box(choice);
  if (!vp.click_on_ok) return;
  if (choice == 1) {
    vp.peak_search = false;
    dialog_box_background_threshold();
    if (!vp.click_on_ok) {
      // A cancelled threshold dialog also leaves background mode, so no half-started search stays
      // flagged.
      vp.background_search = vp.auto_background_search = false;
      return;
    }
    vp.background_search = vp.auto_background_search = true;
    automatic_search();
    if (vp.Npat == 2) dessin();
    set_menu_state(417, rw::MF_ENABLED);
    log("   . automatic background points selection");
    return;
  }
  // The mouse branch only enters picking mode. The points come in later and are collected by
  // take_picked_points when the subtraction is asked for.
  vp.select_points = vp.quendo_calcul = vp.integration = false;
  vp.selected_points_number = vp.quendo_selected_point = 0;
  vp.create_Background = true;
  new_status();
  dessin();
  vp.peak_search = vp.auto_background_search = false;
  vp.background_search = true;
  log("   . background points selection");
}

void remove_background_contribution() {
  if (vp.BG_num == 0) {
    search_background_points();
    if (vp.BG_num == 0) {
      vp.info_box = message_box(" You have to select background points before !", "Vantor message: ");
      return;
    }
  }
  // Points of the automatic search are used as they stand in background_X and background_Y. Mouse
  // picks lie in the last pattern and have to be copied out now, because the curve is about to
  // overwrite that pattern.
  if (!vp.auto_background_search) {
    vp.click_on_background_point = false;
    take_picked_points();
    vp.zoom_Xmin = vp.Xmini;
    vp.zoom_Xmax = vp.Xmaxi;
    vp.zoom_Ymin = vp.Ymini;
    vp.zoom_Ymax = vp.Ymaxi;
    vp.zoom = vp.create_Background = false;
    general_status_bar();
  }
  int kind = 0;
  interpolation_type_box(kind);
  // Cancelling here leaves BG_num as it is, so the points are still there for another attempt.
  if (!vp.click_on_ok) return;
  interpolate_background_points(kind);
  // Reads the curve that the previous call has put in the last pattern, so the two cannot be
  // swapped.
  data_moins_background();
  dessin();
  modification_menus();
}

void interpolate_background_points(int kind) {
  const int cur = vp.num_file_on_screen, last = vp.Npat;
  const int nb = static_cast<int>(std::min(vp.background_X.size(), vp.background_Y.size()));
  if (cur < 1 || last < 1 || cur > vp.X.columns() || last > vp.X.columns() || nb < 1) return;
  const int n = std::clamp(vp.nombre_de_points(cur), 0, vp.X.rows());
  const std::vector<float>& bx = vp.background_X;
  const std::vector<float>& by = vp.background_Y;
  std::vector<float> y2;
  // A spline needs two points; a single one gives a constant curve at its value, whichever kind is
  // chosen.
  if (kind == 2 && nb >= 2) {
    y2.assign(static_cast<std::size_t>(nb), 0.0f);
    derivee_seconde(bx, by, nb, y2);
  }
  for (int i = 1; i <= n; ++i) {
    const double x = vp.X(i, cur);
    float b = by.front();
    if (kind == 2 && nb >= 2) {
      splint(bx, by, y2, nb, x, b);
    } else if (x <= bx.front()) {
      b = by.front();
    } else if (x > bx.back()) {
      b = by.back();
    } else {
      // The last point left of x and the next one.
      const auto k = static_cast<std::size_t>(std::lower_bound(bx.begin(), bx.end(), x) - bx.begin()) - 1;
      // The tests above ensure bx[k] < x <= bx[k + 1], so k stays in range and the divisor is
      // above zero. Points (10, 100) and (20, 200) give f = 0.25 and b = 125 at x = 12.5.
      const double f = (static_cast<double>(x) - bx[k]) / (static_cast<double>(bx[k + 1]) - bx[k]);
      b = static_cast<float>(by[k] + f * (static_cast<double>(by[k + 1]) - by[k]));
    }
    vp.X(i, last) = x;
    vp.Y(i, last) = b;
  }
  if (kind == 2) {
    log("   . background points determination by Spline interpolation");
    vp.data_file(last).name = "background (spline interpol.)";
  } else {
    log("   . background points determination by linear interpolation");
    vp.data_file(last).name = "background (linear interpol.)";
  }
  vp.nombre_de_points(last) = n;
  vp.data_file(last).format = 1;
  vp.trace_pattern(last) = true;
  if (last <= vp.sigma.size()) vp.sigma(last) = false;
  Pattern_Features_Type& f = vp.set_pattern(last);
  f.color = DARK_GREEN;
  f.marker = 5;
  f.size = 0.0f;
  f.style = 1;
  // The points are used up, as the curve now fills their pattern; with 0 the next subtraction
  // searches afresh.
  vp.BG_num = 0;
}

void data_moins_background() {
  const int cur = vp.num_file_on_screen, last = vp.Npat, made = vp.Npat + 1;
  // Tested before sup and the pattern count change, so a full array leaves the state untouched.
  // Npat itself does not grow with the computed pattern.
  if (cur < 1 || last < 1 || cur > vp.X.columns() || made > vp.X.columns()) return;
  vp.sup = 1;
  ++vp.nb_pattern_to_plot;
  const int n = std::clamp(vp.nombre_de_points(cur), 0, vp.X.rows());
  const bool sigmas = vp.sigma_arrays && cur <= vp.sigma.size() && vp.sigma(cur) && made <= vp.sigY.columns() &&
                      n <= vp.sigY.rows();
  for (int i = 1; i <= n; ++i) {
    vp.X(i, made) = vp.X(i, cur);
    // Subtracting index by index is valid because the curve was computed on the abscissae of the
    // current pattern.
    vp.Y(i, made) = vp.Y(i, cur) - vp.Y(i, last);
    if (sigmas) {
      // A background below zero adds no variance.
      const double s = vp.sigY(i, cur);
      // A sigma of 3 over a background of 16 gives sqrt(9 + 16) = 5.
      vp.sigY(i, made) = static_cast<float>(std::sqrt(std::max(0.0, s * s + vp.Y(i, last))));
    }
  }
  // Written in both cases, so a flag left by an earlier computed pattern does not survive.
  if (made <= vp.sigma.size()) vp.sigma(made) = sigmas;
  vp.nombre_de_points(made) = n;
  vp.data_file(made).name = "data - background";
  vp.data_file(made).format = 1;
  vp.trace_pattern(made) = true;
  Pattern_Features_Type& f = vp.set_pattern(made);
  f.color = DARK_BLUE;
  f.marker = 5;
  f.size = 0.0f;
  f.style = 1;
  vp.sup_comment = "data - background";
  log("   . data - background calculation");
}

}  // namespace vantor
