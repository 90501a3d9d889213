// Cost per point of the engine's innermost peak-shape calls: prof_val with
// and without axial-divergence asymmetry, and the time-of-flight shapes with
// and without their derivative record. The per_point counter is the time of
// one evaluation.
#include <benchmark/benchmark.h>

#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace {

constexpr int points = 200;  // points under one reflection

void per_point(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_prof_val(benchmark::State& state) {
  namespace pf = tlvr::powderprofiles_finger;
  if (!pf::prof_val_ready) pf::init_prof_val();
  const bool asymmetric = state.range(0) != 0;
  const float tth0 = static_cast<float>(state.range(1));  // low angles need more quadrature points
  for (auto _ : state) {
    for (int i = 0; i < points; ++i) {
      const float tth = tth0 - 1.0f + 1.2f * static_cast<float>(i) / points;
      float d_tth0, d_fwhm, d_eta, d_s_l, d_d_l, value;
      pf::prof_val(0.3f, 0.1f, 0.03f, 0.02f, tth, tth0, d_tth0, d_fwhm, d_eta, d_s_l, d_d_l, value, asymmetric,
                   false);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(d_s_l);
    }
  }
  per_point(state);
}
BENCHMARK(BM_prof_val)->ArgNames({"asymmetric", "tth0"})->Args({0, 30})->Args({1, 30})->Args({1, 10})->Args({1, 4});

// prof_val as the profile pass calls it: point by point, each point summing
// the `overlap` reflections that reach it (peaks 0.05 degrees apart around
// 2theta0, each with its own width), so that consecutive calls alternate
// between reflections. per_point is the time of one evaluation.
void BM_prof_val_alternating(benchmark::State& state) {
  namespace pf = tlvr::powderprofiles_finger;
  if (!pf::prof_val_ready) pf::init_prof_val();
  const int overlap = static_cast<int>(state.range(0));
  const float tth0 = static_cast<float>(state.range(1));
  for (auto _ : state) {
    for (int i = 0; i < points; ++i) {
      const float tth = tth0 - 1.0f + 1.2f * static_cast<float>(i) / points;
      for (int r = 0; r < overlap; ++r) {
        const float peak = tth0 + 0.05f * static_cast<float>(r);
        float d_tth0, d_fwhm, d_eta, d_s_l, d_d_l, value;
        pf::prof_val(0.3f, 0.1f + 0.001f * static_cast<float>(r), 0.015f, 0.015f, tth, peak, d_tth0, d_fwhm, d_eta,
                     d_s_l, d_d_l, value, true, false);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(d_s_l);
      }
    }
  }
  state.counters["per_point"] = benchmark::Counter(points * overlap, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_prof_val_alternating)
    ->ArgNames({"overlap", "tth0"})
    ->Args({1, 30})
    ->Args({2, 30})
    ->Args({5, 30})
    ->Args({5, 10})
    ->Args({20, 30});

enum Shape { jorgensen, vondreele, ikeda_carpenter };

void BM_tof_shape(benchmark::State& state) {
  namespace tp = tlvr::tof_profiles;
  const auto shape = static_cast<Shape>(state.range(0));
  tp::tof_lorentz_on = state.range(1) != 0;
  const bool derivatives = state.range(2) != 0;
  tp::Tof_Shape_Derivs_Type d;
  tp::Tof_Shape_Derivs_Type* record = derivatives ? &d : nullptr;
  for (auto _ : state) {
    for (int i = 0; i < points; ++i) {
      const float dt = -60.0f + 160.0f * static_cast<float>(i) / points;
      float value = 0;
      switch (shape) {
        case jorgensen: tp::tof_jorgensen(dt, 0.3f, 0.04f, 23.0f, value, record); break;
        case vondreele: tp::tof_jorgensen_vondreele(dt, 0.3f, 0.04f, 8.0f, 0.4f, value, record); break;
        case ikeda_carpenter:
          tp::tof_ikeda_carpenter(dt, 1.2f, 0.1f, 0.02f, 10.0f, 0.3f, 100.0f, 1.25f, value, record);
          break;
      }
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(d);
    }
  }
  tp::tof_lorentz_on = false;
  per_point(state);
}
BENCHMARK(BM_tof_shape)
    ->ArgNames({"shape", "lorentz", "derivs"})
    ->Args({jorgensen, 0, 0})
    ->Args({jorgensen, 0, 1})
    ->Args({vondreele, 0, 1})
    ->Args({vondreele, 1, 0})
    ->Args({vondreele, 1, 1})
    ->Args({ikeda_carpenter, 0, 1})
    ->Args({ikeda_carpenter, 1, 0})
    ->Args({ikeda_carpenter, 1, 1});

}  // namespace
