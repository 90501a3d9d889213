// Screen drawing of the patterns.
#include "screen_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "peak_measures.h"
#include "small_routines.h"
#include "text_documents.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "pattern_shifts.h"
#include "run_boxes.h"
#include "x_space.h"
#include "vantor_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_params.h"

namespace vantor {

// The number of patterns to draw, counting the extra one a selection adds through sup, and held
// within the pattern table.
int last_pattern() { return std::clamp(vp.Npat + vp.sup, 0, vp.MaxCourbes); }

// The stored count held to the rows of X, so that loops from 1 to points_of(p) stay inside the
// arrays.
int points_of(int p) { return std::clamp(vp.nombre_de_points(p), 0, vp.X.rows()); }

namespace {

// A value the drawing can use: not a NaN nor an infinity.
bool finite(float v) { return std::isfinite(v); }

// The drawing order.
std::vector<int> drawing_order() {
  // Runs upwards or downwards by the sign of step_file. Patterns drawn later cover earlier ones,
  // so this order decides what lies on top.
  std::vector<int> order;
  if (vp.step_file >= 0)
    for (int p = vp.first_file; p <= vp.last_file; ++p) order.push_back(p);
  else
    for (int p = vp.first_file; p >= vp.last_file; --p) order.push_back(p);
  // Callers index the pattern arrays with these numbers untested. The result may be empty, which
  // they check before using front or back.
  std::erase_if(order, [](int p) { return p < 1 || p > vp.MaxCourbes; });
  return order;
}

// A brush of a colour, made once.
int brush_of(int colour) {
  // The map lives as long as the program and its brushes are shared by all drawing here, so a
  // brush obtained from it must not be destroyed. A redraw with thousands of filled markers
  // creates one brush a colour.
  static std::map<int, int> brushes;
  auto it = brushes.find(colour);
  if (it != brushes.end()) return it->second;
  const int b = rw::create_brush(colour);
  brushes[colour] = b;
  return b;
}

// A pen width given in fractions of the surface's width, in whole pixels of
// the surface (at least one).
int pen_pixels(const rw::Paint& surface, float fraction) {
  // Used for surfaces that are no window and for windows without a width. A fraction of 0.001
  // gives 0.8, rounded to 1 pixel, at this width and 1.6, rounded to 2, on a window of 1600.
  int width = 800;
  if (surface.kind == rw::PaintWindow) {
    const rw::Rect r = rw::get_rect(surface.handle);
    if (r.right > r.left) width = r.right - r.left;
  }
  return std::max(1, static_cast<int>(std::lround(fraction * static_cast<float>(width))));
}

// An XND profile counts just when its reflections were read; without them get_plot_features treats
// it together with Debvin.
bool profile_engine_like() {
  return vp.prof_fit_type.Pradex || vp.prof_fit_type.Rietan2000 || vp.prof_fit_type.JANA2000_2006 ||
         vp.prof_fit_type.CIF || (vp.prof_fit_type.XND && vp.XND_hkl_exist);
}

// Maps point i of pattern p; false when it is not drawn (outside the frame
// in X, or not finite). The y is clamped into the frame.
bool map_point(int i, int p, float& x, float& y) {
  const float vx = vp.X(i, p), vy = vp.Y(i, p);
  if (!finite(vx) || !finite(vy)) return false;
  x = window_x(vx);
  // Written as a negated test so that a NaN left by a degenerate scale fails it as well.
  if (!(x >= vp.cadre.gauche && x <= vp.cadre.droite)) return false;
  // A point above or below the range lands on the frame edge instead of being dropped, so a curve
  // leaving the range runs along the edge. haut is the smaller value, as window y grows downwards.
  y = std::clamp(window_y(vy), vp.cadre.haut, vp.cadre.bas);
  return true;
}

bool excluded_point(int i, int p) {
  // Spares the call for each point of plots without excluded regions.
  if (vp.nombre_de_regions_exclues <= 0) return false;
  bool excluded = false;
  test_zone_exclue(i, p, excluded);
  return excluded;
}

// The pen of a point when excluded regions exist: the pattern colour, the
// background colour (excluded and hidden) or the excluded-region colour.
int excluded_pen_colour(bool excluded, int pattern, bool profile_exceptions) {
  if (!excluded) return vp.current_color;
  // Hidden points are not skipped: they are drawn in the background colour, which keeps a line
  // connected without showing it.
  if (!vp.plot_in_excluded_regions) return vp.back_plot_color;
  // For these profiles the points of excluded regions stay hidden even when such regions are
  // plotted; for a CIF profile this holds for pattern 3 alone.
  if (profile_exceptions && (vp.prof_fit_type.Pradex || vp.prof_fit_type.JANA2000_2006 ||
                             vp.prof_fit_type.Rietan2000 || (vp.prof_fit_type.CIF && pattern == 3)))
    return vp.back_plot_color;
  return vp.excluded_region_color;
}

// The pixel columns the frame spans on the surface: at least as many as on
// the whole screen, so that a plot drawn for a small window keeps a few
// points per column when the window grows (its drawing is replayed, not
// made again); a bitmap gets a generous count of its own.
int frame_columns(const rw::Paint& s) {
  int width = std::max(1, tlvr::gui_kit::WInfoScreen(tlvr::gui_kit::ScreenWidth));
  if (s.kind == rw::PaintWindow) {
    const rw::Rect r = rw::get_rect(s.handle);
    width = std::max(width, r.right - r.left);
  } else {
    width = std::max(width, 4096);
  }
  // Window coordinates are fractions of the surface, so the frame width times the pixel width
  // gives the columns: 0.8 on a 1920 pixel screen gives 1536. The floor of 0.01 keeps a collapsed
  // frame from giving none.
  const float frame = std::max(vp.cadre.droite - vp.cadre.gauche, 0.01f);
  return std::max(1, static_cast<int>(std::lround(frame * static_cast<float>(width))));
}

// A drawn point of a pattern: its number, where it lies in the window and
// whether it stands in an excluded region.
struct Drawn_Point {
  // Counts from 1; flush relies on 0 never being the number of a point.
  int i = 0;
  float x = 0.0f, y = 0.0f;
  bool excluded = false;
};

// The points of a pattern drawn as a line or as sticks, thinned to at most
// four a pixel column when there are many more: the first and last points
// of the column and its lowest and highest ones, in their order, so that no
// peak and no dip is lost and the line joins the columns as before. Points
// of a column that cross into or out of an excluded region start a new
// group, so that each keeps its colour. Patterns of a few points a column
// are drawn whole.
class Column_Thinning {
 public:
  // Thinning starts above four points a column: with 1536 columns a pattern of 6144 points is
  // drawn whole and one of 6145 is thinned. Passing 0 points switches it off.
  Column_Thinning(const rw::Paint& s, int points, std::function<void(const Drawn_Point&)> draw)
      : columns_(frame_columns(s)), thin_(points > 4 * columns_), draw_(std::move(draw)) {}
  // Draws the last column, which no following point would push out. The surface and the variables
  // captured by the drawing function must therefore outlive the object.
  ~Column_Thinning() { flush(); }
  // A copy would draw its pending column a second time on destruction.
  Column_Thinning(const Column_Thinning&) = delete;
  Column_Thinning& operator=(const Column_Thinning&) = delete;

  void add(const Drawn_Point& d) {
    if (!thin_) return draw_(d);
    const float frame = std::max(vp.cadre.droite - vp.cadre.gauche, 1.0e-6f);
    const int column = static_cast<int>(std::floor((d.x - vp.cadre.gauche) / frame * static_cast<float>(columns_)));
    // A group shares one excluded flag, so comparing with its first point is enough.
    if (count_ > 0 && (column != column_ || d.excluded != group_[0].excluded)) flush();
    if (count_ == 0) {
      column_ = column;
      // The first point of a column plays the four roles until others replace it.
      group_[0] = group_[1] = group_[2] = group_[3] = d;  // first, lowest, highest, last
      count_ = 1;
      return;
    }
    // Window y grows downwards: the highest point has the smallest y.
    if (d.y > group_[1].y) group_[1] = d;
    if (d.y < group_[2].y) group_[2] = d;
    // The newest point is the last one so far, so the line leaves the column where the data do.
    group_[3] = d;
    ++count_;
  }

 private:
  void flush() {
    if (count_ == 0) return;
    // Sorting by point number restores the order of the data, and repeats are dropped. For points
    // 11 to 15 with the highest at 11 and the lowest at 13, the roles 11, 13, 11, 15 are drawn as
    // 11, 13, 15.
    std::array<Drawn_Point, 4> kept = group_;
    std::sort(kept.begin(), kept.end(), [](const Drawn_Point& a, const Drawn_Point& b) { return a.i < b.i; });
    int last = 0;
    for (const Drawn_Point& d : kept) {
      if (d.i == last) continue;
      draw_(d);
      last = d.i;
    }
    count_ = 0;
  }
  // Declared before thin_, whose initialiser reads it: members are initialised in the order of
  // their declaration.
  int columns_;
  bool thin_;
  std::function<void(const Drawn_Point&)> draw_;
  std::array<Drawn_Point, 4> group_{};
  int count_ = 0, column_ = 0;
};

// Joins the mapped points of pattern p in the current colour, style and width, which
// get_plot_features must have set for p.
void draw_lines(rw::Paint& s, int p) {
  const int style = vp.current_style;
  const int pen_style = style == 2 ? rw::PS_DASH : style == 3 ? rw::PS_DOT : rw::PS_SOLID;
  rw::new_pen(s, vp.current_color, pen_style, vp.current_pen_width);
  const bool regions = vp.nombre_de_regions_exclues > 0;
  bool previous_excluded = false;
  bool started = false;
  float px = 0.0f, py = 0.0f;
  const bool engine_profile = vp.prof_fit_type.Pradex || (vp.prof_fit_type.JANA2000_2006 && p == 3);
  const int n = points_of(p);
  {
    Column_Thinning line(s, n, [&](const Drawn_Point& d) {
      if (regions) {
        // The pen is renewed unless the previous point was excluded, so both segments that touch
        // an excluded point take its colour. For normal, excluded, normal, normal, the segments
        // into and out of the excluded point have the excluded pen and the last one the pattern
        // pen.
        if (!previous_excluded)
          rw::new_pen(s, excluded_pen_colour(d.excluded, p, true), rw::PS_SOLID, vp.current_pen_width);
        previous_excluded = d.excluded;
      }
      if (started) rw::draw_line(s, px, py, d.x, d.y);
      else rw::draw_line(s, d.x, d.y);
      started = true;
      px = d.x;
      py = d.y;
    });
    for (int i = 1; i <= n; ++i) {
      // A point outside the frame is skipped without breaking the line: its neighbours are joined
      // directly.
      Drawn_Point d{i};
      if (!map_point(i, p, d.x, d.y)) continue;
      d.excluded = regions && excluded_point(i, p);
      line.add(d);
      // Recorded in the loop, not in the drawing function, so points left out by the thinning
      // count too. trace_zero_difference later draws its line between these two numbers, which
      // dessin has set to 0 before the redraw.
      if (engine_profile) {
        if (vp.premier_point == 0) vp.premier_point = i;
        vp.dernier_point = i;
      }
    }
  }
}

// A vertical line from the bottom of the frame to each point kept. Thinning loses no peak, as the
// highest point of a column is among those kept.
void draw_sticks(rw::Paint& s, int p) {
  rw::new_pen(s, vp.current_color, rw::PS_SOLID, vp.current_pen_width);
  const bool regions = vp.nombre_de_regions_exclues > 0;
  bool previous_excluded = false;
  const int n = points_of(p);
  // Declared after previous_excluded, which its drawing function still changes when the destructor
  // draws the last column.
  Column_Thinning sticks(s, n, [&](const Drawn_Point& d) {
    if (regions) {
      if (!previous_excluded) rw::new_pen(s, excluded_pen_colour(d.excluded, p, false), rw::PS_SOLID, vp.current_pen_width);
      previous_excluded = d.excluded;
    }
    rw::draw_line(s, d.x, vp.cadre.bas, d.x, d.y);
  });
  for (int i = 1; i <= n; ++i) {
    Drawn_Point d{i};
    if (!map_point(i, p, d.x, d.y)) continue;
    d.excluded = regions && excluded_point(i, p);
    sticks.add(d);
  }
}

void draw_markers(rw::Paint& s, int p) {
  rw::new_pen(s, vp.current_color, rw::PS_SOLID, vp.current_pen_width);
  // Colours by phase apply to the reflection marks, pattern 4, of these two profiles.
  const bool colored = p == 4 && vp.colored_tics && (vp.prof_fit_type.Pradex || vp.prof_fit_type.JANA2000_2006);
  const auto mark = [&](const Drawn_Point& d) {
    int colour = vp.current_color;
    if (d.excluded) colour = vp.plot_in_excluded_regions ? vp.excluded_region_color : vp.back_plot_color;
    // Comes after the excluded colours and overrides them. The phase number serves as a pattern
    // number: a reflection of phase 2 takes the colour of pattern 2. Without a valid phase the
    // colour chosen before stays.
    if (colored && d.i <= vp.H_ref.size()) {
      const int phase = vp.H_ref(d.i).i_phase;
      if (phase >= 1 && phase <= vp.pattern.size()) colour = vp.pattern(phase).color;
    }
    rw::new_pen(s, colour, rw::PS_SOLID, vp.current_pen_width);
    // trace_symbole takes its position from vp, not from its arguments, so both must be set before
    // the call.
    vp.pixel_X = d.x;
    vp.pixel_Y = d.y;
    trace_symbole(s, vp.current_type, vp.current_size, colour);
  };
  // The reflection marks of a profile are each a reflection (their rows the
  // phases): every one is drawn. A pattern's markers are thinned as its line.
  const bool reflections = p == 4 && (vp.file_type.RIETVELD || profile_engine_like());
  const int n = points_of(p);
  // A count of 0 switches the thinning off for reflection marks.
  Column_Thinning markers(s, reflections ? 0 : n, mark);
  for (int i = 1; i <= n; ++i) {
    Drawn_Point d{i};
    if (!map_point(i, p, d.x, d.y)) continue;
    d.excluded = excluded_point(i, p);
    markers.add(d);
  }
}

void draw_error_bars(rw::Paint& s) {
  std::vector<int> patterns;
  const std::vector<int> order = drawing_order();
  // With sigma_arrays each pattern has its own column of sigmas. Otherwise there is a single
  // column, applied to the pattern drawn last and so lying on top.
  if (vp.sigma_arrays) patterns = order;
  else if (!order.empty()) patterns = {order.back()};
  for (int p : patterns) {
    if (!vp.trace_pattern(p) || !vp.sigma(p)) continue;
    const int column = vp.sigma_arrays ? p : 1;
    if (column > vp.sigY.columns()) continue;
    // Taken from vp.pattern directly, because after trace_des_points the current features are
    // those of whichever pattern came last.
    vp.current_color = vp.pattern(p).color;
    vp.current_pen_width = vp.pattern(p).pen_width;
    rw::new_pen(s, vp.current_color, rw::PS_SOLID, vp.current_pen_width);
    const bool regions = vp.nombre_de_regions_exclues > 0;
    bool previous_excluded = false;
    for (int i = 1; i <= points_of(p) && i <= vp.sigY.rows(); ++i) {
      if (regions) {
        const bool excluded = excluded_point(i, p);
        if (!previous_excluded)
          rw::new_pen(s, excluded_pen_colour(excluded, p, true), rw::PS_SOLID, vp.current_pen_width);
        previous_excluded = excluded;
      }
      float x = 0.0f, y = 0.0f;
      // A bar needs a drawable point and a finite sigma; a failure of either skips this bar alone.
      if (!map_point(i, p, x, y) || !finite(vp.sigY(i, column))) continue;
      vp.pixel_X = x;
      vp.pixel_Y = y;
      // The sigma is scaled from data units to window units without an offset, being a length: 50
      // at 0.00008 a unit gives half a bar of 0.004.
      plot_error_bar(s, vp.sigY(i, column) * vp.coef_gr_Y);
    }
  }
}

}  // namespace

// Puts first_X on the left edge of the frame, without clamping. With the frame from 0.1 to 0.9 and
// a range of 10 to 90 the scale is 0.01, and x = 50 falls at 0.1 + 40 x 0.01 = 0.5.
float window_x(float x) { return vp.cadre.gauche + (x - vp.first_X) * vp.coef_gr_X; }
// Subtracted from the bottom edge, since window y grows downwards: first_y lies on the bottom and
// larger values have smaller window y.
float window_y(float y) { return vp.cadre.bas - (y - vp.first_y) * vp.coef_gr_Y; }

// Fills the current_ fields (file, colour, marker, size, style, pen width) for pattern i. The
// draw_ functions read these and not the pattern, so this has to run before them for each pattern.
void get_plot_features(int i) {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  const Pattern_Features_Type* f = nullptr;
  // The fixed features of profile, XRF and MIC patterns apply in positive drawing order only. The
  // first matching kind wins; a pattern number beyond its limit falls through to the general
  // features below.
  if (vp.step_file > 0) {
    if (profile_engine_like() && i <= 4) {
      vp.current_file = vp.PRF_reduit;
      f = &vp.PRF_pattern(i);
    } else if ((k.Debvin || (k.XND && !vp.XND_hkl_exist)) && i <= 3) {
      vp.current_file = vp.PRF_reduit;
      f = &vp.PRF_pattern(i);
    } else if (vp.file_type.XRF && i <= 5) {
      vp.current_file = vp.fichier_reduit;
      f = &vp.XRF_pattern(i);
    } else if (vp.file_type.MIC && !vp.plot_linear_fit) {
      get_name_directory(vp.data_file(i).name, vp.current_file, vp.data_directory);
      f = &vp.MIC_pattern(i);
    }
  }
  if (f) {
    vp.current_color = f->color;
    vp.current_type = f->marker;
    vp.current_size = f->size;
    vp.current_style = f->style;
    vp.current_pen_width = f->pen_width;
    return;
  }
  if (!vp.file_type.RAW && !vp.fichier_pgf) {
    std::string directory;
    get_name_directory(vp.data_file(i).name, vp.current_file, directory);
    // A file name without a directory leaves data_directory as it was.
    if (!directory.empty()) vp.data_directory = directory;
  }
  Pattern_Features_Type g = vp.pattern(i);
  // Without a selected point, a feature that has not been modified comes from set_pattern. With
  // one, the pattern's own features are used, which lets the mark keep what mark_reflection
  // stored.
  if (vp.sup == 0) {
    const Pattern_Features_Type& s = vp.set_pattern(i);
    if (!vp.modif_pattern_marker) g.marker = s.marker, g.size = s.size;
    if (!vp.modif_pattern_color) g.color = s.color;
    if (!vp.modif_pattern_style) g.style = s.style;
    if (!vp.modif_pattern_pen_width) g.pen_width = s.pen_width;
  }
  vp.current_color = g.color;
  vp.current_type = g.marker;
  vp.current_size = g.size;
  vp.current_style = g.style;
  vp.current_pen_width = g.pen_width;
}

// Finds the data limits of each traced pattern and of the whole plot, then derives the zoom from
// them. dessin calls it when neither zoom nor focus is active, after the drawing order is set.
void calcul_extrema() {
  // Reversed bounds, so that the first finite value replaces both. Bounds still reversed after the
  // loop mean that nothing was found.
  vp.Xmini = vp.Ymini = 1.0e9f;
  vp.Xmaxi = vp.Ymaxi = -1.0e9f;
  for (int p : drawing_order()) {
    vp.Xmin(p) = vp.Ymin(p) = 1.0e9f;
    vp.Xmax(p) = vp.Ymax(p) = -1.0e9f;
    if (!vp.trace_pattern(p)) continue;
    for (int i = 1; i <= points_of(p); ++i) {
      // Points hidden by excluded regions must not stretch the range; once such regions are
      // plotted they count.
      if (!vp.plot_in_excluded_regions && excluded_point(i, p)) continue;
      const float x = static_cast<float>(vp.X(i, p)), y = static_cast<float>(vp.Y(i, p));
      if (!finite(x) || !finite(y)) continue;
      vp.Xmin(p) = std::min(vp.Xmin(p), x);
      vp.Xmax(p) = std::max(vp.Xmax(p), x);
      vp.Ymin(p) = std::min(vp.Ymin(p), y);
      vp.Ymax(p) = std::max(vp.Ymax(p), y);
    }
    // A pattern without a usable point keeps its reversed bounds and does not enter the overall
    // ones.
    if (vp.Xmax(p) < vp.Xmin(p)) continue;
    vp.Xmini = std::min(vp.Xmini, vp.Xmin(p));
    vp.Xmaxi = std::max(vp.Xmaxi, vp.Xmax(p));
    vp.Ymini = std::min(vp.Ymini, vp.Ymin(p));
    vp.Ymaxi = std::max(vp.Ymaxi, vp.Ymax(p));
  }
  // No usable point in the whole plot: a fixed range gives the frame something to graduate.
  if (vp.Xmaxi < vp.Xmini) {
    vp.Xmini = -10.0f;
    vp.Xmaxi = 130.0f;
  }
  if (vp.Ymaxi < vp.Ymini) {
    vp.Ymini = 0.0f;
    vp.Ymaxi = 1.0f;
  }
  // With fichier_jzx set, the zoom already held in vp is kept.
  if (!vp.fichier_jzx) {
    vp.zoom_Xmin = vp.Xmini;
    vp.zoom_Xmax = vp.Xmaxi;
    vp.zoom_Ymin = vp.Ymini;
    vp.zoom_Ymax = vp.Ymaxi;
    if (vp.PX_Xtal && vp.F2calc_F2obs_plot) {
      // Both axes get the same range, which makes the line of equal values the diagonal of the
      // frame. X from 0 to 900 and Y from 10 to 1000 give 0 to 1000 on both.
      const float lo = std::min(vp.Xmini, vp.Ymini), hi = std::max(vp.Xmaxi, vp.Ymaxi);
      vp.zoom_Xmin = vp.zoom_Ymin = lo;
      vp.zoom_Xmax = vp.zoom_Ymax = hi;
    }
  }
  test_min_max(vp.zoom_Xmin, vp.zoom_Xmax, vp.zoom_Ymin, vp.zoom_Ymax);
  test_min_max(vp.Xmini, vp.Xmaxi, vp.Ymini, vp.Ymaxi);
  // A reversed user zoom stands for one not chosen yet. It is filled in from the zoom, and a later
  // redraw leaves it alone.
  if (vp.user_zoom_xmax < vp.user_zoom_xmin) {
    vp.user_zoom_xmin = vp.zoom_Xmin;
    vp.user_zoom_xmax = vp.zoom_Xmax;
    vp.user_zoom_ymin = vp.zoom_Ymin;
    vp.user_zoom_ymax = vp.zoom_Ymax;
  }
  if (vp.user_zoom_ymax < vp.user_zoom_ymin) {
    vp.user_zoom_ymin = vp.zoom_Ymin;
    vp.user_zoom_ymax = vp.zoom_Ymax;
  }
  if (vp.trace_sigma) {
    // The largest sigma among the traced patterns; dessin widens the Y range by it to make room
    // for the bars.
    vp.max_sigY = -1.0e9f;
    for (int p : drawing_order()) {
      if (!vp.trace_pattern(p)) continue;
      const int column = vp.sigma_arrays ? p : 1;
      if (column > vp.sigY.columns()) continue;
      for (int i = 1; i <= points_of(p) && i <= vp.sigY.rows(); ++i)
        if (finite(vp.sigY(i, column))) vp.max_sigY = std::max(vp.max_sigY, static_cast<float>(vp.sigY(i, column)));
    }
  }
}

// Fits the Y zoom to the traced points lying strictly between the X zoom limits. When no point
// lies there the bounds stay reversed, at 1.0e9 and -1.0e9.
void calcul_yextrema_range() {
  vp.zoom_Ymin = 1.0e9f;
  vp.zoom_Ymax = -1.0e9f;
  for (int p : drawing_order()) {
    if (!vp.trace_pattern(p)) continue;
    for (int i = 1; i <= points_of(p); ++i) {
      const float x = static_cast<float>(vp.X(i, p)), y = static_cast<float>(vp.Y(i, p));
      if (!finite(x) || !finite(y) || !(x > vp.zoom_Xmin && x < vp.zoom_Xmax)) continue;
      vp.zoom_Ymin = std::min(vp.zoom_Ymin, y);
      vp.zoom_Ymax = std::max(vp.zoom_Ymax, y);
    }
  }
}

// The full redraw. It fixes the drawing order, the data range and the frame, lets new_graduations
// derive the scales, and then paints through plot_patterns. The order matters: the scales need the
// final frame width, and mapping a point needs the scales.
void dessin() {
  Vantor_Params& v = vp;
  const int n = last_pattern();
  // In positive order pattern 1 is drawn first and lies at the back. The sign of step_file also
  // tells get_plot_features whether the fixed features apply.
  if (v.plot_in_positive_order) v.first_file = 1, v.last_file = n, v.step_file = 1;
  else v.first_file = n, v.last_file = 1, v.step_file = -1;
  // Under zoom or focus the ranges are kept as they stand; otherwise they are computed afresh from
  // the data.
  if (!v.zoom && !v.focus) {
    calcul_extrema();
    if (!v.Lecture_ok || n == 0) return;
    if (v.powder_toolbar_enabled) modif_powder_toolbar();
    if (v.file_type.MIC) {
      v.Xmini = v.Ymini = v.zoom_Xmin = v.zoom_Ymin = v.user_zoom_xmin = v.user_zoom_ymin = 0.0f;
    } else if (v.file_type.PXSEQ_SEQ || v.file_type.PXSEQ_hkl || v.file_type.PXSEQ_dist || v.file_type.PXSEQ_mic) {
      // Ten percent of margin on each side, the second taken from the range already widened: 0 to
      // 10 becomes -1, then 10 + 0.1 x 11 = 11.1.
      v.Xmini -= 0.1f * (v.Xmaxi - v.Xmini);
      v.Xmaxi += 0.1f * (v.Xmaxi - v.Xmini);
      v.zoom_Xmin = v.user_zoom_xmin = v.Xmini;
      v.zoom_Xmax = v.user_zoom_xmax = v.Xmaxi;
    }
    if (v.trace_sigma) {
      // Room for the longest error bar first, then the margin. With Y from 0 to 100 and a largest
      // sigma of 10: -10 to 110, then -22, then 110 + 0.1 x 132 = 123.2.
      v.Ymini -= v.max_sigY;
      v.Ymaxi += v.max_sigY;
      v.Ymini -= 0.1f * (v.Ymaxi - v.Ymini);
      v.Ymaxi += 0.1f * (v.Ymaxi - v.Ymini);
      v.zoom_Ymin = v.user_zoom_ymin = v.Ymini;
      v.zoom_Ymax = v.user_zoom_ymax = v.Ymaxi;
    }
  } else {
    if (n == 0) return;
    if (!v.powder_toolbar_enabled) modif_powder_toolbar();
  }
  if (v.multi_pattern || v.multi_prf_in_folder) {
    v.PRF_buttons = false;
    modif_toolbar("prf");
  }
  if (v.file_type.Dhf5) {
    v.hkl_buttons = false;
    modif_toolbar("hkl");
    if (rw::Menu_Item* e = menu_entry(220)) rw::update_menu_item(*e, rw::MF_ENABLED);
  }
  if (v.data_single_crystal) set_single_crystal_toolbar();
  // A narrower frame for the plot of calculated against observed values; largeur_tmp holds the
  // usual width, so it returns with the next other plot.
  v.cadre.largeur = (v.PX_Xtal && v.F2calc_F2obs_plot) ? 0.5f : v.cadre.largeur_tmp;
  // The frame is centred on 0.5: a width of 0.8 runs from 0.1 to 0.9.
  v.cadre.gauche = 0.5f - 0.5f * v.cadre.largeur;
  v.cadre.droite = 0.5f + 0.5f * v.cadre.largeur;
  v.Critere_x = 0.005f * v.cadre.largeur;
  v.critere_y = 0.01f * v.cadre.hauteur;
  new_graduations();
  v.delta_x = v.zoom_Xmax - v.zoom_Xmin;
  v.delta_y = v.zoom_Ymax - v.zoom_Ymin;
  // A negative range stands for one not recorded yet. Later zooms leave it unchanged, and
  // plot_3d_options takes its default shifts from it.
  if (v.X_range < 0.0f) v.X_range = v.delta_x;
  if (v.Y_range < 0.0f) v.Y_range = v.delta_y;
  // After new_graduations, because the list is cut to first_X and last_X.
  if (v.liste_hkl_window != 0 && rw::window_exists(v.liste_hkl_window)) liste_hkl();
  // These flags restrict trace_des_points to a few patterns; left set, a full redraw would lose
  // the others.
  v.click_on_tic = v.click_on_background_point = false;
  // The zero line spans the difference curve of this redraw alone.
  v.premier_point = v.dernier_point = 0;
  // The ranges, scales and lists above are brought up to date even when there is no window to
  // paint in.
  const int window = menu_module().fenetre_principale;
  if (!rw::window_exists(window)) return;
  rw::Paint ups;
  rw::start_autopaint(window, ups);
  plot_patterns(ups);
  // The cursor and the mouse routine of the mode.
  bind_mouse_routine(window);
  rw::end_autopaint(ups);
}

// Paints from back to front: background, patterns, frame, lines, legends, labels. It takes any
// surface, and the scales and the drawing order must already be in vp.
void plot_patterns(rw::Paint& s) {
  Vantor_Params& v = vp;
  rw::new_pen(s, v.back_plot_color);
  rw::select_brush(s, brush_of(v.back_plot_color));
  rw::draw_rectangle(s, v.cadre.gauche, v.cadre.haut, v.cadre.droite, v.cadre.bas);
  trace_des_points(s);
  rw::select_brush(s, 0);
  // After the points, so that the frame and its graduations are not covered by curves clamped to
  // its edges.
  new_trace_cadre(s);
  if (v.PX_Xtal && v.F2calc_F2obs_plot && v.plot_equiF2_line) {
    rw::new_pen(s, rw::rgb(255, 0, 0), rw::PS_SOLID, pen_pixels(s, 0.001f));
    // From the top right to the bottom left corner: with equal ranges on both axes these are the
    // points where X equals Y.
    rw::draw_line(s, v.cadre.droite, v.cadre.haut, v.cadre.gauche, v.cadre.bas);
  }
  // Needs the first and last points that draw_lines recorded during trace_des_points.
  if (v.plot_zero_difference) trace_zero_difference(s);
  if (v.draw_horiz_line) trace_ligne_horizontale(s);
  if (v.draw_vert_line) trace_ligne_verticale(s);
  display_legendes(s);
  if (v.nb_pattern_to_plot > 17) v.legend_filename.write = false;
  // Comes after the limit of 17 patterns and replaces its result: for these files the profile
  // legend's own switch decides.
  if (v.file_type.RIETVELD) v.legend_filename.write = v.legend_PRF_filename.write;
  if (v.legend_filename.write) display_file_name(s);
  // One switch set for the indices, a position or a d value is enough to write the labels, and the
  // same result enables or greys the menu entry.
  bool reflections = v.indices_hkl.write;
  for (int k = 1; k <= v.write_position_reflexion.size(); ++k)
    reflections = reflections || v.write_position_reflexion(k) || v.write_d_reflexion(k);
  if (reflections) display_reflexion_text(s);
  if (rw::Menu_Item* e = menu_entry(819)) rw::update_menu_item(*e, reflections ? rw::MF_ENABLED : rw::MF_GRAYED);
  if (v.centroide) calcul_centroide(s);
  close_reading_data_box();
}

void trace_des_points(rw::Paint& s) {
  Vantor_Params& v = vp;
  // Single crystal data are shown as points, not as a line. Markers the user has changed are kept,
  // the others become circles of size 2.5.
  if (v.step_file > 0 && v.PX_Xtal && !v.modif_pattern_style && v.sup == 0) {
    for (int k = 1; k <= 3 && k <= v.PRF_pattern.size(); ++k) {
      v.PRF_pattern(k).style = 0;
      if (!v.modif_pattern_marker) v.PRF_pattern(k).marker = 4, v.PRF_pattern(k).size = 2.5f;
    }
  }
  rw::select_brush(s, brush_of(v.back_plot_color));
  const bool profile = profile_engine_like();
  for (int p : drawing_order()) {
    if (!v.trace_pattern(p)) continue;
    // After a step through the reflections just pattern 4 and the selected mark are drawn again;
    // for single crystal data, the next line, the mark alone.
    if (v.click_on_tic && profile && p != 4 && p != v.selected_tics_file) continue;
    if (v.click_on_tic && v.PX_Xtal && p != v.selected_tics_file) continue;
    // A point picked with the mouse sits in the last pattern, so the others need no drawing.
    if ((v.click_on_background_point || v.click_on_point) && p != v.Npat) continue;
    get_plot_features(p);
    // The area under the curve is blanked before the curve itself is drawn, which hides the
    // patterns behind it but not its own line.
    if (!v.hidden_part) gestion_parties_cachees(s, p);
    // Styles 1 to 3 are lines, 4 is sticks, 5 a filled area, and 0 leaves the markers alone.
    // Markers come last and lie on top of the pattern's line.
    if (v.current_style >= 1 && v.current_style <= 3) draw_lines(s, p);
    if (v.current_style == 4) draw_sticks(s, p);
    if (v.current_style == 5) gestion_parties_cachees(s, p);
    if (std::fabs(v.current_size) > 1.0e-5f) draw_markers(s, p);
    // Zero means no extent recorded, which makes trace_zero_difference return at once.
    if (p == 3 && v.file_type.RIETVELD && !v.plot_zero_difference) v.premier_point = v.dernier_point = 0;
  }
  if (v.plot_3D_lines) trace_3dlines(s);
  if (v.trace_sigma) draw_error_bars(s);
}

// Joins the points of the same number across the patterns, in drawing order, which gives the
// stacked curves their depth lines.
void trace_3dlines(rw::Paint& s) {
  const std::vector<int> order = drawing_order();
  // A step of zero would keep the loop below on its first point for ever.
  if (order.empty() || vp.plot_3D_lines_step <= 0) return;
  rw::new_pen(s, vp.common_color, rw::PS_SOLID, vp.common_pen_width);
  const int last = std::clamp(vp.last_file, 1, vp.MaxCourbes);
  // The pattern in last_file sets the number of lines. A step of 10 joins points 1, 11, 21 and so
  // on.
  for (int i = 1; i <= points_of(last); i += vp.plot_3D_lines_step) {
    bool started = false;
    float px = 0.0f, py = 0.0f;
    for (int p : order) {
      // A pattern with fewer points is passed over, and the line goes straight on to the next one
      // that has the point.
      if (i > points_of(p)) continue;
      if (!vp.plot_in_excluded_regions && excluded_point(i, p)) continue;
      float x = 0.0f, y = 0.0f;
      if (!map_point(i, p, x, y)) continue;
      if (started) rw::draw_line(s, px, py, x, y);
      started = true;
      px = x, py = y;
    }
  }
}

void plot_3d_options(const std::string& sign) {
  Vantor_Params& v = vp;
  // The default shift is 1 percent of the recorded X range and 2 percent of the Y range, reversed
  // for "-". A shift typed in by the user is taken as it stands, with its own sign.
  if (!v.shift_X_input) v.shift_x = 0.01f * v.X_range * (sign == "-" ? -1.0f : 1.0f);
  if (!v.shift_Y_input) v.shift_y = 0.02f * v.Y_range * (sign == "-" ? -1.0f : 1.0f);
  // The totals add up over repeated calls, as shift_calc moves the data a little further each
  // time.
  v.total_shift_x += v.shift_x;
  v.total_shift_y += v.shift_y;
  for (int p = 1; p <= v.Npat && p <= v.MaxCourbes; ++p)
    v.pattern(p) = Pattern_Features_Type{v.plot_3D_color, v.plot_3D_marker, v.plot_3D_size, v.plot_3D_style,
                                         v.plot_3D_pen_width};
  if (std::fabs(v.shift_x) >= 1.0e-5f) shift_calc("X", v.shift_x);
  if (std::fabs(v.shift_y) >= 1.0e-5f) shift_calc("Y", v.shift_y);
  v.common_color = v.plot_3D_color;
  // Marks the features as modified, so that get_plot_features keeps the ones just stored instead
  // of those of set_pattern.
  v.modif_pattern_color = v.modif_pattern_marker = v.modif_pattern_style = v.modif_pattern_pen_width = true;
  v.hidden_part = sign != "-";
  v.legend_filename.write = false;
}

// ------------------------------------------------------------ plot primitives

void trace_symbole(rw::Paint& s, int marker, float size, int colour) {
  const float x = vp.pixel_X, y = vp.pixel_Y;
  // Half the height, in fractions of the surface; w is narrower in x. Size 2.5 gives h = 0.005 and
  // w = 0.004.
  const float h = 0.002f * size, w = 0.8f * h;
  // 1 is an upright cross, 2 a diagonal one, 3 both together, 4 and 5 circles, 6 and 7 squares, 8
  // a vertical tic. Another number draws nothing.
  switch (marker) {
    case 1:
      rw::draw_line(s, x, y - h, x, y + h);
      rw::draw_line(s, x - w, y, x + w, y);
      break;
    case 2:
      rw::draw_line(s, x - w, y - h, x + w, y + h);
      rw::draw_line(s, x - w, y + h, x + w, y - h);
      break;
    case 3:
      rw::draw_line(s, x, y - h, x, y + h);
      rw::draw_line(s, x - w, y, x + w, y);
      rw::draw_line(s, x - w, y - h, x + w, y + h);
      rw::draw_line(s, x - w, y + h, x + w, y - h);
      break;
    case 4: rw::draw_circle(s, x, y, h); break;
    case 5:
      // The open shapes 4 and 6 are filled with whatever brush is selected, so the background
      // brush has to be put back after a filled one.
      rw::select_brush(s, brush_of(colour));
      rw::draw_circle(s, x, y, h);
      rw::select_brush(s, brush_of(vp.back_plot_color));
      break;
    case 6: rw::draw_rectangle(s, x - h, y - h, x + h, y + h); break;
    case 7:
      rw::select_brush(s, brush_of(colour));
      rw::draw_rectangle(s, x - h, y - h, x + h, y + h);
      rw::select_brush(s, brush_of(vp.back_plot_color));
      break;
    // Twice the half-height in each direction: a reflection tic is 4 h long.
    case 8: rw::draw_line(s, x, y - 2.0f * h, x, y + 2.0f * h); break;
    default: break;
  }
}

// Centred on vp.pixel_X and pixel_Y, which the caller sets. The length is in window units, and the
// end caps have a fixed half-width whatever the scale.
void plot_error_bar(rw::Paint& s, float half_length) {
  const float x = vp.pixel_X, y = vp.pixel_Y, e = half_length;
  rw::draw_line(s, x, y - e, x, y + e);
  rw::draw_line(s, x - 0.005f, y + e, x + 0.005f, y + e);
  rw::draw_line(s, x - 0.005f, y - e, x + 0.005f, y - e);
}

// Draws the area below a curve: in the pattern colour for style 5, otherwise in the background
// colour to cover the patterns drawn before.
void gestion_parties_cachees(rw::Paint& s, int pattern) {
  int n = 0;
  const bool test = vp.nombre_de_regions_exclues > 0 && !vp.plot_in_excluded_regions;
  for (int i = 1; i <= points_of(pattern); ++i) {
    if (test && excluded_point(i, pattern)) continue;
    float x = 0.0f, y = 0.0f;
    if (map_point(i, pattern, x, y)) ++n;
  }
  // The other case relies on the background brush that trace_des_points has selected, and changes
  // just the outline pen.
  if (vp.current_style == 5) rw::select_brush(s, brush_of(vp.current_color));
  else rw::new_pen(s, vp.back_plot_color, rw::PS_SOLID, 1);
  plot_polygone(s, n, pattern);
  rw::select_brush(s, brush_of(vp.back_plot_color));
}

void plot_polygone(rw::Paint& s, int n, int pattern) {
  std::vector<float> xs, ys;
  // n serves to reserve space, with three more for the closing points; the points are selected
  // again here by the same tests as in the caller.
  xs.reserve(static_cast<std::size_t>(n) + 3);
  ys.reserve(static_cast<std::size_t>(n) + 3);
  const bool test = vp.nombre_de_regions_exclues > 0 && !vp.plot_in_excluded_regions;
  for (int i = 1; i <= points_of(pattern); ++i) {
    if (test && excluded_point(i, pattern)) continue;
    float x = 0.0f, y = 0.0f;
    if (!map_point(i, pattern, x, y)) continue;
    xs.push_back(x);
    ys.push_back(y);
  }
  if (xs.empty()) return;
  const float x_first = xs.front(), y_first = ys.front(), x_last = xs.back();
  // Closes the area along the bottom of the frame. For points (0.2, 0.5) and (0.4, 0.3) with the
  // bottom at 0.9 the additions are (0.4, 0.9), (0.2, 0.9) and (0.2, 0.5).
  xs.insert(xs.end(), {x_last, x_first, x_first});
  ys.insert(ys.end(), {vp.cadre.bas, vp.cadre.bas, y_first});
  rw::draw_polygon(s, xs, ys);
}

// Fills the area between points i1 to i2 of a curve and the background line, whose two ends stand
// in the slot after the last pattern. Returns without drawing if that slot does not hold both.
void filled_polygone(int pattern, int /*n*/, int i1, int i2) {
  const int background = vp.Npat + 1;
  if (background > vp.MaxCourbes || vp.nombre_de_points(background) < 2) return;
  std::vector<float> xs, ys;
  for (int i = std::max(1, i1); i <= std::min(i2, points_of(pattern)); ++i) {
    float x = 0.0f, y = 0.0f;
    if (!map_point(i, pattern, x, y)) continue;
    xs.push_back(x);
    ys.push_back(y);
  }
  if (xs.empty()) return;
  // The curve has been followed from i1 to i2, so the background is taken from its second point
  // back to its first; the other order would cross the outline.
  for (int k : {2, 1}) {
    xs.push_back(window_x(vp.X(k, background)));
    ys.push_back(window_y(vp.Y(k, background)));
  }
  xs.push_back(xs.front());
  ys.push_back(ys.front());
  const int window = menu_module().fenetre_principale;
  if (!rw::window_exists(window)) return;
  rw::Paint s;
  rw::restart_autopaint(window, s);
  rw::select_brush(s, brush_of(rw::rgb(192, 192, 192)));
  rw::draw_polygon(s, xs, ys);
  rw::select_brush(s, brush_of(vp.back_plot_color));
  rw::end_autopaint(s);
}

// With no regions defined the flag is left as the caller set it, so callers initialise it to
// false. Otherwise it is set either way.
void test_zone_exclue(int i, int pattern, bool& excluded) {
  if (vp.nombre_de_regions_exclues <= 0) return;
  const double x = vp.X(i, pattern);
  // The region count is held to the size of the limits array.
  const int regions = std::min(vp.nombre_de_regions_exclues, vp.ALOW.size());
  for (int k = 1; k <= regions; ++k)
    if (vp.ALOW(k) <= x && x <= vp.AHIGH(k)) {
      excluded = true;
      return;
    }
  excluded = false;
}

void trace_zero_difference(rw::Paint& s) {
  // Nothing was recorded for the difference curve in this redraw, or there is no third pattern.
  if (vp.premier_point < 1 || vp.dernier_point < 1 || vp.MaxCourbes < 3) return;
  // The same as window_y(-PRF_decalage_difference): a difference curve moved down by 200 has its
  // zero at Y = -200.
  const float y = vp.cadre.bas + (vp.first_y + vp.PRF_decalage_difference) * vp.coef_gr_Y;
  rw::new_pen(s, vp.PRF_pattern(3).color, rw::PS_SOLID, 1);
  rw::draw_line(s, window_x(vp.X(vp.premier_point, 3)), y, window_x(vp.X(vp.dernier_point, 3)), y);
}

void trace_ligne_horizontale(rw::Paint& s) {
  rw::new_pen(s, 0, rw::PS_SOLID, 1);
  const float y = window_y(vp.Y_line_value);
  rw::draw_line(s, vp.cadre.gauche, y, window_x(vp.last_X), y);
}

void trace_ligne_verticale(rw::Paint& s) {
  rw::new_pen(s, 0, rw::PS_SOLID, 1);
  const float x = window_x(vp.X_line_value);
  rw::draw_line(s, x, vp.cadre.bas, x, window_y(vp.last_y));
}

// ------------------------------------------------------------ frame and graduations

namespace {

// A range that cannot be graduated (empty, reversed or not finite) is opened
// as the display range check opens one.
void openable(double& lo, double& hi) {
  // A range that is not finite becomes 0 to 1. Callers divide by the range and take its logarithm,
  // so hi has to lie above lo on return.
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0.0, hi = 1.0;
  if (hi < lo) std::swap(lo, hi);
  if (std::fabs(hi - lo) < 1.0e-4) {
    // Around zero a proportional margin would stay empty, hence one unit on each side. Elsewhere
    // the ends move by 5 percent: 50 to 50 becomes 47.5 to 52.5, and -50 to -50 becomes -52.5 to
    // -47.5.
    if (lo > -1.0e-4 && hi < 1.0e-4) lo -= 1.0, hi += 1.0;
    else if (lo < 0.0) lo *= 1.05, hi *= 0.95;
    else lo *= 0.95, hi *= 1.05;
  }
  if (!(hi > lo)) hi = lo + 1.0;
}

void axis_graduations(bool automatic, bool auto_first, bool auto_last, float zoom_min_in, float zoom_max_in,
                      float& first_grad, float& last_grad, Grad_Record& grad, double& div, double& borne_inf,
                      double& borne_sup, float& first, float& last) {
  // Copies in double: the repairs made by openable do not reach the zoom stored in vp.
  double zoom_min = zoom_min_in, zoom_max = zoom_max_in;
  openable(zoom_min, zoom_max);
  // Fully automatic: step, count and both ends come from the range alone.
  if (automatic && auto_first && auto_last) {
    double lo = zoom_min, hi = zoom_max, step = 0.0, f = 0.0, l = 0.0;
    int n = 0;
    graduations_automatiques(lo, hi, step, n, f, l);
    div = step, grad.nb = n, borne_inf = f, borne_sup = l;
  } else if (automatic) {
    // An automatic number of intervals with a fixed first or last graduation
    // (only a plot file makes it): 5 fixed intervals, as the zoom dialog
    // sets them.
    double lo = zoom_min, hi = zoom_max, step = 0.0, f = auto_first ? zoom_min : first_grad, l = 0.0;
    int n = 0;
    new_graduations_automatiques(lo, hi, step, n, f, l);
    const double a = auto_first ? zoom_min : first_grad, b = auto_last ? zoom_max : last_grad;
    grad.nb = 5;
    div = (b - a) / 5.0, borne_inf = a, borne_sup = b;
  } else {
    // The chosen number of intervals is kept and the step follows from it: 0 to 100 with 4
    // intervals gives 25. At least one is needed, as it divides.
    if (grad.nb < 1) grad.nb = 1;
    const double a = auto_first ? zoom_min : first_grad, b = auto_last ? zoom_max : last_grad;
    div = (b - a) / static_cast<double>(grad.nb);
    borne_inf = a, borne_sup = b;
  }
  // An automatic end stretches the plotted range out to its graduation, while a fixed graduation
  // leaves the zoom limit as the edge.
  first = static_cast<float>(auto_first ? borne_inf : zoom_min);
  last = static_cast<float>(auto_last ? borne_sup : zoom_max);
  // If the result is empty in float or overflows, the repaired zoom is used, since new_graduations
  // divides by this range.
  if (!(last > first) || !finite(last - first))
    first = static_cast<float>(zoom_min), last = static_cast<float>(zoom_max);
}

}  // namespace

// Sets the graduations, the plotted range and the scales of both axes. It has to run again after a
// change of the zoom or of the frame size, or window_x and window_y map with stale scales.
void new_graduations() {
  Vantor_Params& v = vp;
  axis_graduations(v.grad_auto_X, v.auto_first_grad_X, v.auto_last_grad_X, v.zoom_Xmin, v.zoom_Xmax,
                   v.first_grad_X, v.last_grad_X, v.grad_X, v.div_x, v.borne_inf_x, v.borne_sup_x, v.first_X,
                   v.last_X);
  axis_graduations(v.grad_auto_Y, v.auto_first_grad_Y, v.auto_last_grad_Y, v.zoom_Ymin, v.zoom_Ymax,
                   v.first_grad_Y, v.last_grad_Y, v.grad_Y, v.div_y, v.borne_inf_y, v.borne_sup_y, v.first_y,
                   v.last_y);
  // Window units for one data unit; the ranges are not empty, as axis_graduations has checked
  // them.
  v.coef_gr_X = v.cadre.largeur / (v.last_X - v.first_X);
  v.coef_gr_Y = v.cadre.hauteur / (v.last_y - v.first_y);
}

// Chooses a step and limits on round numbers that enclose the range. For 13 to 87 a tenth of the
// range is 7.4, the power of ten is 10, the step 10, first 10, n 8 and last 90.
void graduations_automatiques(double& xmin, double& xmax, double& step, int& n, double& first, double& last) {
  openable(xmin, xmax);
  auto exponent = [&] { return static_cast<int>(std::lround(std::log10((xmax - xmin) * 0.1))); };
  double step0 = (xmax - xmin) * 0.1;
  int e = exponent();
  int k = 0;
  // Each pass multiplies the range by 10 and raises the exponent by one, so
  // the loop ends after at most a few dozen passes for any finite range.
  while (e < 1 && k < 60) {
    // Small ranges are worked on enlarged so that the exponent is at least 1. The range 0 to 1
    // passes twice, gets a step of 10 on 0 to 100, and is scaled back to a step of 0.1.
    ++k;
    xmin *= 10.0;
    xmax *= 10.0;
    step0 = (xmax - xmin) * 0.1;
    e = exponent();
  }
  const double p = std::pow(10.0, static_cast<double>(e));
  const double q = step0 / p;
  int m = static_cast<int>(q);
  // Rounds up to a whole multiple of the power of ten, except that a quotient whole to within eps
  // stays, so rounding noise does not enlarge the step.
  if (std::fabs(static_cast<double>(m) - q) > vp.eps) ++m;
  step = static_cast<double>(m) * p;
  // Rounded down to a multiple of the power of ten, so first does not lie above xmin.
  first = p * std::floor(xmin / p);
  n = 0;
  // A graduation within a billionth of a step of xmax reaches it (a power
  // of ten is no exact double: 3 x 1e37 x 10 falls a hair short of 3e38).
  while (first + static_cast<double>(n) * step < xmax - 1.0e-9 * step && n < 1000) ++n;
  last = first + static_cast<double>(n) * step;
  if (k > 0) {
    // The arguments are references and were scaled as well, so the range is brought back together
    // with the results.
    const double scale = std::pow(10.0, static_cast<double>(k));
    xmin /= scale, xmax /= scale, step /= scale, first /= scale, last /= scale;
  }
}

// Unlike graduations_automatiques this starts from the first graduation passed in and truncates
// the exponent, which gives finer steps: a range of 740 has a tenth of 74, exponent 1 and a step
// of 80, where rounding would give 100.
void new_graduations_automatiques(double& xmin, double& xmax, double& step, int& n, double& first, double& last) {
  openable(xmin, xmax);
  auto exponent = [&] { return static_cast<int>(std::trunc(std::log10((xmax - xmin) * 0.1))); };
  double step0 = (xmax - xmin) * 0.1;
  int e = exponent();
  int k = 0;
  while (e < 1 && k < 60) {
    ++k;
    // first is an input here and has to be scaled with the range.
    xmin *= 10.0, xmax *= 10.0, first *= 10.0;
    step0 = (xmax - xmin) * 0.1;
    e = exponent();
  }
  const double p = std::pow(10.0, static_cast<double>(e));
  const double q = step0 / p;
  int m = static_cast<int>(q);
  if (std::fabs(static_cast<double>(m) - q) > vp.eps) ++m;
  m = std::clamp(m, 1, 10);
  step = static_cast<double>(m) * p;
  n = 0;
  while (first + static_cast<double>(n) * step < xmax - 1.0e-9 * step && n < 1000) ++n;
  // Two intervals fewer than it takes to reach xmax: for 0 to 100 from 0 the step is 10, n goes
  // from 10 to 8 and last is 80.
  n = std::max(0, n - 2);
  last = first + static_cast<double>(n) * step;
  if (k > 0) {
    const double scale = std::pow(10.0, static_cast<double>(k));
    xmin /= scale, xmax /= scale, step /= scale, first /= scale, last /= scale;
  }
}

std::string graduation_label(double value, int decimals) {
  // The second character of the Fortran format tells an integer field from a decimal one.
  const std::string descriptor = format_ecriture(static_cast<float>(value), decimals);
  // A value beyond 32-bit integers, or too wide for the fixed form, is
  // labelled with a text that reads as it, never a wrapped integer or stars.
  if (descriptor[1] == 'I') {
    // Tested before the conversion to int, which could not hold the value.
    if (std::fabs(value) >= 2147483648.0) return wide_value_text(value);
    return adjustl(tlvr::fortran_io::fmt(descriptor, static_cast<int>(std::lround(value))));
  }
  const std::string label = adjustl(tlvr::fortran_io::fmt(descriptor, value));
  // Fortran fills a field that is too narrow with asterisks; finding one means the number did not
  // fit.
  return label.find('*') == std::string::npos ? label : wide_value_text(value);
}

// The largest number of decimals among graduations from to n, so that the labels of an axis share
// one format.
int axis_decimals(double first, double step, int from, int n, int max_decimals) {
  int d = 0;
  for (int i = from; i <= n; ++i)
    d = std::max(d, determ_format(static_cast<float>(first + static_cast<double>(i) * step), max_decimals));
  return d;
}

float graduation_position(int i, bool automatic_ends, float value, float zoom_min, float delta, float extent,
                          int nb) {
  // With both ends automatic the graduations divide the frame evenly, whatever the zoom: number 2
  // of 8 on an extent of 0.8 lies at 0.2. Otherwise the position follows from the value.
  if (automatic_ends) return static_cast<float>(i) * extent / static_cast<float>(std::max(1, nb));
  return (value - zoom_min) / delta * extent;
}

void new_trace_cadre(rw::Paint& s) {
  Vantor_Params& v = vp;
  const Frame_Record& c = v.cadre;
  rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.frame_line_thickness)));
  if (v.frame_line_thickness != 0) {
    if (v.X_line_up) rw::draw_line(s, c.gauche, c.haut, c.droite, c.haut);
    if (v.Y_line_right) rw::draw_line(s, c.droite, c.haut, c.droite, c.bas);
    if (v.X_line_down) rw::draw_line(s, c.droite, c.bas, c.gauche, c.bas);
    if (v.Y_line_left) rw::draw_line(s, c.gauche, c.bas, c.gauche, c.haut);
  }
  // The same limit of 1000 as in the automatic graduations, here also for counts that come from
  // elsewhere.
  const int nx = std::clamp(v.grad_X.nb, 0, 1000), ny = std::clamp(v.grad_Y.nb, 0, 1000);
  const bool auto_x = v.auto_first_grad_X && v.auto_last_grad_X;
  const bool auto_y = v.auto_first_grad_Y && v.auto_last_grad_Y;
  // Stands in for an empty range, which graduation_position would divide by.
  const float delta_x = std::fabs(v.delta_x) > 0.0f ? v.delta_x : 1.0f;
  const float delta_y = std::fabs(v.delta_y) > 0.0f ? v.delta_y : 1.0f;
  // X graduations.
  const int dx = axis_decimals(v.borne_inf_x, v.div_x, 0, nx, 4);
  rw::use_font(s, v.grad_X.font, 0.0f);
  // The distance between two graduations in window units; the minor tics divide it.
  const float d_x =
      graduation_position(1, auto_x, v.borne_inf_x + v.div_x, v.zoom_Xmin, delta_x, c.largeur, nx) -
      graduation_position(0, auto_x, v.borne_inf_x, v.zoom_Xmin, delta_x, c.largeur, nx);
  for (int i = 0; i <= nx; ++i) {
    // Computed from the index and not by repeated addition, so rounding errors do not pile up
    // along the axis.
    const double value = v.borne_inf_x + static_cast<double>(i) * v.div_x;
    const float x = c.gauche + graduation_position(i, auto_x, value, v.zoom_Xmin, delta_x, c.largeur, nx);
    if (v.major_X_tics.thickness != 0) {
      rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.major_X_tics.thickness)));
      const float l = 0.0025f * static_cast<float>(v.major_X_tics.length);
      // A grid line across the whole frame takes the place of the tics.
      if (v.grille_X) {
        rw::draw_line(s, x, c.bas, x, c.bas - c.hauteur);
      } else {
        if (v.X_line_down) rw::draw_line(s, x, c.bas, x, c.bas - l);
        // Tics point into the frame from both sides: upwards from the bottom line, downwards from
        // the top line.
        if (v.X_line_up) rw::draw_line(s, x, c.haut, x, c.haut + l);
      }
    }
    // The minor tics stand to the left of their graduation, so graduation 0 has none here; what
    // lies before it and after the last is left to draw_extra_minor_tics.
    if (v.X_tics_number > 1 && i != 0 && v.minor_X_tics.thickness != 0) {
      rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.minor_X_tics.thickness)));
      const float l = 0.0025f * static_cast<float>(v.minor_X_tics.length);
      // A division into 5 takes 4 minor tics, at fifths of the distance; the fifth would fall on
      // the graduation before.
      for (int j = 1; j < v.X_tics_number; ++j) {
        const float xm = x - static_cast<float>(j) * d_x / static_cast<float>(v.X_tics_number);
        if (v.X_line_down) rw::draw_line(s, xm, c.bas, xm, c.bas - l);
        if (v.X_line_up) rw::draw_line(s, xm, c.haut, xm, c.haut + l);
      }
    }
    if (v.grad_X.write) {
      const std::string label = graduation_label(value, dx);
      // Moved left by 0.005 a character, about half the width of the label, to centre it under the
      // graduation.
      rw::write_text(s, label, x - 0.005f * static_cast<float>(label.size()), c.bas + 0.02f, v.grad_X.color);
    }
  }
  if (v.X_tics_number > 1 && v.minor_X_tics.extra && v.minor_X_tics.thickness != 0)
    draw_extra_minor_tics(s, "x", d_x);
  // Y graduations.
  const int dy = axis_decimals(v.borne_inf_y, v.div_y, 0, ny, 4);
  rw::Font_Data font;
  // A size of 10 is assumed when the font data cannot be read; the label offset below depends on
  // it.
  const float font_size = rw::get_font_data(v.grad_Y.font, font) ? static_cast<float>(font.size) : 10.0f;
  rw::use_font(s, v.grad_Y.font, 0.0f);
  const float d_y =
      graduation_position(1, auto_y, v.borne_inf_y + v.div_y, v.zoom_Ymin, delta_y, c.hauteur, ny) -
      graduation_position(0, auto_y, v.borne_inf_y, v.zoom_Ymin, delta_y, c.hauteur, ny);
  for (int i = 0; i <= ny; ++i) {
    const double value = v.borne_inf_y + static_cast<double>(i) * v.div_y;
    const float y = c.bas - graduation_position(i, auto_y, value, v.zoom_Ymin, delta_y, c.hauteur, ny);
    if (v.grad_Y.write && (value >= 0.0f || v.write_neg_grad)) {
      const std::string label = graduation_label(value, dy);
      // Printing measures the label, the screen estimates its width: 4 characters at size 10 start
      // 0.02 + 0.0005 x 4 x 10 = 0.04 left of the frame.
      const float x = v.impression ? c.gauche - 0.01f - rw::get_text_extent(s, label)
                                   : c.gauche - 0.02f - 0.0005f * static_cast<float>(label.size()) * font_size;
      rw::write_text(s, label, x, y - 0.015f, v.grad_Y.color);
    }
    if (v.major_Y_tics.thickness != 0) {
      rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.major_Y_tics.thickness)));
      const float l = 0.0025f * static_cast<float>(v.major_Y_tics.length);
      if (v.grille_Y) {
        rw::draw_line(s, c.gauche, y, c.gauche + c.largeur, y);
      } else {
        if (v.Y_line_left) rw::draw_line(s, c.gauche, y, c.gauche + l, y);
        if (v.Y_line_right) rw::draw_line(s, c.droite, y, c.droite - l, y);
      }
    }
    if (v.Y_tics_number > 1 && i != 0 && v.minor_Y_tics.thickness != 0) {
      rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.minor_Y_tics.thickness)));
      const float l = 0.0025f * static_cast<float>(v.minor_Y_tics.length);
      for (int j = 1; j < v.Y_tics_number; ++j) {
        // Added, because the graduation before lies lower, at a larger window y.
        const float ym = y + static_cast<float>(j) * d_y / static_cast<float>(v.Y_tics_number);
        if (v.Y_line_left) rw::draw_line(s, c.gauche, ym, c.gauche + l, ym);
        if (v.Y_line_right) rw::draw_line(s, c.droite, ym, c.droite - l, ym);
      }
    }
  }
  if (v.Y_tics_number > 1 && v.minor_Y_tics.extra && v.minor_Y_tics.thickness != 0)
    draw_extra_minor_tics(s, "y", d_y);
}

// Draws the minor tics outside the outermost graduations, out to the edges of the frame. d is the
// distance between graduations as new_trace_cadre computed it.
void draw_extra_minor_tics(rw::Paint& s, const std::string& axis, float d) {
  Vantor_Params& v = vp;
  const Frame_Record& c = v.cadre;
  const float delta_x = std::fabs(v.delta_x) > 0.0f ? v.delta_x : 1.0f;
  const float delta_y = std::fabs(v.delta_y) > 0.0f ? v.delta_y : 1.0f;
  rw::new_pen(s, v.frame_color, rw::PS_SOLID, pen_pixels(s, 0.001f * static_cast<float>(v.minor_X_tics.thickness)));
  if (axis == "x") {
    const float l = 0.0025f * static_cast<float>(v.minor_X_tics.length);
    auto tic = [&](float x) {
      if (v.X_line_down) rw::draw_line(s, x, c.bas, x, c.bas - l);
      if (v.X_line_up) rw::draw_line(s, x, c.haut, x, c.haut + l);
    };
    const float x0 = c.gauche + (v.borne_inf_x - v.zoom_Xmin) / delta_x * c.largeur;
    for (int j = 1; j < v.X_tics_number; ++j) {
      const float x = x0 - static_cast<float>(j) * d / static_cast<float>(v.X_tics_number);
      // Tics beyond the left edge are dropped.
      if (x >= c.gauche) tic(x);
    }
    // From the last graduation to the right; the positions grow, so the first one past the edge
    // ends the work for this axis.
    const float x1 = c.gauche + (v.borne_sup_x - v.zoom_Xmin) / delta_x * c.largeur;
    for (int j = 1; j < v.X_tics_number; ++j) {
      const float x = x1 + static_cast<float>(j) * d / static_cast<float>(v.X_tics_number);
      if (x > c.droite) return;
      tic(x);
    }
  } else if (axis == "y") {
    const float l = 0.0025f * static_cast<float>(v.minor_Y_tics.length);
    auto tic = [&](float y) {
      if (v.Y_line_left) rw::draw_line(s, c.gauche, y, c.gauche + l, y);
      if (v.Y_line_right) rw::draw_line(s, c.droite, y, c.droite - l, y);
    };
    // Measured from the top edge down, so the largest zoom value is the origin. From the first
    // graduation the tics go on downwards.
    const float y0 = c.haut + (v.zoom_Ymax - v.borne_inf_y) / delta_y * c.hauteur;
    for (int j = 1; j < v.Y_tics_number; ++j) {
      const float y = y0 + static_cast<float>(j) * d / static_cast<float>(v.Y_tics_number);
      // A break and not a return, as the tics above the last graduation are still to come.
      if (y > c.bas) break;
      tic(y);
    }
    const float y1 = c.haut + (v.zoom_Ymax - v.borne_sup_y) / delta_y * c.hauteur;
    for (int j = 1; j < v.Y_tics_number; ++j) {
      const float y = y1 - static_cast<float>(j) * d / static_cast<float>(v.Y_tics_number);
      if (y < c.haut) return;
      tic(y);
    }
  }
}

}  // namespace vantor
