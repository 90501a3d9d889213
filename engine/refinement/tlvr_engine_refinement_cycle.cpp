// The least-squares loop of a run: the order of one cycle, the global chi2,
// the divergence and convergence rules and the termination paths.
#include <algorithm>  // max, min
#include <array>
#include <cmath>      // fabs, isfinite, sqrt
#include <cstdint>
#include <cstdlib>  // abs
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_cycle_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr float divergence_factor = 5000.0f;
// The part of chi2 by which a cycle's chi2 must exceed an earlier one to
// count as raised: above the rounding of the sums and the change that shifts
// within the convergence limit make near a minimum.
constexpr float raise_part = 1.0e-3f;
// The part by which the last chi2 of a run that did not converge must
// exceed the lowest of the run for the run to have diverged: the factor by
// which the end of a run keeps the control file as it was.
constexpr float diverged_part = 0.2f;

bool powder_pattern(int k) { return cycle_internal::Pattern_In_Use(k) && !Pattern_Slot(k).Int; }

// The routines of a pattern's profile: the position and widths of a
// reflection from which its window is drawn, the preparation of the pattern
// for a walk over its points, the per-reflection and the per-point routine.
struct Profile_Routines {
  Reflection_Window_Routine window = nullptr;
  void (*prepare)(int pattern) = nullptr;
  void (*reflection)(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian) = nullptr;
  void (*point)(int point, int pattern, float x) = nullptr;
};

// Constant-wavelength patterns take the routines of the calculation mode the
// set-up chose (1..8 the fast modes, 10..18 the pseudo-Voigt modes, else the
// general mode), time-of-flight and energy-dispersive patterns theirs;
// patterns of the other x units have no profile routines and get no profile
// calculation.
Profile_Routines profile_routines(int k) {
  const Pattern_Flags_Type& pattern = Pattern_Slot(k);
  switch (pattern.Uni) {
    case 0:
      if (pattern.Calculation_Mode >= 1 && pattern.Calculation_Mode <= 8)
        return {Calc_Reflection_Window_Nuc, Prepare_Profile_Pattern, Calc_Reflection_Profile_Nuc,
                Calc_Profile_Points_Nuc};
      if (pattern.Calculation_Mode >= 10 && pattern.Calculation_Mode <= 18)
        return {Calc_Reflection_Window_Pv, Prepare_Profile_Pattern, Calc_Reflection_Profile_Pv,
                Calc_Profile_Points_Pv};
      return {Calc_Reflection_Window_Cw, Prepare_Profile_Pattern, Calc_Reflection_Profile_Cw,
              Calc_Profile_Points_Cw};
    case 1:
      return {Calc_Reflection_Window_Tof, Prepare_Profile_Pattern_Tof, Calc_Reflection_Profile_Tof,
              Calc_Profile_Points_Tof};
    case 2:
      return {Calc_Reflection_Window_Edx, Prepare_Profile_Pattern_Edx, Calc_Reflection_Profile_Edx,
              Calc_Profile_Points_Edx};
    default: return {};
  }
}

void build_title_lines() {
  Cycle_Title_Lines.fill("");
  Cycle_Title_Lines[0] = " Control file *.pcr: " + std::string(text::trimmed(Control_Code));
  for (int h = 1; h <= Dimension_Limits.NPATT; ++h)
    if (cycle_internal::Pattern_In_Use(h))
      Cycle_Title_Lines[static_cast<std::size_t>(h)] =
          fio::fmt("(A,I3,2X,A)", " Pattern: ", h, std::string(text::trimmed(at1(Data_Codes, h))));
}

void write_cycle_head(int cycle) {
  Write_Screen_Line("   ");
  Write_Message_Value(" ===================>>> CYCLE:", cycle, 0.0f, 1);
  Write_Screen_Line("   ");
  Write_Screen_Line(Cycle_Title_Lines[0]);
  for (int h = 1; h <= Dimension_Limits.NPATT; ++h)
    if (cycle_internal::Pattern_In_Use(h)) Write_Screen_Line(Cycle_Title_Lines[static_cast<std::size_t>(h)]);
}

// Every point of pattern k over the run's threads, each reflection computed
// once before the first point that needs it. Counts the non-excluded points
// and those with a Bragg contribution.
void compute_pattern_points(int k, const Profile_Routines& r, int& negative_gaussian, int& negative_lorentzian) {
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, k);
  r.prepare(k);
  const Point_Pass_Counts counts =
      Run_Point_Pass(k, r.reflection, r.point, Analytic_Background(k), negative_gaussian, negative_lorentzian);
  S.N = counts.points;
  S.N_B = counts.with_reflections;
  at1(Point_Reflections.Points_Counted, k) = S.N;
  at1(Point_Reflections.Points_With_Reflections, k) = S.N_B;
  Flush_Normal_Sums();
}

// Whether some phase of pattern k refines a parameter of its peak widths:
// the slots that make the Gaussian or Lorentzian width (U, V, W or the
// time-of-flight variance terms, X, Y, strain, size, GauSiz, the widths of
// the second wavelength and the right-side widths).
bool width_parameters_refined(int k) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  if (!P.Profile_Number.allocated() || k > P.Profile_Number.extent(2)) return false;
  constexpr std::array<std::pair<int, int>, 5> width_slots = {{{3, 5}, {15, 16}, {18, 34}, {43, 48}, {51, 59}}};
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    if (Phase_Pattern(ph, k).Contribution != 1) continue;
    for (const auto& [first, last] : width_slots)
      for (int s = first; s <= last; ++s)
        if (P.Profile_Number(ph, s, k) > 0) return true;
  }
  return false;
}

// What the profiles of a cycle met: a negative width somewhere (the closing
// note of the run), and one in a pattern whose width parameters are refined
// (those have no derivative through the width fixed at 1e-10); or the first
// pattern whose reflections, ordered again, reach none of its points, whose
// profiles were then not computed.
struct Negative_Widths {
  bool met = false, refined = false;
  int pattern_without_reflections = 0;
  Reflection_Reach reach;  // why that pattern's reflections reach none of its points
  int phase_without_reflections = 0;  // or the phase of that pattern left without reflections
};

// The reflection count of every phase in every pattern as the lists of the
// first cycle hold them.
using Phase_Counts = std::array<std::array<int, Max_Phases>, Max_Patterns>;

// The first phase contributing to pattern k whose list held reflections in
// the first cycle and holds none in `counts`, while other phases keep some:
// the shifts carried its cell away from all its reflections. 0 for none (a
// pattern left without any reflection is said so as a pattern).
int phase_left_empty(int k, const Phase_Counts& first, const std::array<int, Max_Phases>& counts) {
  int left = 0;
  for (int ph = 1; ph <= Max_Phases; ++ph) left += std::max(0, at1(counts, ph));
  if (left == 0) return 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph)
    if (Phase_Pattern(ph, k).Contribution == 1 && at1(at1(first, k), ph) > 0 && at1(counts, ph) <= 0) return ph;
  return 0;
}

std::array<int, Max_Phases> phase_counts_of(int k) {
  std::array<int, Max_Phases> counts{};
  for (int ph = 1; ph <= Max_Phases; ++ph) at1(counts, ph) = Phase_Reflection_Count(ph, k);
  return counts;
}

// How the reflections of the powder patterns are ordered per point in a
// cycle: in the first cycle, where the run stops when no reflection reaches
// a pattern (its input says so), and in the later cycles; or all of them
// again, for a model put back.
enum class Ordering { first_cycle, later_cycle, again };

// What left pattern k without reflections, said after "no reflection
// reaches the points of pattern k".
std::string unreached_cause(const Reflection_Reach& reach) {
  const auto value = cycle_internal::Value_Text;
  switch (reach.cause) {
    case Reflection_Reach::Cause::widths_below_zero:
      return ": the peak widths are below zero at every reflection on its points";
    case Reflection_Reach::Cause::beyond_points:
      return ": its peaks lie from " + value(reach.lowest) + " to " + value(reach.highest) + ", beyond its points (" +
             value(reach.first_point) + " to " + value(reach.last_point) + ") or in excluded regions";
    case Reflection_Reach::Cause::no_reflections:
      return ": it has no reflection in its range";
    default:
      return "";
  }
}

// Step 3: the profiles of every powder pattern; the first cycle keeps the
// reflection counts of its lists in `first`.
Negative_Widths compute_powder_profiles(Ordering ordering, Phase_Counts& first) {
  const int npatt = Dimension_Limits.NPATT;
  Negative_Widths negative_widths;
  // Every cycle makes the reflection list of each pattern again from its
  // own model (which reflections there are, and the factors each takes at
  // its position), places the reflections and orders them per point: the
  // points each one reaches, the points with a Bragg contribution and so the
  // chi2 follow from the parameters of the cycle alone, not from the cell,
  // the widths or the zero of an earlier cycle. In a later cycle no
  // reflection left on the points is the refinement's doing, not the
  // input's: the cycle reports it.
  for (int k = 1; k <= npatt; ++k) {
    if (!powder_pattern(k)) continue;
    Rebuild_Reflection_List(k);
    if (ordering == Ordering::first_cycle) at1(first, k) = phase_counts_of(k);
    if (ordering == Ordering::later_cycle) {
      if (const int ph = phase_left_empty(k, first, phase_counts_of(k)); ph != 0) {
        negative_widths.pattern_without_reflections = k;
        negative_widths.phase_without_reflections = ph;
        return negative_widths;
      }
    }
    Place_Reflections(k, profile_routines(k).window);
    // Peaks whose widths all came out below zero are lost as surely as
    // peaks carried beyond the points. In the first cycle that is the
    // input's doing: the run stops on it, saying why.
    const Reflection_Reach reach =
        ordering != Ordering::again ? Placed_Reflections_Reach_Points(k) : Reflection_Reach{};
    if (ordering == Ordering::first_cycle && !reach.reached()) {
      cycle_internal::Listing_And_Screen(" => No reflection reaches the points of pattern " + std::to_string(k) +
                                         unreached_cause(reach));
      if (reach.cause == Reflection_Reach::Cause::widths_below_zero) Stop_Warning_Box(no_reflections_text, 1);
    }
    if ((ordering == Ordering::later_cycle && !reach.reached()) ||
        !Order_Reflections_Per_Point(k, at1(Measured_Patterns, k).NPTS, ordering != Ordering::later_cycle)) {
      negative_widths.pattern_without_reflections = k;
      negative_widths.reach = reach;
      return negative_widths;
    }
  }
  for (int k = 1; k <= npatt; ++k) {
    if (!powder_pattern(k)) continue;
    at1(Pattern_Statistics, k).N = 0;
    at1(Pattern_Statistics, k).N_B = 0;
    Evaluate_Cycle_Background(k);
  }
  Write_Screen_Line(" Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int k = 1; k <= npatt; ++k) {
    if (!powder_pattern(k)) continue;
    Write_Message_Value(" Calculation for pattern:", k, 0.0f, 1);
    int negative_gaussian = 0, negative_lorentzian = 0;
    const Profile_Routines r = profile_routines(k);
    if (r.point) compute_pattern_points(k, r, negative_gaussian, negative_lorentzian);
    if (negative_gaussian != 0) {
      Write_Message_Value(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", k, 0.0f, 1);
      Write_Screen_Line(" The program continue ... but check FWHM parameters next run!");
    }
    if (negative_lorentzian != 0) {
      Write_Message_Value(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", k, 0.0f, 1);
      Write_Screen_Line(" The program continue ... but check FWHM parameters next run!");
    }
    if (negative_gaussian != 0 || negative_lorentzian != 0) {
      negative_widths.met = true;
      if (width_parameters_refined(k)) negative_widths.refined = true;
    }
  }
  return negative_widths;
}

// Step 4: integrated intensities and flipping ratios.
void compute_integrated_data() {
  const int P = Run_Flags.Refined_Parameter_Count;
  for (int k = 1; k <= Dimension_Limits.NPATT; ++k) {
    if (!cycle_internal::Pattern_In_Use(k)) continue;
    if (Run_Flags.Cry == 4) {
      if (Single_Crystal_Control.itypd == 2) {
        Write_Screen_Line(" Simulation of flipping ratios");
        std::array<float, Max_Phases> ratio{};
        Simulate_Flipping_Ratios(k, ratio);
      } else {
        Write_Screen_Line(" Simulation of single crystal intensities");
        Simulate_Sxtal_Intensities(k);
      }
      continue;
    }
    if (Old_Layout)
      Write_Screen_Line(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    const bool domains = Run_Flags.Domains_Present;
    if (Pattern_Slot(k).Uni == 10)
      domains ? Calc_Laue_Intensities_Domains(k, P) : Calc_Laue_Intensities(k, P);
    else
      domains ? Calc_Integrated_Intensities_Domains(k, P) : Calc_Integrated_Intensities(k, P);
  }
}

// The calculation of a cycle (steps 2 to 4) again, from the current
// parameters, for the final output; the reflections ordered again.
void recalculate(Phase_Counts& first) {
  Clear_Symmetry_Mode_Positions();
  Clear_Magnetic_Moments();
  Forget_Prepared_Geometry();
  const int P = Run_Flags.Refined_Parameter_Count;
  for (int n = 1; n <= P; ++n) Parameter_Vector.VX(n) = 0.0f;
  for (int n = 1; n <= P; ++n)
    for (int m = 1; m <= P; ++m) Parameter_Vector.RJAC(m, n) = 0.0f;
  if (Run_Flags.Cry == 0) compute_powder_profiles(Ordering::again, first);
  if (Run_Flags.Integrated_Mode) compute_integrated_data();
}

// The metric of every refined cell of a powder pattern taken from the cell
// the updated control file holds, so that the model the run ends with is
// the one a run started from that file calculates.
void take_metrics_from_cells() {
  const Profile_Parameters_Type& P = Profile_Parameters;
  if (Run_Flags.Cry != 0 || !P.Profile_Number.allocated()) return;
  for (int k = 1; k <= std::min(Dimension_Limits.NPATT, P.Profile_Number.extent(2)); ++k) {
    if (!powder_pattern(k)) continue;
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
      if (Phase_Pattern(ph, k).Contribution != 1) continue;
      for (int slot = 6; slot <= 11; ++slot)
        if (P.Profile_Number(ph, slot, k) > 0) {
          Take_Metric_From_Cell(k, ph);
          break;
        }
    }
  }
}

// Whether chi2 `later` exceeds `earlier` by more than `part` of it; a chi2
// below 1, a fit within the errors of the data, counts as 1 there, so that
// the rounding of a nearly exact fit raises nothing.
bool chi2_above(float later, float earlier, float part) { return later > earlier + part * std::max(earlier, 1.0f); }

std::string chi2_text(float chi2) { return std::string(text::stripped(fio::fmt("(G13.6)", chi2))); }

// Whether restraints enter the normal equations of the run: then what the
// least squares minimise is the chi2 of the data plus the restraint terms.
bool run_has_restraints() { return Run_Flags.Restraints_Present || Run_Flags.NLI >= 1; }

// The sum of the squared residuals in sigmas of every restraint, as their
// latest evaluation left it.
float restraint_squares() {
  const Refinement_Control_Type& C = Refinement_Control;
  return (Run_Flags.Restraints_Present ? C.Restraint_Squares : 0.0f) +
         (Run_Flags.NLI >= 1 ? C.Linear_Restraint_Squares : 0.0f);
}

// The name of what the cycles are judged by: the chi2 of the fit of the data
// (Cycle_Chi2::fit), with the restraint terms when the run has restraints.
std::string judged_name() {
  return std::string("global Chi2 of all non-excluded points") + (run_has_restraints() ? " plus the restraint terms" : "");
}
// The same for the rule of the strong divergence, on the global chi2.
std::string divergence_name() { return run_has_restraints() ? "Chi2 plus the restraint terms" : "Chi2"; }

// A model of the run as the judgement of its cycles sees it: the chi2 of
// its fit, its global chi2 and the squared residuals of its restraints in
// sigmas; calculated in cycle `cycle`, or after the shifts of that cycle
// (the model the run ends with).
struct Judged_Model {
  float fit = 0.0f, global = 0.0f, squares = 0.0f;
  int cycle = 0;
  bool after_shifts = false;
  std::string where() const {
    return (after_shifts ? "after the shifts of cycle " : "in cycle ") + std::to_string(cycle);
  }
};

// The models of a run, judged by what the least squares minimise: the chi2
// of the data plus the restraint terms, the restraints weighed as the last
// cycle solved weighed them (its global chi2 over sigma^2, on the scale of
// the chi2: divided by the observations less the refined parameters), so
// that every model of the run is judged by the one sum the last solution
// minimised. Without restraints that is the chi2 of the fit alone.
struct Chi2_Course {
  std::vector<Judged_Model> models;
  float weight = 0.0f;  // of the restraint squares, on the scale of the chi2

  float value(const Judged_Model& m) const { return m.fit + weight * m.squares; }
  float global_value(const Judged_Model& m) const { return m.global + weight * m.squares; }
  const Judged_Model& last() const { return models.back(); }
  // The lowest model of the run (the first of equal ones).
  const Judged_Model& lowest() const {
    std::size_t best = 0;
    for (std::size_t k = 1; k < models.size(); ++k)
      if (value(models[k]) < value(models[best])) best = k;
    return models[best];
  }

  // Takes a model; says on the screen and in the listing when it is above
  // the one before, whose shifts made the fit worse.
  void take(const Judged_Model& m) {
    models.push_back(m);
    if (models.size() < 2) return;
    const Judged_Model& before = models[models.size() - 2];
    if (chi2_above(value(m), value(before), raise_part))
      cycle_internal::Listing_And_Screen(" => WARNING: the " + judged_name() + " rose from " +
                                         chi2_text(value(before)) + " " + before.where() + " to " +
                                         chi2_text(value(m)) + " " + m.where() + ": the shifts of cycle " +
                                         std::to_string(before.cycle) + " made the fit worse");
  }
  // The last model is worse than the best of the run.
  bool above_lowest(float part) const { return !models.empty() && chi2_above(value(last()), value(lowest()), part); }
  // The last model is not below every earlier one (none before: it is).
  bool not_better() const {
    for (std::size_t k = 0; k + 1 < models.size(); ++k)
      if (!(value(models[k]) - value(last()) > 0.0f)) return true;
    return false;
  }
};

// The patterns whose chi2 denominator has been taken as 1, warned once each.
std::set<int> warned_denominators = Data_Record(warned_denominators);

float pattern_chi2_term(int h, int cycle, int status) {
  Correlated_Residuals_Scor(h, cycle, status);
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, h);
  const float weighted = Pattern_Slot(h).W_PAT * S.Residual;
  Refinement_Control.S2 += weighted;
  const int npatt = std::max(Dimension_Limits.NPATT, 1);
  float denominator = static_cast<float>(S.N_B - Run_Flags.Refined_Parameter_Count / npatt);
  if (!(denominator > 0.0f)) {
    if (warned_denominators.insert(h).second)
      Write_Message_Value(" W A R N I N G: no more Bragg points than refined parameters in pattern:", h, 0.0f, 1);
    denominator = 1.0f;
  }
  return weighted / denominator;
}

// The chi2 of the integrated data of pattern h: the agreement factors of
// every phase in it (when `agreement`), the chi2 of each phase with |Irf| 4.
float integrated_chi2_term(int h, int cycle, bool agreement) {
  float chi2 = 0.0f;
  for (int k = 1; k <= Run_Flags.Nph; ++k) {
    if (agreement) {
      if (Phase_Pattern(k, h).Contribution != 1) continue;
      if (Pattern_Slot(h).Uni == 10)
        Laue_Agreement_Factors(h, k, 2, cycle);
      else
        Integrated_Agreement_Factors(h, k, 2, cycle);
    }
    if (std::abs(Phase_Pattern(k, h).Irf) == 4) chi2 += Pattern_Slot(h).W_PAT * at1(at1(Integrated_Chi2, h), k);
  }
  return chi2;
}

// The chi2 of a cycle: the global chi2 (over the points with a Bragg
// contribution), and the chi2 of what the least squares minimise, by which
// a cycle is judged worse and a run diverged: the weighted sum of squares of
// the powder patterns over all their points outside the excluded regions,
// divided by the number of those points (which no shift changes) less the
// refined parameters, plus the chi2 of the integrated data. The points with
// a Bragg contribution move with the widths and positions of the peaks, so
// that the global chi2 may rise while the fit gets better.
struct Cycle_Chi2 {
  float global = 0.0f, fit = 0.0f;
  // The observations the fit counts (the points outside the excluded
  // regions and the integrated observations) less the refined parameters,
  // at least 1: the divisor that takes a sum of squares to the chi2 scale.
  float freedom = 1.0f;
};

// Step 7 (and its repetition at convergence without the agreement factors).
Cycle_Chi2 cycle_chi2(int cycle, int status, bool agreement) {
  Cycle_Chi2 chi2;
  float integrated = 0.0f;
  int points = 0, observations = 0;
  Refinement_Control.S2 = 0.0f;
  for (int h = 1; h <= Dimension_Limits.NPATT; ++h) {
    if (!cycle_internal::Pattern_In_Use(h)) continue;
    if (Run_Flags.Cry == 0 && !Pattern_Slot(h).Int) {
      chi2.global += pattern_chi2_term(h, cycle, status);
      points += at1(Pattern_Statistics, h).N;
    } else if (Run_Flags.Cry == 0 || Pattern_Slot(h).Int || Old_Layout) {
      const float term = integrated_chi2_term(h, cycle, agreement);
      chi2.global += term;
      integrated += term;
      for (int k = 1; k <= std::min(Run_Flags.Nph, Max_Phases); ++k)
        if (std::abs(Phase_Pattern(k, h).Irf) == 4) observations += Phase_Integrated_Stats(k, h).Nobserv;
    }
  }
  const float freedom = static_cast<float>(std::max(points - Run_Flags.Refined_Parameter_Count, 1));
  chi2.fit = (points > 0 ? Refinement_Control.S2 / freedom : 0.0f) + integrated;
  chi2.freedom = static_cast<float>(std::max(points + observations - Run_Flags.Refined_Parameter_Count, 1));
  return chi2;
}

// The first powder pattern none of whose reflections reaches its points in
// the model the last shifts made (pattern 0 when each is reached), and why.
struct Pattern_Unreached {
  int pattern = 0;
  Reflection_Reach reach;
  int phase = 0;  // or the phase of the pattern left without reflections
};
Pattern_Unreached pattern_left_without_reflections(const Phase_Counts& first) {
  if (Run_Flags.Cry != 0) return {};
  for (int k = 1; k <= Dimension_Limits.NPATT; ++k) {
    if (!powder_pattern(k)) continue;
    const Reflection_Window_Routine window = profile_routines(k).window;
    if (!window) continue;
    std::array<int, Max_Phases> counts{};
    if (const Reflection_Reach reach = Reflections_Reach_Points(k, window, &counts); !reach.reached())
      return {k, reach};
    if (const int ph = phase_left_empty(k, first, counts); ph != 0) return {k, {}, ph};
  }
  return {};
}

// The run-time format of a matrix row: P values and the vector entry.
std::string matrix_row_format(int P) { return "(" + std::to_string(std::max(P, 1)) + "G10.3,G14.3)"; }

void list_matrix(std::string_view header, int cycle, bool also_screen) {
  const int P = Run_Flags.Refined_Parameter_Count;
  fio::write_formatted(listing_unit, "(/,A,I5,/)", header, cycle);
  if (also_screen) Write_Message_Value(header, cycle, 0.0f, 1);
  const std::string format = matrix_row_format(P);
  for (int m = 1; m <= P; ++m) {
    std::vector<float> row;
    for (int n = 1; n <= P; ++n) row.push_back(Parameter_Vector.RJAC(m, n));
    row.push_back(Parameter_Vector.VX(m));
    fio::write_record(listing_unit, fio::fmt(format, row));
  }
}

void list_diagonal(int cycle) {
  const int P = Run_Flags.Refined_Parameter_Count;
  fio::write_formatted(listing_unit, "(/,A,I5,/)", " => Diagonal of LSQ matrix before inversion at cycle:", cycle);
  std::string line;
  for (int m = 1; m <= P; ++m) {
    line += fio::fmt("(I3,A,G9.2)", m, ":", Parameter_Vector.RJAC(m, m));
    if (m % 8 == 0 || m == P) {
      fio::write_record(listing_unit, line);
      line.clear();
    }
  }
}

// Whether the Chi2 a control file names, written to half a unit `half_unit`
// of its last digit, is the Chi2 of its parameters as the first cycle
// computes it: the two agree within that half unit (and the single
// precision of the comparison).
bool named_chi2_describes(float named, float half_unit, float first_cycle) {
  const double slack = static_cast<double>(half_unit) + 1.0e-6 * std::fabs(static_cast<double>(named));
  return std::fabs(static_cast<double>(first_cycle) - static_cast<double>(named)) <= slack;
}

void say_named_chi2_replaced(float named, float first_cycle) {
  const std::string line = " => The Chi2 the control file names (" + chi2_text(named) +
                           ") is not that of its parameters (cycle 1: " + chi2_text(first_cycle) +
                           "): the end of the run is judged against cycle 1";
  Write_Screen_Line(line);
  fio::write_record(listing_unit, line);
}

void report_divergence(int cycle, float reference, float chi2) {
  fio::write_formatted(listing_unit, "(A,I3,/,A,/,A)", " ==> Strong DIVERGENCE!!, at cycle no.:", cycle,
                       "  -> Please, fix some parameters in order to determine the origin of divergence",
                       "  -> Check wrong box constraints, 0-initial values, etc");
  fio::write_formatted(listing_unit, "(A,G14.3)", " => Chi2_Previous: ", reference);
  fio::write_formatted(listing_unit, "(A,G14.3)", " => Chi2__Current: ", chi2);
  Write_Message_Value("==> Strong DIVERGENCE!!, at cycle no.:", cycle, 0.0f, 1);
  Write_Screen_Line("==> Please, fix some parameters in order to determine the origin of divergence");
  Write_Screen_Line("==> Check wrong box constraints, 0-initial values, etc");
  Stop_Warning_Box(" Unrecoverable divergence!! ", 0);
}

// Step 15: the largest |VX(i)| / max(1e-7, Eps sigma_i), its signed value
// and parameter (the first reaching the largest wins).
struct Largest_Ratio {
  float magnitude = 0.0f, signed_value = 0.0f;
  int parameter = 0;
};
Largest_Ratio largest_shift_ratio(int P) {
  Largest_Ratio best;
  for (int i = 1; i <= P; ++i) {
    const float sigma = Refinement_Control.Eps * std::sqrt(std::fabs(Parameter_Vector.RJAC(i, i)));
    const float r = Parameter_Vector.VX(i) / std::max(1.0e-7f, sigma);
    if (std::fabs(r) > best.magnitude) best = {std::fabs(r), r, i};
  }
  return best;
}

std::string parameter_name(int n) {
  const Engine_Array<std::string, 1>& names = Parameter_Vector.NAMPAR;
  if (n < 1 || !names.allocated() || !names.contains({n})) return {};
  return std::string(text::trimmed(names(n)));
}

// The first parameter whose shift or variance the solution left not finite
// (an overflow of the normal equations), 0 when every one is finite.
int first_non_finite_shift(int P) {
  for (int i = 1; i <= P; ++i)
    if (!std::isfinite(Parameter_Vector.VX(i)) || !std::isfinite(Parameter_Vector.RJAC(i, i))) return i;
  return 0;
}

// The refined model as a cycle's shifts find it. A later cycle whose
// agreement comes out not finite puts it back and calculates it again, so
// that the run ends with the last model that gave finite values, and the
// final output writes those.
struct Refined_State {
  Atom_Parameters_Type atoms = Atom_Parameters;
  Profile_Parameters_Type profiles = Profile_Parameters;
  Global_Parameters_Type globals = Global_Parameters;
  std::array<crystal_metrics::Cell_Type, Max_Phases> cells = Phase_Cell;
  std::array<Phase_Block_Type, Max_Phases> blocks = Phase_Blocks;
  Symmetry_Modes_Type modes = Symmetry_Modes;
  Rigid_Body_State_Type rigid_bodies = Rigid_Body_State;
  Object_Orientation_Type orientations = Object_Orientation;
  Engine_Array<float, 1> values = Parameter_Vector.VALX, sigmas = Parameter_Vector.SVALX;
  int cycle = 0;
  void put_back() const {
    Parameter_Vector.VALX = values;
    Parameter_Vector.SVALX = sigmas;
    Atom_Parameters = atoms;
    Profile_Parameters = profiles;
    Global_Parameters = globals;
    Phase_Cell = cells;
    Phase_Blocks = blocks;
    Symmetry_Modes = modes;
    Rigid_Body_State = rigid_bodies;
    Object_Orientation = orientations;
  }
};

enum class Loop_End { normal, singular, diverged };

}  // namespace

void Run_Lsq_Cycles(int& status, int refined_parameter_count) {
  if (Run_Lsq_Cycles_Override) {
    Run_Lsq_Cycles_Override(status, refined_parameter_count);
    return;
  }
  Refinement_Control_Type& C = Refinement_Control;
  const int P = refined_parameter_count;
  const int ncy = C.NCY;
  const Pattern_Flags_Type& first_pattern = Pattern_Slot(1);
  // The reflection lists kept for a pattern are those of this run's cycles.
  struct Made_Lists_Of_The_Run {
    Made_Lists_Of_The_Run() { Forget_Made_Reflection_Lists(); }
    ~Made_Lists_Of_The_Run() { Forget_Made_Reflection_Lists(); }
  } made_lists;
  build_title_lines();
  warned_denominators.clear();
  C.Run_Diverged = false;
  C.Restraint_Squares = C.Linear_Restraint_Squares = 0.0f;
  C.Initial_Restraint_Term = C.Final_Restraint_Term = 0.0f;
  std::vector<float> previous_shift(static_cast<std::size_t>(std::max(P, 0)), 0.0f);
  int cycle_status = 0;
  bool closing_note = false;
  Loop_End end = Loop_End::normal;
  std::optional<Refined_State> before_shifts;
  Chi2_Course course;
  cycle_internal::Parameter_Meaning_Warnings meaning;
  bool cycles_judged = false;  // the loop ended after the results of a cycle without converging
  // The parameters hold shifts that no calculation has followed yet.
  bool shifts_not_calculated = false;
  // The last cycle whose results were written with its shifts, and whether
  // the run converged there; a run that did not converge lists its results
  // once more, for the model it ends with.
  int last_results = 0;
  bool converged = false;
  // The cycle after which a stop asked for ended the loop (0: none).
  int stopped_at = 0;
  // The cycle whose solution RJAC holds as the covariance matrix (0 once a
  // cycle has begun building new normal equations), and that covariance,
  // kept when the calculation of the model the run ends with rebuilds them:
  // the standard deviations and correlations of that model are the last
  // solution's.
  int covariance_cycle = 0;
  std::optional<Engine_Array<float, 2>> covariance;
  // The reflection counts of the phases as the first cycle made their lists.
  Phase_Counts first_counts{};
  float freedom = 1.0f;                // of the latest cycle's fit
  std::string why;                     // what made the run diverge, the first said
  const auto diverged_because = [&](const std::string& reason) {
    if (why.empty()) why = reason;
  };
  // The model the run ends with, calculated: its chi2 and the squares of
  // its restraints, evaluated without entering any normal equations.
  const auto calculate_kept_model = [&](int cycle) {
    if (covariance_cycle > 0 && !covariance) covariance = Parameter_Vector.RJAC;
    take_metrics_from_cells();
    recalculate(first_counts);
    const Cycle_Chi2 kept = cycle_chi2(cycle, cycle_final_calculation, true);
    C.Chi2 = kept.global;
    if (Run_Flags.Restraints_Present) Apply_Distance_Angle_Restraints(C.Chi2, Restraint_Use::values_only);
    if (Run_Flags.NLI >= 1) Apply_Linear_Restraints(C.Chi2, Restraint_Use::values_only);
    return kept;
  };
  // The shifts of cycle `shifted` carried every peak of pattern k off its
  // points: the refinement diverged. The run ends with the parameters that
  // cycle calculated, calculated again.
  const auto left_without_reflections = [&](int k, const Reflection_Reach& reach, int shifted, int cycle,
                                            int phase) {
    const std::string lost = phase != 0 ? " phase " + std::to_string(phase) + " has no reflection in the range of pattern " +
                                              std::to_string(k)
                                        : " no reflection reaches the points of pattern " + std::to_string(k) +
                                              unreached_cause(reach);
    const std::string reason = "after the shifts of cycle " + std::to_string(shifted) + lost;
    cycle_internal::Listing_And_Screen(" => The refinement diverged: " + reason);
    diverged_because("the refinement diverged: " + reason);
    if (!before_shifts) return;
    before_shifts->put_back();
    shifts_not_calculated = false;
    cycle_internal::Listing_And_Screen(" => The run ends with the parameters of cycle " +
                                       std::to_string(before_shifts->cycle) + ", before those shifts");
    calculate_kept_model(cycle);
  };

  for (int cycle = 1; cycle <= ncy; ++cycle) {
    C.Current_Cycle = cycle;
    // Symmetry-mode phases place their atoms again from the current
    // amplitudes at their next structure factor; magnetic phases take up
    // their refined moments.
    Clear_Symmetry_Mode_Positions();
    Clear_Magnetic_Moments();
    write_cycle_head(cycle);
    for (int n = 1; n <= P; ++n) Parameter_Vector.VX(n) = 0.0f;
    for (int n = 1; n <= P; ++n)
      for (int m = 1; m <= P; ++m) Parameter_Vector.RJAC(m, n) = 0.0f;
    covariance_cycle = 0;

    // A width that came out negative in this cycle was fixed at 1e-10: the
    // refined parameters that make it have no derivative there, so the
    // shifts of this cycle cannot show convergence.
    Negative_Widths negative;
    try {
      if (Run_Flags.Cry == 0)
        negative = compute_powder_profiles(cycle == 1 ? Ordering::first_cycle : Ordering::later_cycle, first_counts);
    } catch (const Limit_Exceeded& limit) {
      // A list the shifts of the cycle before made larger than a limit of
      // the dimension file: the run ends with the model that cycle
      // calculated, which the run keeps in code.new, and says why.
      if (!before_shifts) throw;
      const std::string reason = "the run stopped in cycle " + std::to_string(cycle) + ": " + limit.why;
      cycle_internal::Listing_And_Screen(" => The run stopped in cycle " + std::to_string(cycle) + ": " + limit.why);
      diverged_because(reason);
      before_shifts->put_back();
      shifts_not_calculated = false;
      cycle_internal::Listing_And_Screen(" => The run ends with the parameters of cycle " +
                                         std::to_string(before_shifts->cycle) + ", before those shifts");
      calculate_kept_model(cycle);
      end = Loop_End::diverged;
      break;
    }
    if (negative.pattern_without_reflections != 0) {
      left_without_reflections(negative.pattern_without_reflections, negative.reach, cycle - 1, cycle,
                               negative.phase_without_reflections);
      end = Loop_End::diverged;
      break;
    }
    if (negative.met) closing_note = true;
    if (Run_Flags.Cry == 0) meaning.check_observed_peaks();
    const bool widths_fixed = negative.refined;
    if (Run_Flags.Integrated_Mode) compute_integrated_data();
    shifts_not_calculated = false;
    if (std::abs(first_pattern.Job) >= 2 && first_pattern.Job != 4) break;  // one-pass calculation

    if (P >= 1) Write_Screen_Line(" Solving L.S. equations...");
    const Cycle_Chi2 cycle_fit = cycle_chi2(cycle, cycle_status, true);
    float chi2 = cycle_fit.global;
    C.Chi2 = chi2;

    if (!std::isfinite(chi2)) {
      // An overflow of the calculation: the model the last shifts made
      // gives no finite agreement. The run ends with the model before them.
      report_divergence(cycle, course.models.empty() ? 1.0e38f : course.global_value(course.models.front()), chi2);
      diverged_because("the refinement diverged: the agreement factors of cycle " + std::to_string(cycle) +
                       " are not finite");
      if (before_shifts) {
        before_shifts->put_back();
        cycle_internal::Listing_And_Screen(" => The agreement factors of cycle " + std::to_string(cycle) +
                                           " are not finite: the run ends with the parameters of cycle " +
                                           std::to_string(before_shifts->cycle) + ", the last with finite values");
        calculate_kept_model(cycle);
      }
      end = Loop_End::diverged;
      break;
    }

    // The restraints enter the normal equations, weighed by this cycle's
    // chi2; what the least squares minimise now is the chi2 of the data
    // plus their terms, which judges every model of the run from here on.
    if (Run_Flags.Restraints_Present) Apply_Distance_Angle_Restraints(chi2);
    if (Run_Flags.Mat == 3)
      list_matrix(" => LSQ matrix and vector before applying restraints and inversion at cycle:", cycle, true);
    if (Run_Flags.NLI >= 1) Apply_Linear_Restraints(chi2);
    if (Run_Flags.Mat == 2) list_diagonal(cycle);
    if (Run_Flags.Mat == 3) list_matrix(" => LSQ matrix and vector before inversion at cycle:", cycle, false);
    freedom = cycle_fit.freedom;
    course.weight = chi2 / freedom;
    const Judged_Model model{cycle_fit.fit, chi2, restraint_squares(), cycle, false};

    if (cycle == 1) {
      // The reader's default stands for "no earlier run": the first cycle
      // becomes the reference of the end-of-run comparison. So it does when
      // the Chi2 the file names no longer describes its parameters (the user
      // edited them since): it differs from the first cycle's beyond the
      // digits it is written with.
      if (C.Current_Global_Chi2 < 1.0e-4f || C.Current_Global_Chi2 == Refinement_Control_Type{}.Current_Global_Chi2) {
        C.Current_Global_Chi2 = chi2;
      } else if (!named_chi2_describes(C.Current_Global_Chi2, C.Named_Chi2_Half_Unit, chi2)) {
        say_named_chi2_replaced(C.Current_Global_Chi2, chi2);
        C.Current_Global_Chi2 = chi2;
      }
    } else if (const float reference = course.global_value(course.models.front()), current = course.global_value(model);
               current > divergence_factor * reference) {
      report_divergence(cycle, reference, current);
      diverged_because("strong divergence at cycle " + std::to_string(cycle) + ": " + divergence_name() + " " +
                       chi2_text(current) + " against " + chi2_text(reference) + " in cycle 1");
      end = Loop_End::diverged;
      break;
    }

    course.take(model);

    if (Solve_Normal_Equations(P, chi2, previous_shift) == Normal_Solution::singular_diagonal) {
      end = Loop_End::singular;
      break;
    }

    // Shifts that are not finite are never applied: the parameters keep the
    // values of this cycle, whose calculation was finite.
    if (const int bad = first_non_finite_shift(P); bad != 0) {
      report_divergence(cycle, course.global_value(course.models.front()), course.global_value(model));
      diverged_because("the refinement diverged: the shift of parameter " + std::to_string(bad) + " (" +
                       parameter_name(bad) + ") in cycle " + std::to_string(cycle) + " is not finite");
      cycle_internal::Listing_And_Screen(" => The shift of parameter " + std::to_string(bad) + " (" +
                                         parameter_name(bad) +
                                         ") is not finite: the run ends with the parameters of cycle " +
                                         std::to_string(cycle) + ", the last with finite values");
      end = Loop_End::diverged;
      break;
    }

    before_shifts.emplace();
    before_shifts->cycle = cycle;
    Write_Message_Value(" Writing results for cycle", cycle, 0.0f, 1);
    Write_Cycle_Results(cycle, cycle_status);
    last_results = covariance_cycle = cycle;
    shifts_not_calculated = true;
    if (Run_Flags.Cry == 0) meaning.check_mixing(cycle);
    cycles_judged = true;

    if (first_pattern.Ls2 == 4 || first_pattern.Ls2 == -4) {
      Refresh_Live_Plot(cycle);
      if (first_pattern.Ls2 == -4 && Cycle_Polls_Run_Requests) Poll_Stop_Request(C.Current_Cycle);
    } else if (first_pattern.Ls2 == 5) {
      if (Cycle_Scene_Writer) Cycle_Scene_Writer();
    }

    if (C.Current_Cycle > ncy) {
      Write_Message_Value(" Termination forced by user at cycle", cycle, 0.0f, 1);
      Write_Screen_Line(" The program proceeds with final calculations");
      stopped_at = cycle;
      break;
    }

    // Dum 2 stops the run as soon as the fit does not get better: judged,
    // as every cycle is, by what the least squares minimise.
    if (Run_Flags.Dum == 2 && C.Divergence_Stop_Switch != 0 && course.not_better()) {
      Write_Message_Value(" STOP at cycle", cycle, 0.0f, 1);
      Write_Screen_Line(" because of divergence");
      Stop_Warning_Box(" STOP because of divergence", 1);
    }

    const Largest_Ratio largest = largest_shift_ratio(P);
    if (!(largest.magnitude > 1.0f) && widths_fixed && P > 0) {
      Write_Screen_Line(" Conv. not yet reached -> negative FWHM fixed to 1.0e-10 in this cycle");
      continue;
    }
    // Small shifts against standard deviations that a worse fit has made
    // large are no convergence.
    if (!(largest.magnitude > 1.0f) && course.above_lowest(raise_part)) {
      const Judged_Model& lowest = course.lowest();
      Write_Screen_Line(" Conv. not yet reached -> " + judged_name() + " " + chi2_text(course.value(course.last())) +
                        " is above " + chi2_text(course.value(lowest)) + ", the lowest of the run (cycle " +
                        std::to_string(lowest.cycle) + ")");
      continue;
    }
    // Shifts small against their standard deviations that carry every peak
    // of a pattern off its points (deviations made huge by a fit that no
    // longer depends on them) are no convergence either.
    if (!(largest.magnitude > 1.0f)) {
      if (const Pattern_Unreached unreached = pattern_left_without_reflections(first_counts);
          unreached.pattern != 0) {
        left_without_reflections(unreached.pattern, unreached.reach, cycle, cycle, unreached.phase);
        cycles_judged = false;
        end = Loop_End::diverged;
        break;
      }
      cycle_status = cycle_converged;
      C.Current_Cycle = ncy;
      // The shifts of this cycle, below their limits, are applied: the
      // model the run keeps is calculated once more, so that its final
      // figures and the Chi2 the control file names are those of the
      // parameters saved.
      calculate_kept_model(cycle);
      if (covariance) Parameter_Vector.RJAC = *covariance;
      for (int n = 1; n <= P; ++n) Parameter_Vector.VX(n) = 0.0f;
      Write_Cycle_Results(cycle, cycle_converged);
      converged = true;
      cycles_judged = false;
      shifts_not_calculated = false;
      break;
    }
    Write_Screen_Line(fio::fmt_apart("(A,A,A,F8.2,A)", " Conv. not yet reached -> [Max] Shift(",
                               parameter_name(largest.parameter), ")/(eps*Sigma)=", largest.signed_value, " abs> 1"));
  }

  if (end == Loop_End::singular) {
    Note_Run_Failure("the least-squares matrix is singular");
    status = lsq_singular_matrix;
    return;
  }
  // The shifts of the last cycle, which no cycle calculates, carried every
  // peak of a pattern off its points: the run diverged.
  if (end == Loop_End::normal && cycles_judged) {
    if (const Pattern_Unreached unreached = pattern_left_without_reflections(first_counts); unreached.pattern != 0) {
      left_without_reflections(unreached.pattern, unreached.reach, before_shifts ? before_shifts->cycle : ncy,
                               C.Current_Cycle, unreached.phase);
      end = Loop_End::diverged;
    }
  }
  // The loop ended on the shifts of its last cycle (NCY reached, a stop
  // asked for): the model the run keeps is the one those shifts made, which
  // no cycle calculated. It is calculated, so that the final agreement
  // factors, the Chi2 the updated control file names and the judgement of
  // the run are those of the parameters it holds, and a run started from it
  // begins there. A converged run was calculated so at its convergence.
  if (shifts_not_calculated) {
    const Cycle_Chi2 kept = calculate_kept_model(ncy + 1);
    if (!std::isfinite(kept.fit) || !std::isfinite(kept.global)) {
      const std::string reason = "the agreement factors after the shifts of cycle " + std::to_string(last_results) +
                                 " are not finite";
      cycle_internal::Listing_And_Screen(" => The refinement diverged: " + reason);
      diverged_because("the refinement diverged: " + reason);
      end = Loop_End::diverged;
    } else if (!course.models.empty()) {
      course.take({kept.fit, kept.global, restraint_squares(), last_results, true});
    }
  }
  if (!course.models.empty()) {
    // The terms of the restraints by which the end of the run judges its
    // final Chi2 against the one it started from.
    C.Initial_Restraint_Term = course.weight * course.models.front().squares;
    C.Final_Restraint_Term = course.weight * course.last().squares;
  }
  // A run that ends without converging on a model well worse than the best
  // of the run has diverged.
  if (end == Loop_End::normal && !converged && last_results > 0 && course.above_lowest(diverged_part)) {
    const Judged_Model& lowest = course.lowest();
    const std::string reason = "the " + judged_name() + " rose from " + chi2_text(course.value(lowest)) + " " +
                               lowest.where() + " to " + chi2_text(course.value(course.last())) + " " +
                               course.last().where() + " and did not come back";
    cycle_internal::Listing_And_Screen(" => The refinement diverged: " + reason);
    diverged_because("the refinement diverged: " + reason);
    end = Loop_End::diverged;
  }
  // A run that did not converge, ended after the results of its last cycle,
  // lists its results for the model it ends with, calculated: the final
  // agreement factors, R-factors and restraints are those of the parameters
  // the control file is given, with the standard deviations of the last
  // solution; no shift is applied.
  if (!converged && covariance_cycle > 0 && covariance_cycle == last_results) {
    if (covariance) Parameter_Vector.RJAC = *covariance;
    for (int n = 1; n <= P; ++n) Parameter_Vector.VX(n) = 0.0f;
    Write_Cycle_Results(last_results, cycle_final_calculation);
  }
  if (end == Loop_End::normal && std::abs(first_pattern.Ls2) == 4 && std::abs(first_pattern.Job) >= 2 &&
      Run_Flags.Cry != 4) {
    const int npts = std::min(at1(Measured_Patterns, 1).NPTS, Pattern_Points.Y.extent(0));
    for (int i = 1; i <= npts; ++i) Pattern_Points.Y(i, 1) = Pattern_Points.YC(i, 1) + Pattern_Points.BK(i, 1);
    Refresh_Live_Plot(1);
  }
  if (closing_note) {
    Write_Screen_Line(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Write_Screen_Line(" Check the FWHM in the list of reflections given in the OUT file ...");
    Write_Screen_Line(" Restart, eventually, with new values of half-width parameters ...");
  }
  if (end == Loop_End::diverged) {
    Note_Run_Failure(why.empty() ? std::string("the refinement diverged") : why);
    Write_Screen_Line(" WARNING: Abnormal end, final calculations and writing...");
    C.Run_Diverged = true;
    status = lsq_diverged;
    return;
  }
  // A run stopped on request ended at that cycle: said so, on the screen and
  // in the listing, in the place of a normal end.
  if (stopped_at > 0) {
    cycle_internal::Listing_And_Screen(" => The run was stopped at the user's request after cycle " +
                                       std::to_string(stopped_at) + ", final calculations and writing...");
    return;
  }
  Write_Screen_Line(" Normal end, final calculations and writing...");
}

}  // namespace tlvr::engine
