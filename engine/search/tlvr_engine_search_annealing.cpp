// The simulated-annealing search (|Cry| 3): every phase of the pattern whose
// Irf is 4 or -4 annealed in turn over its searched parameters, one
// parameter moved at a time and accepted by the Metropolis rule, the
// temperature lowered geometrically, the steps adapted towards an
// acceptance between 40 % and 60 %, and the best configurations kept; the
// best one is left in the model for the final output.
#include <algorithm>  // clamp, max, min
#include <cmath>      // exp, fabs, sqrt
#include <cstdlib>    // abs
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

// exp(-z) is taken as 0 above this (the smallest normal single is e^-87.3).
constexpr float largest_exponent = 88.7228f;
constexpr float start_kept_cost = 9.9999e34f;

// What the run keeps from one phase's search to the next.
struct Run_State {
  Annealing_Files files;
  bool switches_off = false;
  std::vector<float> last_steps;
  bool searched = false;
};

float range_of(int i) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  return V.VLIM2(V.ILI(i)) - V.VLIM1(V.ILI(i));
}

// The Metropolis test of a cost change at temperature T: a decrease (or no
// change) is accepted without a draw, an increase with probability
// exp(-dC / T), one draw.
bool metropolis_accepts(float dC, float T) {
  if (dC <= 0.0f) return true;
  const float z = dC / T;
  const float P = z > largest_exponent ? 0.0f : std::exp(-z);
  return Search_Random() < P;
}

// The sum of the observations of the reflections low .. top that reach the
// threshold and are positive.
float observed_sum(int n, int phase, int top, int low) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const float threshold = Phase_Pattern(phase, n).RMub;
  float sum = 0.0f;
  for (int j = low; j <= top; ++j)
    if (R.FOBS(j, n) >= threshold * R.SIGM(j, n) && R.FOBS(j, n) > 0.0f) sum += R.FOBS(j, n);
  return sum;
}

// The control-file values of the searched parameters (their first places),
// gathered without disturbing the steps DVX(1 .. n) holds.
std::vector<float> gathered_configuration(int n, int phase, int offset, int nat, int np) {
  Parameter_Vector_Type& V = Parameter_Vector;
  const Engine_Array<float, 1> steps = V.DVX;
  Gather_Phase_Parameters(n, phase, offset, nat);
  std::vector<float> config(static_cast<std::size_t>(np));
  for (int i = 1; i <= np; ++i) at1(config, i) = V.DVX.contains({V.ILI(i)}) ? V.DVX(V.ILI(i)) : 0.0f;
  V.DVX = steps;
  return config;
}

// Divides the populations of the phase's domain set by their sum.
void renormalise_domains(int phase) {
  Magnetic_Domain_Set_Type* set = Domain_Set_Of(phase);
  if (!set || Domain_Count_Of(*set) < 1) return;
  const int nd = Domain_Count_Of(*set);
  float sum = 0.0f;
  for (int d = 1; d <= nd; ++d) sum += at1(set->Population, d)[0] + at1(set->Population, d)[1];
  if (sum == 0.0f) return;
  for (int d = 1; d <= nd; ++d)
    for (float& p : at1(set->Population, d)) p /= sum;
}

std::vector<float> search_phase(int n, int np, int phase, Run_State& run) {
  Search_Control_Type& sc = Search_Control;
  Parameter_Vector_Type& V = Parameter_Vector;
  int& cycle = Refinement_Control.Current_Cycle;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int nat = f.Nat;
  Annealing_Files& files = run.files;

  Write_Phase_Log_Headers(files, n, phase, np);

  const detail::Integrated_Block block = detail::Integrated_Block_Of(n, phase);
  const int first = block.first, last = block.last;
  const int nref = std::max(last - first + 1, 0);
  const int offset = detail::Integrated_Atom_Offset(phase);
  Precompute_Atom_Reflection_Table(n, phase, offset, last, first, Integrated_Metric(n, phase));

  if (sc.Num_Ref == 0 || sc.Num_Ref > nref) sc.Num_Ref = nref;
  const int low = last - sc.Num_Ref + 1;
  cycle = 0;
  const float obs_sum = observed_sum(n, phase, last, low);
  for (int k = 1; k <= sc.Nsolu; ++k) at1(Kept_Cost, k) = start_kept_cost;

  std::vector<float> step(static_cast<std::size_t>(np));
  for (int i = 1; i <= np; ++i)
    at1(step, i) = sc.NAlgor == 0 && V.VX(i) <= 0.01f ? range_of(i) : V.DVX(i);

  std::vector<float> config;
  if (sc.InitConf == 1)
    config = gathered_configuration(n, phase, offset, nat, np);
  else
    Annealing_Random_Start(n, phase, offset, nat, np, config);
  Occurrence_Map map;
  Map_Searched_Parameters(n, phase, nat, offset, np, map);

  const auto cost_of = [&](int top, int bottom, float sum) {
    ++cycle;
    float c = 0.0f;
    Annealing_Cost(n, phase, offset, top, bottom, sum, c);
    return c;
  };
  float cost = cost_of(last, low, obs_sum);
  float lowest = cost;
  List_Configuration(n, 1, 1, phase, offset, nat, cost, 0);
  Write_Initial_Report(cost, config);

  int trial_moves = 0;
  const int m0 = sc.Nconfg - sc.NumThCyc;
  const float ntot = static_cast<float>(np) * static_cast<float>(m0);
  std::vector<int> accepted_of(static_cast<std::size_t>(np), 0);
  std::vector<float> value_sum(static_cast<std::size_t>(np)), square_sum(static_cast<std::size_t>(np));
  float T = sc.T_ini / sc.Anneal;
  for (int nt = 1; nt <= sc.NumTemps; ++nt) {
    T *= sc.Anneal;
    std::fill(value_sum.begin(), value_sum.end(), 0.0f);
    std::fill(square_sum.begin(), square_sum.end(), 0.0f);
    int accepted = 0, accepted_switches = 0;
    float sum_dc = 0.0f, sum_abs_dc = 0.0f, sum_dc2 = 0.0f, sum_cost = 0.0f, last_dc = 0.0f;

    // The evaluation and test of one trial already applied to the model;
    // true when accepted (the current cost then moved and the kept list
    // offered a strictly lower cost).
    const auto test_trial = [&](bool counted) {
      const float trial_cost = cost_of(last, low, obs_sum);
      ++trial_moves;
      const float dc = trial_cost - cost;
      last_dc = dc;
      if (!metropolis_accepts(dc, T)) return false;
      cost = trial_cost;
      if (lowest > cost) {
        lowest = cost;
        List_Configuration(n, 1, trial_moves, phase, offset, nat, cost, 0);
      }
      if (counted) {
        ++accepted;
        sum_dc += dc;
        sum_abs_dc += std::fabs(dc);
        sum_dc2 += dc * dc;
        sum_cost += trial_cost;
      }
      return true;
    };

    for (int c = 1; c <= sc.Nconfg; ++c) {
      const bool counted = c > sc.NumThCyc;
      int cursor = np;
      for (int i = 1; i <= np; ++i) {
        float shift = 0.0f;
        bool halved = false;
        const float trial = Annealing_Trial(n, phase, i, cursor, map, at1(config, i), at1(step, i), shift, halved);
        if (!test_trial(counted)) {
          Undo_Annealing_Move(i, cursor, map);
          continue;
        }
        at1(config, i) = trial;
        if (counted) ++at1(accepted_of, i);
      }
      Write_Cycle_Output(files, n, phase, offset, nt, T, cost, config);
      if (counted)
        for (int i = 1; i <= np; ++i) {
          at1(value_sum, i) += at1(config, i);
          at1(square_sum, i) += at1(config, i) * at1(config, i);
        }
      // The switches the list names (the reader keeps a list for a phase
      // described by basis functions only).
      const int switches = std::min<int>(sc.Var_Real_Imag, static_cast<int>(sc.Switch_Coefficients.size()));
      if (switches > 0 && !run.switches_off) {
        for (int j = 1; j <= switches; ++j) {
          const int coefficient = at1(sc.Switch_Coefficients, j);
          const int old = Annealing_Switch_Move(phase, j);
          if (test_trial(counted)) {
            if (counted) ++accepted_switches;
          } else if (coefficient >= 1 && coefficient <= Max_Basis_Functions) {
            at1(at1(Phase_Symmetry, phase).Basis_Kind, coefficient) = old;
          }
        }
      }
    }

    // The statistics of the temperature, over its counted cycles.
    if (100.0f * static_cast<float>(accepted_switches) / ntot < 5.0f) run.switches_off = true;
    Annealing_Temperature t;
    t.nt = nt;
    t.T = T;
    t.accept_percent = 100.0f * static_cast<float>(accepted) / ntot;
    float m = static_cast<float>(accepted);
    if (accepted == 0) {
      m = 1.0f;
      sum_dc = last_dc;
      sum_abs_dc = std::fabs(last_dc);
      sum_dc2 = last_dc * last_dc;
      sum_cost = cost;
    }
    t.mean_cost = sum_cost / m;
    t.mean_abs_dc = sum_abs_dc / m;
    const float mean_dc = sum_dc / m;
    t.Cp = (sum_dc2 / m - mean_dc * mean_dc) / (T * T);
    t.average.resize(static_cast<std::size_t>(np));
    t.sigma.resize(static_cast<std::size_t>(np));
    float step_sum = 0.0f;
    for (int i = 1; i <= np; ++i) {
      const float average = at1(value_sum, i) / static_cast<float>(m0);
      const float sigma = std::sqrt(std::fabs(at1(square_sum, i) / static_cast<float>(m0) - average * average));
      at1(t.average, i) = average;
      at1(t.sigma, i) = sigma;
      V.VALX(V.ILI(i)) = average;
      V.SVALX(V.ILI(i)) = sigma;
      step_sum += at1(step, i);
    }
    t.mean_step = np > 0 ? step_sum / static_cast<float>(np) : 0.0f;
    t.trial_moves = trial_moves;
    Write_Temperature_Report(files, t, step);

    if (Pattern_Slot(n).Ls2 == 4) {
      float ignored = 0.0f;
      Annealing_Cost(n, phase, offset, last, low, obs_sum, ignored, "plot");
      Refresh_Live_Plot(nt);
    }
    if (t.accept_percent <= sc.Accept) break;
    if (sc.NAlgor == 0 || sc.NAlgor == 1) {
      if (sc.Accept > t.mean_step) break;
      for (int i = 1; i <= np; ++i)
        at1(step, i) = Adapted_Step(at1(step, i), static_cast<float>(at1(accepted_of, i)) / static_cast<float>(m0),
                                    range_of(i));
    }
    renormalise_domains(phase);
    std::fill(accepted_of.begin(), accepted_of.end(), 0);
  }

  Load_Best_Solution(n, phase, offset, nat);
  Phase_Pattern(phase, n).R_Bragg = cost_of(last, first, Phase_Integrated_Stats(phase, n).SumF2);
  Write_Kept_Configurations(phase, np, run.files.label);
  if (f.Jbt < 0) Write_Moment_Fourier_Components(n, phase, offset);
  return step;
}

}  // namespace

float search_detail::Adapted_Step(float step, float ratio, float range) {
  constexpr float factor = 2.0f;
  if (ratio > 0.6f)
    step *= 1.0f + factor * (ratio - 0.6f) / 0.4f;
  else if (ratio < 0.4f)
    step /= 1.0f + factor * (0.4f - ratio) / 0.4f;
  return std::min(step, range);
}

void Simulated_Annealing(int pattern, int np) {
  if (Simulated_Annealing_Override) {
    Simulated_Annealing_Override(pattern, np);
    return;
  }
  Search_Control_Type& sc = Search_Control;
  // With no counted cycle the statistics of a temperature would divide by 0.
  if (sc.Nconfg <= sc.NumThCyc) {
    Stop_Warning_Box(" => The annealing needs more cycles per temperature than thermalisation cycles: NCyclM = " +
                         std::to_string(sc.Nconfg) + ", NumThCyc = " + std::to_string(sc.NumThCyc),
                     1);
    return;
  }
  np = std::clamp(np, 0, Parameter_Vector.ILI.allocated() ? Parameter_Vector.ILI.extent(0) : 0);
  Bound_Solution_Count();
  Set_Random_Seed(sc.Seed);
  Run_State run;
  const int ipr = Pattern_Slot(pattern).Ipr;
  run.files.label = ipr == -1 || ipr == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
  Open_Annealing_Files(run.files, pattern);
  for (int phase = 1; phase <= Run_Flags.Nph; ++phase) {
    if (Phase_Pattern(phase, pattern).Itypdata == 2) run.files.label = std::string("<R-factor(Flip)>").substr(0, 15);
    if (sc.Accept_Negative) run.files.label = "<Chi-squared>  ";
    if (std::abs(Phase_Pattern(phase, pattern).Irf) != 4) continue;
    run.last_steps = search_phase(pattern, np, phase, run);
    run.searched = true;
  }
  if (run.searched)
    for (int i = 1; i <= np; ++i) Parameter_Vector.DVX(i) = at1(run.last_steps, i);
  Close_Annealing_Files(run.files);
  Write_So_File(pattern);
  if (ipr == -1 || ipr == -2) Write_Profile_Listing();
}

}  // namespace tlvr::engine
