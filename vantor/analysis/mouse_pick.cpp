// The pick of the zoom mode.
#include "mouse_pick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "tch_width_split.h"
#include "text_documents.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

constexpr int RED = 255, BLUE = 16711680;
constexpr double PI = 3.14159265358979323846;
// The information lines are built in a buffer of this many characters.
constexpr std::size_t INFO_LINE = 128;

// What a click picks, by the kind of plot.
enum class Kind { none, reflections, f2_plot, x_only_crystal, fitted_peaks, indexed_list, point_texts };

bool shown(int p) { return p >= 1 && p <= vp.trace_pattern.size() && vp.trace_pattern(p); }

Kind kind_of_plot() {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  const bool profile = k.Pradex || k.JANA2000_2006 || k.Rietan2000 || k.CIF || (k.XND && vp.XND_hkl_exist);
  if (shown(4) && profile && !vp.PX_Xtal) return Kind::reflections;
  if (vp.PX_Xtal && vp.F2calc_F2obs_plot) return Kind::f2_plot;
  if (vp.PX_Xtal && (vp.sintheta_plot || vp.Flipping_ratio_plot)) return Kind::x_only_crystal;
  if (shown(5) && vp.file_type.XRF) return Kind::fitted_peaks;
  if (vp.nb_pattern_to_plot == 1 && vp.file_type.MIC && vp.hkl_indices) return Kind::indexed_list;
  if (vp.fichier_pgf_comm) return Kind::point_texts;
  return Kind::none;
}

int main_window() { return menu_module().fenetre_principale; }

bool slot(int p) {
  return p >= 1 && p <= vp.X.columns() && p <= vp.pattern.size() && p <= vp.nombre_de_points.size() &&
         p <= vp.data_file.size() && p <= vp.trace_pattern.size();
}
int points(int p) { return slot(p) ? std::clamp(vp.nombre_de_points(p), 0, vp.X.rows()) : 0; }
// The most points the temporary pattern takes.
int point_limit() { return std::min(vp.MaxPoints, vp.X.rows()); }

const H_Ref_Type& reflection(int i) {
  static const H_Ref_Type none;
  return i >= 1 && i <= vp.H_ref.size() ? vp.H_ref(i) : none;
}

std::string buffer(std::string line) {
  if (line.size() > INFO_LINE) line.resize(INFO_LINE);
  return line;
}

// The line of a fitted peak: its Lorentzian and Gaussian widths from the
// mixing, and the integral breadths; the widths starred when the peak has
// no width or its mixing lies outside 0..1.
std::string fitted_peak_line(int i, int p) {
  const std::size_t at = 3 * tlvr::zero_based(i);
  auto value = [&](std::size_t c) { return at + c < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at + c] : 0.0f; };
  const float intensity = value(0), h = value(1), eta = value(2);
  const double x = vp.X(i, p);
  if (h < 1.0e-6f || eta > 1.0f || eta < 0.0f)
    return fio::fmt("(1x,i6,1x,f10.4,3x,f10.2,2f8.4,2a)", i, x, intensity, h, eta, "  ******", "  ******");
  // The split leaves the reading state as it was: it only reports here.
  const bool reading = vp.Lecture_ok;
  tch.h = h;
  tch.eta = eta;
  tch_split();
  vp.Lecture_ok = reading;
  const double hl = tch.hl, hg = tch.hg;
  const double beta_l = hl * PI / 2.0;
  const double beta_g = 0.5 * hg * std::sqrt(PI / std::log(2.0));
  const double beta = 0.5 * PI * h / (eta + (1.0 - eta) * std::sqrt(PI * std::log(2.0)));
  return fio::fmt("(1x,i6,1x,f10.4,3x,f10.2,7f8.4)", i, x, intensity, h, eta, static_cast<float>(hg),
                  static_cast<float>(hl), static_cast<float>(beta_g), static_cast<float>(beta_l),
                  static_cast<float>(beta));
}

std::string info_line(Kind kind, int i, int p) {
  const H_Ref_Type& h = reflection(i);
  switch (kind) {
    case Kind::f2_plot:
      return fio::fmt("(1x,i6,1x,f12.4,1x,f12.4,3x,a,1x,i2,4x,a)", i, vp.X(i, p), vp.Y(i, p), trimmed(h.hkl), h.i_phase,
                      k_text(h));
    case Kind::x_only_crystal: {
      const float second = vp.Y.columns() >= 2 ? vp.Y(i, 2) : 0.0f;
      return fio::fmt("(1x,i6,3(1x,f12.4),3x,a,1x,i2,4x,a)", i, vp.X(i, 1), vp.Y(i, 1), second, trimmed(h.hkl),
                      h.i_phase, k_text(h));
    }
    case Kind::fitted_peaks: return fitted_peak_line(i, p);
    case Kind::indexed_list: {
      std::string text = h.hkl;
      text.resize(256, ' ');
      return fio::fmt("(1x,i6,2(1x,f12.4),5x,a)", i, vp.X(i, p), vp.Y(i, p), text);
    }
    case Kind::point_texts: return fio::fmt("(1x,i6,1x,f12.4,3x,a)", i, vp.X(i, p), trimmed(h.hkl));
    default: return {};
  }
}

// The indices of reflection i, and whether a equals m times b.
std::array<int, 3> indices(int i) {
  const H_Ref_Type& h = reflection(i);
  return {h.h, h.k, h.l};
}
bool multiple_of(const std::array<int, 3>& a, int m, const std::array<int, 3>& b) {
  return a[0] == m * b[0] && a[1] == m * b[1] && a[2] == m * b[2];
}

// The points of a click in a reflection list with indices: the clicked
// reflection, its multiples, and its fundamental with the fundamental's
// other multiples, each written to the window and appended to the
// temporary pattern (at most `limit` points, counted in `appended`).
class Indexed_Pick {
 public:
  Indexed_Pick(int pattern, int limit) : p_(pattern), n_(points(pattern)), limit_(limit) {}
  int appended = 0;

  void picked(int i) {
    append(i);
    const std::array<int, 3> base = indices(i);
    // Reflections without indices have neither multiples nor fundamental.
    if (base == std::array<int, 3>{0, 0, 0}) return;
    for (int j = 1; j <= n_; ++j) {
      for (int m = 2; m <= 5; ++m) {
        if (!multiple_of(indices(j), m, base)) continue;
        multiple(j, " << n = ", m);
        break;
      }
    }
    int fundamental = 0, order = 0;
    for (int j = 1; j <= n_ && fundamental == 0; ++j) {
      for (int m = 5; m >= 2; --m) {
        if (!multiple_of(base, m, indices(j))) continue;
        fundamental = j, order = m;
        break;
      }
    }
    if (fundamental == 0) return;
    // The fundamental's other multiples, from the end of the list.
    const std::array<int, 3> f = indices(fundamental);
    const std::string clicked = reflection(i).hkl;
    for (int j = n_; j >= 1; --j) {
      for (int m = 2; m <= 5; ++m) {
        if (!multiple_of(indices(j), m, f)) continue;
        if (reflection(j).hkl != clicked) multiple(j, " << 1/n = ", m);
        break;
      }
    }
    multiple(fundamental, " << 1/n = ", order);
  }

 private:
  void append(int j) {
    if (appended < limit_) create_selected_hkl_file(j, appended);
  }
  // The reflection's text is written trimmed, so that the tag and the
  // order follow it on the line.
  void multiple(int j, const char* tag, int m) {
    affichage_info_reflexions(fio::fmt("(1x,i6,2(1x,f12.4),5x,a,5x,a,i1)", j, vp.X(j, p_), vp.Y(j, p_),
                                       trimmed(reflection(j).hkl), tag, m));
    append(j);
  }
  int p_, n_, limit_;
};

// The features of the temporary pattern t of a pick.
void temporary_features(Kind kind, int t) {
  Pattern_Features_Type& f = vp.pattern(t);
  switch (kind) {
    case Kind::f2_plot:
    case Kind::x_only_crystal: {
      if (t <= vp.longueur_d_onde.size() && vp.longueur_d_onde.size() >= 1) vp.longueur_d_onde(t) = vp.longueur_d_onde(1);
      const float size = vp.PRF_pattern.size() >= 1 ? vp.PRF_pattern(1).size : f.size;
      // The engine's profile record where its patterns take it from, and
      // the pattern's own record beyond them.
      if (t <= vp.PRF_pattern.size()) {
        Pattern_Features_Type& g = vp.PRF_pattern(t);
        g.color = RED, g.marker = 5, g.size = size, g.style = 0;
      }
      f.color = RED, f.marker = 5, f.size = size, f.style = 0;
      break;
    }
    case Kind::fitted_peaks: {
      const Pattern_Features_Type peaks = vp.XRF_pattern.size() >= 5 ? vp.XRF_pattern(5) : Pattern_Features_Type{};
      f.marker = peaks.marker, f.size = peaks.size, f.color = peaks.color == RED ? BLUE : RED, f.style = 0;
      break;
    }
    case Kind::point_texts: {
      const Pattern_Features_Type base = slot(vp.special_pat) ? vp.pattern(vp.special_pat) : Pattern_Features_Type{};
      f.marker = base.marker, f.size = base.size, f.style = base.style;
      f.color = base.color == RED ? BLUE : RED;
      // The plot kinds' flags count only while a single-crystal plot is shown.
      if (vp.PX_Xtal && (vp.F2calc_F2obs_plot || vp.sintheta_plot || vp.Flipping_ratio_plot))
        f.color = RED, f.marker = 5, f.style = 0;
      break;
    }
    default: break;
  }
}

// The pop-up menu of the picks at a point of the main window (pixels), in
// screen pixels.
void show_menu(int window, const rw::Point& click, int dx, int dy) {
  std::vector<rw::Menu_Item>& menu = pick_menu();
  if (menu.empty()) return;
  const rw::Rect r = rw::get_rect(window);
  const rw::Point at{r.left + click.x + dx, r.top + click.y + dy};
  rw::pop_up_menu(window, menu, &at);
}

}  // namespace

void mouse_zoom_pick(int window, const rw::Point& click) {
  vp.click_on_tic = true;
  float px = 0.0f, py = 0.0f;
  rw::point_to_portion(window, click, px, py);
  std::vector<rw::Menu_Item>& menu = pick_menu();
  if (!menu.empty()) rw::destroy_menu(menu);
  menu.clear();

  const Kind kind = kind_of_plot();
  if (kind == Kind::none) return;
  if (kind == Kind::reflections) {
    rw::Paint surface;
    int count = 0;
    affichage_hkl(surface, "click", count, px, py, menu);
    menu.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (count != 0 && vp.sup_file) show_menu(window, click, 0, 60);
    return;
  }

  const int p = kind == Kind::f2_plot || kind == Kind::x_only_crystal ? 1
                : kind == Kind::fitted_peaks                         ? 5
                : kind == Kind::indexed_list                         ? vp.num_file_on_screen
                                                                     : vp.special_pat;
  const bool test_y = kind == Kind::f2_plot || kind == Kind::fitted_peaks || kind == Kind::point_texts;
  const int t = vp.Npat + 1;
  const bool room = vp.sup_file && slot(t);
  const int limit = point_limit();
  Indexed_Pick indexed(p, limit);
  int picked = 0;
  for (int i = 1; i <= points(p); ++i) {
    float x = 0.0f, y = 0.0f;
    get_coord_pixel("X", vp.X(i, p), x);
    if (!(std::fabs(px - x) < vp.Critere_x)) continue;
    if (test_y) {
      get_coord_pixel("Y", vp.Y(i, p), y);
      if (!(std::fabs(py - y) < vp.critere_y)) continue;
    }
    const int k = ++picked;
    const std::string line = buffer(info_line(kind, i, p));
    if (kind == Kind::fitted_peaks) affichage_info_reflexions_xrf(line);
    else affichage_info_reflexions(line);
    menu.resize(static_cast<std::size_t>(k));
    rw::set_menu_item(menu[tlvr::zero_based(k)], trimmed(line));
    if (kind == Kind::indexed_list) {
      indexed.picked(i);
      continue;
    }
    if (!room || k > limit) continue;
    vp.sup = 1;
    vp.X(k, t) = vp.X(i, p);
    vp.Y(k, t) = vp.Y(i, p);
    temporary_features(kind, t);
  }
  if (!room) return;
  const bool crystal = kind == Kind::f2_plot || kind == Kind::x_only_crystal;
  if (crystal) vp.selected_tics_file = t;
  vp.nombre_de_points(t) = std::min(kind == Kind::indexed_list ? indexed.appended : picked, limit);
  vp.trace_pattern(t) = true;
  vp.data_file(t).name = kind == Kind::point_texts ? "selected_point" : "selected_(hkl)";
  if (picked == 0) return;
  vp.hkl_buttons = false;
  modif_toolbar("hkl");
  if (crystal) {
    dessin();
  } else if (rw::window_exists(main_window())) {
    vp.first_file = 1;
    vp.last_file = vp.Npat + vp.sup;
    vp.step_file = 1;
    rw::Paint surface;
    rw::restart_autopaint(main_window(), surface);
    trace_des_points(surface);
    rw::end_autopaint(surface);
  }
  show_menu(window, click, 10, 0);
}

}  // namespace vantor
