// Shared by the units of the final output: the run's units and the small
// questions the steps ask of the engine's data.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::detail {

// Beside the units of the public header: the control file, the run's
// summary and the microstructure file.
inline constexpr int control_unit = 1;
inline constexpr int summary_file_unit = 8;
inline constexpr int mic_unit = 29;
// The scene file of phase n is open on scene_unit_base + n while the phases
// of the first pattern pass are written.
inline constexpr int scene_unit_base = 150;

// The points of pattern p that the point arrays hold.
inline int Points_Of(int p) {
  const auto& yc = Pattern_Points.YC;
  if (!yc.allocated() || p < 1 || p > yc.extent(1)) return 0;
  return std::clamp(at1(Measured_Patterns, p).NPTS, 0, yc.extent(0));
}

// A pattern calculated instead of measured: |Job| > 1 and Job not 4.
inline bool Calculated_Pattern(int p) {
  const int job = Pattern_Slot(p).Job;
  return std::abs(job) > 1 && job != 4;
}

inline bool Pattern_Is_Refined(int p) { return Pattern_Slot(p).Pattern_Refined != 0; }

// The phase contributes to no refined pattern.
inline bool Phase_Excluded(int ph) { return at1(Codeword_State.Phase_Inactive, ph); }

// The reflections of pattern p: those of the phases that are not excluded.
inline int Pattern_Reflections(int p) {
  int n = 0;
  for (int ph = 1; ph <= Run_Flags.Nph && ph <= Max_Phases; ++ph)
    if (!Phase_Excluded(ph)) n += Phase_Reflection_Count(ph, p);
  return n;
}

// The propagation vectors of all phases.
inline int Total_Vectors() {
  int n = 0;
  for (int ph = 1; ph <= Run_Flags.Nph && ph <= Max_Phases; ++ph) n += at1(Phase_Flags, ph).Nvk;
  return n;
}

// Step 12 of the final output: the pattern pass over the refined patterns.
void Pattern_Pass(int max_phases);
// Step 10b: the final profiles of a refined pattern (YC with background,
// Pattern_Ymax and Pattern_Bmin).
void Final_Profiles(int p);
// A line on the screen and, when it is open, on the listing.
void Report_Line(const std::string& line);

}  // namespace tlvr::engine::detail
