// The plot walk shared by the PostScript and HP-GL exports.
#include "vector_exports.h"

#include <algorithm>
#include <cmath>

#include "small_routines.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"

namespace vantor::exports {

namespace fio = tlvr::fortran_io;

// Works in either direction: first 1, last 6, step 2 gives count (6 - 1 + 2) / 2 = 3 and patterns
// 1, 3, 5, while first 4, last 1, step -1 gives 4, 3, 2, 1. A zero step returns an empty order
// before it can divide.
std::vector<int> drawing_order() {
  std::vector<int> order;
  const int step = vp.step_file;
  if (step == 0) return order;
  const int count = (vp.last_file - vp.first_file + step) / step;
  const int last = std::min({vp.MaxCourbes, vp.trace_pattern.size(), vp.nombre_de_points.size()});
  for (int k = 0, p = vp.first_file; k < count; ++k, p += step)
    if (p >= 1 && p <= last) order.push_back(p);
  return order;
}

// The first matching table wins, so the order of the tests matters. A pattern number above a
// table's limit falls through to the ordinary records, of which only the five features set below
// are copied.
Pattern_Features_Type features(int n) {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  if (vp.step_file > 0) {
    if (n <= 4 && (k.Pradex || k.Rietan2000 || k.JANA2000_2006 || k.CIF || (k.XND && vp.XND_hkl_exist)))
      return vp.PRF_pattern(n);
    if (n <= 3 && (k.Debvin || (k.XND && !vp.XND_hkl_exist))) return vp.PRF_pattern(n);
    if (n <= 5 && vp.file_type.XRF) return vp.XRF_pattern(n);
    if (vp.file_type.MIC && !vp.plot_linear_fit) return vp.MIC_pattern(n);
  }
  const Pattern_Features_Type& set = vp.set_pattern(n);
  const Pattern_Features_Type& now = vp.pattern(n);
  Pattern_Features_Type f;
  const Pattern_Features_Type& marker = vp.sup == 0 && !vp.modif_pattern_marker ? set : now;
  f.marker = marker.marker;
  f.size = marker.size;
  f.style = marker.style;
  f.color = (vp.sup == 0 && !vp.modif_pattern_color ? set : now).color;
  f.pen_width = (!vp.modif_pattern_pen_width ? set : now).pen_width;
  return f;
}

// When regions exist, their answer is final and the test on zero values is reached only for a
// polygon drawn across them.
bool hidden(int i, int n, bool polygon) {
  if (vp.nombre_de_regions_exclues > 0 && !(polygon && vp.plot_in_excluded_regions)) {
    bool excluded = false;
    test_zone_exclue(i, n, excluded);
    return excluded;
  }
  if (!vp.prof_fit_type.JANA2000_2006 || vp.Y.columns() < 2 || i > vp.Y.rows()) return false;
  return vp.Y(i, 1) < vp.eps && vp.Y(i, 2) < vp.eps;
}

// Without a sigma column for each pattern, the walk is replaced by last_file alone.
std::vector<int> error_bar_patterns() {
  std::vector<int> order = drawing_order();
  if (!vp.sigma_arrays) {
    const int last = vp.last_file;
    order.clear();
    if (last >= 1 && last <= std::min(vp.MaxCourbes, vp.trace_pattern.size())) order.push_back(last);
  }
  // The size test must stand before vp.sigma(p), which would otherwise be read past its end.
  std::erase_if(order, [](int p) { return !vp.trace_pattern(p) || p > vp.sigma.size() || !vp.sigma(p); });
  return order;
}

// A column or row outside the store, or a sigma that is not finite, counts as 0.
float sigma_of(int i, int n) {
  const int column = vp.sigma_arrays ? n : 1;
  if (column > vp.sigY.columns() || i > vp.sigY.rows()) return 0.0f;
  const float s = vp.sigY(i, column);
  return std::isfinite(s) ? s : 0.0f;
}

float x_range() { return std::fabs(vp.delta_x) > 0.0f ? vp.delta_x : 1.0f; }
float y_range() { return std::fabs(vp.delta_y) > 0.0f ? vp.delta_y : 1.0f; }

// With first 10, spacing 5, n 5 and low 7.5, the tics below are 9 and 8. An n of 1 or less gives
// none on either side.
Extra_Tics extra_minor_tics(float first, float last, float spacing, int n, float low, float high,
                            bool stop_below) {
  Extra_Tics t;
  for (int k = 1; k < n; ++k) {
    const float at = first - (static_cast<float>(k) / static_cast<float>(n)) * spacing;
    // With a positive spacing the positions fall as k grows, so skipping and stopping give the
    // same list; a negative spacing makes them differ.
    if (at < low) {
      if (stop_below) break;
      continue;
    }
    t.below.push_back(at);
  }
  for (int k = 1; k < n; ++k) {
    const float at = last + (static_cast<float>(k) / static_cast<float>(n)) * spacing;
    if (at > high) break;
    t.above.push_back(at);
  }
  return t;
}

namespace {

bool engine_kind() {
  const Prof_Fit_Type_Record& k = vp.prof_fit_type;
  return k.Pradex || k.Rietan2000 || k.JANA2000_2006;
}

// The empty record is static so that the reference returned stays valid after the call.
const H_Ref_Type& reflection(int i) {
  static const H_Ref_Type none;
  return i >= 1 && i <= vp.H_ref.size() ? vp.H_ref(i) : none;
}

}  // namespace

int reflection_pattern() {
  if (vp.file_type.MIC) return vp.num_file_on_screen;
  if (engine_kind()) return 4;
  if (vp.peak_search) return 5;
  return vp.nb_pattern_to_plot + 1;
}

std::vector<Reflection_Label> reflection_labels(const std::function<bool(float)>& inside) {
  std::vector<Reflection_Label> labels;
  const int p = reflection_pattern();
  if (p < 1 || p > vp.X.columns() || p > vp.nombre_de_points.size()) return labels;
  const float lambda = labels_wavelength(true);
  const int n = points_of(p);
  const bool mic = vp.file_type.MIC;
  const bool increasing = !mic && pattern_1_increasing();
  const int n1 = points_of(1);
  int coincident = 0;
  for (int i = 1; i <= n; ++i) {
    if (vp.nombre_de_regions_exclues > 0) {
      bool excluded = false;
      test_zone_exclue(i, p, excluded);
      if (excluded) continue;
    }
    // These reflections are already named in the label of the first one at their place.
    if (coincident > 0) {
      --coincident;
      continue;
    }
    const float position = vp.X(i, p);
    if (!std::isfinite(position) || !inside(position)) continue;
    // The height: over the observed and calculated curves around it.
    float height = vp.Y(i, p);
    if (mic) {
      const int s = vp.num_file_on_screen;
      height = s >= 1 && s <= vp.Y.columns() ? vp.Y(i, s) : height;
    } else if (n1 >= 1) {
      // The height is the largest of the observed values at k and the two points before it, and of
      // the calculated value at k.
      const int k = first_point_beyond(position, increasing);
      height = vp.Y(k, 1);
      for (int j : {k - 1, k - 2})
        if (j >= 1) height = std::max(height, static_cast<float>(vp.Y(j, 1)));
      if (vp.Y.columns() >= 2) height = std::max(height, static_cast<float>(vp.Y(k, 2)));
    }
    const H_Ref_Type& h = reflection(i);
    const std::string at = reflection_position_text(
        position, lambda, phase_flag(vp.write_position_reflexion, h.i_phase, true),
        phase_flag(vp.write_d_reflexion, h.i_phase, false));
    std::string text;
    if (!vp.indices_hkl.write) {
      if (vp.write_position) text = at;
    } else {
      text = h.hkl;
      // Coincident reflections: one label with the first and the last.
      for (int j = i + 1; j <= n && std::fabs(vp.X(j, p) - position) < 1.0e-5f; ++j) {
        // Each match is measured from the first reflection, and the text is rebuilt from it each
        // time, so only the latest match stays. Three at one place give a count of 2, the first
        // and third indices, and two later turns skipped.
        ++coincident;
        text = trimmed(h.hkl) + " " + reflection(j).hkl;
      }
      if (engine_kind() && h.i_vk != 0) text = trimmed(text) + " +k" + fio::fmt(h.i_vk < 10 ? "(I1)" : "(I2)", h.i_vk);
      // Clearing the indices here still lets the position below make a label of its own.
      if (vp.prof_fit_type.Pradex && !phase_flag(vp.write_indices_reflexion, h.i_phase, true)) text.clear();
      if (vp.write_position) text = trimmed(text) + " " + trimmed(at);
    }
    text = trimmed(text);
    if (text.empty()) continue;
    labels.push_back({position, height, text});
  }
  return labels;
}

}  // namespace vantor::exports
