// The powder CIF profile: the file read whole when it is chosen, then one
// pattern at a time from where the last one stopped (its profile loop and
// the first reflection loop after it), each pattern read into a buffer and
// written into slots 1 to 4 only when it has read whole.
#include "powder_cif_profiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "x_space.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "profile_file_reader.h"
#include "reader_support.h"
#include "pattern_shifts.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view CIF_CAPTION = "Vantor message: CIF file";
constexpr std::string_view READ_MESSAGE = "Error reading CIF file";
constexpr std::string_view POINTS_MESSAGE = "Error reading X, Yobs and Ycalc data in CIF file";
constexpr std::string_view REFLECTIONS_MESSAGE = "Error reading reflections in CIF file";

// ---- the file, held whole: its text with tabs and carriage returns as
// blanks, and where each line starts

struct Cif_Text {
  std::string name;
  std::string text;
  std::vector<std::size_t> starts;  // line k is [starts[k], starts[k + 1] - 1)
  std::size_t next = 0;             // the line read next (from 0)

  std::size_t lines() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::string_view line(std::size_t k) const {
    return std::string_view(text).substr(starts[k], starts[k + 1] - 1 - starts[k]);
  }
};

Cif_Text& cif_file() {
  static Cif_Text f;
  return f;
}

bool load_text(const std::string& name, Cif_Text& f) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  f.name = name;
  f.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::replace(f.text.begin(), f.text.end(), '\t', ' ');
  std::replace(f.text.begin(), f.text.end(), '\r', ' ');
  if (!f.text.empty() && f.text.back() != '\n') f.text.push_back('\n');
  f.starts.clear();
  f.starts.push_back(0);
  for (std::size_t k = 0; k < f.text.size(); ++k)
    if (f.text[k] == '\n') f.starts.push_back(k + 1);
  f.next = 0;
  return true;
}

// ---- the other axis of a time-of-flight profile, kept by the reader: the
// d-spacings of the points while the times of flight are shown, the times of
// flight while the d-spacings are

struct Other_Axis {
  std::vector<double> x;
  int marks = 0;         // the reflections, shown on the d-spacings only
  bool held = false;     // a time-of-flight profile with a d-spacing column
  bool swapped = false;  // slots 1 to 3 on the d-spacings
};

Other_Axis& other_axis() {
  static Other_Axis a;
  return a;
}

// ---- lines and fields

std::string_view left(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : s.substr(k);
}

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first word, as a list-directed read takes it: up to a blank or a comma.
std::string_view first_word(std::string_view t) { return t.substr(0, t.find_first_of(" ,")); }

// Whether a line holds the data name followed by a blank or its end.
bool holds_name(std::string_view line, std::string_view name) {
  for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if (end == line.size() || line[end] == ' ') return true;
  }
  return false;
}

// The values of a row, as a list-directed read of texts takes them: parted
// by blanks or commas, a quoted value (' or ") whole without its quotes.
void split_fields(std::string_view t, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  const auto separator = [&](std::size_t k) { return k >= t.size() || t[k] == ' ' || t[k] == ','; };
  while (i < t.size()) {
    while (i < t.size() && (t[i] == ' ' || t[i] == ',')) ++i;
    if (i >= t.size()) break;
    const char q = t[i];
    if (q == '\'' || q == '"') {
      std::size_t e = i + 1;
      while (e < t.size() && !(t[e] == q && separator(e + 1))) ++e;
      if (e < t.size()) {
        out.push_back(t.substr(i + 1, e - i - 1));
        i = e + 1;
        continue;
      }
    }
    std::size_t e = i;
    while (!separator(e)) ++e;
    out.push_back(t.substr(i, e - i));
    i = e;
  }
}

// A CIF number: its standard uncertainty in parentheses dropped, read as a
// list-directed read reads it; a value that does not read or is not finite
// is refused.
std::string_view number_text(std::string_view f) {
  const std::size_t open = f.find('(');
  if (open != std::string_view::npos && f.find(')', open) != std::string_view::npos) f = f.substr(0, open);
  return f;
}

bool cif_real(std::string_view f, float& v) {
  f = number_text(f);
  if (f.empty()) return false;
  float x = 0.0f;
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), x);
  if (ec != std::errc() || end != f.data() + f.size()) {
    if (reading::list_values(f, x) != 0) return false;
  }
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}

bool cif_int(std::string_view f, int& v) {
  f = number_text(f);
  if (f.empty()) return false;
  int x = 0;
  const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), x);
  if (ec != std::errc() || end != f.data() + f.size()) {
    if (f.find_first_of(".eEdD") != std::string_view::npos || reading::list_values(f, x) != 0) return false;
  }
  v = x;
  return true;
}

// A read error of the file: the message with the line, through the common
// error report (caption "Vantor message: ERROR in file " and the name).
bool read_error(std::string_view message, std::size_t line_index) {
  vp.ier = 1;
  gestion_des_erreurs(cif_file().name, std::string(message) + ": line " + std::to_string(line_index + 1));
  return false;
}

// ---- one pattern, as it reads

enum class Axis { none, two_theta, tof, energy };

Axis axis_of_flags() {
  if (vp.data_2theta) return Axis::two_theta;
  if (vp.data_tof) return Axis::tof;
  if (vp.data_energy) return Axis::energy;
  return Axis::none;
}

struct Pattern {
  std::vector<float> x, obs, calc, d;
  bool has_d = false;
  std::vector<float> marks;
  std::vector<H_Ref_Type> reflections;
  int nphase = 0;
  std::string legend;
  bool has_legend = false;
  float lambda = 0.0f;
  bool wl = false, wavelength_read = false;
  Axis axis = Axis::none;
  bool axis_named = false;
  bool block_found = false, profile_found = false;
};

struct Scan {
  const Cif_Text& f;
  std::size_t next;
  int multi_pat;
  Pattern p;
  std::vector<std::string_view> fields;

  bool at_end() const { return next >= f.lines(); }
  std::string_view read() { return left(f.line(next++)); }
  void set_axis(Axis a) {
    p.axis = a;
    p.axis_named = true;
  }

  // The value after a data name on its line, or the next line when nothing
  // follows it there (empty at the end of the file).
  std::string_view value_after(std::string_view t, std::string_view name) {
    std::string_view rest = left(t.substr(name.size()));
    if (!rest.empty() || at_end()) return rest;
    return read();
  }

  // Back from the line of `name` (just read) to the "loop_" that opens its
  // loop, over data names, comments and blank lines; the reading then goes
  // on after "loop_".
  bool back_to_loop(std::string_view name) {
    const std::size_t here = next - 1;
    for (std::size_t k = here; k-- > 0;) {
      const std::string_view t = left(f.line(k));
      if (begins(t, "loop_")) {
        next = k + 1;
        return true;
      }
      if (!t.empty() && t.front() != '_' && t.front() != '#') break;
    }
    return read_error(std::string(READ_MESSAGE) + ": no loop_ line opens the loop of " + std::string(name), here);
  }

  // The column names of a loop: each line beginning with "_" (comments
  // passed over); `each` gets the column's number and name. The reading
  // stops at the first other line, read again as the first row.
  template <class Each>
  int columns(Each&& each) {
    int n = 0;
    while (!at_end()) {
      const std::string_view t = read();
      if (!t.empty() && t.front() == '#') continue;
      if (t.empty() || t.front() != '_') {
        --next;
        break;
      }
      each(++n, first_word(t));
    }
    return n;
  }

  // A line that ends the rows of a loop as CIF ends them: the next data
  // name, loop or data block; it is read again by the scan.
  static bool loop_end(std::string_view t) { return t.front() == '_' || begins(t, "loop_") || begins(t, "data_"); }

  bool missing(std::string_view message, std::string_view what, std::size_t loop_line) {
    return read_error(std::string(message) + ": no " + std::string(what) + " column in the loop", loop_line);
  }

  bool profile_loop() {
    if (vp.multi_pattern) ++multi_pat;
    if (!back_to_loop("_pd_calc_intensity_total")) return false;
    const std::size_t loop_line = next - 1;
    int x_col = 0, d_col = 0, obs_col = 0, calc_col = 0;
    Axis x_axis = Axis::none;
    const int ncol = columns([&](int k, std::string_view name) {
      if (name == "_pd_proc_2theta_corrected") x_col = k, x_axis = Axis::two_theta;
      else if (name == "_pd_meas_time_of_flight") x_col = k, x_axis = Axis::tof;
      else if (name == "_pd_proc_d_spacing") d_col = k;
      else if (name == "_pd_calc_intensity_total") calc_col = k;
      else if (name == "_pd_proc_intensity_total" || name == "_pd_meas_intensity_total") obs_col = k;
    });
    if (x_col == 0) return missing(POINTS_MESSAGE, "2theta (_pd_proc_2theta_corrected) or time-of-flight (_pd_meas_time_of_flight)", loop_line);
    if (obs_col == 0) return missing(POINTS_MESSAGE, "observed intensity (_pd_proc_intensity_total)", loop_line);
    if (calc_col == 0) return missing(POINTS_MESSAGE, "calculated intensity (_pd_calc_intensity_total)", loop_line);
    // The abscissae are those of the x column: its kind is the axis.
    set_axis(x_axis);
    p.profile_found = true;
    p.has_d = d_col != 0;
    p.x.clear(), p.obs.clear(), p.calc.clear(), p.d.clear();
    const auto at = [&](int col) { return fields[static_cast<std::size_t>(col - 1)]; };
    while (!at_end()) {
      const std::string_view t = read();
      if (begins(t, "_pd_proc_number_of_points") || begins(t, "_pd_meas_number_of_points")) break;
      if (t.empty()) {
        if (!p.x.empty()) break;
        continue;
      }
      if (t.front() == '#') continue;
      if (loop_end(t)) {
        --next;
        break;
      }
      split_fields(t, fields);
      if (fields.size() < static_cast<std::size_t>(ncol))
        return read_error(std::string(POINTS_MESSAGE) + ": " + std::to_string(fields.size()) + " values for " +
                              std::to_string(ncol) + " columns",
                          next - 1);
      // "." marks a value that is not known: the row is no point.
      if (std::any_of(fields.begin(), fields.begin() + ncol, [](std::string_view v) { return v == "."; })) continue;
      float x = 0.0f, obs = 0.0f, calc = 0.0f, d = 0.0f;
      if (!cif_real(at(x_col), x) || !cif_real(at(obs_col), obs) || !cif_real(at(calc_col), calc) ||
          (d_col != 0 && !cif_real(at(d_col), d)))
        return read_error(POINTS_MESSAGE, next - 1);
      p.x.push_back(x);
      p.obs.push_back(obs);
      p.calc.push_back(calc);
      if (d_col != 0) p.d.push_back(d);
      if (static_cast<int>(p.x.size()) == vp.MaxPoints) {
        // The rest of the loop is not stored; the scan passes over it.
        increase_maxpoints(vp.MaxPoints);
        vp.Lecture_ok = true;
        break;
      }
    }
    if (p.x.empty()) return read_error(std::string(POINTS_MESSAGE) + ": no point in the profile loop", loop_line);
    return true;
  }

  bool reflection_loop() {
    if (!back_to_loop("_refln_d_spacing")) return false;
    const std::size_t loop_line = next - 1;
    int h_col = 0, k_col = 0, l_col = 0, d_col = 0, phase_col = 0, obs_col = 0, calc_col = 0, fphase_col = 0;
    const int ncol = columns([&](int k, std::string_view name) {
      if (name == "_refln_index_h") h_col = k;
      else if (name == "_refln_index_k") k_col = k;
      else if (name == "_refln_index_l") l_col = k;
      else if (name == "_refln_d_spacing") d_col = k;
      else if (name == "_pd_refln_phase_id") phase_col = k;
      else if (name == "_refln_F_squared_meas") obs_col = k;
      else if (name == "_refln_F_squared_calc") calc_col = k;
      else if (name == "_refln_phase_calc") fphase_col = k;
    });
    if (h_col == 0 || k_col == 0 || l_col == 0)
      return missing(REFLECTIONS_MESSAGE, "index (_refln_index_h, _k, _l)", loop_line);
    if (d_col == 0) return missing(REFLECTIONS_MESSAGE, "d-spacing (_refln_d_spacing)", loop_line);
    const auto at = [&](int col) { return fields[static_cast<std::size_t>(col - 1)]; };
    while (!at_end()) {
      const std::string_view t = read();
      if (t.empty() || begins(t, "_reflns_number_total")) break;
      if (t.front() == '#') continue;
      if (loop_end(t)) {
        --next;
        break;
      }
      split_fields(t, fields);
      const std::size_t row = next - 1;
      if (fields.size() < static_cast<std::size_t>(ncol))
        return read_error(std::string(REFLECTIONS_MESSAGE) + ": " + std::to_string(fields.size()) + " values for " +
                              std::to_string(ncol) + " columns",
                          row);
      H_Ref_Type r;
      // Integer indices, or reals (a propagation vector added) when h holds
      // a decimal point.
      if (at(h_col).find('.') == std::string_view::npos) {
        int h = 0, k = 0, l = 0;
        if (!cif_int(at(h_col), h) || !cif_int(at(k_col), k) || !cif_int(at(l_col), l))
          return read_error(REFLECTIONS_MESSAGE, row);
        r.hkl = "(" + fio::fmt("(3I4)", h, k, l) + ")";
      } else {
        float h = 0.0f, k = 0.0f, l = 0.0f;
        if (!cif_real(at(h_col), h) || !cif_real(at(k_col), k) || !cif_real(at(l_col), l))
          return read_error(REFLECTIONS_MESSAGE, row);
        r.hkl = "(" + fio::fmt("(3F7.2)", h, k, l) + ")";
      }
      r.i_phase = 1;
      float d = 0.0f;
      if ((phase_col != 0 && !cif_int(at(phase_col), r.i_phase)) || !cif_real(at(d_col), d) ||
          (obs_col != 0 && !cif_real(at(obs_col), r.F2_obs)) || (calc_col != 0 && !cif_real(at(calc_col), r.F2_calc)) ||
          (fphase_col != 0 && !cif_real(at(fphase_col), r.F_phase)))
        return read_error(REFLECTIONS_MESSAGE, row);
      float mark = 0.0f;
      if (p.axis == Axis::two_theta) {
        if (!p.wl) {
          vp.info_box = message_box("Wavelength is missing in the CIF file.", std::string(CIF_CAPTION) + ":");
          vp.Lecture_ok = false;
          return false;
        }
        // A d of 0 has no 2theta: the reflection gets no mark.
        if (!(std::fabs(d) > vp.eps)) continue;
        bragg_get_2theta(p.lambda / (2.0f * d), mark);
      } else if (p.axis == Axis::tof) {
        mark = d;
      } else {
        continue;  // no position on other axes
      }
      p.nphase = std::max(p.nphase, r.i_phase);
      p.marks.push_back(mark);
      p.reflections.push_back(std::move(r));
    }
    return true;
  }

  // From the current line to the end of the first reflection list, or of
  // the file.
  bool run() {
    while (!at_end()) {
      const std::string_view t = read();
      if (t.empty()) continue;
      const std::string_view word = first_word(t);
      if (word == "_pd_block_id") {
        p.block_found = true;
        p.legend = std::string(left(value_after(t, word)));
        p.legend = trimmed(p.legend);
        p.has_legend = true;
      } else if (word == "_diffrn_radiation_wavelength") {
        split_fields(value_after(t, word), fields);
        // "?" and "." are the CIF marks of a value not known: no wavelength.
        if (!fields.empty() && (fields.front() == "?" || fields.front() == ".")) continue;
        float lambda = 0.0f;
        if (fields.empty() || !cif_real(fields.front(), lambda))
          return read_error(std::string(READ_MESSAGE) + ": _diffrn_radiation_walength", next - 1);
        p.lambda = lambda;
        p.wl = p.wavelength_read = true;
      } else if (word == "_pd_proc_2theta_corrected") {
        set_axis(Axis::two_theta);
      } else if (word == "_pd_meas_time_of_flight" || word == "_pd_proc_d_spacing") {
        set_axis(Axis::tof);
      } else if (word == "_pd_calc_intensity_total") {
        if (!profile_loop()) return false;
      } else if (word == "_refln_d_spacing") {
        return reflection_loop();
      }
    }
    return true;
  }
};

// One pattern from the file's current line: true when it read, its place
// in the file and the patterns passed in `next` and `multi_pat`.
bool read_pattern(Pattern& p, std::size_t& next, int& multi_pat) {
  Scan s{cif_file(), next, multi_pat, Pattern{}, {}};
  s.p.axis = axis_of_flags();
  s.p.wl = vp.wl;
  s.p.lambda = vp.longueur_d_onde.size() >= 1 ? vp.longueur_d_onde(1) : 0.0f;
  if (!s.run()) return false;
  if (!s.p.block_found) {
    vp.info_box =
        message_box("'_pd_block_id' not detected: No profile data included in the CIF file !!", std::string(CIF_CAPTION));
    vp.Lecture_ok = false;
    return false;
  }
  if (!s.p.profile_found)
    return reading::own_message("'_pd_calc_intensity_total' not detected: No profile data included in the CIF file !!",
                                std::string(CIF_CAPTION), " => ! No profile data in the CIF file " + cif_file().name + " !");
  p = std::move(s.p);
  next = s.next;
  multi_pat = s.multi_pat;
  return true;
}

// The pattern into the store; false (and nothing changed) when the store
// cannot take it.
bool commit(Pattern& p) {
  const int n = static_cast<int>(p.x.size());
  const int j = static_cast<int>(p.reflections.size());
  if (vp.X.columns() < 4 || vp.Y.columns() < 4 || vp.nombre_de_points.size() < 4) {
    reading::max_patterns_warning();
    vp.Lecture_ok = false;
    return false;
  }
  verif_allocate_xy(std::max(n, j));
  if (!vp.tout_est_ok) return false;
  verif_allocate_reflexions(j);
  if (!vp.tout_est_ok) return false;
  for (int i = 1; i <= n; ++i) {
    const float x = p.x[tlvr::zero_based(i)];
    vp.X(i, 1) = vp.X(i, 2) = vp.X(i, 3) = x;
    vp.Y(i, 1) = p.obs[tlvr::zero_based(i)];
    vp.Y(i, 2) = p.calc[tlvr::zero_based(i)];
  }
  for (int s = 1; s <= 3; ++s) vp.nombre_de_points(s) = n;
  for (int k = 1; k <= j; ++k) {
    vp.X(k, 4) = p.marks[tlvr::zero_based(k)];
    vp.H_ref(k) = std::move(p.reflections[tlvr::zero_based(k)]);
  }
  vp.NPHASE = p.nphase;
  if (p.wavelength_read) {
    for (int s = 1; s <= std::min(4, vp.longueur_d_onde.size()); ++s) vp.longueur_d_onde(s) = p.lambda;
    vp.wl = true;
  }
  if (p.axis_named) {
    vp.data_2theta = p.axis == Axis::two_theta;
    vp.data_tof = p.axis == Axis::tof;
    vp.data_energy = false;
    vp.legend_X.text = p.axis == Axis::tof ? vp.legend_tof : vp.legend_2theta;
    vp.X_space = 1;
  }
  if (p.has_legend) vp.legend_main.text = p.legend;
  Other_Axis& o = other_axis();
  o = Other_Axis{};
  const bool tof = p.axis == Axis::tof;
  if (tof && p.has_d) {
    o.x.assign(p.d.begin(), p.d.end());
    o.marks = j;
    o.held = true;
  }
  vp.zoom_Xmin = vp.X(1, 1);
  vp.zoom_Xmax = vp.X(n, 1);
  // The marks of a time-of-flight profile are shown on its d-spacings only;
  // their rows are placed now, for when they are.
  vp.nombre_de_points(4) = j;
  position_y3y4();
  if (tof) vp.nombre_de_points(4) = 0;
  return true;
}

// A pattern read on from the file's current line into the store.
bool next_pattern() {
  Cif_Text& f = cif_file();
  std::size_t next = f.next;
  int multi_pat = vp.multi_pat;
  Pattern p;
  if (!read_pattern(p, next, multi_pat) || !commit(p)) return false;
  f.next = next;
  vp.multi_pat = multi_pat;
  return true;
}

}  // namespace

void lecture_fichier_cif_profile_nb_pattern() {
  const std::string name = trimmed(vp.current_file_name);
  Cif_Text f;
  if (!load_text(name, f)) {
    vp.info_box = message_box("! ERROR OPENING THE " + name + " FILE !", "Vantor message: ");
    vp.Lecture_ok = false;
    return;
  }
  vp.multi_pat = 0;
  vp.multi_NPAT = 0;
  std::size_t k = 0;
  while (k < f.lines() && !holds_name(f.line(k), "_pd_block_diffractogram_id")) ++k;
  if (k < f.lines()) {
    // The identifiers, one a line, up to the first blank line.
    for (++k; k < f.lines(); ++k) {
      if (left(f.line(k)).empty()) {
        ++k;
        break;
      }
      ++vp.multi_NPAT;
    }
  }
  vp.multi_pattern = vp.multi_NPAT > 1;
  if (vp.multi_pattern) {
    vp.index_prf = 1;
    f.next = k;
  } else {
    f.next = 0;
  }
  cif_file() = std::move(f);
  vp.Lecture_ok = true;
}

void lecture_fichier_cif_profile() { vp.Lecture_ok = next_pattern(); }

void lecture_fichier_cif() {
  Cif_Text held = std::move(cif_file());
  const int npat = vp.multi_NPAT, passed = vp.multi_pat, index = vp.index_prf;
  const bool multi = vp.multi_pattern;
  lecture_fichier_cif_profile_nb_pattern();
  if (vp.Lecture_ok) lecture_fichier_cif_profile();
  if (vp.Lecture_ok) return;
  cif_file() = std::move(held);
  vp.multi_NPAT = npat, vp.multi_pat = passed, vp.index_prf = index;
  vp.multi_pattern = multi;
}

void browse_cif_profile(int step) {
  const int target = vp.index_prf + step;
  if (step > 0) {
    vp.Lecture_ok = next_pattern();
    if (vp.Lecture_ok) vp.index_prf = target;
    return;
  }
  // From the start of the file, pattern by pattern, up to the one wanted;
  // only that one goes into the store.
  std::size_t next = 0;
  int multi_pat = 0;
  Pattern p;
  bool ok = true;
  while (ok && multi_pat < target) {
    const std::size_t before = next;
    ok = read_pattern(p, next, multi_pat) && next != before;
  }
  vp.Lecture_ok = ok && commit(p);
  if (!vp.Lecture_ok) return;
  cif_file().next = next;
  vp.multi_pat = multi_pat;
  vp.index_prf = target;
}

bool cif_axis_switch_ready(bool to_d) {
  const Other_Axis& o = other_axis();
  return vp.prof_fit_type.CIF && vp.data_tof && o.held && o.swapped != to_d && vp.nombre_de_points.size() >= 4 &&
         static_cast<int>(o.x.size()) == vp.nombre_de_points(1) && vp.X.columns() >= 4;
}

namespace {

// The exchange of the abscissae of slots 1 to 3 with those kept; the plot
// window goes to the new abscissae.
void exchange_abscissae() {
  Other_Axis& o = other_axis();
  const int n = static_cast<int>(o.x.size());
  for (int i = 1; i <= n; ++i) {
    std::swap(vp.X(i, 1), o.x[tlvr::zero_based(i)]);
    vp.X(i, 2) = vp.X(i, 3) = vp.X(i, 1);
  }
  o.swapped = !o.swapped;
  double low = vp.X(1, 1), high = vp.X(1, 1);
  for (int i = 2; i <= n; ++i) {
    low = std::min(low, vp.X(i, 1));
    high = std::max(high, vp.X(i, 1));
  }
  vp.zoom_Xmin = vp.Xmini = low;
  vp.zoom_Xmax = vp.Xmaxi = high;
}

}  // namespace

void passage_tof_d_cif() {
  if (!cif_axis_switch_ready(true)) return;
  exchange_abscissae();
  vp.nombre_de_points(4) = other_axis().marks;
  vp.Npat = 4;
  if (vp.data_file.size() >= 4) vp.data_file(4).name = "Bragg_position";
}

void passage_d_tof_cif() {
  if (!cif_axis_switch_ready(false)) return;
  exchange_abscissae();
  vp.nombre_de_points(4) = 0;
  vp.Npat = 3;
}

}  // namespace vantor
