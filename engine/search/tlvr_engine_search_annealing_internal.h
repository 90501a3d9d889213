// Inside the annealing units: its run files and the writers of its logs,
// reports and current-structure outputs.
#pragma once

#include <string>
#include <vector>

namespace tlvr::engine::search_detail {

inline constexpr int annealing_log_unit = 95;
inline constexpr int configuration_log_unit = 96;
inline constexpr int snapshot_unit = 97;
inline constexpr int scene_unit = 30;
inline constexpr int scene_spare_unit = 31;

// The logs of a run (open while it lasts) and the cost label of the logs
// and listings (15 characters).
struct Annealing_Files {
  std::string label;
  bool snapshots = false;  // Ls2 6: the .snl file is open
};

// The figures of one temperature for its report and log line.
struct Annealing_Temperature {
  int nt = 0;
  float T = 0.0f, accept_percent = 0.0f, mean_step = 0.0f, mean_cost = 0.0f, mean_abs_dc = 0.0f, Cp = 0.0f;
  int trial_moves = 0;
  std::vector<float> average, sigma;
};

// Opens <code>.anl, <code>.cfg (and <code>.snl with Ls2 6) and writes their
// title lines; a file that cannot be opened or written stops the run with a
// message naming it.
void Open_Annealing_Files(Annealing_Files& files, int pattern);
void Close_Annealing_Files(Annealing_Files& files);
// The phase line and column headers of the logs, and the snapshot header.
void Write_Phase_Log_Headers(const Annealing_Files& files, int pattern, int phase, int np);
// The search header, the initial cost and the initial configuration on the
// screen, .out and .sum.
void Write_Initial_Report(float cost, const std::vector<float>& config);
// The configuration-log line of a cycle and the current structure (scene
// file or snapshot by phase type and Ls2).
void Write_Cycle_Output(const Annealing_Files& files, int pattern, int phase, int offset, int nt, float T, float cost,
                        const std::vector<float>& config);
// The temperature line on the screen, .out and .sum, the statistics with
// the parameter table of averages, sigmas and steps, and the annealing-log
// line.
void Write_Temperature_Report(const Annealing_Files& files, const Annealing_Temperature& t,
                              const std::vector<float>& step);
// The kept configurations of the phase on the screen, .out and .sum.
void Write_Kept_Configurations(int phase, int np, const std::string& label);
// The observed and calculated profile points of the best configuration
// (.out only).
void Write_Profile_Listing();
// The step of a parameter after a temperature whose counted cycles accepted
// the fraction `ratio` of its moves: kept between 0.4 and 0.6, up to three
// times larger at 1 and smaller at 0, never beyond its range.
float Adapted_Step(float step, float ratio, float range);
// Nsolu brought within the ten kept slots, with a warning naming the value.
void Bound_Solution_Count();

}  // namespace tlvr::engine::search_detail
