// The average cell of the stacked layers, the Bragg positions of the average
// crystal and the profile file of a refinement for the plotting programs.
#include <algorithm>
#include <cmath>

#include "fendral_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tlvr_reflections_utilities.h"

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
namespace ru = tlvr::reflections_utilities;
namespace pp = tlvr::powder_patterns;

namespace {

const std::string tab(1, '\t');
// As wide as the F8 fields of the data lines, so a tick line keeps their columns.
const std::string blank8(8, ' ');

// The average cell from the listed stacking vectors; false with the console
// line when the list cannot give one.
bool average_cell(Stacking_Model& m) {
  console(" => Calculating average cell ... ");
  const int n = m.n_aver_vectors;
  std::string fault;
  if (n < 1) fault = "the list of layers is empty";
  // n vectors join n + 1 layers, so the entry after the last counted one is checked too. With n =
  // 2 the list 1 2 1 stands for the steps 1 to 2 and 2 to 1. The loop stops at the first fault,
  // which is the one reported.
  for (int i = 1; i <= n + 1 && fault.empty(); ++i) {
    const int l = tlvr::at1(m.aver_vector_list, i);
    if (l < 1 || l > m.num_layer_types)
      fault = "layer " + std::to_string(l) + " of the list is not one of the " + std::to_string(m.num_layer_types) +
              " layer types";
  }
  if (!fault.empty()) {
    console(" => The average cell cannot be calculated: " + fault);
    return false;
  }
  const auto a = static_cast<float>(Engine.cell_a), b = static_cast<float>(Engine.cell_b),
             c = static_cast<float>(Engine.cell_c);
  const auto gamma = static_cast<float>(Engine.cell_gamma);
  // The a-b term of the metric of the layer cell; c is perpendicular to both axes, so no other
  // mixed term is needed.
  const float g12 = a * b * std::cos(gamma);
  std::array<float, 3> v{};
  for (int i = 1; i <= n; ++i) {
    // The engine wants the destination layer first, hence entry i + 1 before entry i.
    const std::array<double, 3>& t =
        Engine.transition_vector(tlvr::at1(m.aver_vector_list, i + 1), tlvr::at1(m.aver_vector_list, i));
    for (std::size_t k = 0; k < 3; ++k) v[k] = static_cast<float>(static_cast<double>(v[k]) + t[k]);
  }
  console(fio::fmt("(A,3F12.5)", " => The average c vector is ", v[0], v[1], v[2]));
  // w is the metric applied to v, so v·w is the squared length of the summed vector, and w[0] and
  // w[1] are its scalar products with a and b. For a = b = 3, c = 7, gamma = 90 and v = (1/3, 0,
  // 1), w is (3, 0, 49) and the length is sqrt(1 + 49) = 7.071.
  const std::array<float, 3> w = {a * a * v[0] + g12 * v[1], g12 * v[0] + b * b * v[1], c * c * v[2]};
  const float c_prime = std::sqrt(v[0] * w[0] + v[1] * w[1] + v[2] * w[2]);
  // Written as a negation so that a NaN is refused along with zero; the angles below divide by
  // this length.
  if (!(c_prime > 0.0f)) {
    console(" => The average cell cannot be calculated: the average c vector has no length");
    return false;
  }
  m.aver_cell_lengths = {a, b, c_prime};
  // Alpha lies between b and the new c, beta between a and the new c, so w[1] comes first. In the
  // example above cos beta = 3 / (3 * 7.071) = 0.1414, which gives 81.87 degrees. Gamma is that of
  // the layer cell.
  m.aver_cell_angles = {mg::acosd_sp(w[1] / (b * c_prime)), mg::acosd_sp(w[0] / (a * c_prime)),
                        static_cast<float>(Engine.cell_gamma * Engine.rad_to_deg)};
  tlvr::crystal_metrics::set_crystal_cell({m.aver_cell_lengths[0], m.aver_cell_lengths[1], m.aver_cell_lengths[2]},
                                          {m.aver_cell_angles[0], m.aver_cell_angles[1], m.aver_cell_angles[2]},
                                          m.aver_cell);
  if (tlvr::crystal_metrics::crys_error) {
    console(" => The average cell cannot be calculated: " +
            std::string(tlvr::text::stripped(tlvr::crystal_metrics::cell_refusal(m.aver_cell))));
    return false;
  }
  const auto& l = m.aver_cell.Lengths;
  const auto& g = m.aver_cell.Angles;
  console(" => The average cell is:");
  console(fio::fmt("(A,F12.5,A,F12.5,A,F12.5)", "    a=    ", l[0], "    b=   ", l[1], "   c=    ", l[2]));
  console(fio::fmt("(A,F12.5,A,F12.5,A,F12.5)", "    alpha=", g[0], "    beta=", g[1], "   gamma=", g[2]));
  return true;
}

// The engine's reflection list := the unique reflections of the average
// crystal up to one degree of theta beyond the calculated range.
void bragg_positions(const Stacking_Model& m) {
  console(" => Writting Bragg positions ... ");
  // The limit is sin(theta) / lambda. For a range ending at 40 degrees and a wavelength of 1.5406,
  // theta is 21 degrees and the limit 0.2326.
  const float s_max =
      static_cast<float>(static_cast<double>(mg::sind_sp((m.th2_max + 2.0f) * 0.5f)) / Engine.wavelength);
  // An estimate made beforehand to size the list; count is later held within it, so the loop stays
  // inside the buffer.
  const int room = std::max(ru::get_maxnumref(s_max, m.aver_cell.Dir_Vol, std::nullopt, m.spgr.Multiplicity), 0);
  std::vector<ru::Hkl_Short_Type> reflex(static_cast<std::size_t>(room));
  int count = 0;
  if (room > 0) ru::hkl_uni_reflect(m.aver_cell, m.spgr, true, 0.0f, s_max, "s", count, reflex);
  count = std::clamp(count, 0, room);
  for (int i = 1; i <= count; ++i) {
    const ru::Hkl_Short_Type& r = tlvr::at1(reflex, i);
    Engine.bragg_hkl.push_back({r.Hkl[0], r.Hkl[1], r.Hkl[2]});
    // Stl times the wavelength is sin(theta). The zero shift is included here, so the tick lines
    // of these reflections must not add it again.
    Engine.bragg_two_theta.push_back(static_cast<float>(
        2.0 * mg::asind_dp(static_cast<double>(r.Stl) * Engine.wavelength) + static_cast<double>(m.zero_shift)));
  }
  Engine.bragg_count = count;
}

// The four blank columns stand under Yobs, Ycal, Yobs-Ycal and Backg, which brings the height
// under Posr and the indices under (hkl).
std::string tick_line(float position, int height, const std::array<int, 3>& hkl) {
  return fio::fmt("(F12.4,9A,I8,2A,3I3,2A,2I3)", position, tab, blank8, tab, blank8, tab, blank8, tab, blank8, tab,
                  height, tab, "(", hkl[0], hkl[1], hkl[2], ")", tab, 0, 1);
}

}  // namespace

// Besides the average cell, this builds the Bragg list and writes the whole profile file to a unit
// that must already be open. It works on the global Model, Engine and Refinement, and replaces the
// engine's Bragg lists on each call.
void Calc_Average_Cell(const pp::Powder_Pattern_Type& pattern, int unit) {
  Stacking_Model& m = Model;
  const int npts = std::clamp(pattern.npoints, 0, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  const auto calc = [&pattern](int i) {
    return i <= static_cast<int>(pattern.calc.size()) ? tlvr::at1(pattern.calc, i) : 0.0f;
  };
  const auto bgr = [&pattern](int i) {
    return i <= static_cast<int>(pattern.background.size()) ? tlvr::at1(pattern.background, i) : 0.0f;
  };
  // 1. The largest intensity.
  float ymax = 0.0f;
  for (int i = 1; i <= npts; ++i) ymax = std::max({ymax, static_cast<float>(tlvr::at1(pattern.y, i)), calc(i)});
  // 2. The average cell; 3. the Bragg positions.
  bool have_cell = m.aver_cell_given;
  // A calculated cell takes the place of a given one. When the calculation fails, have_cell keeps
  // the value of aver_cell_given.
  if (m.calc_aver_cell && average_cell(m)) have_cell = true;
  // bragg_positions only appends, so the lists are emptied first. Without a cell or a space group
  // they stay empty and the count is 0.
  Engine.bragg_hkl.clear();
  Engine.bragg_two_theta.clear();
  Engine.bragg_listed.clear();
  Engine.bragg_count = 0;
  if (have_cell && m.spgr_given) bragg_positions(m);
  // 4. The phase table: the average crystal, then the listed background patterns.
  std::vector<std::pair<int, int>> phases = {{Engine.bragg_count, 0}};
  for (int l = 1; l <= std::clamp(m.n_bgr_patterns, 0, max_background_patterns); ++l)
    if (!without_trailing_blanks(tlvr::at1(m.bgr_hkl_file, l)).empty() &&
        l <= static_cast<int>(Refinement.bgr_reflection_count.size()) && phases.size() < 16)
      phases.emplace_back(tlvr::at1(Refinement.bgr_reflection_count, l), l);
  const int nph = static_cast<int>(phases.size());
  // 5. The scale and the number format.
  float g = 1.0f, h = ymax;
  // Scales by tens until the maximum is below a million: 2.5e7 ends with g = 0.01 and h = 250000.
  while (h >= 1.0e6f) {
    g *= 0.1f;
    h = ymax * g;
  }
  // Each step keeps the largest value at 7 characters, such as 99.9999 or 9999.99, which leaves
  // one of the 8 columns for a minus sign.
  const int decimals = h < 100.0f ? 4 : h < 1000.0f ? 3 : h < 10000.0f ? 2 : h < 100000.0f ? 1 : 0;
  const std::string format = "(f12.4,4(a,f8." + std::to_string(decimals) + "))";
  const float difference_offset = h / 4.0f;
  const float background_offset = g * pattern.y_min / 4.0f;
  // Rows of ticks go down in steps of a sixteenth of the scaled maximum. With h = 8000 the step is
  // 500, the third phase sits at -1000 and the difference curve is centred on -2000.
  const int tick = static_cast<int>(h / 16.0f);
  // 6. The file.
  fio::write_record(unit, without_trailing_blanks(pattern.title));
  fio::write_formatted(unit, "(I3,I7,5F12.5,I5)", nph, npts, Engine.wavelength, Engine.wavelength_2, 0.0, 0.0, 0.0,
                       0);
  const int regions = std::min({m.n_excluded_regions, static_cast<int>(m.excluded_low.size()),
                                static_cast<int>(m.excluded_high.size())});
  std::vector<int> counts;
  for (const auto& [count, pattern_no] : phases) counts.push_back(count);
  std::vector<int> line;
  // Up to 8 phases fit on one line: the counts, as many zeros, then the number of regions. Counts
  // 40 and 12 with one region give 40 12 0 0 1. With 10 phases the first line has 8 counts and 8
  // zeros, the second 2 counts, 2 zeros and the regions.
  if (nph <= 8) {
    line = counts;
    line.insert(line.end(), static_cast<std::size_t>(nph), 0);
    line.push_back(regions);
    fio::write_formatted(unit, "(100I6)", line);
  } else {
    line.assign(counts.begin(), counts.begin() + 8);
    line.insert(line.end(), 8, 0);
    fio::write_formatted(unit, "(100I6)", line);
    line.assign(counts.begin() + 8, counts.end());
    line.insert(line.end(), static_cast<std::size_t>(nph - 8), 0);
    line.push_back(regions);
    fio::write_formatted(unit, "(100I6)", line);
  }
  for (int r = 1; r <= regions; ++r)
    fio::write_formatted(unit, "(2F14.5)", tlvr::at1(m.excluded_low, r), tlvr::at1(m.excluded_high, r));
  fio::write_record(unit, " 2Theta" + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab + "Posr" +
                              tab + "(hkl)" + tab + "K");
  for (int i = 1; i <= npts; ++i) {
    const float x = tlvr::at1(pattern.x, i), y = tlvr::at1(pattern.y, i);
    bool excluded = false;
    for (int r = 1; r <= regions; ++r)
      if (tlvr::at1(m.excluded_low, r) <= x && x <= tlvr::at1(m.excluded_high, r)) excluded = true;
    // Points in an excluded region, limits included, keep their intensities, but their difference
    // is drawn as zero.
    const float d = excluded ? 0.0f : g * (y - calc(i));
    fio::write_formatted(unit, format, x, tab, g * y, tab, g * calc(i), tab, d - difference_offset, tab,
                         g * bgr(i) - background_offset);
  }
  for (int i = 1; i <= Engine.bragg_count; ++i)
    fio::write_record(unit, tick_line(tlvr::at1(Engine.bragg_two_theta, i), 0, tlvr::at1(Engine.bragg_hkl, i)));
  for (int e = 2; e <= nph; ++e) {
    // The phase number and the pattern number differ when patterns without a list were skipped: if
    // only patterns 2 and 4 have one, phase 3 is pattern 4.
    const int l = tlvr::at1(phases, e).second;
    for (int j = 1; j <= tlvr::at1(phases, e).first; ++j) {
      // The reflections of all patterns share one array with list_room places for each. With room
      // for 100, reflection 5 of pattern 2 is at 4 + 100 = 104.
      const std::size_t at = tlvr::zero_based(j) + tlvr::zero_based(l) * static_cast<std::size_t>(Refinement.list_room);
      if (at >= Refinement.bgr_position.size()) break;
      fio::write_record(unit, tick_line(Refinement.bgr_position[at] + m.zero_shift, -(e - 1) * tick,
                                        Refinement.bgr_hkl[at]));
    }
  }
}

}  // namespace fendral
