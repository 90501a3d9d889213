// Background points, selected points and integration limits picked with the
// mouse.
#include "mouse_point_collection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "peak_measures.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "wavelength_and_scaling.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

constexpr int GREEN = 32768, RED = 255;

// The references point into vp, so the shared handlers change the mode's own state. The struct
// itself is rebuilt on each mouse event, and nothing may be kept in it from one click to the next.
struct Point_List {
  bool& flag;            // the mode
  bool& clicked;         // a point has been clicked
  int& count;            // points clicked
  const char* title;     // of the pattern
  const char* caption;   // of the list window
  float window_y;        // of the list window
  int& list_window;
  std::vector<float>& xs;
  std::vector<float>& ys;
  bool background;  // background points (else selected points)
};

// The count is committed only after the capacity checks, so a click that finds no free slot or a
// full pattern leaves it as it was. Clicks after the first write to the last loaded pattern, which
// must therefore still be the one the first click opened.
void left_click(Point_List& l, float x, float y) {
  l.clicked = true;
  const int n = l.count + 1;
  if (n == 1) {
    // A new pattern holds the points, when a slot is free for it.
    if (vp.Npat >= vp.MaxCourbes || vp.Npat + 1 > vp.X.columns()) return;
    ++vp.Npat;
  }
  const int p = vp.Npat;
  if (n > vp.X.rows()) return;
  l.count = n;
  if (vp.sup_file) {
    // The points form a loaded pattern already counted in Npat, not a temporary one at Npat + 1,
    // so no supplementary pattern is announced.
    vp.sup = 0;
    vp.X(n, p) = x;
    vp.Y(n, p) = y;
    vp.nombre_de_points(p) = n;
    vp.data_file(p).name = l.title;
    vp.trace_pattern(p) = true;
    Pattern_Features_Type& f = vp.set_pattern(p);
    if (l.background) {
      f.color = GREEN, f.marker = 5, f.size = 3.0f, f.style = 1;
    } else {
      // Marker and colour are set separately, so a choice flagged as modified survives each
      // further click.
      if (!vp.modif_pattern_marker) f.marker = 1, f.size = 0.0f, f.style = 4;
      if (!vp.modif_pattern_color) f.color = GREEN;
    }
    if (vp.file_type.RIETVELD && p <= vp.longueur_d_onde.size()) vp.longueur_d_onde(p) = vp.longueur_d_onde(1);
    dessin();
  }
  // The first point of a collection closes the window left by the previous one, so old lines do
  // not mix with the new list. The zeroed handle makes the next test create a fresh window; a
  // window closed halfway is also recreated, but then lists only the later points.
  if (l.list_window != 0 && rw::window_exists(l.list_window) && n == 1) {
    rw::destroy_window(l.list_window);
    l.list_window = 0;
  }
  if (l.list_window == 0 || !rw::window_exists(l.list_window))
    l.list_window = rw::create_window(l.caption, rw::SCROLL_TEXT, 0.75f, l.window_y, 0.25f, 0.30f, 0,
                                      rw::load_icon("vantor_icon"));
  rw::write_scroll_line(l.list_window, l.background ? fio::fmt("(1x,i6,2(2x,f12.5))", n, x, y)
                                                    : fio::fmt("(2(2x,f12.5))", x, y));
}

// Copies the collected points from the one-based store into the zero-based lists. The length is
// the smaller of the click count and the pattern's stored count, and with no pattern loaded both
// lists end up empty.
void validate(Point_List& l) {
  l.clicked = false;
  l.flag = false;
  const int p = vp.Npat, n = std::min(l.count, p >= 1 ? vp.nombre_de_points(p) : 0);
  l.xs.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  l.ys.assign(l.xs.size(), 0.0f);
  for (int i = 1; i <= n; ++i) l.xs[static_cast<std::size_t>(i - 1)] = vp.X(i, p), l.ys[static_cast<std::size_t>(i - 1)] = vp.Y(i, p);
  general_status_bar();
  // Removing the last entry of a list in mouse_point_lists.cpp grays these same four entries
  // again.
  for (int id : {113, 417, 418, 419}) set_menu_state(id, rw::MF_ENABLED);
  if (!l.background) set_menu_state(801, rw::MF_ENABLED);
}

// The position is converted for every event, because a move reports px and py even outside the
// axes, where a left click is ignored.
int point_list_event(Point_List& l, int event, int window, const rw::Point& at) {
  float px = 0, py = 0, x = 0, y = 0;
  const bool inside = click_in_axes(window, at, px, py, x, y);
  switch (event) {
    case rw::MOUSE_LEFT_CLICK:
      if (inside) left_click(l, x, y);
      return 0;
    case rw::MOUSE_RIGHT_CLICK:
      if (l.background) vp.focus = false;
      // The mode flag has to be cleared before the redraw below, since the redraw binds the mouse
      // routine from the flags still set.
      validate(l);
      if (l.background) {
        init_grad();
        // The request is served once: its flag is dropped so that a later validation does not
        // repeat the calculation.
        if (vp.calcul_crystallinity_rate) {
          crystallinity_rate();
          vp.calcul_crystallinity_rate = false;
        }
      }
      dessin();
      return 0;
    case rw::MOUSE_MOVE:
      affichage_coordonnees(px, py);
      return 0;
    default: return 0;
  }
}

}  // namespace

// All four outputs are written even when the result is false. The test expects first_X <= last_X
// and first_y <= last_y; with reversed limits no click would count as inside.
bool click_in_axes(int window, const rw::Point& at, float& px, float& py, float& x, float& y) {
  rw::point_to_portion(window, at, px, py);
  get_position_curseur("X", px, x);
  get_position_curseur("Y", py, y);
  return vp.first_X <= x && x <= vp.last_X && vp.first_y <= y && y <= vp.last_y;
}

int mouse_background(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                     int& /*keys*/) {
  vp.delta_x = vp.zoom_Xmax - vp.zoom_Xmin;
  vp.delta_y = vp.zoom_Ymax - vp.zoom_Ymin;
  Point_List l{vp.create_Background, vp.click_on_background_point, vp.BG_num, "background_points",
               "Selected background points", 0.0f, vp.background_points_window, vp.background_X, vp.background_Y,
               true};
  return point_list_event(l, event, window, current);
}

int selected_points_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                         int& /*keys*/) {
  vp.delta_x = vp.zoom_Xmax - vp.zoom_Xmin;
  vp.delta_y = vp.zoom_Ymax - vp.zoom_Ymin;
  Point_List l{vp.select_points, vp.click_on_point, vp.selected_points_number, "selected_points",
               "Selected points:", 0.02f, vp.selected_points_window, vp.select_point_X, vp.select_point_Y, false};
  return point_list_event(l, event, window, current);
}

int integration_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                     int& /*keys*/) {
  // The lower limit of the integration under way.
  static int lower = 1;
  float px = 0, py = 0, x = 0, y = 0;
  const bool inside = click_in_axes(window, current, px, py, x, y);
  switch (event) {
    case rw::MOUSE_LEFT_CLICK: {
      if (!inside) return 0;
      // This counter is shared with the selected-points mode. Here it numbers the limits: 1 for
      // the first click, 2 for the second.
      const int k = ++vp.selected_points_number;
      // The limits go to the temporary slot after the last loaded pattern; Npat is not advanced,
      // and sup = 1 announces the extra pattern.
      const int p = vp.num_file_on_screen, s = vp.Npat + 1;
      if (vp.sup_file && s <= vp.X.columns() && p >= 1 && p <= vp.X.columns()) {
        vp.sup = 1;
        int i = std::max(1, std::min(vp.nombre_de_points(p), vp.X.rows()));
        // The index goes in as the last usable point and comes back as the search result. A result
        // of 6 gives 5 as the lower limit on the first click but stays 6 on the second; a result
        // of 1 stays 1.
        determine_indice(x, i);
        // The lower limit is the last point at or before the click (never
        // before point 1), the upper the first point after it.
        if (k == 1) i = std::max(1, i - 1), lower = i;
        // The mark takes its abscissa from the data point and its height from the click, so it may
        // stand off the curve.
        vp.X(k, s) = vp.X(i, p);
        vp.Y(k, s) = y;
        vp.nombre_de_points(s) = k;
        vp.data_file(s).name = "integration_limits";
        Pattern_Features_Type& f = vp.set_pattern(s);
        if (!vp.modif_pattern_marker) f.marker = 5, f.size = 2.5f;
        if (!vp.modif_pattern_color) f.color = RED;
        f.style = 1;
        vp.trace_pattern(s) = true;
        dessin();
        if (k == 2) {
          int upper = i;
          calcul_integration(lower, upper);
        }
      }
      // This reset lies outside the storage test, so the count restarts after two clicks even when
      // nothing was stored. The integration flag is left set, and the next left click begins a new
      // pair.
      if (k >= 2) {
        vp.select_points = false;
        vp.selected_points_number = 0;
      }
      return 0;
    }
    case rw::MOUSE_RIGHT_CLICK:
      // The zoom limits return to the stored extents and the flags and temporary pattern are
      // cleared before dessin, so the redraw shows the plot without the limit marks.
      vp.zoom_Xmin = vp.Xmini, vp.zoom_Xmax = vp.Xmaxi, vp.zoom_Ymin = vp.Ymini, vp.zoom_Ymax = vp.Ymaxi;
      vp.zoom = vp.select_points = vp.integration = false;
      vp.sup = 0;
      if (vp.integration_window != 0 && rw::window_exists(vp.integration_window)) rw::destroy_window(vp.integration_window);
      // The handle is zeroed even when the window was already closed, so no stale handle remains.
      vp.integration_window = 0;
      set_integration_results_file("");
      general_status_bar();
      dessin();
      return 0;
    case rw::MOUSE_MOVE:
      affichage_coordonnees(px, py);
      return 0;
    default: return 0;
  }
}

}  // namespace vantor
