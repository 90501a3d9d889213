// The reflection lists in their windows ("bragg.hkl" of the plotted range,
// "reflections_positions.lst" in every X space), the information windows of
// the reflections selected, and the steps through the reflections on the
// plot.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "text_documents.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

// Held in float: display_liste_reflexions mixes it with float angles, so theta comes out in
// radians in single precision.
constexpr float PI = 3.14159265f;
// The longest text info_line passes to a window, in characters; what lies beyond is cut off.
constexpr std::size_t INFO_LINE = 128;
// Pure red as a colour integer, red + 256 green + 65536 blue.
constexpr int RED = 255;

// Does nothing unless vp.log_file is set, so callers hand over their lines without testing it.
void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// The handle is zeroed even when the window had already been closed, so that no stale handle stays
// in vp. Callers then store the handle of the new window in its place.
void replace_window(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// Goes through reflection_record, so a point without a reflection record yields a blank one and
// not an access past the end of H_ref.
const H_Ref_Type& reflection(int i) { return reflection_record(i); }

// The propagation vector of a reflection's phase, blank for none.
std::string a24(const std::string& text) {
  // Cut or padded to exactly 24 characters: a Fortran A field sets a shorter text to the right, so
  // without the padding the indices would not start in one column of the list.
  std::string t = text.substr(0, std::min<std::size_t>(text.size(), 24));
  t.resize(24, ' ');
  return t;
}

// The flag starts false because test_zone_exclue leaves it untouched when no excluded region is
// defined.
bool excluded(int i, int pattern) {
  bool out = false;
  test_zone_exclue(i, pattern, out);
  return out;
}

// A window showing a list file, its drags to the drag handler.
int list_window(const std::string& caption, float x, float y, float width, float height, const std::string& file) {
  // A new window is made at each call, with the file handed over at creation. The file must
  // therefore be complete and closed by then, and the caller removes the former window with
  // replace_window.
  const int window =
      rw::create_window(kit_text(caption), rw::SCROLL_TEXT, x, y, width, height, 0, rw::load_icon("vantor_icon"), file);
  rw::capture_mouse_events(window, drag_proc, rw::MOUSE_DRAG_OUT);
  return window;
}

std::string bragg_caption() {
  if (vp.PX_Xtal) {
    if (vp.sintheta_plot)
      return " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
    if (vp.Flipping_ratio_plot) return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
    return " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
  }
  static const char* captions[5] = {
      " number  Bragg position     ( h k l)             phase    kx  ky  kz",
      " number  Q (\xC5-1)            ( h k l)             phase    kx  ky  kz",
      " number  d (\xC5)              ( h k l)             phase    kx  ky  kz",
      " number  sinTheta/lambda    ( h k l)             phase    kx  ky  kz",
      " number  1/d (\xC5-1)          ( h k l)             phase    kx  ky  kz"};
  // X_space counts from 1, the array from 0: X space 3 takes captions[2], the d caption. A value
  // outside 1 to 5 falls back to the nearest end.
  return captions[std::clamp(vp.X_space, 1, 5) - 1];
}

// The caption of the information window for the plot shown.
std::string info_caption() {
  // The same clamped, zero-based choice as in bragg_caption; s == 0 is the Bragg position.
  const int s = std::clamp(vp.X_space, 1, 5) - 1;
  static const char* positions[5] = {" number  Bragg position     (h k l)       phase",
                                     " number  Q (\xC5-1)            (h k l)       phase",
                                     " number  d (\xC5)              (h k l)       phase",
                                     " number  sinTheta/lambda    (h k l)       phase",
                                     " number  1/d (\xC5-1)          (h k l)       phase"};
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  // The first case that holds decides. Within it PRF_Gr is tested before PX_Xtal, and
  // sintheta_plot before Flipping_ratio_plot, so the order matters when several flags are set.
  if (k.Pradex) {
    if (vp.PRF_Gr) return " number  distance r(A)";
    if (vp.PX_Xtal) {
      if (vp.sintheta_plot)
        return " number   sinTheta/lambda       F2obs        F2calc    (h k l)       phase    kx  ky  kz";
      if (vp.Flipping_ratio_plot) return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
      return " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz";
    }
    // The wave_id column is named for X space 1 alone.
    return std::string(positions[s]) + "    kx  ky  kz" + (s == 0 ? "     wave_id" : "");
  }
  // These kinds share the position caption of the X space and append their own columns to it.
  if (k.Rietan2000 || k.JANA2000_2006 || k.CIF) {
    std::string c = positions[s];
    if (k.JANA2000_2006) c += "     wave_id";
    if (k.CIF) c += "     F2_obs     F2_calc     F_phase";
    return c;
  }
  if (vp.XND_hkl_exist) return std::string(positions[s]) + "      wave_id";
  if (vp.WHP_plot) return " number  1/d (\xC5-1)          beta_star x1000      (h k l)";
  if (vp.ASS_plot) return " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        (h k l)";
  if (vp.fichier_pgf_comm) return " number    Bragg_position   comment";
  return positions[s];
}

// The window is passed by reference so that the handle made here stays in vp. Lines add up in the
// same window from call to call. The caption is applied at creation alone: it keeps describing the
// plot of that moment until the window is closed and made again.
void info_line(int& window, const std::string& caption, const std::string& text) {
  if (window == 0 || !rw::window_exists(window)) {
    const int font = rw::select_font("courier", 8);
    window = rw::create_window(kit_text(caption), rw::SCROLL_TEXT, 0.4f, 0.0f, 0.57f, 0.15f, font,
                               rw::load_icon("vantor_icon"));
    rw::capture_mouse_events(window, drag_proc, rw::MOUSE_DRAG_OUT);
  }
  rw::write_scroll_line(window, kit_text(text.substr(0, std::min(text.size(), INFO_LINE))));
  rw::set_foreground(window);
}

}  // namespace

// A reflection without a vector (i_vk 0), or whose phase or vector number lies outside the table
// vecteur_k, gives 32 blanks.
std::string k_text(const H_Ref_Type& h) {
  if (h.i_vk == 0) return std::string(32, ' ');
  if (h.i_phase >= 1 && h.i_phase <= vp.vecteur_k.rows() && h.i_vk >= 1 && h.i_vk <= vp.vecteur_k.columns())
    return vp.vecteur_k(h.i_phase, h.i_vk);
  return std::string(32, ' ');
}

void affichage_info_reflexions(const std::string& text) { info_line(vp.hkl_info_window, info_caption(), text); }

// Has a window and a handle of its own, as the peak columns differ from those of info_caption.
void affichage_info_reflexions_xrf(const std::string& text) {
  info_line(vp.xrf_info_window,
            " number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
            "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)",
            text);
}

// Writes the reflections inside the plotted range to the file and the log, then opens a new window
// on it. dessin calls this after each redraw while the list window is open, so the list follows
// the zoom; first_X and last_X must be set by new_graduations before.
void liste_hkl() {
  // Reflections are the points of pattern 1 for single crystal data and of pattern 4 otherwise.
  const int kk = vp.PX_Xtal ? 1 : 4;
  {
    // The stream belongs to this inner block: leaving it closes and flushes the file before
    // list_window is given its name.
    std::ofstream out("bragg.hkl", std::ios::binary | std::ios::trunc);
    // A missing column counts as zero points, which leaves an empty file; otherwise the count is
    // held to the rows of X.
    const int n = kk <= vp.X.columns() ? std::clamp(vp.nombre_de_points(kk), 0, vp.X.rows()) : 0;
    for (int i = 1; i <= n; ++i) {
      const double x = vp.X(i, kk);
      // Both ends of the range are included. Reflections in excluded regions are left out here
      // even when the plot shows such regions.
      if (excluded(i, kk) || x < vp.first_X || x > vp.last_X) continue;
      const H_Ref_Type& h = reflection(i);
      std::string line;
      if (vp.PX_Xtal) {
        const float y2 = vp.X.columns() >= 2 && i <= vp.Y.rows() ? vp.Y(i, 2) : 0.0f;
        if (vp.Flipping_ratio_plot)
          line = fio::fmt("(1X,3(1X,F12.4),3X,A24,1X,I2,4X,A)", vp.X(i, 1), vp.Y(i, 1), y2, a24(h.hkl), h.i_phase,
                          k_text(h));
        else if (vp.sintheta_plot)
          line = fio::fmt("(1X,I6,3(1X,F12.4),3X,A24,1X,I2,4X,A)", i, vp.X(i, 1), vp.Y(i, 1), y2, a24(h.hkl),
                          h.i_phase, k_text(h));
        else
          line = fio::fmt("(1X,I6,2(1X,F12.4),3X,A24,1X,I2,4X,A)", i, vp.X(i, 1), vp.Y(i, 1), a24(h.hkl), h.i_phase,
                          k_text(h));
      } else if (vp.prof_fit_type.CIF) {
        line = fio::fmt("(1X,I6,1X,F12.4,3X,A24,1X,I2,4X,A,3F10.5)", i, x, a24(h.hkl), h.i_phase, k_text(h),
                        h.F2_obs, h.F2_calc, h.F_phase);
      } else if (vp.PRF_Gr) {
        line = fio::fmt("(1X,I6,1X,F12.4,3X,A24)", i, x, a24(h.hkl));
      } else {
        // The phase number and vector follow the 24-character index field, the order in which the
        // caption names them.
        line = fio::fmt("(1X,I6,1X,F12.4,3X,A24,1X,I2,4X,A)", i, x, a24(h.hkl), h.i_phase, k_text(h));
      }
      out << trimmed(line) << "\n";
      log(trimmed(line));
    }
  }
  // Done after the file is closed. The old window is replaced, not refreshed, since the file and
  // the caption are given at creation.
  replace_window(vp.liste_hkl_window);
  vp.liste_hkl_window = list_window(bragg_caption(), 0.4f, 0.05f, 0.57f, 0.35f, "bragg.hkl");
}

// Turns the 2theta positions in the plotted range into d, Q, sinTheta/lambda and 1/d, and writes
// them to the list file and the log. The wavelength comes from each reflection record for a Pradex
// profile and from the pattern shown in the other cases.
void display_liste_reflexions() {
  int first_shown = 0;
  for (int p = 1; p <= std::min(vp.Npat, vp.trace_pattern.size()) && first_shown == 0; ++p)
    if (vp.trace_pattern(p)) first_shown = p;
  // With one pattern plotted its wavelength counts; with several, that of the first one traced, or
  // 0 when none is.
  const int wave_pattern = vp.nb_pattern_to_plot == 1 ? vp.num_file_on_screen : first_shown;
  const float lambda = wave_pattern >= 1 && wave_pattern <= vp.longueur_d_onde.size()
                           ? vp.longueur_d_onde(wave_pattern)
                           : 0.0f;
  const bool engine = vp.prof_fit_type.Pradex;
  std::ofstream out("reflections_positions.lst", std::ios::binary | std::ios::trunc);
  auto write = [&](const std::string& line) {
    out << trimmed(line) << "\n";
    log(trimmed(line));
  };
  if (lambda < vp.eps) write(" number  2Theta(deg.)        intensity");
  else if (engine)
    write(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)        wave");
  else
    write(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        i/d (A-1)        intensity");
  write(std::string(110, '-'));
  const char* refused = vp.PX_Xtal                        ? "! Option not available with single crystal data !"
                        : vp.prof_fit_type.Rietan2000     ? "! Option not available with Rietan2000 data !"
                        : vp.prof_fit_type.JANA2000_2006  ? "! Option not available with Jana2000/Jana2006 data !"
                                                          : nullptr;
  // The heading and the dashes have been written by now; the file is closed with just these, and
  // no list window opens.
  if (refused) {
    out.close();
    vp.info_box = message_box(refused, "Vantor message:");
    return;
  }
  // The column that holds the positions depends on their source: 4 for a profile, 5 for XRF, 2 for
  // a peak search. With 0 there are no positions, n becomes 0 and the list ends after its heading.
  const int kk = engine ? 4 : vp.file_type.XRF ? 5 : vp.peak_search ? 2 : 0;
  const int n = kk >= 1 && kk <= vp.X.columns() ? std::clamp(vp.nombre_de_points(kk), 0, vp.X.rows()) : 0;
  for (int i = 1; i <= n; ++i) {
    const float two_theta = vp.X(i, kk);
    if (two_theta < vp.first_X || two_theta > vp.last_X || excluded(i, kk)) continue;
    float intensity = vp.Y(i, kk);
    // xrf_peak_list holds three values a peak, the first being the integrated intensity. Peak 2
    // starts at index 3 and needs at least 6 entries, hence the test on 3 * i.
    if (vp.file_type.XRF && static_cast<std::size_t>(3 * i) <= vp.xrf_peak_list.size())
      intensity = vp.xrf_peak_list[3 * tlvr::zero_based(i)];
    const float wave = engine ? reflection(i).wave : lambda;
    // Without a wavelength nothing can be derived from the angle, and sin(theta) / wave would
    // divide by zero: only the position and the intensity are written.
    if (wave < vp.eps) {
      write(fio::fmt("(1X,I3,2(1X,F16.5))", i, two_theta, intensity));
      continue;
    }
    // Half of 2theta, in radians. For 2theta = 60 and a wavelength of 1.54: theta = 0.5236,
    // sin(theta) = 0.5, d = 1.54 / (2 x 0.5) = 1.54, s = 0.5 / 1.54 = 0.3247, Q = 4 PI s = 4.080
    // and 1/d = 0.6494.
    const float theta = two_theta * PI / 360.0f;
    const float d = wave / (2.0f * std::sin(theta));
    const float s = std::sin(theta) / wave;
    write(fio::fmt("(1X,I3,6(1X,F16.5))", i, two_theta, d, 4.0f * PI * s, s, 1.0f / d, engine ? wave : intensity));
  }
  // Closed by hand, since the stream lives to the end of the function and the window below is
  // given the file.
  out.close();
  replace_window(vp.reflexions_list_window);
  vp.reflexions_list_window =
      list_window("Reflections positions list:", 0.3f, 0.05f, 0.65f, 0.45f, "reflections_positions.lst");
  vp.info_box = message_box("! Position list is stored in the \"reflections_positions.lst\" file", "Vantor message:");
}

// ------------------------------------------------------------------ steps

namespace {

// The pattern of the reflections to step through; 0 when there is none.
int stepped_pattern() {
  const bool shown4 = vp.trace_pattern.size() >= 4 && vp.trace_pattern(4);
  const bool shown5 = vp.trace_pattern.size() >= 5 && vp.trace_pattern(5);
  // The order decides when several flags hold: the marks of a profile come before single crystal,
  // XRF and MIC data.
  if (shown4 && refinement_profile() && !vp.PX_Xtal) return 4;
  if (vp.PX_Xtal && vp.prof_fit_type.Pradex) return 1;
  if (shown5 && vp.file_type.XRF) return 5;
  if (vp.file_type.MIC) return 1;
  return 0;
}

// The line of reflection i of pattern kk for its information window.
void print_reflection(int i, int kk) {
  const H_Ref_Type& h = reflection(i);
  const std::string index = trimmed(h.hkl), k = trimmed(k_text(h));
  std::string line;
  if (vp.file_type.XRF && kk == 5) {
    const std::size_t at = 3 * tlvr::zero_based(i);
    // The three values of a peak, integral, width and eta, are taken together or not at all: if
    // the last lies past the end of the list, zeros are printed.
    const float integral = at + 2 < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at] : 0.0f;
    const float fwhm = at + 2 < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at + 1] : 0.0f;
    const float eta = at + 2 < vp.xrf_peak_list.size() ? vp.xrf_peak_list[at + 2] : 0.0f;
    affichage_info_reflexions_xrf(fio::fmt("(1X,I6,1X,F10.4,3X,F10.2,2F8.4)", i, vp.X(i, kk), integral, fwhm, eta));
    return;
  }
  if (vp.file_type.MIC) {
    line = fio::fmt("(1X,I6,2(1X,F12.4),5X,A)", i, vp.X(i, 1), vp.Y(i, 1), index);
  } else if (vp.PX_Xtal) {
    if (vp.sintheta_plot) {
      const float next = kk + 1 <= vp.Y.columns() ? vp.Y(i, kk + 1) : 0.0f;
      line = fio::fmt("(1X,I6,3(1X,F12.4),3X,A,1X,I2,4X,A)", i, vp.X(i, kk), vp.Y(i, kk), next, index, h.i_phase, k);
    } else {
      line = fio::fmt("(1X,I6,2(1X,F12.4),3X,A,1X,I2,4X,A)", i, vp.X(i, kk), vp.Y(i, kk), index, h.i_phase, k);
    }
  } else if (vp.prof_fit_type.CIF) {
    line = fio::fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A,3F10.5)", i, vp.X(i, kk), index, h.i_phase, k, h.F2_obs,
                    h.F2_calc, h.F_phase);
  } else {
    line = fio::fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A)", i, vp.X(i, kk), index, h.i_phase, k);
  }
  affichage_info_reflexions(line);
}

// Marks reflection i of pattern kk with the marker pattern after the
// patterns and draws it on the plot.
void mark_reflection(int i, int kk) {
  // The mark is a one-point pattern in the slot after the real ones. sup = 1 makes last_pattern
  // count it, and the point kept here is what step_reflection reads back as its reference. The
  // caller has checked that the slot exists.
  const int m = vp.Npat + 1;
  vp.sup = 1;
  vp.nombre_de_points(m) = 1;
  vp.X(1, m) = vp.X(i, kk);
  vp.Y(1, m) = vp.Y(i, kk);
  vp.longueur_d_onde(m) = vp.longueur_d_onde(1);
  vp.trace_pattern(m) = true;
  vp.data_file(m).name = "selected_(hkl)";
  const Pattern_Features_Type& from = vp.file_type.XRF   ? vp.XRF_pattern(kk)
                                      : vp.file_type.MIC ? vp.MIC_pattern(kk)
                                                         : vp.PRF_pattern(kk);
  Pattern_Features_Type& marker = vp.pattern(m);
  // A filled circle for single crystal data outside the sinTheta plot; otherwise the shape of the
  // reflections' own marks.
  marker.marker = vp.PX_Xtal && !vp.sintheta_plot ? 5 : from.marker;
  marker.size = from.size;
  // Style 0 draws neither line nor stick, just the marker.
  marker.style = 0;
  // Where the reflections are red themselves the slot keeps the colour it already had.
  if (from.color != RED) marker.color = RED;
  vp.selected_tics_file = m;
  // drawing_order runs from first_file to last_file, so the end with the higher numbers is moved
  // out to reach the mark: last_file in positive order, first_file in negative order.
  if (vp.step_file >= 0) vp.last_file = std::max(vp.last_file, m);
  else vp.first_file = std::max(vp.first_file, m);
  const int window = menu_module().fenetre_principale;
  if (!rw::window_exists(window)) return;
  rw::Paint ups;
  rw::restart_autopaint(window, ups);
  // click_on_tic is set by now, so for a profile just the reflection marks and this mark are drawn
  // again, over the existing plot.
  trace_des_points(ups);
  rw::end_autopaint(ups);
}

// One step to the next or previous reflection: finds the pattern that holds the reflections, takes
// the marked position as reference, searches the first usable reflection beyond it, prints it and
// moves the mark there. The mark in slot Npat + 1 is the sole memory between two steps.
void step_reflection(bool next) {
  // Limits trace_des_points to the marks; dessin clears it at the next full redraw.
  vp.click_on_tic = true;
  const int kk = stepped_pattern();
  if (kk == 0 || !vp.sup_file) return;
  const int m = vp.Npat + 1;
  // mark_reflection writes into slot m without a test of its own, so a full pattern table ends the
  // step here.
  if (m > vp.MaxCourbes || m > vp.X.columns() || kk > vp.X.columns()) return;
  const int n = std::clamp(vp.nombre_de_points(kk), 0, vp.X.rows());
  // The reference: the reflection marked; none before the first step.
  const int marked = vp.nombre_de_points(m);
  const bool selected = vp.sup == 1 && marked >= 1 && marked <= vp.X.rows();
  const float reference = selected ? vp.X(marked, m) : 0.0f;
  // In d space the next reflection has the smaller d.
  const bool forward = (vp.X_space == 3) ? !next : next;
  auto usable = [&](int i) {
    if (!vp.plot_in_excluded_regions && excluded(i, kk)) return false;
    const double x = vp.X(i, kk);
    return x >= vp.first_X && x <= vp.last_X;
  };
  auto beyond = [&](int i) {
    // Without a mark the first usable reflection in the direction of the search is taken.
    if (!selected) return true;
    const double x = vp.X(i, kk);
    // The distance to the reference, not the reference moved by eps: at
    // positions of tens of degrees a float does not move by 1.0e-6.
    return forward ? x - reference >= vp.eps : reference - x >= vp.eps;
  };
  const int step = next ? 1 : -1;
  int found = 0;
  // The search starts at the end of the list, not at the mark, whose row is not stored. With d
  // values 3.0, 2.0, 1.5 and the mark at 2.0, next passes 3.0 (larger), 2.0 (no distance) and
  // stops at 1.5.
  for (int i = next ? 1 : n; i >= 1 && i <= n; i += step)
    if (usable(i) && beyond(i)) {
      found = i;
      break;
    }
  if (found == 0) return;  // nothing beyond: the mark stays where it is
  print_reflection(found, kk);
  // Reflections of a refinement profile at the same place are printed too.
  if (refinement_profile()) {
    // found moves along, so the mark lands on the last of the group. With rows 5, 6 and 7 at one
    // position, all three lines are printed and row 7 is marked; the next step passes them
    // together, as none is eps away from the reference.
    for (int i = found + step; i >= 1 && i <= n && std::fabs(vp.X(i, kk) - vp.X(found, kk)) < vp.eps; i += step) {
      found = i;
      print_reflection(found, kk);
    }
  }
  mark_reflection(found, kk);
}

}  // namespace

void affichage_reflexion_suivante() { step_reflection(true); }
void affichage_reflexion_precedente() { step_reflection(false); }

// Narrower than profile_engine_like of the screen drawing, which also accepts an XND profile with
// reflections.
bool refinement_profile() {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  return k.Pradex || k.Rietan2000 || k.JANA2000_2006 || k.CIF;
}

// Takes a number from 1. Outside the table it returns a reference to one static blank record, so
// callers can read fields without a range test and the reference stays valid.
const H_Ref_Type& reflection_record(int i) {
  static const H_Ref_Type none;
  return i >= 1 && i <= vp.H_ref.size() ? vp.H_ref(i) : none;
}

}  // namespace vantor
