// The CALCULATION and EXPERIMENTAL sections of the ".flts" input.
#include <cmath>

#include "fendral_internal.h"
#include "tlvr_string_utilities.h"

namespace fendral {

using namespace detail;
namespace su = tlvr::string_utilities;
namespace fio = tlvr::fortran_io;

namespace {

// The argument text of a line with its case kept.
std::string kept_arguments(const Section_Line& l) {
  const std::size_t blank = l.kept.find(' ');
  return blank == std::string::npos ? std::string() : left_adjust(std::string_view(l.kept).substr(blank + 1));
}

// The first word of a text and the text after it.
std::pair<std::string, std::string> first_word(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {without_trailing_blanks(text), std::string()};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

// The line after k that does not begin with "!" (left-adjusted, case kept).
int next_line_without_remark(int k) {
  do {
    ++k;
  } while (k <= Model.flts_line_count && left_adjust(flts_line(k)).starts_with('!'));
  return k;
}

void powder(const Section_Line& l, bool& ok) {
  Stacking_Model& m = Model;
  m.pattern_kind = pattern_powder;
  double min = 0.0, max = 0.0, step = 0.0;
  if (!read_values(l.args, min, max, step)) return fail(ok, "ERROR reading 2theta ranges");
  if (const int n = value_count(l.args); n > 3)
    return fail(ok, "ERROR reading 2theta ranges: the line holds " + std::to_string(n) +
                        " values, not the 3 of 2theta min, max and step");
  const auto refuse = [&ok](std::string_view line) { fail(ok, line.substr(4)); };
  if (min < 0.0) return refuse(" => ERROR: 2theta min is negative.");
  if (min >= 180.0) return refuse(" => ERROR: 2theta min exceeds 180 degrees.");
  if (max <= 0.0) return refuse(" => ERROR: Negative (or zero) value for 2theta max.");
  if (max > 180.0) return refuse(" => ERROR: 2theta max exceeds 180 degrees.");
  if (max == 180.0) max = 180.0 - 0.0001;
  if (step <= 0.0) return refuse(" => ERROR: Negative (or zero) value for 2theta increment.");
  if (min >= max) return refuse(" => ERROR: 2theta min is larger than 2theta max.");
  if (step > max - min) return refuse(" => ERROR: 2theta increment is larger than 2theta max - 2theta min.");
  // The engine calculates at most max_spectrum_points points: more would
  // change the step behind the pattern file's header.
  const double points = (max - min) / step + 1.0;
  if (points > static_cast<double>(tlvr::fendral::max_spectrum_points))
    return fail(ok, "ERROR: 2theta range and step give " + std::to_string(std::llround(points)) +
                        " points, more than the " + std::to_string(tlvr::fendral::max_spectrum_points) +
                        " the program calculates");
  m.calc_points = static_cast<int>(std::lround(points));
  m.th2_min = static_cast<float>(min);
  m.th2_max = static_cast<float>(max);
  m.d_theta = static_cast<float>(step);
  console(" => 2Theta max, 2Theta min, stepsize:" + fio::fmt("(3F7.2)", min, max, step));
  m.engine_th2_min = min * Engine.deg_to_rad;
  m.engine_th2_max = max * Engine.deg_to_rad;
  m.engine_theta_step = 0.5 * step * Engine.deg_to_rad;
}

void sadp(const Section_Line& l, bool& ok) {
  Stacking_Model& m = Model;
  m.pattern_kind = pattern_sadp;
  if (!read_values(l.args, m.i_plane, m.l_upper, m.loglin, m.brightness))
    return fail(ok, "ERROR reading SADP parameters");
  const char* refused = nullptr;
  if (m.i_plane < 1 || m.i_plane > 4) refused = " => ERROR: Illegal reciprocal plane choice";
  else if (m.loglin < 0 || m.loglin > 1) refused = " => ERROR: Illegal intensity scaling type.";
  else if (m.brightness <= 0.0) refused = " => ERROR: Illegal value for brightness. Must be positive";
  if (refused) fail(ok, std::string_view(refused).substr(4));
}

}  // namespace

void Read_Calculation_Section(bool& ok) {
  Stacking_Model& m = Model;
  const int last = m.experimental_line > 0 ? m.experimental_line - 1 : m.flts_line_count;
  bool simulation = false, powder_given = false, sadp_given = false, local = false, mxfun = false, eps = false,
       iout = false, acc = false, corrmax = false, maxfun = false, tol = false, lma_complete = false;
  for (int k = m.calculation_line + 1; k <= last; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    const std::string& key = l.keyword;
    if (key == "REPLACE_FILES") {
      m.replace_files = true;
    } else if (key == "SIMULATION") {
      m.calc_mode = mode_simulation;
      simulation = true;
    } else if (key == "POWDER") {
      powder(l, ok);
      if (!ok) return;
      powder_given = true;
    } else if (key == "SADP") {
      sadp(l, ok);
      if (!ok) return;
      sadp_given = true;
    } else if (key == "LMA") {
      m.calc_mode = mode_lma;
      const int nprint = m.fit_controls.nprint;
      m.fit_controls = tlvr::optimization_lsq::Fit_Controls_Type{};
      m.fit_controls.corrmax = 50;
      m.fit_controls.icyc = 0;
      m.fit_controls.tol = 1.0e-5f;
      m.fit_controls.percent = 0.0f;
      m.fit_controls.nprint = nprint;
    } else if (key == "CORRMAX") {
      if (!read_values(l.args, m.fit_controls.corrmax)) return fail(ok, "ERROR reading corrmax");
      corrmax = true;
    } else if (key == "MAXFUN") {
      if (!read_values(l.args, m.fit_controls.icyc)) return fail(ok, "ERROR reading maxfun");
      maxfun = true;
    } else if (key == "TOL") {
      if (!read_values(l.args, m.fit_controls.tol)) return fail(ok, "ERROR reading tolerance");
      tol = true;
    } else if (key == "NPRINT") {
      if (!read_values(l.args, m.fit_controls.nprint)) return fail(ok, "ERROR reading nprint");
      if (corrmax && tol && maxfun) lma_complete = true;
    } else if (key == "LOCAL_OPTIMIZER") {
      m.calc_mode = mode_local_optimizer;
      const std::string method = first_word(l.args).first;
      if (method.empty()) return fail(ok, "ERROR reading optimization method");
      m.local_optimizer.method = method.substr(0, 20);
      local = true;
    } else if (key == "MXFUN") {
      if (!read_values(l.args, m.local_optimizer.mxfun))
        return fail(ok, "ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine");
      mxfun = true;
    } else if (key == "EPS") {
      if (!read_values(l.args, m.local_optimizer.eps)) return fail(ok, "ERROR reading stopping criterion");
      eps = true;
    } else if (key == "IOUT") {
      if (!read_values(l.args, m.local_optimizer.iout))
        return fail(ok, "ERROR reading creation of output file instruction");
      iout = true;
    } else if (key == "ACC") {
      if (!read_values(l.args, m.local_optimizer.acc)) return fail(ok, "ERROR reading stopping accuracy");
      acc = true;
    }
  }
  const bool complete =
      (simulation && (powder_given || sadp_given)) || (local && mxfun && eps && iout && acc) || lma_complete;
  if (!complete) return fail_in_section(ok, "ERROR:  calculation parameters missing!", m.calculation_line);
}

void Read_Experimental_Section(bool& ok) {
  Stacking_Model& m = Model;
  m.bgr_interpolated = m.bgr_chebyshev = m.bgr_from_patterns = false;
  int patterns = 0;
  bool file = false, format = false, inter = false, cheb = false, num = false, patt = false;
  for (int k = m.experimental_line + 1; k <= m.flts_line_count; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    const std::string& key = l.keyword;
    if (key == "FILE") {
      const auto [name, rest] = first_word(kept_arguments(l));
      m.pattern_file = name;
      const bool read = !name.empty() && read_values(rest, m.Scale_Factor, tlvr::at1(m.global_codes, 1));
      tlvr::at1(m.global_values, 1) = m.Scale_Factor;
      if (!read) return fail(ok, "ERROR reading file instruction");
      file = true;
    } else if (key == "EXCLUDED_REGIONS") {
      if (!read_values(l.args, m.n_excluded_regions)) return fail(ok, "ERROR reading number of excluded region");
      m.excluded_low.clear();
      m.excluded_high.clear();
      for (int r = 1; r <= m.n_excluded_regions; ++r) {
        if (k + 1 > m.flts_line_count) break;
        ++k;
        float low = 0.0f, high = 0.0f;
        if (!read_values(left_adjust(flts_line(k)), low, high))
          return fail(ok, "ERROR reading the excluded region number " + fio::fmt("(I3)", r));
        m.excluded_low.push_back(low);
        m.excluded_high.push_back(high);
      }
      m.n_excluded_regions = static_cast<int>(m.excluded_low.size());
    } else if (key == "FFORMAT") {
      m.pattern_format = first_word(l.args).first;
      if (m.pattern_format.empty()) return fail(ok, "ERROR reading file format instruction");
      format = true;
    } else if (key == "BGRINTER") {
      m.bgr_interpolated = true;
      m.background_kind = "INTERPOLATION";
      m.background_file = first_word(kept_arguments(l)).first;
      if (m.background_file.empty()) return fail(ok, "ERROR reading background linear interpolation instruction");
      inter = true;
    } else if (key == "BGRCHEB") {
      m.bgr_chebyshev = true;
      static constexpr const char* message = "ERROR reading background Chebychev instruction";
      if (!read_values(l.args, m.n_cheb)) return fail(ok, message);
      if (m.n_cheb < 0 || m.n_cheb > max_chebyshev)
        return fail(ok, at_line("ERROR: BGRCHEB count outside 0.." + std::to_string(max_chebyshev), k));
      std::vector<float> coeffs(static_cast<std::size_t>(m.n_cheb), 0.0f), codes(coeffs.size(), 0.0f);
      k = next_line_without_remark(k);
      if (!read_values(left_adjust(flts_line(k)), coeffs)) return fail(ok, message);
      for (std::size_t c = 0; c < coeffs.size(); ++c) {
        m.cheb_coeffs[c] = coeffs[c];
        m.global_values[fixed_global_slots + c] = coeffs[c];
      }
      k = next_line_without_remark(k);
      if (!read_values(left_adjust(flts_line(k)), codes)) return fail(ok, message);
      for (std::size_t c = 0; c < codes.size(); ++c) m.global_codes[fixed_global_slots + c] = codes[c];
      cheb = true;
    } else if (key == "BGRNUM") {
      if (!read_values(l.args, m.n_bgr_patterns)) return fail(ok, "ERROR reading number of background patterns ");
      num = true;
    } else if (key == "BGRPATT") {
      m.bgr_from_patterns = true;
      if (patterns == max_background_patterns)
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_background_patterns) + " BGRPATT lines", k));
      ++patterns;
      const std::size_t p = tlvr::zero_based(patterns);
      const auto [name, rest] = first_word(kept_arguments(l));
      const auto [scale, after_scale] = first_word(left_adjust(rest));
      const auto [code, after_code] = first_word(left_adjust(after_scale));
      const std::string hkl = first_word(left_adjust(after_code)).first;
      const int slot = fixed_global_slots + m.n_cheb + patterns;
      if (name.empty() || !read_values(scale + " " + code, m.bgr_pattern_scale[p], tlvr::at1(m.global_codes, slot)))
        return fail(ok, "ERROR reading background pattern instruction");
      m.bgr_pattern_file[p] = name;
      if (!hkl.empty()) m.bgr_hkl_file[p] = hkl;
      tlvr::at1(m.global_values, slot) = m.bgr_pattern_scale[p];
      patt = true;
    } else {
      continue;
    }
    m.n_bgr_patterns = patterns;
  }
  m.n_global_slots = fixed_global_slots + m.n_cheb + m.n_bgr_patterns;
  if (!(file && format && (inter || cheb || (num && patt))))
    return fail_in_section(ok, "ERROR: file details, file format, background file name or background calculation missing!",
                           m.experimental_line);
}

}  // namespace fendral
