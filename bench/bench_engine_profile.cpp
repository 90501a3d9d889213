// The profile calculation of a synthetic constant-wavelength pattern: the
// reflection pass, the whole pattern (reflections, points, normal sums) and
// the normal-matrix update alone beside a BLAS symmetric rank-k update of the
// same Jacobian; and one cycle of a 6,000-point, 400-reflection,
// 30-parameter pattern.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"

#if defined(TLVR_BENCH_BLAS)
#include <cblas.h>
#endif

namespace te = tlvr::engine;

namespace {

constexpr int p = 1;
int bench_parameters = 0;

// Atom-like derivatives of the intensity: every parameter from 10 on gets a
// term, as the structure factor of a phase with many atoms would give.
void bench_structure_factor(int, int iref, int, int, int, int, int, const std::array<float, 3>& hkl, float ss,
                            float& fc2) {
  fc2 = 500.0f + 400.0f * std::cos(0.7f * hkl[0] + 1.3f * hkl[1] + 2.1f * hkl[2]);
  float* d = te::Parameter_Vector.DERIV.elements().data();
  for (int n = 10; n <= bench_parameters; ++n) d[n - 1] += fc2 * std::sin(0.01f * n * (iref % 97) + ss);
}

int pack(int h, int k, int l) { return *te::Pack_Reflection_Code(1, 1, {h, k, l}); }

// A pattern of `points` points from 5 to 125 degrees with `reflections`
// reflections of an orthorhombic phase of profile code 7, sorted by position.
void make_pattern(int points, int reflections, int parameters) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, points + 10, reflections + 10, std::max(parameters, 10), 256};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  bench_parameters = parameters;
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Refined_Parameter_Count = parameters;
  te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
  s.Job = 0;
  s.W_PAT = 1.0f;
  s.Wdt = 8.0f;
  s.Lambda = {1.5f, 1.5f};
  s.Thmin = 5.0f;
  s.Thmax = 125.0f;
  s.Step = 120.0f / (points - 1);
  s.AsyLim = 0.0f;
  tlvr::at1(te::Measured_Patterns, p).NPTS = points;
  tlvr::at1(te::Measured_Patterns, p).Constant_Step = 1;
  for (int i = 1; i <= points; ++i) {
    te::Pattern_Points.TXV(i, p) = 5.0f + s.Step * (i - 1);
    te::Pattern_Points.Y(i, p) = 100.0f;
    te::Pattern_Points.VAR(i, p) = 100.0f;
  }
  te::Phase_Pattern(1, p).Contribution = 1;
  te::Phase_Pattern(1, p).Npr = 7;
  tlvr::at1(te::Phase_Flags, 1).Jbt = 0;
  te::Profile_Services = {};
  te::Profile_Services.Structure_Factor = bench_structure_factor;
  const float a = 11.0f, b = 13.0f, c = 17.0f;
  auto& v = te::Profile_Parameters.Profile_Value;
  v(1, 1, p) = 1.0f;
  v(1, 3, p) = 0.01f;
  v(1, 4, p) = -0.005f;
  v(1, 5, p) = 0.004f;
  v(1, 6, p) = 1.0f / (a * a);
  v(1, 7, p) = 1.0f / (b * b);
  v(1, 8, p) = 1.0f / (c * c);
  v(1, 16, p) = 0.02f;
  // Reflections spread over the range: a regular subset of all hkl.
  struct R {
    float tth;
    int h, k, l;
  };
  std::vector<R> all;
  for (int h = 0; h <= 14; ++h)
    for (int k = 0; k <= 17; ++k)
      for (int l = 0; l <= 22; ++l) {
        if (h + k + l == 0) continue;
        const float q = h * h / (a * a) + k * k / (b * b) + l * l / (c * c);
        const float sn = std::sqrt(q) * 1.5f / 2.0f;
        if (sn >= 1.0f) continue;
        const float tth = 2.0f * std::asin(sn) * 57.29578f;
        if (tth > 6.0f && tth < 124.0f) all.push_back({tth, h, k, l});
      }
  std::sort(all.begin(), all.end(), [](const R& x, const R& y) { return x.tth < y.tth; });
  const double stride = static_cast<double>(all.size()) / reflections;
  for (int j = 1; j <= reflections; ++j) {
    const R& r = all[static_cast<std::size_t>((j - 1) * stride)];
    te::Reflection_Arrays.IREFS(j, p) = pack(r.h, r.k, r.l);
    te::Reflection_Arrays.CORR(j, p) = 1.0f;
    te::Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  te::Phase_Reflection_Count(1, p) = reflections;
  // Numbers: Scale, U, V, W, A, B, C, Zero, Y, then the atom-like ones.
  const int slots[] = {1, 3, 4, 5, 6, 7, 8};
  for (int n = 0; n < 7; ++n) {
    te::Profile_Parameters.Profile_Number(1, slots[n], p) = n + 1;
    te::Profile_Parameters.Profile_Code(1, slots[n], p) = 1.0f;
  }
  te::Global_Parameters.Global_Number(1, p) = 8;
  te::Profile_Parameters.Profile_Number(1, 16, p) = 9;
  te::Profile_Parameters.Profile_Code(1, 16, p) = 1.0f;
  int ng = 0, nl = 0;
  for (int j = 1; j <= reflections; ++j) te::Calc_Reflection_Profile_Cw(j, p, ng, nl);
  te::Order_Reflections_Per_Point(p, points);
}

void BM_ProfileReflectionPass(benchmark::State& state) {
  const int reflections = 3000;
  make_pattern(20000, reflections, static_cast<int>(state.range(0)));
  int ng = 0, nl = 0;
  for (auto _ : state)
    for (int j = 1; j <= reflections; ++j) te::Calc_Reflection_Profile_Cw(j, p, ng, nl);
  state.SetItemsProcessed(state.iterations() * reflections);
}
BENCHMARK(BM_ProfileReflectionPass)->ArgName("NPAR")->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

// Reflections, points and normal sums of the whole pattern.
void BM_ProfilePattern(benchmark::State& state) {
  make_pattern(20000, 3000, static_cast<int>(state.range(0)));
  int ng = 0, nl = 0;
  for (auto _ : state) {
    te::Calc_Profile_Dispatch(p, ng, nl);
    benchmark::DoNotOptimize(te::Parameter_Vector.RJAC(1, 1));
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ProfilePattern)->ArgName("NPAR")->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

// The pattern without derivatives: the point pass alone (no rows, no sums).
void BM_ProfilePatternCalculationOnly(benchmark::State& state) {
  make_pattern(20000, 3000, static_cast<int>(state.range(0)));
  te::Pattern_Slot(p).Job = 2;
  int ng = 0, nl = 0;
  for (auto _ : state) {
    te::Calc_Profile_Dispatch(p, ng, nl);
    benchmark::DoNotOptimize(te::Pattern_Points.YC(1, p));
  }
}
BENCHMARK(BM_ProfilePatternCalculationOnly)->ArgName("NPAR")->Arg(50)->Unit(benchmark::kMillisecond);

// One cycle of the pattern the speed goal names.
void BM_ProfileCycleSmall(benchmark::State& state) {
  make_pattern(6000, 400, 30);
  int ng = 0, nl = 0;
  for (auto _ : state) {
    te::Calc_Profile_Dispatch(p, ng, nl);
    benchmark::DoNotOptimize(te::Parameter_Vector.RJAC(1, 1));
  }
}
BENCHMARK(BM_ProfileCycleSmall)->Unit(benchmark::kMillisecond);

// A dense Jacobian of `rows` points and n parameters, and the weights.
struct Jacobian {
  std::vector<double> J, w;
  Jacobian(int rows, int n) : J(static_cast<std::size_t>(rows) * n), w(static_cast<std::size_t>(rows)) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& x : J) x = u(gen);
    for (double& x : w) x = 0.5 + 0.5 * std::fabs(u(gen));
  }
};

void BM_NormalSums(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), rows = 20000;
  const Jacobian jac(rows, n);
  te::Normal_Sums sums;
  for (auto _ : state) {
    sums.reset(n);
    for (int i = 0; i < rows; ++i) sums.add(&jac.J[static_cast<std::size_t>(i) * n], jac.w[i], 1.0);
    sums.fold();
    benchmark::DoNotOptimize(sums.matrix(0, n - 1));
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_NormalSums)->ArgName("NPAR")->Arg(30)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

#if defined(TLVR_BENCH_BLAS)
// The same sums by the BLAS: the weighted rows formed, then C = A' A (upper)
// on one thread.
void BM_NormalSumsBlasDsyrk(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0)), rows = 20000;
  const Jacobian jac(rows, n);
  std::vector<double> A(jac.J.size()), C(static_cast<std::size_t>(n) * n), v(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < rows; ++i) {
      const double s = std::sqrt(jac.w[i]);
      for (int k = 0; k < n; ++k) {
        const double d = jac.J[static_cast<std::size_t>(i) * n + k];
        A[static_cast<std::size_t>(i) * n + k] = s * d;
        v[static_cast<std::size_t>(k)] += jac.w[i] * d;
      }
    }
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, rows, 1.0, A.data(), n, 0.0, C.data(), n);
    benchmark::DoNotOptimize(C[0]);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_NormalSumsBlasDsyrk)->ArgName("NPAR")->Arg(30)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
