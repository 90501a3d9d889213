// One least-squares cycle of a large constant-wavelength pattern (70,000
// points, 20,000 reflections) with 50, 200 and 500 refined parameters: the
// whole cycle (background, reflections, points, normal equations, chi2,
// solution, shifts), and the normal-matrix accumulation alone over a
// Jacobian of the same size, beside a plain symmetric rank-k update of it.
// The counter "normal_share" of the cycle is the accumulation's share of
// the cycle's time. And one cycle of a laboratory X-ray pattern whose peaks
// carry axial-divergence asymmetry (Thompson-Cox-Hastings peaks, S_L = D_L =
// 0.015, every reflection below the asymmetry limit): 6,000 points from 10
// to 130 degrees, 400 reflections of an orthorhombic phase, 30 refined
// parameters, in the general mode and in the pseudo-Voigt mode of the
// optimised runs, with the Bragg R-factor pass of the end of its cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

#if defined(TLVR_BENCH_BLAS)
#include <cblas.h>
#endif

namespace te = tlvr::engine;

namespace {

constexpr int p = 1;
int cycle_parameters = 0;

// An intensity whose derivative reaches every parameter from 8 on, as the
// structure factor of a phase with many atoms would.
void cycle_structure_factor(int, int iref, int, int, int, int, int, const std::array<float, 3>& hkl, float ss,
                            float& fc2) {
  fc2 = 600.0f + 300.0f * std::sin(0.9f * hkl[0] - 0.4f * hkl[1] + 1.7f * hkl[2]);
  float* d = te::Parameter_Vector.DERIV.elements().data();
  for (int n = 8; n <= cycle_parameters; ++n) d[n - 1] += fc2 * std::cos(0.013f * n * (iref % 89) + ss);
}

// A pattern of one orthorhombic phase over a flat background of 150 counts:
// its first `reflections` reflections between tth_low and tth_high, the
// profile values and the refined slots given.
struct Slot_Value {
  int slot;
  float value;
};
struct Cycle_Pattern {
  int points, reflections, parameters;
  float lambda, thmin, step, thmax;  // a step of 0: (thmax - thmin) / (points - 1)
  float wdt, bkpos, ymax, background_value;
  int npr, mode;  // and the asymmetry limit set to 180 degrees for a mode of 0 or more
  float a, b, c;
  int h_max, k_max, l_max;
  float tth_low, tth_high;
  std::vector<Slot_Value> values;
  std::vector<int> refined_slots;  // numbered 1, 2, ... in this order
};

void make_pattern(const Cycle_Pattern& c) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, c.points + 10, c.reflections + 10, std::max(c.parameters, 10), 1024};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  cycle_parameters = c.parameters;
  te::Control_Code = "bench";
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Refined_Parameter_Count = c.parameters;
  te::Refinement_Control.NCY = 1;
  te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
  s.Job = 0;
  s.W_PAT = 1.0f;
  s.Wdt = c.wdt;
  s.Lambda = {c.lambda, c.lambda};
  s.Thmin = c.thmin;
  if (c.step > 0.0f) {
    s.Step = c.step;
    s.Thmax = s.Thmin + s.Step * (c.points - 1);
  } else {
    s.Thmax = c.thmax;
    s.Step = (s.Thmax - s.Thmin) / (c.points - 1);
  }
  s.Bkpos = c.bkpos;
  if (c.mode >= 0) {
    s.AsyLim = 180.0f;
    s.Calculation_Mode = c.mode;
  }
  te::Measured_Pattern_Type& m = tlvr::at1(te::Measured_Patterns, p);
  m.NPTS = c.points;
  m.Constant_Step = 1;
  m.Ymax = c.ymax;
  for (int i = 1; i <= c.points; ++i) {
    te::Pattern_Points.TXV(i, p) = s.Thmin + s.Step * (i - 1);
    te::Pattern_Points.Y(i, p) = 150.0f;
    te::Pattern_Points.VAR(i, p) = 150.0f;
  }
  te::Phase_Pattern(1, p).Contribution = 1;
  te::Phase_Pattern(1, p).Npr = c.npr;
  tlvr::at1(te::Phase_Flags, 1).Jbt = 0;
  te::Profile_Services = {};
  te::Profile_Services.Structure_Factor = cycle_structure_factor;
  te::Profile_Services.Sort_Reflections = nullptr;
  auto& v = te::Profile_Parameters.Profile_Value;
  v(1, 1, p) = 1.0f;
  v(1, 6, p) = 1.0f / (c.a * c.a);
  v(1, 7, p) = 1.0f / (c.b * c.b);
  v(1, 8, p) = 1.0f / (c.c * c.c);
  for (const Slot_Value& sv : c.values) v(1, sv.slot, p) = sv.value;
  te::Global_Parameters.Global_Value(14, p) = c.background_value;
  struct R {
    float tth;
    int h, k, l;
  };
  std::vector<R> all;
  for (int h = 0; h <= c.h_max; ++h)
    for (int k = 0; k <= c.k_max; ++k)
      for (int l = 0; l <= c.l_max; ++l) {
        if (h + k + l == 0) continue;
        const float q = h * h / (c.a * c.a) + k * k / (c.b * c.b) + l * l / (c.c * c.c);
        const float sn = std::sqrt(q) * c.lambda / 2.0f;
        if (sn >= 1.0f) continue;
        const float tth = 2.0f * std::asin(sn) * 57.29578f;
        if (tth > c.tth_low && tth < c.tth_high) all.push_back({tth, h, k, l});
      }
  std::sort(all.begin(), all.end(), [](const R& x, const R& y) { return x.tth < y.tth; });
  const int n = std::min(c.reflections, static_cast<int>(all.size()));
  for (int j = 1; j <= n; ++j) {
    const R& r = all[static_cast<std::size_t>(j - 1)];
    te::Reflection_Arrays.IREFS(j, p) = *te::Pack_Reflection_Code(1, 1, {r.h, r.k, r.l});
    te::Reflection_Arrays.CORR(j, p) = 1.0f;
    te::Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  te::Phase_Reflection_Count(1, p) = n;
  for (int k = 0; k < static_cast<int>(c.refined_slots.size()) && k < c.parameters; ++k) {
    const int slot = c.refined_slots[static_cast<std::size_t>(k)];
    te::Profile_Parameters.Profile_Number(1, slot, p) = k + 1;
    te::Profile_Parameters.Profile_Code(1, slot, p) = 1.0f;
  }
  int ng = 0, nl = 0;
  for (int j = 1; j <= n; ++j) te::Calc_Reflection_Profile_Cw(j, p, ng, nl);
}

// An orthorhombic phase (26 x 29 x 33 angstrom) at 1.5 angstrom: its first
// 20,000 reflections from 4 degrees on, 70,000 points from 3 to 120 degrees,
// pseudo-Voigt peaks. Refined: scale, U, V, W, A, B, C, then the
// intensity-like ones.
constexpr int cycle_points = 70000;
constexpr int cycle_reflections = 20000;
void make_cycle_pattern(int parameters) {
  make_pattern({cycle_points, cycle_reflections, parameters, 1.5f, 3.0f, 0.0f, 120.0f, 8.0f, 60.0f, 1.0e6f, 40.0f, 5,
                -1, 26.0f, 29.0f, 33.0f, 30, 33, 38, 4.0f, 119.0f,
                {{3, 0.002f}, {4, -0.001f}, {5, 0.001f}, {17, 0.4f}}, {1, 3, 4, 5, 6, 7, 8}});
}

// Cu K-alpha1, 10 to 130 degrees by 0.02, the first 400 reflections of a
// 7.0 x 7.5 x 8.9 angstrom cell, peaks of 0.06 to 0.2 degrees with S_L =
// D_L = 0.015 over a flat background. Refined: scale, U, V, W, X, Y and the
// first cell term; the structure factor moves the rest. `mode` is the
// calculation mode (0 general, 15 the pseudo-Voigt mode).
constexpr int axial_points = 6000;
constexpr int axial_parameters = 30;
void make_axial_pattern(int mode) {
  make_pattern({axial_points, 400, axial_parameters, 1.5406f, 10.0f, 0.02f, 0.0f, 10.0f, 70.0f, 1.0e5f, 150.0f, 7,
                mode, 7.0f, 7.5f, 8.9f, 12, 12, 14, 10.5f, 129.0f,
                {{3, 0.004f}, {4, -0.002f}, {5, 0.003f}, {15, 0.002f}, {16, 0.03f}, {41, 0.015f}, {42, 0.015f}},
                {1, 3, 4, 5, 15, 16, 6}});
}

// A block of Jacobian rows (cycled over the points) and their weights.
struct Jacobian_Block {
  static constexpr int rows = 512;
  std::vector<double> J, w;
  explicit Jacobian_Block(int n) : J(static_cast<std::size_t>(rows) * n), w(rows) {
    for (int i = 0; i < rows; ++i) {
      w[static_cast<std::size_t>(i)] = 1.0 / (100.0 + i);
      for (int k = 0; k < n; ++k) J[static_cast<std::size_t>(i) * n + k] = std::sin(0.37 * i + 0.11 * k);
    }
  }
};

// The accumulation over `points` rows of n parameters, as the per-point
// routine makes it.
double normal_sums_seconds(int n, int points, te::Normal_Sums& sums, const Jacobian_Block& jac) {
  const auto start = std::chrono::steady_clock::now();
  sums.reset(n);
  for (int i = 0; i < points; ++i) {
    const std::size_t r = static_cast<std::size_t>(i % Jacobian_Block::rows);
    sums.add(&jac.J[r * n], jac.w[r], 1.0);
  }
  sums.fold();
  benchmark::DoNotOptimize(sums.matrix(0, n - 1));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LsqCycle(benchmark::State& state) {
  const int parameters = static_cast<int>(state.range(0));
  make_cycle_pattern(parameters);
  te::Message_Unit = 99;  // the cycle's screen lines go to a unit that is not open
  double cycle_seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    te::Run_Lsq_Cycles(status, parameters);
    cycle_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(te::Parameter_Vector.VX(1));
    // The next cycle starts from the same parameters.
    state.PauseTiming();
    make_cycle_pattern(parameters);
    state.ResumeTiming();
  }
  te::Message_Unit = te::screen_unit;
  te::Normal_Sums sums;
  const Jacobian_Block jac(parameters);
  const double accumulation = normal_sums_seconds(parameters, cycle_points, sums, jac);
  state.counters["normal_share"] = accumulation / (cycle_seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LsqCycle)->ArgName("P")->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LsqCycleNormalSums(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Jacobian_Block jac(n);
  te::Normal_Sums sums;
  for (auto _ : state) normal_sums_seconds(n, cycle_points, sums, jac);
  state.SetItemsProcessed(state.iterations() * cycle_points);
}
// The parameter counts of the accumulation benchmarks.
void normal_sum_sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("P")->Unit(benchmark::kMillisecond);
  for (int n : {30, 50, 100, 200, 300, 500}) b->Arg(n);
}
BENCHMARK(BM_LsqCycleNormalSums)->Apply(normal_sum_sizes);

// The Bragg R-factors of one cycle on the same pattern: the observed
// intensity of each of its 20,000 reflections shared out over the 70,000
// points, with a calculated profile of the cycle's kind.
void BM_PhaseRFactors(benchmark::State& state) {
  make_cycle_pattern(10);
  int status = 0;
  te::Message_Unit = 99;
  te::Run_Lsq_Cycles(status, 10);  // leaves YC and the reflections' quantities
  te::Message_Unit = te::screen_unit;
  for (auto _ : state) {
    te::Phase_R_Factors(false, 1);
    benchmark::DoNotOptimize(te::Bragg_R_Factor(1, p));
  }
  state.counters["reflections"] = te::Phase_Reflection_Count(1, p);
  state.SetItemsProcessed(state.iterations() * cycle_points);
}
BENCHMARK(BM_PhaseRFactors)->Unit(benchmark::kMillisecond);

#if defined(TLVR_BENCH_BLAS)
// The same accumulation by the BLAS, one thread: the weighted rows of each
// block formed, then C += A' A (upper) and the vector.
void BM_LsqCycleNormalSumsDsyrk(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const Jacobian_Block jac(n);
  constexpr int rows = Jacobian_Block::rows;
  std::vector<double> A(jac.J.size()), C(static_cast<std::size_t>(n) * n), v(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::fill(C.begin(), C.end(), 0.0);
    std::fill(v.begin(), v.end(), 0.0);
    for (int done = 0; done < cycle_points; done += rows) {
      const int block = std::min(rows, cycle_points - done);
      for (int i = 0; i < block; ++i) {
        const double s = std::sqrt(jac.w[static_cast<std::size_t>(i)]);
        for (int k = 0; k < n; ++k) {
          const double d = jac.J[static_cast<std::size_t>(i) * n + k];
          A[static_cast<std::size_t>(i) * n + k] = s * d;
          v[static_cast<std::size_t>(k)] += jac.w[static_cast<std::size_t>(i)] * d;
        }
      }
      cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, block, 1.0, A.data(), n, 1.0, C.data(), n);
    }
    benchmark::DoNotOptimize(C[0]);
  }
  state.SetItemsProcessed(state.iterations() * cycle_points);
}
BENCHMARK(BM_LsqCycleNormalSumsDsyrk)->Apply(normal_sum_sizes);
#endif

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
  for (auto _ : state) {
    te::Phase_R_Factors(false, 1);
    benchmark::DoNotOptimize(te::Bragg_R_Factor(1, p));
  }
  te::Message_Unit = te::screen_unit;
  state.counters["reflections"] = te::Phase_Reflection_Count(1, p);
  state.SetItemsProcessed(state.iterations() * axial_points);
}
BENCHMARK(BM_PhaseRFactorsAxialDivergence)->Unit(benchmark::kMillisecond);

}  // namespace
