// Evaluations per second of the engine's pseudo-Voigt functions: the TCH
// width, mixing parameter and their four derivatives once per reflection, and
// the normalised peak with its two derivatives once per profile point.
#include <benchmark/benchmark.h>

#include <vector>
#include "tlvr_engine_profile_peak_shapes.h"


namespace {

namespace te = tlvr::engine;

constexpr int reflections = 1000;
constexpr int points = 1000;

void BM_tch_width_and_derivatives(benchmark::State& state) {
  std::vector<float> hg(reflections), hl(reflections);
  for (int i = 0; i < reflections; ++i) {
    hg[i] = 0.05f + 0.3f * static_cast<float>(i) / reflections;
    hl[i] = 0.4f - 0.35f * static_cast<float>(i) / reflections;
  }
  for (auto _ : state) {
    for (int i = 0; i < reflections; ++i) {
      float h, eta, dh_dhg, dh_dhl, deta_dhg, deta_dhl;
      te::Tch_Fwhm_Eta(hg[i], hl[i], h, eta);
      te::Tch_Derivatives(hg[i], hl[i], h, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
      benchmark::DoNotOptimize(eta);
      benchmark::DoNotOptimize(deta_dhl);
    }
  }
  state.SetItemsProcessed(state.iterations() * reflections);
}
BENCHMARK(BM_tch_width_and_derivatives);

void BM_pv_peak_and_derivatives(benchmark::State& state) {
  const float eta = 0.4f;
  for (auto _ : state) {
    for (int i = 0; i < points; ++i) {
      const float d = -3.0f + 6.0f * static_cast<float>(i) / points;  // in widths
      const float x = d * d;
      float value = te::Pv_Peak(eta, x);
      float d_x = te::Pv_Peak_Deriv_X(eta, x);
      float d_eta = te::Pv_Peak_Deriv_Eta(x);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(d_x);
      benchmark::DoNotOptimize(d_eta);
    }
  }
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_pv_peak_and_derivatives);

}  // namespace
