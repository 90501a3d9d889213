// What the two halves of the analysis of the refinement share: the
// quantities of the first half (indicators, parameter kinds, effective
// numbers of reflections) that the analysis of the standard deviations, of
// the correlated parameters and the advice read.
#pragma once

#include <array>
#include <cmath>  // isfinite
#include <limits>
#include <span>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine::analysis_detail {

inline constexpr int summary_unit = 8;

// The three windows of the effective number of reflections: p = 1, 1/2, 1/4.
inline constexpr int levels = 3;
using Per_Level = std::array<double, levels>;

// Kinds of a refined parameter.
enum Parameter_Kind : int { kind_none = 0, kind_global = 1, kind_profile = 2, kind_vector = 3, kind_intensity = 4 };

struct Phase_Indicators {
  double fraction = 0.0;          // f, the phase's share of the integrated intensity
  float sharpest_fwhm = 1000.0f;  // smallest FWHM of a counted reflection
  float sharpest_position = 0.0f;
  bool sharpest_found = false;
  int n_intensity = 0;  // Nintdp
  int n_profile = 0;    // Nprofp
  int n_reflections = 0;
  Per_Level enref{};
  Per_Level dof{};   // of the analysis of the standard deviations
  Per_Level chi2{};  // Bragg chi2 per degree of freedom
};

struct Analysis_Values {
  int pattern = 1;
  int nph = 1;
  int n_refined = 0;
  std::span<const float> bragg_chi2;
  std::vector<Phase_Indicators> phases;  // phase f at [f - 1]
  std::vector<int> kind;                 // kind of refined parameter j at [j - 1]
  std::vector<int> appearances;          // entries equal to j in the parameter tables
  std::vector<int> distinct;             // of them, entries of another kind than j
  int nglob = 0, nprof = 0, nint = 0;
  bool preferred_orientation = false;
  int counted = 0;  // reflections of code 1 that were counted
  Per_Level effective{};
  double weighted_bragg = 0.0, weighted_rf = 0.0;
  double fwhm_over_step = 0.0;
};

// Whether phase f is listed in the per-phase tables of pattern p.
inline bool Listed_Phase(int f, int p) {
  const Phase_Pattern_Flags_Type& pf = Phase_Pattern(f, p);
  return pf.Contribution != 0 && pf.Irf != 4;
}

// A value shown as it is when finite; an infinite or undefined one as the
// asterisks of its field (the largest float fits no field).
inline double shown(double x) { return std::isfinite(x) ? x : std::numeric_limits<float>::max(); }

// The second half: standard deviations, correlated parameters, warnings and
// verdict, on the summary and (SCOR records) the keyed summary file.
void Write_Deviation_Analysis_And_Advice(Analysis_Values& v);

}  // namespace tlvr::engine::analysis_detail
