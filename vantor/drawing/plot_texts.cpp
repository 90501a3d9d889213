// The texts inside the plot: the axis legends and the main title, the block
// of file names with a sample of each pattern's line and marker, and the
// labels of the reflections.
#include <algorithm>
#include <cmath>

#include "small_routines.h"
#include "program_services.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;

// The standard legends with their Greek letters (UTF-8, as the kit takes
// them; the kit's fonts hold these letters).
constexpr const char* LEGEND_2THETA = "2\xCE\xB8 (\xC2\xB0)";
constexpr const char* LEGEND_TOF = "t.o.f. (\xCE\xBC sec.)";
constexpr const char* LEGEND_STL = "sin\xCE\xB8 /\xCE\xBB (\xC3\x85-1)";
// Steps of the file-name block and of the labels, fractions of the surface.
constexpr float LINE_STEP = 0.035f, HEADER_DX = 0.025f, SAMPLE_DX = 0.04f, SAMPLE_DY = 0.015f,
                SAMPLE_HALF = 0.015f, LABEL_DX = 0.01f, LABEL_DY = 0.025f;
// Reflections closer than this share one label.
constexpr float SAME_POSITION = 1.0e-5f;

bool engine_profile() {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  return k.Pradex || k.JANA2000_2006 || k.Rietan2000 || k.CIF;
}

// The drawing order of the patterns (those of the store only).
std::vector<int> drawing_order() {
  std::vector<int> order;
  const int last = std::min(vp.MaxCourbes, vp.trace_pattern.size());
  if (vp.step_file >= 0)
    for (int p = std::max(1, vp.first_file); p <= std::min(vp.last_file, last); ++p) order.push_back(p);
  else
    for (int p = std::min(vp.first_file, last); p >= std::max(1, vp.last_file); --p) order.push_back(p);
  return order;
}

// A pattern's features for the file-name block: the fitting-plot table is
// tried first for the sample, after the profile tables for the text.
Pattern_Features_Type features_of(int p, bool fitting_first) {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  const bool fitting = vp.file_type.XRF && p <= 5;
  if (fitting_first && fitting) return vp.XRF_pattern(p);
  if ((engine_profile() || (k.XND && vp.XND_hkl_exist)) && p <= 4) return vp.PRF_pattern(p);
  if ((k.Debvin || (k.XND && !vp.XND_hkl_exist)) && p <= 3) return vp.PRF_pattern(p);
  if (fitting) return vp.XRF_pattern(p);
  if (vp.file_type.MIC) return vp.MIC_pattern(p);
  Pattern_Features_Type f = vp.pattern(p);
  const Pattern_Features_Type& s = vp.set_pattern(p);
  if (vp.sup == 0) {
    if (!vp.modif_pattern_color) f.color = s.color;
    if (!vp.modif_pattern_marker) f.marker = s.marker, f.size = s.size, f.style = s.style;
  }
  if (!vp.modif_pattern_pen_width) f.pen_width = s.pen_width;
  return f;
}

const H_Ref_Type& reflection(int i) {
  static const H_Ref_Type none;
  return i >= 1 && i <= vp.H_ref.size() ? vp.H_ref(i) : none;
}

// The pattern whose points are the reflections.
int reflection_pattern() {
  if (vp.file_type.MIC) return vp.num_file_on_screen;
  if (engine_profile()) return vp.reflexion_file ? vp.nb_pattern_to_plot + 1 : 4;
  if (vp.peak_search) return vp.Npat;
  if (vp.file_type.XRF) return 5;
  if (vp.special_pat != 0 && vp.fichier_pgf_comm) return vp.special_pat;
  return vp.nb_pattern_to_plot + 1;
}

std::string d_text(float d) { return " [d = " + adjustl(fio::fmt("(F12.4)", d)) + " A]"; }

// The main title stays inside the surface, clear of its sides by this much.
constexpr float TITLE_MARGIN = 0.01f;
// The smallest size a title is shrunk to, in points; below it the text is cut.
constexpr int SMALLEST_TITLE_POINTS = 8;

// A title (UTF-8) fitted into `room`, a fraction of the surface's width: in
// its own font when it fits there, else in the largest smaller size that
// fits, down to SMALLEST_TITLE_POINTS; at that size a title still too wide
// keeps as many of its first characters as fit before "...".
std::string fitted_title(rw::Paint& s, const std::string& text, float room) {
  if (room <= 0.0f || rw::get_text_extent(s, text) <= room) return text;
  rw::Font_Data font;
  if (!rw::get_font_data(s.font, font)) return text;
  for (int size = font.size - 1; size >= SMALLEST_TITLE_POINTS; --size) {
    rw::new_font(s, font.name, size, font.italic, font.bold);
    if (rw::get_text_extent(s, text) <= room) return text;
  }
  // Where each character ends, so that a cut never splits one.
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  const std::string more = "...";
  std::size_t low = 0, high = ends.size();  // the number of characters kept lies in [low, high)
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    if (rw::get_text_extent(s, text.substr(0, ends[mid - 1]) + more) <= room) low = mid;
    else high = mid;
  }
  return (low == 0 ? std::string() : text.substr(0, ends[low - 1])) + more;
}

}  // namespace

float labels_wavelength(bool pattern_1_when_none) {
  if (vp.nb_pattern_to_plot == 1) {
    const int p = vp.num_file_on_screen;
    return p >= 1 && p <= vp.longueur_d_onde.size() ? vp.longueur_d_onde(p) : 0.0f;
  }
  for (int p = 1; p <= std::min(vp.Npat, vp.longueur_d_onde.size()); ++p)
    if (vp.trace_pattern(p)) return vp.longueur_d_onde(p);
  return pattern_1_when_none && vp.longueur_d_onde.size() >= 1 ? vp.longueur_d_onde(1) : 0.0f;
}

int first_point_beyond(float x, bool increasing) {
  const int n = points_of(1);
  if (n < 2) return n;
  if (increasing) {
    const double* column = vp.X.column(1);
    const double* found = std::upper_bound(column + 1, column + n, static_cast<double>(x));
    return found == column + n ? n : static_cast<int>(found - column) + 1;
  }
  for (int j = 2; j <= n; ++j)
    if (vp.X(j, 1) > x) return j;
  return n;
}

bool pattern_1_increasing() {
  const int n = points_of(1);
  for (int j = 2; j <= n; ++j)
    if (!(vp.X(j, 1) >= vp.X(j - 1, 1))) return false;
  return true;
}

std::string reflection_position_text(float position, float lambda, bool show_position, bool show_d) {
  const std::string at = fio::fmt("(F12.4)", position);
  if (lambda < vp.eps || vp.X_space != 1) return at;
  const float d = lambda / (2.0f * std::sin(position * 3.14159265f / 360.0f));
  return (show_position ? at : std::string()) + (show_d ? d_text(d) : std::string());
}

void display_legendes(rw::Paint& s) {
  const Legend_Record& x = vp.legend_X;
  if (!trimmed(x.text).empty()) {
    use_font(s, x.font, static_cast<int>(x.rotation));
    std::string text = kit_text(trimmed(x.text));
    if (x.text == vp.legend_2theta) text = LEGEND_2THETA;
    else if (x.text == vp.legend_tof) text = LEGEND_TOF;
    else if (x.text == vp.legend_stl) text = LEGEND_STL;
    rw::write_text(s, text, x.position_X, x.position_Y, x.color);
  }
  const Legend_Record& y = vp.legend_Y;
  if (!trimmed(y.text).empty()) {
    use_font(s, y.font, static_cast<int>(y.rotation));
    rw::write_text(s, kit_text(trimmed(y.text)), y.position_X, y.position_Y, y.color);
  }
  const Legend_Record& m = vp.legend_main;
  if (!trimmed(m.text).empty()) {
    use_font(s, m.font, static_cast<int>(m.rotation));
    // A title without its x is centred on the drawing area. A level title
    // too long for the window is fitted into it, so that it shows whole.
    const bool centred = m.position_X < 0.0f;
    std::string title = kit_text(trimmed(m.text));
    if (static_cast<int>(m.rotation) == 0)
      title = fitted_title(s, title, centred ? 1.0f - 2.0f * TITLE_MARGIN : 1.0f - TITLE_MARGIN - m.position_X);
    if (!centred)
      rw::write_text(s, title, m.position_X, m.position_Y, m.color);
    else
      rw::write_text(s, title, 0.0f, m.position_Y, m.color, rw::TRANSPARENT_TEXT, rw::TEXT_CENTRE);
  }
}

void display_file_name(rw::Paint& s) {
  const Legend_Record& l = vp.legend_filename;
  use_font(s, l.font, static_cast<int>(l.rotation));
  // The header: the profile's name, or the name of the file of several
  // patterns (the fitting procedure's profile names its own file).
  if (vp.file_type.RIETVELD && !vp.file_type.XRF)
    rw::write_text(s, kit_text(trimmed(vp.PRF_reduit) + ":"), l.position_X - HEADER_DX, l.position_Y - LINE_STEP,
                   vp.legend_main.color);
  else if (vp.file_type.INSTRM14 || vp.file_type.XRF)
    rw::write_text(s, kit_text(trimmed(vp.fichier_reduit) + ":"), l.position_X - HEADER_DX,
                   l.position_Y - LINE_STEP, 0);
  int n = 0;
  for (int p : drawing_order()) {
    if (!vp.trace_pattern(p)) continue;
    const float y = l.position_Y + LINE_STEP * static_cast<float>(n++);
    const std::string name = p <= vp.data_file.size() ? trimmed(vp.data_file(p).name) : std::string();
    if (name == "_") continue;
    use_font(s, l.font, static_cast<int>(l.rotation));
    rw::write_text(s, kit_text(name), l.position_X, y, features_of(p, false).color);
    // The sample: the marker, then the line of the style.
    const Pattern_Features_Type f = features_of(p, true);
    const float cx = l.position_X - SAMPLE_DX, cy = y + SAMPLE_DY;
    rw::new_pen(s, f.color, rw::PS_SOLID, f.pen_width);
    vp.pixel_X = cx;
    vp.pixel_Y = cy;
    trace_symbole(s, f.marker, f.size, f.color);
    if (f.style >= 1 && f.style <= 3) {
      if (f.style != 1) rw::new_pen(s, f.color, f.style == 2 ? rw::PS_DASH : rw::PS_DOT, f.pen_width);
      rw::draw_line(s, cx - SAMPLE_HALF, cy, cx + SAMPLE_HALF, cy);
    }
  }
}

void display_reflexion_text(rw::Paint& s) {
  const float lambda = labels_wavelength();
  use_font(s, vp.indices_hkl.font, static_cast<int>(vp.indices_hkl.rotation));
  const int r = reflection_pattern();
  if (r < 1 || r > vp.X.columns() || r > vp.nombre_de_points.size()) return;
  const bool engine = engine_profile() && !vp.reflexion_file;
  const bool at_data = !(vp.file_type.MIC || vp.fichier_pgf_comm);
  const bool increasing = at_data && pattern_1_increasing();
  const int n = points_of(r);
  int skip = 0;
  for (int i = 1; i <= n; ++i) {
    const H_Ref_Type& h = reflection(i);
    if (h.i_wave == 2) continue;
    const bool indices_on = !engine || phase_flag(vp.write_indices_reflexion, h.i_phase, true);
    if (engine && !indices_on && !vp.write_position) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    bool excluded = false;
    test_zone_exclue(i, r, excluded);
    if (excluded) continue;
    const float position = vp.X(i, r);
    const float x = window_x(position);
    if (!(x >= vp.cadre.gauche && x <= vp.cadre.droite)) continue;
    // The height: over the observed and calculated curves around it.
    float y = 0.0f;
    if (!at_data) {
      y = window_y(vp.Y(i, r));
    } else {
      const int j = first_point_beyond(position, increasing);
      float top = -3.4e38f;
      for (int k : {j, j - 1, j - 2})
        if (k >= 1) top = std::max(top, static_cast<float>(vp.Y(k, 1)));
      if (r != 2 && j >= 1 && j <= points_of(2)) top = std::max(top, static_cast<float>(vp.Y(j, 2)));
      if (j < 1) top = vp.Y(i, r);
      y = window_y(top);
      if (y < vp.cadre.haut) y = 1.2f * vp.cadre.haut;
      if (vp.indices_hkl.write || vp.write_position) vp.Y(i, r) = top;
    }
    // The position text, with the d-spacing as the phase asks.
    auto position_text = [&](bool show_position, bool show_d) {
      return reflection_position_text(position, lambda, show_position, show_d);
    };
    auto phase_position_text = [&] {
      return position_text(phase_flag(vp.write_position_reflexion, h.i_phase, true),
                           phase_flag(vp.write_d_reflexion, h.i_phase, false));
    };
    std::string text;
    if (vp.indices_hkl.write) {
      text = trimmed(h.hkl);
      for (int m = i + 1; m <= n && std::fabs(vp.X(m, r) - position) < SAME_POSITION; ++m) {
        const H_Ref_Type& o = reflection(m);
        if (engine && !phase_flag(vp.write_indices_reflexion, o.i_phase, true)) break;
        text += "  " + trimmed(o.hkl);
        ++skip;
      }
      if (engine && h.i_vk != 0) text += " + k" + fio::fmt(h.i_vk < 10 ? "(I1)" : "(I2)", h.i_vk);
      if (!vp.reflexion_file && !indices_on) text.clear();
      if (vp.write_position) text += "  " + phase_position_text();
    } else if (vp.write_position) {
      text = vp.peak_search ? position_text(true, vp.peak_search_write_d) : phase_position_text();
    } else if (vp.peak_search && vp.peak_search_write_d && lambda >= vp.eps) {
      text = "[d = " + adjustl(fio::fmt("(F12.4)", lambda / (2.0f * std::sin(position * 3.14159265f / 360.0f)))) +
             " A]";
    }
    text = trimmed(text);
    if (text.empty()) continue;
    rw::write_text(s, kit_text(text), x - LABEL_DX, y - LABEL_DY, vp.indices_hkl.color);
  }
}

}  // namespace vantor
