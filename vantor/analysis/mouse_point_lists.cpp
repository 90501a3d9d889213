// Peaks and points added to and removed from the current point list with
// the mouse.
#include "mouse_point_lists.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "mouse_modes.h"
#include "mouse_point_collection.h"
#include "screen_drawing.h"
#include "text_windows.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
namespace lsq = tlvr::optimization_lsq;

namespace {

constexpr int RED = 255, GREEN = 32768;
// The abscissa that marks a point clicked for removal, and the bound below
// which a point counts as marked.
constexpr float REMOVED = -2.0e20f, REMOVED_BELOW = -1.9e20f;

// The list the modes edit.
enum class List { none, peaks, selected, background };
List current_list() {
  if (vp.peak_search) return vp.auto_peak_search ? List::peaks : List::selected;
  if (vp.background_search) return List::background;
  return List::none;
}

int temporary() { return vp.Npat + 1; }
// A pattern slot the store holds every record of.
bool slot(int p) {
  return p >= 1 && p <= vp.X.columns() && p <= vp.pattern.size() && p <= vp.set_pattern.size() &&
         p <= vp.nombre_de_points.size() && p <= vp.data_file.size() && p <= vp.trace_pattern.size();
}
// A loaded pattern that can hold a list.
bool list_slot(int p) { return p <= vp.Npat && slot(p); }
int points(int p) { return std::clamp(vp.nombre_de_points(p), 0, vp.X.rows()); }
// The fitted peaks of a fitting-procedure profile, which carry their
// intensity, width and mixing in xrf_peak_list.
bool fitted_peaks(int p) { return vp.file_type.XRF && p == 5; }

// Patterns 1 to `last` drawn again over the current picture.
void draw_over(int last) {
  const int window = menu_module().fenetre_principale;
  if (!rw::window_exists(window)) return;
  vp.first_file = 1;
  vp.last_file = last;
  vp.step_file = 1;
  rw::Paint s;
  rw::start_autopaint(window, s);
  plot_patterns(s);
  rw::end_autopaint(s);
}

// Peak k (from 1) of the profile fit's parameters at x with intensity y, the
// intensity refined; nothing beyond the fit's room for peaks.
void fit_peak(int k, float x, float y) {
  Cwl_Fit_Data& f = cwl_fit;
  const int i = f.peak_index(k);
  if (k < 1 || k > cwl_max_peaks || i < 1 || i + 1 > lsq::max_fit_parameters ||
      i + 1 > static_cast<int>(f.cwl_params.pv.size()) || i + 1 > static_cast<int>(f.cwl_params.code.size()))
    return;
  tlvr::at1(f.cwl_params.pv, i) = x;
  tlvr::at1(f.cwl_params.pv, i + 1) = y;
  tlvr::at1(f.cwl_params.code, i + 1) = 1;
}

// The entries of a list being rebuilt: position, the pattern's ordinate,
// background level and the entry's former place (from 1).
struct Entries {
  std::vector<float> x, y, bg, from;
  int size() const { return static_cast<int>(x.size()); }
  void push(float xi, float yi, float bgi, int i) {
    x.push_back(xi);
    y.push_back(yi);
    bg.push_back(bgi);
    from.push_back(static_cast<float>(i));
  }
};

// The intensity, width and mixing of the fitted peaks put in the order of
// the entries.
void reorder_fitted_peaks(const Entries& e) {
  std::vector<float> list;
  list.reserve(3 * e.x.size());
  for (float f : e.from) {
    const std::size_t at = 3 * tlvr::zero_based(static_cast<int>(f));
    for (std::size_t c = 0; c < 3; ++c) list.push_back(at + c < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at + c] : 0.0f);
  }
  vp.xrf_peak_list = std::move(list);
}

// The list's ordinate of entry k: the fitted intensity for the fitted
// peaks, else the pattern's.
float list_y(const Entries& e, int k, bool fitted) {
  const std::size_t i = tlvr::zero_based(k);
  if (!fitted) return e.y[i];
  const std::size_t at = 3 * i;  // already in the entries' order
  return at < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at] : e.y[i];
}

// The entries sorted by position (the background levels follow their
// peaks) become pattern s and the current list, whose window is written
// again; npeak is their count.
void store_list(Entries& e, int s) {
  const int n = e.size();
  classement_par_ordre_croissant(e.x, e.y, n, {}, e.bg, e.from);
  const bool fitted = fitted_peaks(s);
  if (fitted) reorder_fitted_peaks(e);
  for (int k = 1; k <= n; ++k) {
    vp.X(k, s) = e.x[tlvr::zero_based(k)];
    vp.Y(k, s) = e.y[tlvr::zero_based(k)];
  }
  vp.nombre_de_points(s) = n;
  switch (current_list()) {
    case List::peaks:
      vp.position_pic.allocate(n);
      vp.intensite_pic.allocate(n);
      vp.background_pic.allocate(n);
      for (int k = 1; k <= n; ++k) {
        vp.position_pic(k) = e.x[tlvr::zero_based(k)];
        vp.intensite_pic(k) = list_y(e, k, fitted);
        vp.background_pic(k) = e.bg[tlvr::zero_based(k)];
      }
      write_peaks_window(n);
      break;
    case List::selected:
      vp.select_point_X = e.x;
      vp.select_point_Y.resize(e.y.size());
      for (int k = 1; k <= n; ++k) vp.select_point_Y[tlvr::zero_based(k)] = list_y(e, k, fitted);
      write_selected_points_window(n);
      break;
    case List::background:
      vp.background_X = e.x;
      vp.background_Y.resize(e.y.size());
      for (int k = 1; k <= n; ++k) vp.background_Y[tlvr::zero_based(k)] = list_y(e, k, fitted);
      write_background_window(n);
      break;
    case List::none: break;
  }
  vp.npeak = n;
}

// The background level of listed peak k (0 when the list has none).
float listed_background(int k) { return k >= 1 && k <= vp.background_pic.size() ? vp.background_pic(k) : 0.0f; }

void adding_click(int window, rw::Point& at) {
  float px = 0, py = 0, x = 0, y = 0;
  if (!click_in_axes(window, at, px, py, x, y)) return;
  if (vp.peak_search) fit_peak(vp.npeak + 1, x, y);
  const int s = adding_list_pattern(), t = temporary();
  if (vp.sup_file && list_slot(s) && slot(t) && vp.compteur + 1 <= vp.X.rows()) {
    vp.sup = 1;
    const int k = ++vp.compteur;
    vp.X(k, t) = x;
    vp.Y(k, t) = y;
    vp.data_file(t).name = "_";
    vp.trace_pattern(t) = true;
    const bool fitted = fitted_peaks(s) && vp.XRF_pattern.size() >= 5;
    const Pattern_Features_Type from = fitted ? vp.XRF_pattern(5) : vp.pattern(s);
    int style = from.style;
    if (vp.peak_search || vp.background_search) {
      // The list pattern is drawn again with its features of the settings.
      vp.pattern(vp.Npat) = vp.set_pattern(vp.Npat);
      style = vp.peak_search ? 4 : 0;
    }
    vp.pattern(t) = {fitted ? from.color : RED, from.marker, from.size, style, from.pen_width};
    vp.nombre_de_points(t) = k;
    draw_over(vp.Npat + 1);
    if (vp.background_points_window != 0 && rw::window_exists(vp.background_points_window))
      rw::write_scroll_line(vp.background_points_window, fio::fmt("(1x,i6,2(2x,f12.5))", k, x, y));
  }
  ++vp.npeak;
}

void adding_validated() {
  const int s = adding_list_pattern(), t = temporary();
  const int added = vp.compteur;
  if (added > 0 && list_slot(s) && slot(t)) {
    const int old = points(s);
    const int limit = std::min(vp.MaxPoints, vp.X.rows());
    if (old + added <= limit) {
      for (int k = 1; k <= added; ++k) {
        vp.X(old + k, s) = vp.X(k, t);
        vp.Y(old + k, s) = vp.Y(k, t);
      }
      vp.nombre_de_points(s) = old + added;
      if (fitted_peaks(s)) {
        // The added peaks carry their clicked height, no width yet.
        vp.xrf_peak_list.resize(3 * static_cast<std::size_t>(old), 0.0f);
        for (int k = 1; k <= added; ++k) vp.xrf_peak_list.insert(vp.xrf_peak_list.end(), {static_cast<float>(vp.Y(k, t)), 0.0f, 0.0f});
      }
      if (current_list() != List::none) {
        double sum = 0.0;
        for (int k = 1; k <= old; ++k) sum += listed_background(k);
        const float mean = old > 0 ? static_cast<float>(sum / old) : 0.0f;
        Entries e;
        for (int k = 1; k <= old + added; ++k) e.push(vp.X(k, s), vp.Y(k, s), k <= old ? listed_background(k) : mean, k);
        store_list(e, s);
      }
    } else {
      // The list is kept as it was, and the user told why.
      vp.npeak = std::max(0, vp.npeak - added);
      vp.info_box = message_box("! The " + std::to_string(added) +
                                    " added points are not kept: a pattern holds at most MaxPoints = " +
                                    std::to_string(vp.MaxPoints) + " points !",
                                "Vantor message: ");
    }
  }
  general_status_bar();
  vp.add_peaks = false;
  if (vp.Npat >= 1 && vp.Npat <= vp.nombre_de_points.size()) vp.selected_points_number = vp.nombre_de_points(vp.Npat);
  vp.sup = 0;
  dessin();
}

void removing_click(int window, rw::Point& at) {
  float px = 0, py = 0;
  rw::point_to_portion(window, at, px, py);
  const int s = removing_list_pattern(), t = temporary();
  if (!vp.sup_file || !list_slot(s) || !slot(t)) return;
  const bool fitted = fitted_peaks(s) && vp.XRF_pattern.size() >= 5;
  const Pattern_Features_Type from = fitted ? vp.XRF_pattern(5) : vp.pattern(s);
  const int style = vp.peak_search ? 4 : vp.background_search ? 0 : vp.pattern(s).style;
  for (int i = 1; i <= points(s); ++i) {
    if (vp.X(i, s) <= REMOVED_BELOW) continue;
    float position = 0;
    get_coord_pixel("X", vp.X(i, s), position);
    if (!(std::fabs(px - position) < vp.Critere_x) || vp.compteur + 1 > vp.X.rows()) continue;
    vp.sup = 1;
    const int k = ++vp.compteur;
    vp.X(k, t) = vp.X(i, s);
    vp.Y(k, t) = vp.Y(i, s);
    vp.nombre_de_points(t) = k;
    vp.data_file(t).name = "_";
    vp.trace_pattern(t) = true;
    vp.pattern(t) = {vp.back_plot_color, from.marker, from.size, style, from.pen_width};
    Pattern_Features_Type& list = vp.pattern(vp.Npat);
    if (vp.peak_search) {
      list.color = GREEN, list.size = 0.0f, list.style = 4;
    } else if (vp.background_search) {
      list.color = GREEN, list.marker = 5, list.size = 3.0f, list.style = 1;
    } else {
      list.color = vp.pattern(s).color, list.style = vp.pattern(s).style;
    }
    vp.X(i, s) = REMOVED;
  }
  if (vp.compteur != 0) draw_over(vp.Npat + vp.sup);
}

void removing_validated() {
  general_status_bar();
  const int s = removing_list_pattern();
  int kept = 0;
  if (list_slot(s)) {
    const bool peaks = current_list() == List::peaks;
    Entries e;
    for (int i = 1; i <= points(s); ++i)
      if (vp.X(i, s) > REMOVED_BELOW) e.push(vp.X(i, s), vp.Y(i, s), peaks ? listed_background(i) : 0.0f, i);
    kept = e.size();
    if (kept > 0) {
      store_list(e, s);
      if (vp.peak_search) {
        for (int k = 1; k <= kept; ++k) {
          const float y = vp.peak_search && vp.auto_peak_search ? vp.intensite_pic(k)
                                                                  : vp.select_point_Y[tlvr::zero_based(k)];
          fit_peak(k, vp.X(k, s), y);
        }
      }
    } else {
      // Nothing is left of the list.
      vp.nombre_de_points(s) = 0;
      vp.npeak = 0;
      if (fitted_peaks(s)) vp.xrf_peak_list.clear();
      switch (current_list()) {
        case List::peaks:
          vp.position_pic.allocate(0);
          vp.intensite_pic.allocate(0);
          vp.background_pic.allocate(0);
          break;
        case List::selected: vp.select_point_X.clear(), vp.select_point_Y.clear(); break;
        case List::background: vp.background_X.clear(), vp.background_Y.clear(); break;
        case List::none: break;
      }
    }
  }
  vp.compteur = kept;
  vp.remove_peaks = false;
  vp.sup = 0;
  if (kept == 0) {
    vp.selected_points_number = 0;
    for (int id : {113, 417, 418, 419}) set_menu_state(id, rw::MF_GRAYED);
    // The emptied list pattern goes (only when it is the last loaded one).
    if (s == vp.Npat && vp.Npat >= 1) --vp.Npat;
  }
  vp.selected_points_number = kept;
  dessin();
}

}  // namespace

int adding_list_pattern() {
  if (vp.file_type.XRF) return 5;
  if (vp.auto_background_search) return 2;
  return vp.Npat;
}

int removing_list_pattern() {
  if (vp.prof_fit_type.Pradex || vp.prof_fit_type.JANA2000_2006 || vp.file_type.XRF) return 5;
  return 2;
}

int add_peaks_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                   int& /*keys*/) {
  switch (event) {
    case rw::MOUSE_LEFT_CLICK: adding_click(window, current); return 0;
    case rw::MOUSE_RIGHT_CLICK: adding_validated(); return 0;
    case rw::MOUSE_MOVE: {
      float px = 0, py = 0;
      rw::point_to_portion(window, current, px, py);
      affichage_coordonnees(px, py);
      return 0;
    }
    default: return 0;
  }
}

int remove_peaks_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                      int& /*keys*/) {
  switch (event) {
    case rw::MOUSE_LEFT_CLICK: removing_click(window, current); return 0;
    case rw::MOUSE_RIGHT_CLICK: removing_validated(); return 0;
    case rw::MOUSE_MOVE: {
      float px = 0, py = 0;
      rw::point_to_portion(window, current, px, py);
      affichage_coordonnees(px, py);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace vantor
