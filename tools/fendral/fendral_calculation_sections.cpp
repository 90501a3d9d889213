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
std::string kept_arguments(const Section_Line& l) { return l.kept_args; }

// The first word of a text and the text after it.
std::pair<std::string, std::string> first_word(const std::string& text) {
  // Only the first blank splits, so "bgr.dat 1.0 11.0" gives "bgr.dat" and "1.0 11.0". A text that
  // begins with a blank gives an empty first word, which the callers refuse as a missing name or
  // method.
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {without_trailing_blanks(text), std::string()};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

// The line after k that does not begin with "!" (left-adjusted, case kept).
int next_line_without_remark(int k) {
  // The step comes before the test, so line k itself is never returned. The count is tested before
  // the line is fetched, and when only remarks remain the result is one past the last line.
  do {
    ++k;
  } while (k <= Model.flts_line_count && left_adjust(flts_line(k)).starts_with('!'));
  return k;
}

// Checks the range as doubles in degrees, then stores it twice: as floats in degrees and, for the
// engine, in radians. Until the last check has passed only the pattern kind is changed, so a
// refused line leaves the earlier range in place.
void powder(const Section_Line& l, bool& ok) {
  Stacking_Model& m = Model;
  m.pattern_kind = pattern_powder;
  double min = 0.0, max = 0.0, step = 0.0;
  // Surplus values are counted here so that the message can give their number; a shorter line goes
  // on to values_or_fail.
  if (const int n = value_count(l.args); n > 3)
    return fail(ok, "ERROR reading 2theta ranges: the line holds " + std::to_string(n) +
                        " values, not the 3 of 2theta min, max and step");
  if (!values_or_fail(ok, "ERROR reading 2theta ranges", l.kept_args, min, max, step)) return;
  // The messages begin with " => ", four characters that substr drops before the text reaches
  // fail.
  const auto refuse = [&ok](std::string_view line) { fail(ok, line.substr(4)); };
  if (min < 0.0) return refuse(" => ERROR: 2theta min is negative.");
  if (min >= 180.0) return refuse(" => ERROR: 2theta min exceeds 180 degrees.");
  if (max <= 0.0) return refuse(" => ERROR: Negative (or zero) value for 2theta max.");
  if (max > 180.0) return refuse(" => ERROR: 2theta max exceeds 180 degrees.");
  // Exactly 180 is accepted but drawn back to 179.9999, which keeps theta below 90 degrees. It
  // happens before min and max are compared, so a min of 179.99995 with a max of 180 is refused.
  if (max == 180.0) max = 180.0 - 0.0001;
  if (step <= 0.0) return refuse(" => ERROR: Negative (or zero) value for 2theta increment.");
  if (min >= max) return refuse(" => ERROR: 2theta min is larger than 2theta max.");
  // With this check the range holds at least one whole step, so the number of points below is 2 or
  // more.
  if (step > max - min) return refuse(" => ERROR: 2theta increment is larger than 2theta max - 2theta min.");
  // The engine calculates at most max_spectrum_points points: more would
  // change the step behind the pattern file's header.
  const double points = (max - min) / step + 1.0;
  // The limit is tested on the double, before the conversion to int, so a tiny step cannot
  // overflow the int count.
  if (points > static_cast<double>(tlvr::fendral::max_spectrum_points))
    return fail(ok, "ERROR: 2theta range and step give " + std::to_string(std::llround(points)) +
                        " points, more than the " + std::to_string(tlvr::fendral::max_spectrum_points) +
                        " the program calculates");
  // Both ends count as points: 10 to 110 in steps of 0.02 gives 100 / 0.02 + 1 = 5001. Rounding
  // matters because the division may land just below the whole number, where truncation would lose
  // a point.
  m.calc_points = static_cast<int>(std::lround(points));
  m.th2_min = static_cast<float>(min);
  m.th2_max = static_cast<float>(max);
  m.d_theta = static_cast<float>(step);
  console(" => 2Theta max, 2Theta min, stepsize:" + fio::fmt("(3F7.2)", min, max, step));
  // The engine's limits remain 2theta, now in radians, while its step is one of theta and so is
  // halved: a 2theta step of 0.02 degrees becomes 0.01 degrees of theta.
  m.engine_th2_min = min * Engine.deg_to_rad;
  m.engine_th2_max = max * Engine.deg_to_rad;
  m.engine_theta_step = 0.5 * step * Engine.deg_to_rad;
}

// Reads the four values straight into the model and checks them afterwards, so a refused line
// leaves its values there; the caller stops on ok being false.
void sadp(const Section_Line& l, bool& ok) {
  Stacking_Model& m = Model;
  m.pattern_kind = pattern_sadp;
  if (!values_or_fail(ok, "ERROR reading SADP parameters (plane, upper l, scaling and brightness)", l.kept_args,
                      m.i_plane, m.l_upper, m.loglin, m.brightness))
    return;
  // Holds the first complaint, or null when all is in range: plane 1 to 4, scaling 0 or 1,
  // brightness above 0. The upper l is not checked here.
  const char* refused = nullptr;
  if (m.i_plane < 1 || m.i_plane > 4) refused = " => ERROR: Illegal reciprocal plane choice";
  else if (m.loglin < 0 || m.loglin > 1) refused = " => ERROR: Illegal intensity scaling type.";
  else if (m.brightness <= 0.0) refused = " => ERROR: Illegal value for brightness. Must be positive";
  if (refused) fail(ok, std::string_view(refused).substr(4));
}

// The last line of the CALCULATION section: the line before EXPERIMENTAL, or
// the last of the file; before its first line when the section is missing.
int calculation_last_line() {
  if (Model.calculation_line == 0) return 0;
  return Model.experimental_line > 0 ? Model.experimental_line - 1 : Model.flts_line_count;
}

}  // namespace

// Takes only the settings that have to be known early and never fails: a line it cannot use is
// passed over and left to the section readers. The line numbers of the sections must already be
// set in the model.
void Read_Output_Naming() {
  Stacking_Model& m = Model;
  m.replace_files = false;
  m.calc_mode = mode_simulation;
  m.pxt_seq = false;
  for (int k = m.structural_line + 1; m.structural_line > 0 && k < m.layer_line; ++k) {
    Section_Line l;
    if (section_line(k, l) && l.keyword == "PXT_CMD" && l.args.find("SEQ") != std::string::npos) m.pxt_seq = true;
  }
  for (int k = m.calculation_line + 1; k <= calculation_last_line(); ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    // Each mode keyword overwrites the one before, so the last one in the section decides; without
    // any, the simulation set above stays.
    if (l.keyword == "REPLACE_FILES") m.replace_files = true;
    else if (l.keyword == "SIMULATION") m.calc_mode = mode_simulation;
    else if (l.keyword == "LMA") m.calc_mode = mode_lma;
    else if (l.keyword == "LOCAL_OPTIMIZER") m.calc_mode = mode_local_optimizer;
  }
}

// Walks the section once, storing values as they come and raising a flag for each line read, then
// decides from the flags whether one full set of parameters was given. A missing section runs no
// loop and ends in the same refusal as an incomplete one.
void Read_Calculation_Section(bool& ok) {
  Stacking_Model& m = Model;
  const int last = calculation_last_line();
  // A flag for a line with values is raised only after these were read, so it stands for a usable
  // value and not just for the keyword.
  bool simulation = false, powder_given = false, sadp_given = false, local = false, mxfun = false, eps = false,
       iout = false, acc = false, corrmax = false, maxfun = false, tol = false, lma_complete = false;
  for (int k = m.calculation_line + 1; k <= last; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    // No keyword of the section takes a line of values or codes after it.
    if (refuse_orphan_values(ok, l, k, "keyword")) return;
    const std::string& key = l.keyword;
    // A keyword that takes no value holds none on its line.
    if ((key == "REPLACE_FILES" || key == "SIMULATION" || key == "LMA") && !value_words(l.args).empty())
      return fail(ok, "ERROR: " + key + " takes no value on its line");
    // REPLACE_FILES and the mode (the last of SIMULATION, LMA and
    // LOCAL_OPTIMIZER) were taken by Read_Output_Naming before any section
    // was read; here their lines are checked.
    if (key == "SIMULATION") {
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
      // The controls return to their defaults, but nprint is carried across the reset. CORRMAX,
      // MAXFUN and TOL lines therefore belong after LMA, which would overwrite what they had set.
      const int nprint = m.fit_controls.nprint;
      m.fit_controls = tlvr::optimization_lsq::Fit_Controls_Type{};
      m.fit_controls.corrmax = 50;
      m.fit_controls.icyc = 0;
      m.fit_controls.tol = 1.0e-5f;
      m.fit_controls.percent = 0.0f;
      m.fit_controls.nprint = nprint;
    } else if (key == "CORRMAX") {
      if (!values_or_fail(ok, "ERROR reading corrmax", l.kept_args, m.fit_controls.corrmax)) return;
      corrmax = true;
    } else if (key == "MAXFUN") {
      // The number given by MAXFUN is kept in icyc, the field LMA starts at 0.
      if (!values_or_fail(ok, "ERROR reading maxfun", l.kept_args, m.fit_controls.icyc)) return;
      maxfun = true;
    } else if (key == "TOL") {
      if (!values_or_fail(ok, "ERROR reading tolerance", l.kept_args, m.fit_controls.tol)) return;
      tol = true;
    } else if (key == "NPRINT") {
      if (!values_or_fail(ok, "ERROR reading nprint", l.kept_args, m.fit_controls.nprint)) return;
      // NPRINT closes the set: it completes the LMA parameters only when CORRMAX, TOL and MAXFUN
      // have been read above it.
      if (corrmax && tol && maxfun) lma_complete = true;
    } else if (key == "LOCAL_OPTIMIZER") {
      const std::string method = first_word(l.args).first;
      if (method.empty()) return fail(ok, "ERROR reading optimization method");
      // At most the first 20 characters of the method's name are kept; the empty name was refused
      // just before.
      m.local_optimizer.method = method.substr(0, 20);
      local = true;
    } else if (key == "MXFUN") {
      if (!values_or_fail(ok,
                          "ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine",
                          l.kept_args, m.local_optimizer.mxfun))
        return;
      mxfun = true;
    } else if (key == "EPS") {
      if (!values_or_fail(ok, "ERROR reading stopping criterion", l.kept_args, m.local_optimizer.eps)) return;
      eps = true;
    } else if (key == "IOUT") {
      if (!values_or_fail(ok, "ERROR reading creation of output file instruction", l.kept_args,
                          m.local_optimizer.iout))
        return;
      iout = true;
    } else if (key == "ACC") {
      if (!values_or_fail(ok, "ERROR reading stopping accuracy", l.kept_args, m.local_optimizer.acc)) return;
      acc = true;
    }
  }
  // Three sets are enough on their own: SIMULATION with POWDER or SADP, LOCAL_OPTIMIZER with its
  // MXFUN, EPS, IOUT and ACC lines, or the LMA set closed by NPRINT.
  const bool complete =
      (simulation && (powder_given || sadp_given)) || (local && mxfun && eps && iout && acc) || lma_complete;
  if (!complete) return fail_in_section(ok, "ERROR:  calculation parameters missing!", m.calculation_line);
}

// Reads the pattern file, its format, the excluded regions and the background. Scale factors and
// coefficients go both into their own fields and into the global slots, where each has its
// refinement code under the same index.
void Read_Experimental_Section(bool& ok) {
  Stacking_Model& m = Model;
  m.bgr_interpolated = m.bgr_chebyshev = m.bgr_from_patterns = false;
  int patterns = 0;
  bool file = false, format = false, inter = false, cheb = false, num = false, patt = false;
  const int last = m.experimental_line > 0 ? m.flts_line_count : 0;  // no line of a missing section
  for (int k = m.experimental_line + 1; k <= last; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    // The lines of regions and of Chebyshev values and codes are taken with
    // their keyword line: any other line of numbers belongs to none.
    if (refuse_orphan_values(ok, l, k, "BGRCHEB or EXCLUDED_REGIONS")) return;
    const std::string& key = l.keyword;
    if (key == "FILE") {
      // The name is cut from the text with its case kept, since file names may depend on case; the
      // rest must hold the scale factor and its code.
      const auto [name, rest] = first_word(kept_arguments(l));
      m.pattern_file = name;
      if (name.empty()) return fail(ok, "ERROR reading file instruction: the file name is missing");
      if (!values_or_fail(ok, "ERROR reading file instruction (the file, its scale factor and the code)", rest,
                          m.Scale_Factor, tlvr::at1(m.global_codes, 1)))
        return;
      // The scale factor owns global slot 1, counted from 1; its code was read into the same slot
      // of global_codes above.
      tlvr::at1(m.global_values, 1) = m.Scale_Factor;
      file = true;
    } else if (key == "EXCLUDED_REGIONS") {
      if (!values_or_fail(ok, "ERROR reading number of excluded region", l.kept_args, m.n_excluded_regions)) return;
      if (m.n_excluded_regions < 0) return fail(ok, "ERROR reading number of excluded region: it is below 0");
      // A second EXCLUDED_REGIONS line replaces the regions of the first instead of adding to
      // them.
      m.excluded_low.clear();
      m.excluded_high.clear();
      // As many lines of a low and a high 2theta as the line declares.
      for (int r = 1; r <= m.n_excluded_regions; ++r) {
        if (k + 1 > m.flts_line_count)
          return fail(ok, "ERROR: the file ends after " + std::to_string(r - 1) + " of the " +
                              std::to_string(m.n_excluded_regions) + " excluded regions EXCLUDED_REGIONS declares");
        // This moves the k of the outer loop, so the region lines are used up here and do not come
        // back to be refused as orphan values.
        ++k;
        float low = 0.0f, high = 0.0f;
        if (!values_or_fail(ok, "ERROR reading the excluded region number " + fio::fmt("(I3)", r),
                            left_adjust(flts_line(k)), low, high))
          return;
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
      if (!values_or_fail(ok, message, l.kept_args, m.n_cheb)) return;
      // The count must be checked before it sizes the vectors: -1 turned into size_t would ask for
      // an enormous one. A count of 0 is allowed.
      if (m.n_cheb < 0 || m.n_cheb > max_chebyshev)
        return fail(ok, at_line("ERROR: BGRCHEB count outside 0.." + std::to_string(max_chebyshev), k));
      std::vector<float> coeffs(static_cast<std::size_t>(m.n_cheb), 0.0f), codes(coeffs.size(), 0.0f);
      // The coefficients and then their codes each take one line, and remark lines may stand
      // before either. As k moves along, the outer loop goes on after the codes line.
      k = next_line_without_remark(k);
      if (!values_or_fail(ok, std::string(message) + " (its coefficients)", left_adjust(flts_line(k)),
                          std::span<float>(coeffs)))
        return;
      for (std::size_t c = 0; c < coeffs.size(); ++c) {
        m.cheb_coeffs[c] = coeffs[c];
        // The index here counts from 0, so the first coefficient takes slot fixed_global_slots + 1
        // in the count from 1 that at1 uses.
        m.global_values[fixed_global_slots + c] = coeffs[c];
      }
      k = next_line_without_remark(k);
      if (!values_or_fail(ok, std::string(message) + " (their refinement codes)", left_adjust(flts_line(k)),
                          std::span<float>(codes)))
        return;
      for (std::size_t c = 0; c < codes.size(); ++c) m.global_codes[fixed_global_slots + c] = codes[c];
      cheb = true;
    } else if (key == "BGRNUM") {
      // The number is read to see that it is one, but the count at the end of the loop body
      // replaces it: BGRNUM 3 followed by two BGRPATT lines ends as 2.
      if (!values_or_fail(ok, "ERROR reading number of background patterns", l.kept_args, m.n_bgr_patterns)) return;
      num = true;
    } else if (key == "BGRPATT") {
      m.bgr_from_patterns = true;
      // Tested before the increment, so the last allowed pattern still passes and p stays below
      // max_background_patterns.
      if (patterns == max_background_patterns)
        return fail(ok, at_line("ERROR: more than " + std::to_string(max_background_patterns) + " BGRPATT lines", k));
      ++patterns;
      const std::size_t p = tlvr::zero_based(patterns);
      // The file, its scale and code, and optionally a file of reflections.
      const std::vector<std::string> words = value_words(kept_arguments(l));
      // Pattern slots follow the Chebyshev ones: with 3 coefficients the first pattern takes
      // fixed_global_slots + 4. This uses n_cheb as it stands now, so BGRCHEB has to come before
      // the BGRPATT lines.
      const int slot = fixed_global_slots + m.n_cheb + patterns;
      if (words.size() < 3 || words.size() > 4)
        return fail(ok, "ERROR reading background pattern instruction: it takes the file, its scale factor and the "
                        "code, and optionally a file of reflections");
      const std::string& name = words[0];
      const std::string hkl = words.size() == 4 ? words[3] : std::string();
      // Only the second and third words are passed on as numbers; the names on either side of them
      // would not read as such.
      if (!values_or_fail(ok, "ERROR reading background pattern instruction", words[1] + " " + words[2],
                          m.bgr_pattern_scale[p], tlvr::at1(m.global_codes, slot)))
        return;
      m.bgr_pattern_file[p] = name;
      if (!hkl.empty()) m.bgr_hkl_file[p] = hkl;
      tlvr::at1(m.global_values, slot) = m.bgr_pattern_scale[p];
      patt = true;
    } else {
      continue;
    }
    m.n_bgr_patterns = patterns;
  }
  // The slots in use are the fixed ones, the coefficients and the patterns, in that order: 3
  // coefficients and 2 patterns add 5 to the fixed ones.
  m.n_global_slots = fixed_global_slots + m.n_cheb + m.n_bgr_patterns;
  // The file and its format are required, with at least one kind of background; patterns count
  // only when BGRNUM was given too. Excluded regions are optional.
  if (!(file && format && (inter || cheb || (num && patt))))
    return fail_in_section(ok, "ERROR: file details, file format, background file name or background calculation missing!",
                           m.experimental_line);
}

}  // namespace fendral
