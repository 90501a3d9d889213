// The mouse modes, the plot coordinates, the zoom mode with its live reload
// and the coordinate and reflection display.
#include "mouse_modes.h"

#include <algorithm>
#include <cmath>

#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "mouse_point_collection.h"
#include "mouse_point_lists.h"
#include "mouse_pick.h"
#include "screen_drawing.h"
#include "text_documents.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"
#include "peak_selection.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

// Connects mouse events on the plot window to the active editing routine or to zooming, and shows
// the coordinates and reflections under the pointer. Window positions become data values through
// the plot frame and the axis scales, and data points go back the other way to place markers. A
// pointer move refreshes the status bar, may reread a changed profile file, and then highlights
// nearby reflection marks or the nearest locked point. Both highlighters use the pattern slot
// after the loaded ones as scratch space. They also share the tmp_X, tmp_Y and tmp_integer list of
// marks drawn last, which the next highlight paints over first.
constexpr int RED = 255;
// Red sits in the low byte and blue in the third: 16711680 = 255 * 65536. The highlighters switch
// between the two so that a mark differs from a pattern that is already red.
constexpr int BLUE = 16711680;
// The coordinates' status fields hold 48 characters.
constexpr std::size_t COORDINATE_WIDTH = 48;

// Written by bind_mouse_routine at each binding. When a resize cursor is showing, the zoom binding
// carries the previous cursor value over from here.
Mouse_Binding binding;
// Shared by pick_menu, the reflection display during moves and the right click, which destroys the
// menu before emptying the list.
std::vector<rw::Menu_Item> picks;

int main_window() { return menu_module().fenetre_principale; }

std::string cut(std::string text) {
  if (text.size() > COORDINATE_WIDTH) text.resize(COORDINATE_WIDTH);
  return text;
}

// The X and Y texts into the status bar's last two fields (the Y field left
// as it is when `y_text` is null).
void coordinates_to_status(const std::string& x_text, const std::string* y_text) {
  Menu_Module& m = menu_module();
  // The smaller of the declared count and the real vector size, so neither the two indexes below
  // nor the span can run past the end. With fewer than two fields nothing is written.
  const int n = std::min<int>(m.nb_status_in_status_bar, static_cast<int>(m.status_bar.size()));
  if (n < 2) return;
  rw::Status_Item& xi = m.status_bar[static_cast<std::size_t>(n - 2)];
  rw::set_status_item(xi, rw::STATUS_TEXT, xi.width, cut(x_text));
  if (y_text) {
    rw::Status_Item& yi = m.status_bar[static_cast<std::size_t>(n - 1)];
    rw::set_status_item(yi, rw::STATUS_TEXT, yi.width, cut(*y_text));
  }
  if (rw::window_exists(main_window())) rw::set_status_bar(main_window(), std::span(m.status_bar).first(n));
}

// The data point under a window position, strictly inside the axes.
bool inside_axes(float xd, float yd) {
  // The comparisons are strict, so a pointer exactly on the frame counts as outside and gets
  // labels without numbers.
  return vp.first_X < xd && xd < vp.last_X && vp.first_y < yd && yd < vp.last_y;
}

// The coordinate texts of a data point: in the fields of their layouts, or
// (`joined`) each number left-adjusted right after its label. False when the
// Y text is not to be rewritten (the Y x Q**2 scale).
bool coordinate_texts(float xd, float yd, bool joined, std::string& x_text, std::string& y_text) {
  auto number = [joined](const char* format, double v) {
    const std::string t = fio::fmt(format, v);
    return joined ? adjustl(t) : t;
  };
  x_text = "X = " + number("(F12.5)", xd);
  const Y_Scale_Record& s = vp.scale_Y;
  if (s.linear) {
    y_text = "Y = " + number("(G12.5)", yd);
  } else if (s.log || s.sqrt) {
    // On these scales yd is the transformed value, so the intensity is recovered by the inverse:
    // yd = 3 gives 9 on the square-root scale, and yd = 2 gives about 7.389 on the natural-log
    // scale. The arithmetic is done in double.
    const double intensity = s.log ? std::exp(static_cast<double>(yd)) : static_cast<double>(yd) * yd;
    y_text = "Y = " + number("(G12.5)", yd) + " / I = " + number("(G12.5)", intensity);
  } else {
    return false;
  }
  return true;
}

bool excluded_x(float x) {
  // Limited by the shortest of the count and the two bound arrays. Both bounds belong to the
  // region: with 20 to 25 excluded, x = 25 is excluded too.
  const int n = std::min({vp.nombre_de_regions_exclues, vp.ALOW.size(), vp.AHIGH.size()});
  for (int k = 1; k <= n; ++k)
    if (vp.ALOW(k) <= x && x <= vp.AHIGH(k)) return true;
  return false;
}

// The window position of a data point, for the markers (pixel_X, pixel_Y).
void position_at(float x, float y) {
  // The result stays in vp.pixel_X and vp.pixel_Y, so each call to mark must directly follow the
  // conversion of its own point; a later conversion would move the marker.
  get_coord_pixel("X", x, vp.pixel_X);
  get_coord_pixel("Y", y, vp.pixel_Y);
}

// One marker at the position last converted, in a colour.
void mark(rw::Paint& surface, int marker, float size, int colour) {
  rw::new_pen(surface, colour);
  trace_symbole(surface, marker, size, colour);
}

// The temporary pattern after the loaded ones, when there is room for it.
int temporary() { return vp.Npat + 1; }
// The slot index must fit both the columns and the pattern records, and `points` must fit the rows
// and the tmp_X list, because highlighted points are copied into both.
bool temporary_room(int points) {
  return vp.sup_file && temporary() <= vp.X.columns() && temporary() <= vp.pattern.size() && points <= vp.X.rows() &&
         points <= vp.tmp_X.size();
}
// Its wavelength or conversion constants, as the data kind asks.
void temporary_constants() {
  const int t = temporary();
  if (t > vp.longueur_d_onde.size()) return;
  // Starts from the first pattern's wavelength; for 2theta data the last loaded pattern's value
  // then replaces it. std::max keeps the index at 1 when Npat is 0.
  vp.longueur_d_onde(t) = vp.longueur_d_onde(1);
  if (vp.data_2theta) {
    vp.longueur_d_onde(t) = vp.longueur_d_onde(std::max(1, vp.Npat));
    vp.wl = true;
  } else if (vp.data_tof || vp.data_energy) {
    vp.p1(t) = vp.GLB8;
    vp.p2(t) = vp.GLB9;
    vp.coef_p1 = true;
  }
}

// The information line of reflection mark i.
std::string reflection_line(int i) {
  // A mark beyond the end of H_ref gets a default record, so its line still shows the index and
  // the position taken from column 4.
  const H_Ref_Type h = i <= vp.H_ref.size() ? vp.H_ref(i) : H_Ref_Type{};
  const std::string hkl = trimmed(h.hkl);
  const float position = vp.X(i, 4);
  if (vp.prof_fit_type.CIF)
    return fio::fmt("(1x,i6,1x,f12.4,3x,a,1x,i2,4x,a,3f10.5)", i, position, hkl, h.i_phase, k_text(h), h.F2_obs,
                    h.F2_calc, h.F_phase);
  if (vp.prof_fit_type.XND) return fio::fmt("(1x,i6,1x,f12.4,3x,a,2x,i3,2x,i3)", i, position, hkl, h.i_phase, h.i_wave);
  if (vp.PRF_Gr) return fio::fmt("(1x,i6,1x,f12.4,3x,a)", i, position, hkl);
  return fio::fmt("(1x,i6,1x,f12.4,3x,a,1x,i2,4x,a,i3)", i, position, hkl, h.i_phase, k_text(h), h.i_wave);
}

// The colour of a phase's pattern (the coloured reflection marks).
int phase_colour(int phase, int otherwise) {
  // The phase's own colour applies only when coloured marks are on and the phase number has a
  // pattern record; every other case, phase 0 included, falls back to `otherwise`.
  return vp.colored_tics && phase >= 1 && phase <= vp.pattern.size() ? vp.pattern(phase).color : otherwise;
}

}  // namespace

// ---- binding

void bind_mouse_routine(int window) {
  struct Mode {
    bool flag;
    const char* name;
    rw::Mouse_Routine routine;
  };
  const bool cwl = vp.data_2theta || vp.data_single_crystal;
  // The order is a priority: the first set flag wins and the rest are ignored. With both
  // create_Background and add_peaks set, the background routine is bound. With no flag set,
  // control falls through to the zoom mode.
  const Mode modes[] = {
      {vp.create_Background, "mouse_background", mouse_background},
      {vp.select_points, "selected_points_proc", selected_points_proc},
      {vp.integration, "integration_proc", integration_proc},
      {vp.quendo_calcul, cwl ? "cwl_quendo_proc" : "tof_quendo_proc", cwl ? rw::Mouse_Routine(cwl_quendo_proc)
                                                                          : rw::Mouse_Routine(tof_quendo_proc)},
      {vp.add_peaks, "add_peaks_proc", add_peaks_proc},
      {vp.remove_peaks, "remove_peaks_proc", remove_peaks_proc},
  };
  for (const Mode& m : modes) {
    if (!m.flag) continue;
    vp.curseur = rw::load_cursor("", rw::IDC_CROSS);
    rw::Window_Changes changes;
    changes.cursor = vp.curseur;
    rw::redefine_window(window, changes);
    rw::capture_mouse_events(window, m.routine, EDITING_MOUSE_EVENTS);
    binding = {m.name, EDITING_MOUSE_EVENTS, rw::IDC_CROSS};
    return;
  }
  // While modif_curseur is set, modif_curseur_type has put up a resize shape, so the arrow is not
  // loaded over it.
  if (!vp.modif_curseur) {
    vp.curseur = rw::load_cursor("", rw::IDC_ARROW);
    rw::Window_Changes changes;
    changes.cursor = vp.curseur;
    rw::redefine_window(window, changes);
  }
  rw::capture_mouse_events(window, mouse_zoom, ZOOM_MOUSE_EVENTS);
  binding = {"mouse_zoom", ZOOM_MOUSE_EVENTS, vp.modif_curseur ? binding.cursor : rw::IDC_ARROW};
}

// Returns a reference to the one shared record, so a caller's changes carry into the next binding.
Mouse_Binding& mouse_binding() { return binding; }

// ---- coordinates

int get_coord_pixel(std::string_view axis, float value, float& position, float /*length*/) {
  // Only the first letter of the axis name counts; an empty or different name leaves `position`
  // unchanged. Y is clamped to the frame, where bas is the larger number because window positions
  // grow downwards. X is not clamped, so a point outside the X range lands outside the frame.
  if (axis.empty()) return 0;
  if (axis[0] == 'X') {
    position = window_x(value);
  } else if (axis[0] == 'Y') {
    position = window_y(value);
    position = std::max(std::min(position, vp.cadre.bas), vp.cadre.haut);
  }
  return 0;
}

// Linear conversion from window position to data value: with gauche = 0.1, coef_gr_X = 0.008 and
// first_X = 10, position 0.5 gives 0.4 / 0.008 + 10 = 60. Y is measured upwards from the bottom of
// the frame. Nothing is clamped, so callers check the range, and the coefficients must not be
// zero.
int get_position_curseur(std::string_view axis, float position, float& value, float /*length*/) {
  if (axis.empty()) return 0;
  if (axis[0] == 'X') value = (position - vp.cadre.gauche) / vp.coef_gr_X + vp.first_X;
  else if (axis[0] == 'Y') value = (vp.cadre.bas - position) / vp.coef_gr_Y + vp.first_y;
  return 0;
}

// The flag makes the cursor change only on a transition, not on every move. A shape once shown
// stays until the pointer is away from all four frame lines. At a corner the side test comes
// first, so the horizontal resize shape wins.
void modif_curseur_type(float x, float y) {
  auto show = [](int cursor) {
    vp.curseur = rw::load_cursor("", cursor);
    rw::Window_Changes changes;
    changes.cursor = vp.curseur;
    if (rw::window_exists(main_window())) rw::redefine_window(main_window(), changes);
  };
  const bool side = std::fabs(x - vp.cadre.gauche) < vp.Critere_x || std::fabs(x - vp.cadre.droite) < vp.Critere_x;
  const bool edge = std::fabs(y - vp.cadre.haut) < vp.critere_y || std::fabs(y - vp.cadre.bas) < vp.critere_y;
  if (side && !vp.modif_curseur) {
    show(rw::IDC_SIZEWE);
    vp.modif_curseur = true;
  } else if (!side && edge && !vp.modif_curseur) {
    show(rw::IDC_SIZENS);
    vp.modif_curseur = true;
  } else if (!side && !edge && vp.modif_curseur) {
    show(rw::IDC_ARROW);
    vp.modif_curseur = false;
  }
}

int drag_proc(int& event, rw::Point& /*start*/, rw::Point& /*current*/, int& window, rw::Rect& /*rect*/,
              int& /*keys*/) {
  // Copies only when the drag leaves the window; the mark is cancelled after the copy, and all
  // other events are ignored.
  if (event != rw::MOUSE_DRAG_OUT) return 0;
  rw::copy_to_clipboard(window);
  rw::cancel_drag_mark(window);
  return 0;
}

// ---- the zoom mode

std::vector<rw::Menu_Item>& pick_menu() { return picks; }

int mouse_zoom(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& rect, int& /*keys*/) {
  switch (event) {
    case rw::MOUSE_RUBBER_BAND: {
      vp.mouse_zoom_rect = true;
      const float left = rw::x_pixel_to_portion(window, rect.left), right = rw::x_pixel_to_portion(window, rect.right);
      const float top = rw::y_pixel_to_portion(window, rect.top), bottom = rw::y_pixel_to_portion(window, rect.bottom);
      // Corners go from pixels to window fractions to data values. The rectangle's bottom gives
      // the Y minimum because window Y grows downwards while data Y grows upwards.
      get_position_curseur("X", left, vp.zoom_Xmin);
      get_position_curseur("X", right, vp.zoom_Xmax);
      get_position_curseur("Y", bottom, vp.zoom_Ymin);
      get_position_curseur("Y", top, vp.zoom_Ymax);
      if (vp.PX_Xtal && vp.F2calc_F2obs_plot) {
        // Square in data units: both axes span both sides of the rectangle.
        vp.zoom_Xmin = vp.zoom_Ymin = std::min(vp.zoom_Xmin, vp.zoom_Ymin);
        // For example, X from 2 to 8 and Y from 3 to 10 become 2 to 10 on both axes, with delta_x
        // = delta_y = 8. The minima are merged first, since the width on the next line needs both
        // results.
        vp.zoom_Xmax = vp.zoom_Ymax = std::max(vp.zoom_Xmax, vp.zoom_Ymax);
        vp.delta_x = vp.delta_y = vp.zoom_Xmax - vp.zoom_Xmin;
      }
      test_min_max(vp.zoom_Xmin, vp.zoom_Xmax, vp.zoom_Ymin, vp.zoom_Ymax);
      vp.zoom = true;
      vp.mouse_zoom_rect = false;
      // Graduations fixed for the old range would not suit the new one, so both axes return to
      // automatic before the redraw.
      vp.grad_auto_X = vp.grad_auto_Y = true;
      vp.auto_first_grad_X = vp.auto_last_grad_X = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
      dessin();
      return 0;
    }
    case rw::MOUSE_RIGHT_CLICK:
      vp.click_on_tic = false;
      if (!picks.empty()) {
        rw::destroy_menu(picks);
        picks.clear();
      }
      init_grad();
      general_status_bar();
      dessin();
      return 0;
    case rw::MOUSE_MOVE: {
      float x = 0.0f, y = 0.0f;
      rw::point_to_portion(window, current, x, y);
      // In locked mode the coordinates shown are those of the data point found, written by
      // locked_cursor_routine, so the raw pointer position is not shown here.
      const bool locked = vp.nb_pattern_to_plot == 1 && vp.locked_cursor;
      if (!locked) affichage_coordonnees(x, y);
      float xd = 0.0f;
      get_position_curseur("X", x, xd);
      // Outside the X range the move ends here, after the coordinates are updated but before any
      // reload or highlight.
      if (!(vp.first_X <= xd && xd <= vp.last_X)) return 0;
      rw::Paint surface;
      if (vp.prof_fit_type.Pradex && vp.data_file.size() >= 1) {
        // Live reload: the engine rewrote its profile file. The time is kept
        // only after a reread that worked, so that a file caught half-written
        // is read again at the next move.
        rw::File_Time t;
        if (rw::get_file_time(vp.data_file(1).path, t)) {
          File_Time_Record& seen = vp.prf_file_time;
          // Any differing field counts as a change, so a file replaced by an older one is reread
          // as well.
          const bool changed = t.year != seen.year || t.month != seen.month || t.day != seen.day ||
                               t.hour != seen.hour || t.minute != seen.minute || t.second != seen.second ||
                               t.millisecond != seen.millisecond;
          if (changed) {
            vp.Npat = 0;
            lecture_rietveld_file();
            if (vp.Lecture_ok) {
              seen = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
              dessin();
            }
          }
        }
        int count = 0;
        // In "move" mode the marks are counted and highlighted only; `picks` is left as it is,
        // because menu entries are filled in "click" mode.
        affichage_hkl(surface, "move", count, x, y, picks);
      }
      if (locked) locked_cursor_routine(surface, x, y);
      return 0;
    }
    case rw::MOUSE_LEFT_CLICK: {
      mouse_zoom_pick(window, current);
      return 0;
    }
    default: return 0;
  }
}

// ---- coordinates and reflections

namespace {

// The texts of the pointer at window position (x, y) put into the status
// bar; false when the Y text is left as it was.
bool pointer_to_status(float x, float y, bool joined, std::string& x_text, std::string& y_text) {
  float xd = 0.0f, yd = 0.0f;
  get_position_curseur("X", x, xd);
  get_position_curseur("Y", y, yd);
  // The bare labels remain when the pointer is outside the axes, which clears the previous numbers
  // from the status bar. y_rewritten stays true there, so the Y field is cleared too.
  x_text = "X = ", y_text = "Y = ";
  bool y_rewritten = true;
  if (inside_axes(xd, yd)) y_rewritten = coordinate_texts(xd, yd, joined, x_text, y_text);
  coordinates_to_status(x_text, y_rewritten ? &y_text : nullptr);
  return y_rewritten;
}

}  // namespace

int affichage_coordonnees(float x, float y) {
  std::string x_text, y_text;
  pointer_to_status(x, y, false, x_text, y_text);
  return 0;
}

int affichage_coordonnees_point(rw::Paint& surface, float x, float y) {
  std::string x_text, y_text;
  const bool y_rewritten = pointer_to_status(x, y, true, x_text, y_text);
  const float left = vp.cadre.gauche + 0.025f;
  rw::write_text(surface, x_text, left, vp.cadre.haut + 0.025f, 0, rw::OPAQUE_TEXT, rw::TEXT_LEFT, vp.back_plot_color);
  if (y_rewritten) {
    std::string shown = vp.scale_Y.linear ? trimmed(y_text) : cut(y_text);
    // Padding to the full 48 characters lets the opaque background cover a longer text left from
    // the previous point.
    if (!vp.scale_Y.linear) shown.resize(COORDINATE_WIDTH, ' ');
    rw::write_text(surface, shown, left, vp.cadre.haut + 0.045f, 0, rw::OPAQUE_TEXT, rw::TEXT_LEFT,
                   vp.back_plot_color);
  }
  return 0;
}

int affichage_hkl(rw::Paint& surface, std::string_view mode, int& count, float x, float y,
                  std::vector<rw::Menu_Item>& menu) {
  count = 0;
  const bool click = mode.substr(0, 5) == "click";
  // The reflection marks are read from column 4, so with fewer than four patterns there is nothing
  // to search and count stays 0.
  if (vp.Npat < 4 || vp.X.columns() < 4) return 0;
  const int marks = std::clamp(vp.nombre_de_points(4), 0, vp.X.rows());
  // The conditional yields a copy whose lifetime the reference extends, so later writes to the
  // temporary pattern cannot change it.
  const Pattern_Features_Type& tics = vp.PRF_pattern.size() >= 4 ? vp.PRF_pattern(4) : Pattern_Features_Type{};
  const int t = temporary();
  bool room = vp.sup_file && t <= vp.X.columns() && t <= vp.pattern.size();
  for (int i = 1; i <= marks; ++i) {
    float px = 0.0f, py = 0.0f;
    get_coord_pixel("X", vp.X(i, 4), px);
    get_coord_pixel("Y", vp.Y(i, 4), py);
    bool excluded = false;
    if (vp.nombre_de_regions_exclues > 0) test_zone_exclue(i, 4, excluded);
    // A mark must lie within both tolerances, in window units; one exactly at the tolerance still
    // counts.
    if (excluded || std::fabs(x - px) > vp.Critere_x || std::fabs(y - py) > vp.critere_y) continue;
    ++count;
    if (click) {
      const std::string line = reflection_line(i);
      affichage_info_reflexions(line);
      // The menu only grows here. Entries beyond `count` from an earlier click stay in the vector,
      // so the caller must use `count`, not the size.
      if (static_cast<int>(menu.size()) < count) menu.resize(static_cast<std::size_t>(count));
      rw::set_menu_item(menu[static_cast<std::size_t>(count - 1)], trimmed(line));
    }
    // Once one mark does not fit, room stays false for the rest of the loop, and the highlight is
    // dropped as a whole rather than drawn in part.
    room = room && temporary_room(count);
    if (room) {
      vp.X(count, t) = vp.X(i, 4);
      vp.Y(count, t) = vp.Y(i, 4);
      vp.tmp_int(count) = i <= vp.H_ref.size() ? vp.H_ref(i).i_phase : 0;
      Pattern_Features_Type& f = vp.pattern(t);
      f.marker = tics.marker;
      f.size = tics.size;
      f.color = tics.color == RED ? BLUE : RED;
      f.style = 0;
      temporary_constants();
    }
  }
  // Without room for the temporary pattern its places hold other marks:
  // the reflections are counted and listed, not highlighted.
  if (count == 0 || !room) return 0;
  rw::start_direct_draw(main_window(), surface);
  const int first_phase = vp.tmp_int(1);
  // Each mark highlighted last time is painted in the background colour and then drawn again as an
  // ordinary mark, before the new highlights go on top.
  if (vp.tmp_integer > 0) {
    for (int k = 1; k <= std::min(vp.tmp_integer, vp.tmp_X.size()); ++k) {
      if (excluded_x(vp.tmp_X(k))) continue;
      position_at(vp.tmp_X(k), vp.tmp_Y(k));
      mark(surface, tics.marker, tics.size, vp.back_plot_color);
      mark(surface, tics.marker, tics.size, phase_colour(first_phase, tics.color));
    }
  }
  for (int k = 1; k <= count; ++k) {
    if (excluded_x(vp.X(k, t))) continue;
    position_at(vp.X(k, t), vp.Y(k, t));
    mark(surface, tics.marker, tics.size, phase_colour(first_phase, vp.pattern(t).color));
  }
  rw::end_direct_draw(surface);
  // Remembered for the next call, which restores these marks. The copy has to follow the restoring
  // loop above, which still reads the old list.
  for (int k = 1; k <= count; ++k) {
    vp.tmp_X(k) = vp.X(k, t);
    vp.tmp_Y(k) = vp.Y(k, t);
  }
  vp.tmp_integer = count;
  return 0;
}

// Finds a data point of the pattern on screen by X alone, highlights it and writes its
// coordinates. vp.npts ends as 1 when a point was found and 0 otherwise.
int locked_cursor_routine(rw::Paint& surface, float x, float /*y*/) {
  vp.npts = 0;
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > vp.X.columns() || p > vp.pattern.size()) return 0;
  const int n = std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
  const Pattern_Features_Type& current = vp.pattern(p);
  const int t = temporary();
  const bool room = temporary_room(1);
  // Built as a separate value, so it can be both stored in the temporary pattern and used for
  // drawing when there is no room to store it.
  Pattern_Features_Type marked{current.color == RED ? BLUE : RED, 5, current.size, 0, current.pen_width};
  int found = 0;
  for (int i = 1; i <= n; ++i) {
    float px = 0.0f;
    get_coord_pixel("X", vp.X(i, p), px);
    // The tolerance is a quarter of the one for reflections: a Critere_x of 0.02 accepts points up
    // to 0.005 away.
    if (std::fabs(x - px) > 0.25f * vp.Critere_x) continue;
    vp.npts = 1;
    found = i;  // the last point within the tolerance wins
    if (room) {
      vp.X(1, t) = vp.X(i, p);
      vp.Y(1, t) = vp.Y(i, p);
      vp.pattern(t) = marked;
      temporary_constants();
    }
  }
  if (found == 0) return 0;
  const float fx = vp.X(found, p), fy = vp.Y(found, p);
  rw::start_direct_draw(main_window(), surface);
  if (vp.tmp_integer > 0) {
    // The old mark is redrawn with the look of the last loaded pattern; the clamp keeps the index
    // within the records.
    const Pattern_Features_Type& data = vp.pattern(std::clamp(vp.Npat, 1, vp.pattern.size()));
    for (int k = 1; k <= std::min(vp.tmp_integer, vp.tmp_X.size()); ++k) {
      position_at(vp.tmp_X(k), vp.tmp_Y(k));
      mark(surface, marked.marker, marked.size, vp.back_plot_color);
      mark(surface, data.marker, data.size, data.color);
    }
  }
  // Must come after the restoring loop, which overwrites pixel_X and pixel_Y. The coordinate texts
  // below read the same two fields, so they describe the found point, not the pointer.
  position_at(fx, fy);
  mark(surface, marked.marker, marked.size, marked.color);
  affichage_coordonnees_point(surface, vp.pixel_X, vp.pixel_Y);
  rw::end_direct_draw(surface);
  // A single point replaces the whole list, so the next move has just this one mark to restore.
  if (vp.tmp_X.size() >= 1) {
    vp.tmp_X(1) = fx;
    vp.tmp_Y(1) = fy;
    vp.tmp_integer = 1;
  }
  return 0;
}

}  // namespace vantor
