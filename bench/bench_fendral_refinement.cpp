// Cost of one derivative evaluation of the stacking-fault refinement for a
// fit of the scale and a background-pattern scale on 3501 observed points,
// with aberrations, four Chebyshev terms and two background patterns: the
// engine re-broadens its raw spectrum and the program interpolates, scales
// and adds the backgrounds; beside it the engine's re-broadening alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fendral.h"

namespace {

namespace fe = tlvr::fendral;

// Both ends are counted: 70 / 0.02 = 3500 intervals, hence 3501 points.
constexpr int points = 3501;  // 10 to 80 degrees in steps of 0.02

// Replaces the global model, engine, refinement state and groups, so that neither benchmark
// inherits values from the other.
void prepare() {
  fendral::Model = fendral::Stacking_Model{};
  fendral::Engine = fe::Engine_Data{};
  fendral::Refinement = fendral::Refinement_State{};
  fendral::Groups = fendral::Refined_Groups{};
  fe::Engine_Data& e = fendral::Engine;
  e.two_theta_min = 10.0 * e.deg_to_rad;
  e.two_theta_max = 80.0 * e.deg_to_rad;
  // The step is in theta, half the 0.02 degree of 2theta used for the model and the observed
  // pattern; the three must be changed together.
  e.theta_step = 0.01 * e.deg_to_rad;
  e.spectrum_point_count = points;
  e.wavelength = 1.5406;
  e.broadening_type = 3;
  e.pv_u = 0.01;
  e.pv_v = -0.005;
  e.pv_w = 0.004;
  e.pv_x = 0.5f;
  e.pv_dg = 100000.0f;
  e.pv_dl = 100000.0f;
  // A made-up raw spectrum stands in for a stacking calculation: Gaussians of height 1000 on a
  // level of 5. At 0.05 degree from an isolated peak y is 5 + 1000/e, about 373.
  for (int i = 0; i < points; ++i) {
    const double t = 10.0 + 0.02 * i;
    double y = 5.0;
    for (const double peak : {26.6, 42.4, 44.6, 50.7, 54.7, 59.9, 77.5}) y += 1000.0 * std::exp(-std::pow((t - peak) / 0.05, 2));
    e.raw_spectrum[static_cast<std::size_t>(i)] = y;
  }
  // A count above zero makes GOSPEC broaden the raw spectrum filled above instead of calculating a
  // new one.
  e.cost_evaluation_count = 1;
  e.refined_multipliers[0] = 1.0;
  e.refined_multipliers[1] = 1.0;

  fendral::Stacking_Model& m = fendral::Model;
  m.th2_min = 10.0f;
  m.th2_max = 80.0f;
  m.d_theta = 0.02f;
  m.calc_points = points;
  m.use_aberrations = true;
  m.zero_shift = 0.01f;
  m.sycos = 0.005f;
  m.sysin = -0.003f;
  m.Scale_Factor = 1.0f;
  m.bgr_chebyshev = true;
  m.n_cheb = 4;
  m.cheb_coeffs = {3.0f, -1.0f, 0.5f, 0.25f};
  m.n_bgr_patterns = 2;
  m.bgr_pattern_scale = {0.5f, 0.25f};
  m.n_refined_slots = 2;
  m.refined_name[0] = "Scale_Factor";
  m.refined_name[1] = "Bkg_Scale_01";
  // Parameter numbers count from 1 while the slots count from 0. The slot values repeat
  // Scale_Factor and the first background scale set above.
  m.refined_param_no[0] = 1;
  m.refined_param_no[1] = 2;
  m.refined_value[0] = 1.0f;
  m.refined_value[1] = 0.5f;
  m.refined_multiplier[0] = m.refined_multiplier[1] = 1.0f;
  m.fit_controls.npvar = 2;

  auto& p = fendral::Observed_Pattern;
  p = {};
  p.npoints = points;
  p.step = 0.02f;
  for (int i = 0; i < points; ++i) {
    p.x.push_back(10.0f + 0.02f * static_cast<float>(i));
    p.y.push_back(100.0f + static_cast<float>(i % 17));
    // sigma copies y, which runs from 100 to 116, so it is never zero.
    p.sigma.push_back(p.y.back());
    p.calc.push_back(0.0f);
    p.background.push_back(10.0f);
  }
  // One value for each point of each of the two background patterns, 7002 in all.
  fendral::Refinement.bgr_pattern_table.assign(2 * points, 1.0f);
  fendral::Refinement.prev_params = {1.0f, 0.5f};
  fendral::Refinement.eval_count = 1;
}

void BM_FendralCostDerivativePoint(benchmark::State& state) {
  prepare();
  // Only the scale differs from prev_params, by 0.001, as in a finite-difference step for one
  // parameter.
  std::vector<float> x = {1.001f, 0.5f}, fvec(points);
  for (auto _ : state) {
    // Set anew on each pass because the cost function receives it as a variable.
    int flag = 2;
    fendral::Flts_Refinement_Cost(points, 2, x, fvec, flag);
    benchmark::DoNotOptimize(fvec.data());
  }
}
BENCHMARK(BM_FendralCostDerivativePoint)->Unit(benchmark::kMillisecond);

void BM_FendralEngineRebroadening(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    bool ok = true;
    fe::GOSPEC(fendral::Engine, ok);
    benchmark::DoNotOptimize(fendral::Engine.broadened_spectrum.data());
  }
}
BENCHMARK(BM_FendralEngineRebroadening)->Unit(benchmark::kMillisecond);

}  // namespace
