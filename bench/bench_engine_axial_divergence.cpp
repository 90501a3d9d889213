// One least-squares cycle of a laboratory X-ray pattern whose peaks carry
// axial-divergence asymmetry (Thompson-Cox-Hastings peaks, S_L = D_L =
// 0.015, every reflection below the asymmetry limit): 6,000 points from 10
// to 130 degrees, 400 reflections of an orthorhombic phase, 30 refined
// parameters, in the general mode and in the pseudo-Voigt mode of the
// optimised runs; and the Bragg R-factor pass of the end of the cycle on the
// same pattern. The counter "per_cycle_ms" is the time of one cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace te = tlvr::engine;

namespace {

constexpr int p = 1;
constexpr int axial_points = 6000;
constexpr int axial_reflections = 400;
constexpr int axial_parameters = 30;

// An intensity whose derivative reaches every parameter from 8 on, as the
// structure factor of a phase with several atoms would.
void axial_structure_factor(int, int iref, int, int, int, int, int, const std::array<float, 3>& hkl, float ss,
                            float& fc2) {
  fc2 = 600.0f + 300.0f * std::sin(0.9f * hkl[0] - 0.4f * hkl[1] + 1.7f * hkl[2]);
  float* d = te::Parameter_Vector.DERIV.elements().data();
  for (int n = 8; n <= axial_parameters; ++n) d[n - 1] += fc2 * std::cos(0.013f * n * (iref % 89) + ss);
}

// The pattern: Cu K-alpha1, 10 to 130 degrees by 0.02, the first 400
// reflections of a 7.0 x 7.5 x 8.9 angstrom cell, peaks of 0.06 to 0.2
// degrees over a flat background of 150 counts.
// `mode` is the calculation mode (0 general, 15 the pseudo-Voigt mode).
void make_axial_pattern(int mode) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, axial_points + 10, axial_reflections + 10, axial_parameters, 1024};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Control_Code = "bench";
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Refined_Parameter_Count = axial_parameters;
  te::Refinement_Control.NCY = 1;
  te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
  s.Job = 0;
  s.W_PAT = 1.0f;
  s.Wdt = 10.0f;
  s.Lambda = {1.5406f, 1.5406f};
  s.Thmin = 10.0f;
  s.Step = 0.02f;
  s.Thmax = s.Thmin + s.Step * (axial_points - 1);
  s.Bkpos = 70.0f;
  s.AsyLim = 180.0f;
  s.Calculation_Mode = mode;
  te::Measured_Pattern_Type& m = tlvr::at1(te::Measured_Patterns, p);
  m.NPTS = axial_points;
  m.Constant_Step = 1;
  m.Ymax = 1.0e5f;
  for (int i = 1; i <= axial_points; ++i) {
    te::Pattern_Points.TXV(i, p) = s.Thmin + s.Step * (i - 1);
    te::Pattern_Points.Y(i, p) = 150.0f;
    te::Pattern_Points.VAR(i, p) = 150.0f;
  }
  te::Phase_Pattern(1, p).Contribution = 1;
  te::Phase_Pattern(1, p).Npr = 7;
  tlvr::at1(te::Phase_Flags, 1).Jbt = 0;
  te::Profile_Services = {};
  te::Profile_Services.Structure_Factor = axial_structure_factor;
  te::Profile_Services.Sort_Reflections = nullptr;
  const float a = 7.0f, b = 7.5f, c = 8.9f;
  auto& v = te::Profile_Parameters.Profile_Value;
  v(1, 1, p) = 1.0f;
  v(1, 3, p) = 0.004f;
  v(1, 4, p) = -0.002f;
  v(1, 5, p) = 0.003f;
  v(1, 6, p) = 1.0f / (a * a);
  v(1, 7, p) = 1.0f / (b * b);
  v(1, 8, p) = 1.0f / (c * c);
  v(1, 15, p) = 0.002f;
  v(1, 16, p) = 0.03f;
  v(1, 41, p) = 0.015f;
  v(1, 42, p) = 0.015f;
  te::Global_Parameters.Global_Value(14, p) = 150.0f;
  struct R {
    float tth;
    int h, k, l;
  };
  std::vector<R> all;
  for (int h = 0; h <= 12; ++h)
    for (int k = 0; k <= 12; ++k)
      for (int l = 0; l <= 14; ++l) {
        if (h + k + l == 0) continue;
        const float q = h * h / (a * a) + k * k / (b * b) + l * l / (c * c);
        const float sn = std::sqrt(q) * 1.5406f / 2.0f;
        if (sn >= 1.0f) continue;
        const float tth = 2.0f * std::asin(sn) * 57.29578f;
        if (tth > 10.5f && tth < 129.0f) all.push_back({tth, h, k, l});
      }
  std::sort(all.begin(), all.end(), [](const R& x, const R& y) { return x.tth < y.tth; });
  const int n = std::min(axial_reflections, static_cast<int>(all.size()));
  for (int j = 1; j <= n; ++j) {
    const R& r = all[static_cast<std::size_t>(j - 1)];
    te::Reflection_Arrays.IREFS(j, p) = *te::Pack_Reflection_Code(1, 1, {r.h, r.k, r.l});
    te::Reflection_Arrays.CORR(j, p) = 1.0f;
    te::Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  te::Phase_Reflection_Count(1, p) = n;
  // Scale, U, V, W, X, Y and the first cell term; the structure factor
  // moves the rest.
  const int slots[] = {1, 3, 4, 5, 15, 16, 6};
  for (int k = 0; k < 7; ++k) {
    te::Profile_Parameters.Profile_Number(1, slots[k], p) = k + 1;
    te::Profile_Parameters.Profile_Code(1, slots[k], p) = 1.0f;
  }
  int ng = 0, nl = 0;
  for (int j = 1; j <= n; ++j) te::Calc_Reflection_Profile_Cw(j, p, ng, nl);
}

void BM_LsqCycleAxialDivergence(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  make_axial_pattern(mode);
  te::Message_Unit = 99;  // the cycle's screen lines go to a unit that is not open
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    te::Run_Lsq_Cycles(status, axial_parameters);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(te::Parameter_Vector.VX(1));
    // The next cycle starts from the same parameters.
    state.PauseTiming();
    make_axial_pattern(mode);
    state.ResumeTiming();
  }
  te::Message_Unit = te::screen_unit;
  state.counters["per_cycle_ms"] = 1.0e3 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LsqCycleAxialDivergence)->ArgName("mode")->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

// The R-factor pass alone, after one cycle of the general mode.
void BM_PhaseRFactorsAxialDivergence(benchmark::State& state) {
  make_axial_pattern(0);
  int status = 0;
  te::Message_Unit = 99;
  te::Run_Lsq_Cycles(status, axial_parameters);  // leaves YC and the reflections' quantities
  te::Message_Unit = te::screen_unit;
  for (auto _ : state) {
    te::Phase_R_Factors(false, 1);
    benchmark::DoNotOptimize(te::Bragg_R_Factor(1, p));
  }
  state.counters["reflections"] = te::Phase_Reflection_Count(1, p);
  state.SetItemsProcessed(state.iterations() * axial_points);
}
BENCHMARK(BM_PhaseRFactorsAxialDivergence)->Unit(benchmark::kMillisecond);

}  // namespace
