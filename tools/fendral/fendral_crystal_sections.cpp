// The INSTRUMENTAL and STRUCTURAL sections of the ".flts" input.
#include <algorithm>  // replace, min
#include <array>
#include <cmath>
#include <cstdio>  // snprintf

#include "fendral_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace fendral {

using namespace detail;
namespace su = tlvr::string_utilities;

namespace {

// Slots count from 1. This file fills 2 to 4 with the aberrations, 5 to 10 with the profile, 11 to
// 14 with the cell and 15 and 16 with the layer widths.
float& global_value(int slot) { return tlvr::at1(Model.global_values, slot); }
// The refinement code of the value in the same slot; the two tables must be kept in step.
float& global_code(int slot) { return tlvr::at1(Model.global_codes, slot); }

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// A value with the digits that tell it apart from its neighbours (10000001
// stays 10000001).
std::string number_text(float value) {
  // Nine significant digits need at most 15 characters here, as in -1.17549435e-38, so 32 leave
  // room for the ending zero as well.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.9g", static_cast<double>(value));
  return text.data();
}

// The codes line k, read into the global slots listed: as many codes as
// slots, each a number.
bool read_global_codes(bool& ok, int k, std::initializer_list<int> slots, std::string_view message) {
  // The codes are read into a local list first, so a refused line leaves the global codes
  // untouched.
  std::vector<float> read(slots.size(), 0.0f);
  if (!values_or_fail(ok, message, left_adjust(flts_line(k)), std::span<float>(read))) return false;
  std::size_t n = 0;
  // Codes are handed out in the order of the list, which need not be without gaps: for {5, 6, 7,
  // 8, 10} the fifth code goes to slot 10 and slot 9 is left alone.
  for (int slot : slots) global_code(slot) = read[n++];
  return true;
}

// The values of a profile line and whether TRIM follows them: the last
// word, when it is TRIM, is no value.
std::pair<std::string, bool> profile_values(const std::string& args) {
  // "0.1 -0.2 0.3 0.01 Trim" gives the four numbers and true, as TRIM is matched in any case.
  // Elsewhere than at the end the word stays among the values. An empty line gives an empty text
  // and false.
  std::vector<std::string> words = value_words(args);
  const bool trim = !words.empty() && su::u_case(words.back()) == "TRIM";
  if (trim) words.pop_back();
  std::string values;
  for (const std::string& w : words) values += w + " ";
  return {values, trim};
}

}  // namespace

// Reads the lines between INSTRUMENTAL and STRUCTURAL. ABERRATIONS and the profile keywords take
// the line after them as refinement codes, and k is moved past it so that the loop does not meet
// it again.
void Read_Instrumental_Section(bool& ok) {
  Stacking_Model& m = Model;
  // The refinement vector and its slot count start empty here, so this has to run before anything
  // is entered in them.
  m.fit_vector = tlvr::optimization_lsq::Fit_Parameters_Type{};
  m.n_refined_slots = 0;
  bool radiation_seen = false, wavelength_seen = false, profile_seen = false;
  for (int k = m.instrumental_line + 1; k < m.structural_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (refuse_orphan_values(ok, l, k, "ABERRATIONS or profile")) return;
    if (l.keyword == "RADIATION") {
      // The words are looked for anywhere in the arguments and in this order, so a line holding
      // two of them gets the first one tested.
      if (contains(l.args, "X-RAY")) m.radiation = 0;
      else if (contains(l.args, "NEUTRON")) m.radiation = 1;
      else if (contains(l.args, "ELECTRON")) m.radiation = 2;
      else return fail(ok, "ERROR reading radiation type");
      radiation_seen = true;
    } else if (l.keyword == "WAVELENGTH") {
      // One wavelength, or two with their ratio; a line of one leaves no
      // second wavelength from an earlier line.
      const std::size_t n = value_words(l.kept_args).size();
      // Two numbers could not be told from a wavelength with a forgotten ratio, so they get their
      // own message. Three are read as two wavelengths and a ratio; other counts go to the reading
      // of a single wavelength.
      if (n == 2) return fail(ok, "ERROR reading ratio: two wavelengths need their ratio after them");
      float l1 = 0.0f, l2 = 0.0f, r = 0.0f;
      const bool read = n == 3 ? values_or_fail(ok, "ERROR reading wavelength instruction", l.kept_args, l1, l2, r)
                               : values_or_fail(ok, "ERROR reading wavelength instruction", l.kept_args, l1);
      if (!read) return;
      m.lambda1 = l1, m.lambda2 = l2, m.ratio = r;
      // A wavelength of 0 or below has no reflections to give: the engine
      // would divide by it.
      if (!(m.lambda1 > 0.0f) || m.lambda2 < 0.0f || m.ratio < 0.0f)
        return fail(ok, "ERROR: the wavelength must be above 0 (and a second one and the ratio not negative)");
      wavelength_seen = true;
    } else if (l.keyword == "ABERRATIONS") {
      if (!values_or_fail(ok, "ERROR reading instrumental aberrations", l.kept_args, m.zero_shift, m.sycos, m.sysin))
        return;
      global_value(2) = m.zero_shift, global_value(3) = m.sycos, global_value(4) = m.sysin;
      // The codes must stand on the very next line: unlike the Chebyshev background, no remark
      // line is skipped here.
      ++k;
      if (!read_global_codes(ok, k, {2, 3, 4}, "ERROR reading the refinement codes of the instrumental aberrations"))
        return;
      // The aberrations apply when this line gives or refines them.
      m.use_aberrations = std::fabs(m.zero_shift) + std::fabs(m.sycos) + std::fabs(m.sysin) > 0.0001f ||
                          std::fabs(global_code(2)) + std::fabs(global_code(3)) + std::fabs(global_code(4)) > 0.1f;
    } else if (l.keyword == "PSEUDO-VOIGT" || l.keyword == "GAUSSIAN" || l.keyword == "LORENTZIAN") {
      const bool pv = l.keyword == "PSEUDO-VOIGT";
      const std::string message =
          pv ? "ERROR reading Pseudo-Voigt instruction" : "ERROR reading Gaussian/Lorentzian instruction";
      // TRIM is taken off before the values are read, as it would not pass as a number.
      const auto [values, trim] = profile_values(l.kept_args);
      bool read = false;
      if (pv) {
        m.profile_type = profile_pseudo_voigt;
        read = values_or_fail(ok, message, values, m.u, m.v, m.w, m.x, m.Dg, m.Dl);
      } else if (l.keyword == "GAUSSIAN") {
        m.profile_type = profile_gaussian;
        // A Gaussian line has no Dl, so it is given this fixed value, which also reaches global
        // slot 10 below. Without it the Dl of an earlier profile line would remain.
        m.Dl = 100000.0f;
        read = values_or_fail(ok, message, values, m.u, m.v, m.w, m.x, m.Dg);
      } else {
        m.profile_type = profile_lorentzian;
        // The counterpart for a Lorentzian: Dg is not on the line, and this value goes to slot 9.
        m.Dg = 100000.0f;
        read = values_or_fail(ok, message, values, m.u, m.v, m.w, m.x, m.Dl);
      }
      if (!read) return;
      // The order sets the slots: u, v, w and x take 5 to 8, Dg takes 9 and Dl 10. The lists of
      // code slots below must match it.
      const std::array<float, 6> given = {m.u, m.v, m.w, m.x, m.Dg, m.Dl};
      for (int slot = 0; slot < 6; ++slot) global_value(5 + slot) = given[static_cast<std::size_t>(slot)];
      m.trim = trim;
      ++k;
      const std::string codes_message = pv ? "ERROR reading the refinement codes of the Pseudo-Voigt instruction"
                                           : "ERROR reading the refinement codes of the Gaussian/Lorentzian instruction";
      // The width a Gaussian or Lorentzian does not take is fixed.
      const bool codes = pv ? read_global_codes(ok, k, {5, 6, 7, 8, 9, 10}, codes_message)
                            : (m.profile_type == profile_gaussian ? read_global_codes(ok, k, {5, 6, 7, 8, 9}, codes_message)
                                                                  : read_global_codes(ok, k, {5, 6, 7, 8, 10}, codes_message));
      if (!codes) return;
      // Its code is not on the codes line, so one left by an earlier profile line is cleared here:
      // slot 10 (Dl) for a Gaussian, slot 9 (Dg) for a Lorentzian.
      if (!pv) global_code(m.profile_type == profile_gaussian ? 10 : 9) = 0.0f;
      profile_seen = true;
    }
  }
  // ABERRATIONS is not among the required lines; radiation, wavelength and one profile are.
  if (!(radiation_seen && wavelength_seen && profile_seen))
    return fail_in_section(ok, "ERROR: Radiation type, wavelength or UVW parameters missing!", m.instrumental_line);
}

// Reads the lines between STRUCTURAL and the layers. CELL and a finite LWIDTH take a line of codes
// after them, CALCAVERCELL a line of vectors; each moves k past what it used.
void Read_Structural_Section(bool& ok) {
  Stacking_Model& m = Model;
  // The commands are appended one by one below, so the list and its count must be emptied together
  // before a new reading.
  m.pxt_command_count = 0;
  m.pxt_commands.clear();
  m.finite_width = false;
  bool cell_seen = false, symmetry_seen = false, types_seen = false, width_seen = false;
  for (int k = m.structural_line + 1; k < m.layer_line; ++k) {
    Section_Line l;
    if (!section_line(k, l)) continue;
    if (refuse_orphan_values(ok, l, k, "CELL or LWIDTH")) return;
    if (l.keyword == "CELL") {
      if (!values_or_fail(ok, "ERROR reading cell parameters", l.kept_args, m.cell_a, m.cell_b, m.cell_c,
                          m.cell_gamma))
        return;
      // Written as negated comparisons so that a NaN is refused too, since every comparison with
      // it is false. Gamma may be neither 0 nor 180, where the a and b axes would be parallel.
      if (!(m.cell_a > 0.0f && m.cell_b > 0.0f && m.cell_c > 0.0f) || !(m.cell_gamma > 0.0f && m.cell_gamma < 180.0f))
        return fail(ok, "ERROR: the cell lengths must be above 0 and gamma between 0 and 180 degrees");
      global_value(11) = m.cell_a, global_value(12) = m.cell_b, global_value(13) = m.cell_c;
      // The global slot keeps gamma in degrees, so it has to be filled before the next line turns
      // the model's own value into radians.
      global_value(14) = m.cell_gamma;
      // From here on cell_gamma is in radians: 120 degrees becomes about 2.0944.
      m.cell_gamma = static_cast<float>(static_cast<double>(m.cell_gamma) * Engine.deg_to_rad);
      ++k;
      if (!read_global_codes(ok, k, {11, 12, 13, 14}, "ERROR reading the refinement codes of the cell parameters"))
        return;
      cell_seen = true;
    } else if (l.keyword == "SYMM") {
      // The Laue symmetry and, optionally, the tolerance of its check in
      // percent (1 when none is given).
      const std::vector<std::string> words = value_words(l.kept_args);
      if (words.empty()) return fail(ok, "ERROR reading the SYMM instruction");
      m.symm_text = su::u_case(words[0]);
      float tolerance = 1.0f;
      if (words.size() > 1) {
        std::string rest;
        // All words after the symmetry are passed on together, so that a surplus word is not
        // dropped unseen.
        for (std::size_t w = 1; w < words.size(); ++w) rest += words[w] + " ";
        if (!values_or_fail(ok, "ERROR reading the SYMM instruction: the tolerance, in percent, after the symmetry",
                            rest, tolerance))
          return;
        if (!(tolerance > 0.0f))
          return fail(ok, "ERROR reading the SYMM instruction: the tolerance, in percent, must be above 0");
      }
      // Kept as a fraction: the default of 1 percent becomes 0.01.
      m.symm_tolerance = tolerance * 0.01f;
      // The code stays 0 when the table does not hold the symbol, which keeps that case apart from
      // the -1 of UNKNOWN.
      m.symm_code = 0;
      static constexpr std::array<std::pair<std::string_view, int>, 12> table = {{{"-1", 1},
                                                                                {"2/M(1)", 2},
                                                                                {"2/M(2)", 3},
                                                                                {"MMM", 4},
                                                                                {"-3", 5},
                                                                                {"-3M", 6},
                                                                                {"4/M", 7},
                                                                                {"4/MMM", 8},
                                                                                {"6/M", 9},
                                                                                {"6/MMM", 10},
                                                                                {"AXIAL", 11},
                                                                                {"UNKNOWN", -1}}};
      // The whole text must match, and it was put in upper case above, so "2/m(1)" finds code 2
      // while "2/m" finds none.
      for (const auto& [word, code] : table)
        if (m.symm_text == word) m.symm_code = code;
      symmetry_seen = true;
    } else if (l.keyword == "NLAYERS") {
      if (!values_or_fail(ok, "ERROR reading number of layer types", l.kept_args, m.num_layer_types)) return;
      if (m.num_layer_types == 0) return fail(ok, "ERROR reading number of layer types. It can not be zero.");
      types_seen = true;
    } else if (l.keyword == "LWIDTH") {
      // INFINITE alone, or the widths along a and b and their codes line.
      const std::vector<std::string> given = value_words(l.kept_args);
      if (!given.empty() && su::u_case(given[0]) == "INFINITE") {
        if (given.size() > 1)
          return fail(ok, "ERROR reading layer width parameters: INFINITE takes no value, and the line holds " +
                              std::to_string(given.size() - 1) + " more");
        m.finite_width = false;
        // With no finite width there is nothing to refine, so codes left by an earlier LWIDTH line
        // are cleared.
        global_code(15) = global_code(16) = 0.0f;
      } else {
        if (given.empty()) return fail(ok, "ERROR reading layer width parameters: the widths along a and b are missing");
        // The two words are checked one at a time so that the message can name the axis: "500"
        // alone is refused for the missing width along b, "500 x" for x not being a number.
        for (std::size_t w = 0; w < 2; ++w) {
          const std::string along = w == 0 ? "a" : "b";
          if (w >= given.size())
            return fail(ok, "ERROR reading layer width parameters: the width along " + along + " is missing");
          if (!su::keyword_number(given[w]))
            return fail(ok, "ERROR reading layer width parameters: the width along " + along + ", " + given[w] +
                                ", is not a number");
        }
        if (given.size() > 2)
          return fail(ok, "ERROR reading layer width parameters: the line holds " + std::to_string(given.size()) +
                              " values, not the 2 widths along a and b");
        if (!values_or_fail(ok, "ERROR reading layer width parameters", l.kept_args, m.diameter_a, m.diameter_b))
          return;
        global_value(15) = m.diameter_a, global_value(16) = m.diameter_b;
        m.finite_width = true;
        // Zero gets its own message here; it comes before the range check, whose message speaks of
        // the limits.
        if (m.diameter_a == 0.0f || m.diameter_b == 0.0f)
          return fail(ok, "ERROR reading layer width parameters: width along a or b cannot be zero");
        // The spreading of the intensities by the layer width holds widths
        // from an angstrom to a millimetre: wider layers broaden nothing a
        // pattern shows (INFINITE), narrower ones are no layers.
        const std::array<float, 2> widths = {m.diameter_a, m.diameter_b};
        // Both limits are themselves allowed, and the negated test refuses a NaN as well. The
        // message quotes the word as it was typed, not the float made from it.
        for (std::size_t w = 0; w < 2; ++w)
          if (!(widths[w] >= smallest_layer_width && widths[w] <= largest_layer_width))
            return fail(ok, std::string("ERROR: the layer width along ") + (w == 0 ? "a" : "b") + ", " + given[w] +
                                ", is outside " + number_text(smallest_layer_width) + " to " +
                                number_text(largest_layer_width) + " angstroms (INFINITE for wider layers)");
        // Only a finite width is followed by codes; INFINITE leaves k where it is, so the next
        // line is read as a normal one.
        ++k;
        if (!read_global_codes(ok, k, {15, 16},
                               "ERROR reading the refinement codes of layer width parameters (a finite LWIDTH "
                               "takes a line of two codes after it)"))
          return;
      }
      width_seen = true;
    } else if (l.keyword == "SPGR") {
      // The symbol up to a remark after "!", read whole: a word after it is
      // refused with it, as the group builder refuses it.
      m.spgr_symbol = std::string(su::text_before_remark(l.kept.size() > 4 ? l.kept.substr(4) : std::string()));
      // The result of the call is told by the shared symm_error, so it has to be looked at
      // straight after the call, before another one can change it.
      tlvr::crystallographic_symmetry::set_spacegroup(m.spgr_symbol, m.spgr);
      if (tlvr::crystallographic_symmetry::symm_error)
        return fail(ok, "Error in space group symbol: " + m.spgr_symbol);
      // Reached only with an accepted symbol, so the flag means that spgr was built from it.
      m.spgr_given = true;
    } else if (l.keyword == "AVERCELL") {
      // Six values are taken from the one line, the three lengths first and then the three angles.
      if (!values_or_fail(ok, "ERROR reading average cell parameters", l.kept_args,
                          std::span<float>(m.aver_cell_lengths), std::span<float>(m.aver_cell_angles)))
        return;
      m.aver_cell_given = true;
      tlvr::crystal_metrics::set_crystal_cell({m.aver_cell_lengths[0], m.aver_cell_lengths[1], m.aver_cell_lengths[2]},
                                              {m.aver_cell_angles[0], m.aver_cell_angles[1], m.aver_cell_angles[2]},
                                              m.aver_cell);
      // The Bragg positions are computed in it: one without a volume gives none.
      if (tlvr::crystal_metrics::crys_error)
        return fail(ok, "ERROR: the average cell is no cell (" +
                            std::string(tlvr::text::stripped(tlvr::crystal_metrics::cell_refusal(m.aver_cell))) +
                            ")");
    } else if (l.keyword == "CALCAVERCELL") {
      console(" => An average cell will be calculated at the end of the refinement.");
      if (!values_or_fail(ok, "ERROR reading the number of transition vectors for calculating the average cell",
                          l.kept_args, m.n_aver_vectors))
        return;
      // Checked before the count sizes the list below, where a negative one would become a huge
      // size. A count of 0 passes.
      if (m.n_aver_vectors < 0 || m.n_aver_vectors > max_aver_vectors)
        return fail(ok, "ERROR: CALCAVERCELL count outside 0.." + std::to_string(max_aver_vectors) + " at line " +
                            std::to_string(k));
      // The line of the keyword is kept because k moves on in the search, and the message has to
      // name the place where the count was given.
      const int count_line = k;
      // Remark lines before the vectors are skipped, but the search stops at layer_line so that it
      // does not take a line of the layers as the list.
      do {
        ++k;
      } while (k < m.layer_line && left_adjust(flts_line(k)).starts_with('!'));
      if (k >= m.layer_line)
        return fail(ok, "ERROR: CALCAVERCELL at line " + std::to_string(count_line) +
                            " has no line of transition vectors");
      std::vector<int> list(static_cast<std::size_t>(m.n_aver_vectors), 0);
      if (!values_or_fail(ok, "ERROR reading the transition vectors for calculating the average cell",
                          left_adjust(flts_line(k)), std::span<int>(list)))
        return;
      for (std::size_t n = 0; n < list.size(); ++n) m.aver_vector_list[n] = list[n];
      // The first vector is repeated after the last, so the list closes on itself: 1 2 3 is stored
      // as 1 2 3 1. With a count of 0 the first entry is only copied onto itself.
      m.aver_vector_list[list.size()] = m.aver_vector_list[0];
      m.calc_aver_cell = true;
    } else if (l.keyword == "PXT_CMD") {
      // Tested before the count goes up, so exactly max_pxt_commands lines are accepted.
      if (m.pxt_command_count == max_pxt_commands)
        return fail(ok, "ERROR: more than " + std::to_string(max_pxt_commands) + " PXT_CMD lines at line " +
                            std::to_string(k));
      ++m.pxt_command_count;
      // Each command is stored with exactly 125 characters: a longer one is cut, a shorter one is
      // filled up with blanks by the resize.
      std::string command = l.kept_args.substr(0, 125);
      command.resize(125, ' ');
      m.pxt_commands.push_back(command);
    } else {
      // An unknown keyword is only reported and the reading goes on; ok is not touched.
      console(" => WARNING! Unknown keyword: " + l.keyword);
    }
  }
  // Space group, average cell and PXT_CMD lines may be left out; the four tested here may not.
  // LWIDTH has to be given even when the layers are infinite.
  if (!(cell_seen && symmetry_seen && types_seen && width_seen))
    return fail_in_section(ok, "ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!",
                           m.structural_line);
}

}  // namespace fendral
