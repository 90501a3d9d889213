// The Monte Carlo search (|Cry| 2; -2 under the title of a grid search): for
// every phase of the pattern with integrated data, Nconfg configurations
// drawn within the limits of the searched parameters, each scored by its RF2
// against the observed intensities, the Nsolu best kept and listed, the best
// loaded, evaluated on the whole block and rescaled; the kept solutions then
// become the .so files. Also the kept-solution routines the annealing
// shares: insert, load and draw.
#include <algorithm>  // clamp, max, min
#include <array>
#include <cmath>      // abs, fabs
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_search_annealing_internal.h"
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

namespace fio = fortran_io;

constexpr std::string_view monte_carlo_title = " **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****";
constexpr std::string_view grid_title = " **** GRID SEARCH FOR STARTING CONFIGURATION ****";
constexpr int parameters_per_line = 8;

// The searched parameters of the limits lines (NP).
int searched_count() {
  const Parameter_Vector_Type& V = Parameter_Vector;
  // The count is clamped to the extent of ILI, and it is 0 while ILI is not allocated, so the
  // listing loops that run to it do nothing instead of indexing an absent array.
  return V.ILI.allocated() ? std::clamp(Run_Flags.Nre, 0, V.ILI.extent(0)) : 0;
}

// The parameter numbers (8I9) and the values of kept solution k (8F9.4) of
// the searched parameters i .. i + 7.
std::string number_line(int from, int np) {
  std::vector<int> numbers;
  // The last line of a listing may be short: with np = 10, from = 9 gives parameters 9 and 10
  // only.
  for (int i = from; i <= std::min(np, from + parameters_per_line - 1); ++i) numbers.push_back(Parameter_Vector.ILI(i));
  return fio::fmt_apart("(8I9)", numbers);
}
std::string value_line(int from, int np, int k) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  std::vector<float> values;
  // SOLUC is indexed by the parameter number ILI(i), not by the running index i; its second index
  // is the rank of the kept solution.
  for (int i = from; i <= std::min(np, from + parameters_per_line - 1); ++i)
    values.push_back(Shown_Value(V.ILI(i), V.SOLUC(V.ILI(i), k)));
  return fio::fmt_apart("(8F9.4)", values);
}

// What one scoring yields: g is the factor that brings the calculated sum to the observed one, 1
// when no rescaling applies, and rf2 is in percent.
struct Evaluation {
  float g = 1.0f;
  float rf2 = 0.0f;
};

// Works in two passes over last..lo. The first fills FF and sums the calculated intensities,
// because the factor g must be known before the second pass compares them with the observations.
// The scale slots of the phase are not changed here; g is only returned.
Evaluation evaluate(int n, int phase, int offset, int last, int lo, float obs_sum) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, n);
  const float lambda = Integrated_Wavelength(n, phase);
  const auto scale = [&](int j) { return detail::Code_Scale(phase, n, R.ICOD(j, n)); };
  // Each configuration is taken up anew: the moments of a magnetic phase and
  // the displaced positions of a mode phase.
  Clear_Magnetic_Moments(phase);
  at1(Symmetry_Mode_Positions.Built, phase) = 0;
  float calc_sum = 0.0f;
  for (int j = last; j >= lo; --j) {
    if (R.ICOD(j, n) == 0) continue;
    const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, phase);
    // The metric is read at every evaluation, so that a searched metric slot
    // moves s^2 with its draws.
    const float s2 = detail::Integrated_S2(n, phase, r.q);
    // FF is stored before the extinction call, since that factor depends on |F|^2, and the sum
    // below reads FF and CORR only after both steps.
    R.FF(j, n) = Integrated_Sf_Dispatch(n, j, phase, sym.Nsym, f.Nat, offset, sym.Cen, r.hkl, r.q, s2);
    Extinction_Correction(n, j, phase, r.q, s2, pp.Jtyp == -1 ? R.REFS(j, 5, n) : lambda);
    calc_sum += scale(j) * R.FF(j, n) * R.CORR(j, n);
  }
  Evaluation e;
  // A zero calculated sum leaves the scale as it is.
  if (Search_Control.Nscalef != 0 && calc_sum != 0.0f) e.g = obs_sum / calc_sum;
  float a = 0.0f, d = 0.0f;
  // Reflections are grouped by accumulation: a grows until a reflection whose FOBS passes the
  // threshold, which closes the group and resets it. Scaled contributions 10, 20 and 5, with only
  // the last two observed as 33 and 4, give |33 - 30| + |4 - 5| = 4, and with obs_sum = 37 an rf2
  // of about 10.8. The downward order therefore decides which observation a contribution belongs
  // to. What is left in a after lo is not counted.
  for (int j = last; j >= lo; --j) {
    if (R.ICOD(j, n) == 0) continue;
    a += e.g * scale(j) * R.CORR(j, n) * R.FF(j, n);
    if (R.FOBS(j, n) >= pp.RMub * R.SIGM(j, n)) {
      d += std::fabs(R.FOBS(j, n) - a);
      a = 0.0f;
    }
  }
  e.rf2 = obs_sum != 0.0f ? 100.0f * d / obs_sum : 0.0f;
  return e;
}

// The listing of the kept solutions of the phase.
void list_kept_solutions(int phase) {
  const int np = searched_count();
  Write_Screen_Line(" ");
  const std::string best = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
  Write_Message_Value(best, phase, 0.0f, 1);
  for (int unit : {listing_unit, summary_unit})
    if (fio::is_unit_open(unit)) fio::write_formatted(unit, "(/,5X,A,I3,/)", best, phase);
  std::string head = " -> Configuration parameters (       reflections):";
  // Index 30 is the first blank after the parenthesis. The replacement keeps the length, so the
  // (I6) number takes six of the seven blanks and one still separates it from the word.
  head.replace(30, 6, fio::fmt("(I6)", Search_Control.Num_Ref));
  Write_Screen_Line(head);
  To_Listings("(A,/)", head);
  if (const std::string note = Angle_Unit_Note(np); !note.empty()) {
    Write_Screen_Line(note);
    To_Listings("(A)", note);
  }
  for (int k = 1; k <= Search_Control.Nsolu; ++k) {
    const std::string line = fio::fmt("(A,I2,A,F8.3,A)", " Sol#:", k, " RF2=", at1(Kept_Cost, k), " :: ");
    Write_Screen_Line(" ");
    Write_Screen_Line(line);
    To_Listings("(/,A)", line);
    for (int from = 1; from <= np; from += parameters_per_line) {
      for (const std::string& text : {number_line(from, np), value_line(from, np, k)}) {
        Write_Screen_Line("  " + text);
        To_Listings("(2X,A)", text);
      }
    }
  }
}

}  // namespace

// Gives code outside this unit the same scoring as the search. The scale factor goes to ratio when
// the pointer is not null; applying it is left to the caller.
float Monte_Carlo_Rf2(int pattern, int phase, int offset, int last, int lo, float obs_sum, float* ratio) {
  const Evaluation e = evaluate(pattern, phase, offset, last, lo, obs_sum);
  if (ratio) *ratio = e.g;
  return e.rf2;
}

// Relies on Kept_Cost being in ascending order and filled beforehand. Returns the rank given to
// the configuration, or 0 when it is not kept.
int Offer_Configuration(int pattern, int t, int phase, int offset, int nat, float rf2, int& insertions,
                        std::string_view title) {
  const int nsolu = std::clamp(Search_Control.Nsolu, 0, Max_Solutions);
  int position = 0;
  // The comparison is strict, so a tie ranks behind the solution already kept: with costs 12, 15
  // and 20, an rf2 of 15 takes position 3 and the 20 drops out.
  for (int i = 1; i <= nsolu && position == 0; ++i)
    if (at1(Kept_Cost, i) > rf2) position = i;
  if (position == 0) return 0;
  // The title is repeated before insertions 1, 5, 9 and so on.
  if (insertions % 4 == 0) {
    Write_Screen_Line(" ");
    Write_Screen_Line(title);
    Write_Screen_Line(" ");
  }
  ++insertions;
  Write_Screen_Line(" ");
  Write_Screen_Line(fio::fmt_apart("(A,I2,A,F8.3)", " => RF2-Factor for the best", position, "th solution: ", rf2));
  List_Configuration(pattern, position, t, phase, offset, nat, rf2, 1);
  return position;
}

void List_Solution_Parameters(int position) {
  const int np = searched_count();
  if (const std::string note = Angle_Unit_Note(np); !note.empty()) Write_Screen_Line(note);
  for (int from = 1; from <= np; from += parameters_per_line) {
    Write_Screen_Line(number_line(from, np));
    Write_Screen_Line(value_line(from, np, position));
  }
}

// Stores the configuration as well as listing it: the current values of the model's places become
// solution `position`, and print = 0 only suppresses the output.
void List_Configuration(int pattern, int position, int configuration, int phase, int offset, int nat, float cost,
                        int print) {
  Parameter_Vector_Type& V = Parameter_Vector;
  const int nsolu = std::clamp(Search_Control.Nsolu, 1, Max_Solutions);
  if (position < 1 || position > Max_Solutions) return;
  Clear_Marks();
  const int rows = V.SOLUC.allocated() ? V.SOLUC.extent(0) : 0;
  // Runs from the worst rank down to `position` so that no column is overwritten before it is
  // copied. With nsolu = 4 and position = 2, 3 moves to 4, then 2 to 3, and the old fourth is
  // lost.
  for (int k = nsolu - 1; k >= position; --k) {
    at1(Kept_Cost, k + 1) = at1(Kept_Cost, k);
    for (int p = 1; p <= rows; ++p) V.SOLUC(p, k + 1) = V.SOLUC(p, k);
  }
  at1(Kept_Cost, position) = cost;
  // Only the first place met of each parameter is stored. This matches Move_Searched_Places, which
  // sets that same first place and moves the others by multiplier times shift, so both must walk
  // in the same order.
  For_Each_Place(pattern, phase, offset, nat, true, true, true, [&](const Place& p) {
    if (!Searched(p.number) || V.IANA(p.number) != 0) return;
    V.SOLUC(p.number, position) = p.value;
    V.IANA(p.number) = 1;
  });
  if (print == 0) return;
  if (configuration != 1) Write_Message_Value(" -> Parameters of configuration no.: ", configuration, 0.0f, 1);
  List_Solution_Parameters(position);
}

// The shift is taken from whatever configuration the places hold now, normally the last one drawn,
// so no return to the starting model is needed first.
void Load_Best_Solution(int pattern, int phase, int offset, int nat) {
  Move_Searched_Places(pattern, phase, offset, nat, true, true, true,
                       [](int p) { return Parameter_Vector.SOLUC(p, 1); });
}

// Domain populations are left out of the draw, although storing and loading include them. One
// random number is used per searched parameter, in walking order, so a change of that order
// changes the configurations a given seed produces. Limits 0.2 and 0.6 with u = 0.25 give 0.3.
void Draw_Random_Configuration(int pattern, int phase, int offset, int nat) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  Move_Searched_Places(pattern, phase, offset, nat, true, true, false, [&](int p) {
    const float u = Search_Random();
    return V.VLIM1(p) + (V.VLIM2(p) - V.VLIM1(p)) * u;
  });
}

void search_detail::Bound_Solution_Count() {
  // The bounded value is written back to the shared control, because later loops use Nsolu
  // directly as an index limit for Kept_Cost.
  int& nsolu = Search_Control.Nsolu;
  const int bounded = std::clamp(nsolu, 1, Max_Solutions);
  if (bounded == nsolu) return;
  const std::string line = " => W A R N I N G: Nsolu = " + std::to_string(nsolu) + " is outside 1.." +
                           std::to_string(Max_Solutions) + ": " + std::to_string(bounded) + " solution(s) kept";
  Write_Screen_Line(line);
  if (fio::is_unit_open(listing_unit)) fio::write_formatted(listing_unit, "(A)", line);
  nsolu = bounded;
}

void Monte_Carlo_Search(int pattern) {
  if (Monte_Carlo_Search_Override) {
    Monte_Carlo_Search_Override(pattern);
    return;
  }
  Search_Control_Type& sc = Search_Control;
  // Seeded once for the pattern, so the phases share one random sequence and the draws of a phase
  // depend on how many were made before it.
  Set_Random_Seed(sc.Seed);
  Bound_Solution_Count();
  const std::string title(Run_Flags.Cry == -2 ? grid_title : monte_carlo_title);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  int& cycle = Refinement_Control.Current_Cycle;
  for (int phase = 1; phase <= Run_Flags.Nph; ++phase) {
    const detail::Integrated_Block block = detail::Integrated_Block_Of(pattern, phase);
    const int count = detail::Integrated_Reflection_Count(pattern, phase);
    const int offset = detail::Integrated_Atom_Offset(phase);
    const int nat = at1(Phase_Flags, phase).Nat;
    if (sc.Num_Ref == 0 || sc.Num_Ref > count) sc.Num_Ref = count;
    const int last = block.last;
    // Takes the last Num_Ref reflections of the block without going below its start: for a block
    // 101..300, Num_Ref = 50 starts at 251 and Num_Ref = 200 at 101.
    const int first_search = std::max(block.first, std::max(0, last - sc.Num_Ref) + 1);
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
    if (std::abs(pp.Irf) != 4) continue;

    float obs_sum = 0.0f;
    // Uses the threshold that closes a group in evaluate, so that the denominator of rf2 covers
    // the observations its differences are taken from.
    for (int j = first_search; j <= last; ++j)
      if (R.FOBS(j, pattern) >= pp.RMub * R.SIGM(j, pattern) && R.FOBS(j, pattern) > 0.0f) obs_sum += R.FOBS(j, pattern);
    if (obs_sum <= 0.0f) {
      const std::string line = " => Phase" + fio::fmt("(I3)", phase) +
                               " has no observation above the threshold among the reflections searched: it is not searched";
      Write_Screen_Line(line);
      if (fio::is_unit_open(listing_unit)) fio::write_formatted(listing_unit, "(A)", line);
      continue;
    }
    // Reset for each phase, so that costs of the previous phase do not compete. A configuration
    // must score below this start value to be kept.
    for (int k = 1; k <= sc.Nsolu; ++k) at1(Kept_Cost, k) = Monte_Carlo_Start_Cost;
    int insertions = 0;

    if (sc.Nconfg < 1) {
      // Nothing is drawn: the model's own configuration is the one solution.
      cycle = 0;
      const Evaluation e = evaluate(pattern, phase, offset, last, first_search, obs_sum);
      List_Configuration(pattern, 1, 1, phase, offset, nat, e.rf2, 0);
    } else {
      cycle = 1;
      for (int t = 1; t <= sc.Nconfg; ++t) {
        Draw_Random_Configuration(pattern, phase, offset, nat);
        const Evaluation e = evaluate(pattern, phase, offset, last, first_search, obs_sum);
        Offer_Configuration(pattern, t, phase, offset, nat, e.rf2, insertions, title);
        // The counter stops at Nconfg here, and the increment after the listing numbers the final
        // evaluation: 100 configurations end at cycle 101.
        if (t < sc.Nconfg) ++cycle;
      }
    }
    Load_Best_Solution(pattern, phase, offset, nat);
    list_kept_solutions(phase);

    ++cycle;
    // The best solution must be loaded by now, as evaluate scores the values the model holds. This
    // pass covers the whole block, so its RF2 can differ from the one listed for the same
    // solution.
    const Evaluation best = evaluate(pattern, phase, offset, last, block.first, Phase_Integrated_Stats(phase, pattern).SumF2);
    Write_Screen_Line(" ");
    Write_Screen_Line(fio::fmt_apart("(A,F8.3)", " => RF2-Factor for the best solution (all reflections): ", best.rf2));
    Write_Screen_Line(" ");
    // Applied once, after the last evaluation, since best.g is relative to the scales that
    // evaluation used.
    if (sc.Nscalef != 0)
      for (int slot : {1, 2, 3, 4, 5, 12}) Profile_Parameters.Profile_Value(phase, slot, pattern) *= best.g;
  }
  Write_So_File(pattern);
}

}  // namespace tlvr::engine
