// The profile calculation of synthetic patterns beyond the general 2theta
// mode: a 20,000-point time-of-flight pattern with 3,000 reflections for
// profile codes 9 and 13 (reflections, points and normal sums), and one
// 2theta pattern calculated in the general mode (Opt 0) and in the fast and
// pseudo-Voigt modes (Opt 1). The normal sums they share are timed beside a
// BLAS rank-k update in bench_engine_profile.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"

namespace te = tlvr::engine;

namespace {

// The single pattern that all the arrays are filled for, as a one-based index.
constexpr int p = 1;
// The callback below has a fixed argument list without the parameter count, so common() leaves it
// here.
int bench_parameters = 0;

// Atom-like derivatives of the intensity for every parameter from 10 on.
void bench_structure_factor(int, int iref, int, int, int, int, int, const std::array<float, 3>& hkl, float ss,
                            float& fc2) {
  // Varies with the indices but stays between 100 and 900, so no reflection has zero intensity.
  fc2 = 500.0f + 400.0f * std::cos(0.7f * hkl[0] + 1.3f * hkl[1] + 2.1f * hkl[2]);
  float* d = te::Parameter_Vector.DERIV.elements().data();
  // Parameter n is one-based and the raw array zero-based, hence n - 1. Terms are added, not
  // assigned. With 50 parameters this loop adds 41 terms per reflection, the load that many
  // refined atoms would bring.
  for (int n = 10; n <= bench_parameters; ++n) d[n - 1] += fc2 * std::sin(0.01f * n * (iref % 97) + ss);
}

struct Hkl {
  float key;  // d for time of flight, 2theta for constant wavelength
  int h, k, l;
};

// `count` reflections of an orthorhombic cell spread evenly over the
// reflections whose key lies in (low, high), by ascending position.
std::vector<Hkl> reflections(int count, float low, float high, bool by_d, float lambda) {
  // The same cell as the 1/121, 1/169 and 1/289 that common() stores; both have to change
  // together, or the listed reflections no longer match the positions the engine calculates.
  const float a = 11.0f, b = 13.0f, c = 17.0f;
  std::vector<Hkl> all;
  for (int h = 0; h <= 20; ++h)
    for (int k = 0; k <= 24; ++k)
      for (int l = 0; l <= 30; ++l) {
        // The indices are never negative, so the sum is zero only for the origin, where q = 0
        // would make d infinite.
        if (h + k + l == 0) continue;
        const float q = h * h / (a * a) + k * k / (b * b) + l * l / (c * c);
        if (by_d) {
          const float d = 1.0f / std::sqrt(q);
          if (d > low && d < high) all.push_back({d, h, k, l});
        } else {
          const float sn = std::sqrt(q) * lambda / 2.0f;
          // No diffraction angle exists from here on and asin would return NaN.
          if (sn >= 1.0f) continue;
          // For 1 0 0 at 1.5 angstrom, sn is 0.75 / 11 = 0.0682 and the angle about 7.82 degrees.
          const float tth = 2.0f * std::asin(sn) * 57.29578f;
          if (tth > low && tth < high) all.push_back({tth, h, k, l});
        }
      }
  // Largest d first or smallest angle first: both put the reflections in order of rising q.
  std::sort(all.begin(), all.end(), [&](const Hkl& x, const Hkl& y) { return by_d ? x.key > y.key : x.key < y.key; });
  std::vector<Hkl> out;
  // Exactly count entries come out whatever the range holds. If it holds fewer, the stride drops
  // below 1 and neighbours repeat: 2,400 found for 3,000 wanted gives 0.8, so j = 0, 1, 2 pick
  // entries 0, 0, 1.
  const double stride = static_cast<double>(all.size()) / count;
  for (int j = 0; j < count; ++j) out.push_back(all[static_cast<std::size_t>(j * stride)]);
  return out;
}

// Sets up what both kinds of pattern share. It has to run first in a builder, because it
// reallocates and resets the engine and would wipe anything set before it.
void common(int points, int count, int parameters, float x0, float x1) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, points + 10, count + 10, std::max(parameters, 10), te::Standard_MaxOVERL};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  bench_parameters = parameters;
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Refined_Parameter_Count = parameters;
  te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
  s.Job = 1;
  s.W_PAT = 1.0f;
  s.Wdt = 5.0f;
  s.Thmin = x0;
  s.Thmax = x1;
  // Divides by points - 1, so the last point falls on x1: 120 / 19999 is about 0.0060 degrees for
  // the 2theta pattern.
  s.Step = (x1 - x0) / (points - 1);
  tlvr::at1(te::Measured_Patterns, p).NPTS = points;
  tlvr::at1(te::Measured_Patterns, p).Constant_Step = 1;
  for (int i = 1; i <= points; ++i) {
    te::Pattern_Points.TXV(i, p) = x0 + s.Step * (i - 1);
    te::Pattern_Points.Y(i, p) = 100.0f;
    te::Pattern_Points.VAR(i, p) = 100.0f;
  }
  te::Phase_Pattern(1, p).Contribution = 1;
  tlvr::at1(te::Phase_Flags, 1).Jbt = 0;
  // Clears services left by another benchmark; only the structure factor is then supplied.
  te::Profile_Services = {};
  te::Profile_Services.Structure_Factor = bench_structure_factor;
  te::Profile_Services.Preferred_Orientation = nullptr;
  te::Profile_Services.Preferred_Orientation_Tof = nullptr;
  auto& v = te::Profile_Parameters.Profile_Value;
  // Has to come before the cell terms in slots 6 to 8, which it would otherwise clear.
  for (int slot = 2; slot <= 60; ++slot) v(1, slot, p) = 0.0f;
  v(1, 1, p) = 1.0f;
  v(1, 6, p) = 1.0f / 121.0f;
  v(1, 7, p) = 1.0f / 169.0f;
  v(1, 8, p) = 1.0f / 289.0f;
  te::Phase_Reflection_Count(1, p) = count;
}

// Gives out parameter numbers in the order of the lists, and the globals carry on from the slots.
// In the time-of-flight pattern the nine slots take 1 to 9 and the globals 10 to 12.
void number(std::initializer_list<int> slots, std::initializer_list<int> globals) {
  int n = 0;
  for (int slot : slots) {
    te::Profile_Parameters.Profile_Number(1, slot, p) = ++n;
    te::Profile_Parameters.Profile_Code(1, slot, p) = 1.0f;
  }
  for (int g : globals) {
    te::Global_Parameters.Global_Number(g, p) = ++n;
    te::Global_Parameters.Global_Code(g, p) = 1.0f;
  }
}

// 20,000 points from 4,000 to 20,000 microseconds (d from about 0.8 to 4.1 A
// at Dtt1 4,800), 3,000 reflections.
void make_tof_pattern(int code, int parameters) {
  constexpr int points = 20000, count = 3000;
  common(points, count, parameters, 4000.0f, 20000.0f);
  te::Pattern_Slot(p).Uni = 1;
  te::Phase_Pattern(1, p).Npr = code;
  tlvr::at1(te::Global_Parameters.Effective_Dtt1, p) = 4800.0f;
  // Half of 145 degrees in radians inside the sine: 2 sin(72.5 degrees), about 1.907.
  te::Global_Parameters.Global_Value(9, p) = 2.0f * std::sin(0.5f * 145.0f / 57.29578f);
  auto& v = te::Profile_Parameters.Profile_Value;
  v(1, 5, p) = 20.0f;  // Sig-0
  v(1, 4, p) = 30.0f;  // Sig-1
  v(1, 48, p) = 3.0f;  // Gam-0
  // The two profile codes use slots 14, 35 and 36 on different scales, and slot 37 is set for code
  // 13 alone; for code 9 it keeps the zero from common().
  if (code == 9) {
    v(1, 14, p) = 0.1f;
    v(1, 35, p) = 0.03f;
    v(1, 36, p) = 0.05f;
  } else {
    v(1, 14, p) = 10.0f;
    v(1, 35, p) = 30.0f;
    v(1, 36, p) = 2.0f;
    v(1, 37, p) = 5.0f;
  }
  // The limits are times divided by the 4800 set above, giving d from 0.84375 to 4.15625, so peak
  // centres stay 50 microseconds inside either end of the pattern.
  const std::vector<Hkl> list = reflections(count, 4050.0f / 4800.0f, 19950.0f / 4800.0f, true, 0.0f);
  for (int j = 1; j <= count; ++j) {
    const Hkl& r = list[static_cast<std::size_t>(j - 1)];
    te::Reflection_Arrays.IREFS(j, p) = *te::Pack_Reflection_Code(1, 1, {r.h, r.k, r.l});
    te::Reflection_Arrays.CORR(j, p) = 1.0f;
    te::Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  number({1, 3, 4, 5, 6, 7, 8, 14, 35}, {1, 2, 3});
  int ng = 0, nl = 0;
  // One pass over the reflections and then their ordering per point, both done here so that the
  // timed loop starts from a prepared pattern.
  for (int j = 1; j <= count; ++j) te::Calc_Reflection_Profile_Tof(j, p, ng, nl);
  te::Order_Reflections_Per_Point(p, points);
}

void BM_ProfileTofPattern(benchmark::State& state) {
  make_tof_pattern(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int ng = 0, nl = 0;
  for (auto _ : state) {
    te::Calc_Profile_Dispatch_Tof(p, ng, nl);
    benchmark::DoNotOptimize(te::Parameter_Vector.RJAC(1, 1));
  }
  // Items are points; the 20000 repeats the constant in make_tof_pattern and has to follow it.
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ProfileTofPattern)
    ->ArgNames({"Npr", "NPAR"})
    ->Args({9, 50})
    ->Args({13, 50})
    ->Args({9, 150})
    ->Unit(benchmark::kMillisecond);

// A 2theta pattern of 20,000 points and 3,000 reflections of profile code 5
// or 7 (nuclear phase, no broadening models).
void make_cw_pattern(int code, int parameters) {
  constexpr int points = 20000, count = 3000;
  common(points, count, parameters, 5.0f, 125.0f);
  te::Pattern_Slot(p).Lambda = {1.5f, 1.5f};
  te::Pattern_Slot(p).AsyLim = 0.0f;
  te::Phase_Pattern(1, p).Npr = code;
  auto& v = te::Profile_Parameters.Profile_Value;
  v(1, 3, p) = 0.01f;
  v(1, 4, p) = -0.005f;
  v(1, 5, p) = 0.004f;
  v(1, 16, p) = 0.02f;
  // Slots 16 and 17 both get a value whatever the code; the call to number() below decides which
  // one is refined.
  v(1, 17, p) = 0.5f;
  // Keeps peak centres one degree inside the pattern. The last argument has to equal the
  // wavelength set in Lambda.
  const std::vector<Hkl> list = reflections(count, 6.0f, 124.0f, false, 1.5f);
  for (int j = 1; j <= count; ++j) {
    const Hkl& r = list[static_cast<std::size_t>(j - 1)];
    te::Reflection_Arrays.IREFS(j, p) = *te::Pack_Reflection_Code(1, 1, {r.h, r.k, r.l});
    te::Reflection_Arrays.CORR(j, p) = 1.0f;
    te::Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  // Eight slots take 1 to 8 and the global 9, so the atom-like terms, which start at 10, follow
  // without overlap.
  number({1, 3, 4, 5, 6, 7, 8, code == 7 ? 16 : 17}, {1});
  int ng = 0, nl = 0;
  for (int j = 1; j <= count; ++j) te::Calc_Reflection_Profile_Cw(j, p, ng, nl);
  te::Order_Reflections_Per_Point(p, points);
}

// Mode 0 the general routines, 1 the fast ones, 10 the pseudo-Voigt ones.
void BM_ProfileCwModes(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
  make_cw_pattern(code, 50);
  // Chosen once before the timing, so the loop is the same for the three modes. Any mode other
  // than 0 or 1 selects the pseudo-Voigt routine.
  const auto dispatch = mode == 0 ? te::Calc_Profile_Dispatch : mode == 1 ? te::Calc_Profile_Dispatch_Nuc
                                                                          : te::Calc_Profile_Dispatch_Pv;
  int ng = 0, nl = 0;
  for (auto _ : state) {
    dispatch(p, ng, nl);
    benchmark::DoNotOptimize(te::Parameter_Vector.RJAC(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
// Codes 5 and 7 run in modes 0 and 1 on the same pattern, which makes their times comparable; mode
// 10 runs with code 7 only.
BENCHMARK(BM_ProfileCwModes)
    ->ArgNames({"Npr", "mode"})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({7, 0})
    ->Args({7, 1})
    ->Args({7, 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace
