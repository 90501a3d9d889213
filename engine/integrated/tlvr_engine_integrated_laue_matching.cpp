// The unique reflections of the phases of Laue patterns and the match of
// each observed fundamental reflection to the unique reflection it
// measures, within the pattern's sin(theta)/lambda width; the counts of
// matched and unmeasured reflections and the histogram of the observed
// wavelengths in exp_wavelength_histogram.dat.
#include <algorithm>  // max, min
#include <array>
#include <cmath>  // abs
#include <span>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
namespace ru = tlvr::reflections_utilities;

namespace {

constexpr int histogram_unit = 199;
constexpr const char* histogram_file = "exp_wavelength_histogram.dat";

bool laue_pattern(int n) { return Pattern_Slot(n).Uni == 10; }

[[noreturn]] void stop_setup(const std::string& text) {
  if (fio::is_unit_open(detail::integrated_listing_unit)) fio::write_record(detail::integrated_listing_unit, text);
  Write_Screen_Line(text);
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

// The reference wavelength of Chebyshev corrections must lie in the
// pattern's range: outside it the reduced wavelength has no arccosine.
void check_reference_wavelength(int n) {
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  if (laue.Inc_Spect != 1 && laue.Det_Eff != 1) return;
  const float lo = laue.Lambda_min, hi = laue.Lambda_max, ref = laue.Lambda_norm;
  if (hi > lo && ref >= lo && ref <= hi) return;
  stop_setup(" => Pattern " + std::to_string(n) + ": the reference wavelength" + fio::fmt("(F9.5)", ref) +
             " of the Chebyshev corrections lies outside the wavelength range" + fio::fmt("(2F9.5)", lo, hi));
}

// The unique reflections of phase ph with smin <= s <= smax, every one of
// them (the estimate of the capacity grows until none is cut).
Laue_Unique_List unique_reflections(int ph, float smin, float smax, int capacity) {
  std::vector<ru::Hkl_Short_Type> list(static_cast<std::size_t>(std::max(capacity, 16)));
  int count = 0;
  for (;;) {
    ru::init_err_refl();
    ru::hkl_uni_reflect(Phase_Reference_Cell(ph), at1(Phase_Space_Group, ph), true, smin, smax, "s", count, list);
    if (count < static_cast<int>(list.size()) || !ru::refl_error) break;
    list.resize(list.size() * 2);
  }
  ru::init_err_refl();
  Laue_Unique_List u;
  for (int i = 0; i < count; ++i) {
    u.hkl.push_back(list[static_cast<std::size_t>(i)].Hkl);
    u.s.push_back(list[static_cast<std::size_t>(i)].Stl);
  }
  u.measured.assign(u.hkl.size(), 0);
  u.f2.assign(u.hkl.size(), 0.0f);
  return u;
}

// The phases whose observations pattern n matches.
bool matched_phase(int n, int ph) { return std::abs(Phase_Pattern(ph, n).Irf) == 4 || Run_Flags.Cry == 4; }

}  // namespace

void Setup_Laue_Reflection_Matching() {
  const int nph = Run_Flags.Nph;
  const int npatt = Dimension_Limits.NPATT;
  Laue_Data.Phase_Flag.fill(0);
  Laue_Data.Nphases = 0;
  for (Laue_Unique_List& u : Laue_Data.Unique) u = Laue_Unique_List{};

  // Steps 1 and 2: the phases of Laue patterns and their range.
  float vmax = 0.0f;
  int mult = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    vmax = std::max(vmax, Phase_Reference_Cell(ph).Dir_Vol);
    const int m = at1(Phase_Space_Group, ph).Multiplicity;
    if (m > 0) mult = mult == 0 ? m : std::min(mult, m);
  }
  float smax = 0.0f, smin = 50.0f;
  for (int n = 1; n <= npatt; ++n) {
    if (!laue_pattern(n)) continue;
    check_reference_wavelength(n);
    for (int ph = 1; ph <= nph; ++ph) {
      if (Phase_Pattern(ph, n).Contribution != 1) continue;
      at1(Laue_Data.Phase_Flag, ph) = 1;
      smax = std::max(smax, Pattern_Slot(n).Thmax);
      smin = std::min(smin, Pattern_Slot(n).Thmin);
    }
  }
  for (int ph = 1; ph <= nph; ++ph) Laue_Data.Nphases += at1(Laue_Data.Phase_Flag, ph);

  // Steps 3 and 4: the unique lists, one per flagged phase by its number.
  const int capacity = std::max(ru::get_maxnumref(smax, vmax, smin, std::max(mult, 1)), 0);
  for (int ph = 1; ph <= nph; ++ph) {
    if (at1(Laue_Data.Phase_Flag, ph) != 1) continue;
    Laue_Unique_List& u = at1(Laue_Data.Unique, ph);
    u = unique_reflections(ph, smin, smax, capacity);
    // The structure factors of the unique reflections use the reflection
    // slots of their numbers.
    if (u.Count() > Dimension_Limits.MaxREFLX) {
      for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxREFLX, u.Count()))
        Write_Screen_Line(line);
      stop_setup(" => Phase " + std::to_string(ph) + " has " + std::to_string(u.Count()) +
                 " unique reflections in the range of its Laue patterns, more than the reflection arrays hold "
                 "(MaxREFLX " + std::to_string(Dimension_Limits.MaxREFLX) + ")");
    }
  }

  // The correction listing: as many entries as the largest block of
  // observations of a phase in a Laue pattern.
  int largest = 0;
  for (int n = 1; n <= npatt; ++n)
    if (laue_pattern(n))
      for (int ph = 1; ph <= nph; ++ph) largest = std::max(largest, Phase_Pattern(ph, n).NRefl_Obs);
  Laue_Correction_Listing& c = Laue_Data.Corrections;
  const std::size_t size = static_cast<std::size_t>(largest);
  c.lambda.assign(size, 0.0f);
  for (std::vector<float>* factor : {&c.flux, &c.absorption, &c.efficiency, &c.extinction}) factor->assign(size, 1.0f);
  c.hkl.assign(size, {0, 0, 0});
  c.Count = 0;

  // Step 6.
  for (int n = 1; n <= npatt; ++n)
    if (laue_pattern(n)) Match_Laue_Reflections(n);
}

void Match_Laue_Reflections(int n) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const int max_reflx = Dimension_Limits.MaxREFLX;

  // Step 1: the histogram and its grid.
  std::array<int, Laue_Histogram_Bins>& histogram = Laue_Data.Histogram;
  histogram.fill(0);
  const float lo = laue.Lambda_min, hi = laue.Lambda_max;
  const float step = (hi - lo) / static_cast<float>(Laue_Histogram_Bins - 1);
  std::array<float, Laue_Histogram_Bins> grid{};
  for (int j = 0; j < Laue_Histogram_Bins; ++j) grid[static_cast<std::size_t>(j)] = lo + static_cast<float>(j) * step;

  // The matches of the pattern start empty.
  std::vector<int>& match = at1(Laue_Data.Match, n);
  match.assign(static_cast<std::size_t>(max_reflx) + 1, 0);

  // Steps 3 and 4.
  int matched = 0, unmatched = 0, unmeasured = 0;
  int above = 0;  // observations of the phases before u
  for (int u = 1; u <= Run_Flags.Nph; ++u) {
    const int block = std::max(Phase_Pattern(u, n).NRefl_Obs, 0);
    const int top = max_reflx - above;
    above += block;
    Laue_Unique_List& list = at1(Laue_Data.Unique, u);
    if (!matched_phase(n, u) || list.Count() == 0) continue;
    const int count = list.Count();
    const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, u);
    const float t = laue.Delta;
    for (int p = top; p > top - block && p >= 1; --p) {
      if (R.IHKL(p, n) != 0) continue;
      if (R.Code_ph(p, n) != u) continue;
      const std::array<int, 3> hkl = Unpack_Reflection_Code(std::abs(R.IREFS(p, n))).hkl;
      const float lambda = R.REFS(p, 5, n);
      const int bin = std::clamp(mg::locate_r(grid, Laue_Histogram_Bins, lambda), 1, Laue_Histogram_Bins);
      ++at1(histogram, bin);
      const float s = R.REFS(p, 4, n);
      const int j1 = std::max(mg::locate_r(list.s, count, s - t), 1);
      const int j2 = std::min(mg::locate_r(list.s, count, s + t), count);
      int found = 0;
      for (int j = j1; j <= j2 && found == 0; ++j)
        if (ru::hkl_equivi(hkl, list.hkl[static_cast<std::size_t>(j - 1)], group, true)) found = j;
      match[static_cast<std::size_t>(p)] = found;
      if (found != 0) {
        list.measured[static_cast<std::size_t>(found - 1)] = 1;
        ++matched;
        --unmeasured;
      } else {
        ++unmatched;
      }
    }
    const int not_measured = unmeasured + count;
    Write_Standard_Output_Line(fio::fmt("(A,I5)", " => Unasigned    reflections: ", unmatched));
    Write_Standard_Output_Line(fio::fmt("(A,I5)", " => Asigned      reflections: ", matched));
    Write_Standard_Output_Line(fio::fmt("(A,I5)", " => Non measured reflections: ", not_measured));
    Write_Standard_Output_Line(fio::fmt("(A,F8.3)", " => Non measured reflections% ",
                                        static_cast<float>(not_measured) * 100.0f / static_cast<float>(count)));
  }

  // Step 5: the histogram file, rewritten by every Laue pattern.
  if (fio::open_unit(histogram_unit, histogram_file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Write_Screen_Line(std::string(" => The file ") + histogram_file + " cannot be written");
    Note_Output_Not_Opened(histogram_file);
    return;
  }
  fio::write_formatted(histogram_unit, "(3F12.5,A)", lo, step, hi, "  !  Histogram of observed wavelengths");
  fio::write_formatted(histogram_unit, "(10I8)", histogram);
  fio::close_unit(histogram_unit);
}

}  // namespace tlvr::engine
