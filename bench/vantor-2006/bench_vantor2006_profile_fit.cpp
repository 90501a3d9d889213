// The constant-wavelength profile fit: one evaluation of the model with its
// derivatives over 5,000 points and 50 peaks, and a whole Marquardt fit (at
// most 30 cycles) of 20 Kalpha doublets over 3,000 and 6,000 points of Poisson counts
// from shifted positions and too wide peaks ("converged" 1 when the fit
// declared convergence).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "profile_fit_model.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq.h"

namespace {

using namespace vantor2006;

constexpr int listing_unit = 77;

// The fit state of np peaks spread over [x1, x2] with the width parameters
// given; peak positions, intensities and the background refined.
void set_state(int np, float x1, float x2, float w, float shift) {
  auto& s = Profile_Fit;
  s = Profile_Fit_State{};
  s.nbck = 2;
  s.bkg_x = {x1, x2};
  s.npeaks = np;
  s.lambda_quotient = 1.54439f / 1.54056f;
  s.controls.icyc = 30;
  auto& p = s.params;
  const std::vector<float> globals = {0.5f, 0, 0, 0.04f, -0.02f, w, 0, 0.35f, 0};
  const std::vector<int> codes = {0, 0, 0, 0, 0, 1, 0, 1, 0};
  int j = 0;
  auto put = [&](float v, int c) {
    p.pv[static_cast<std::size_t>(j)] = v;
    p.code[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(c);
    ++j;
  };
  for (std::size_t g = 0; g < globals.size(); ++g) put(globals[g], codes[g]);
  put(150.0f, 1);
  put(90.0f, 1);
  for (int k = 0; k < np; ++k) {
    put(x1 + (x2 - x1) * (static_cast<float>(k) + 0.5f) / static_cast<float>(np) + shift, 1);
    put(300.0f, 1);
    put(0.0f, 0);
    put(0.0f, 0);
  }
  p.np = j;
}

std::vector<float> refined() {
  std::vector<float> a;
  for (int j = 0; j < Profile_Fit.params.np; ++j)
    if (Profile_Fit.params.code[static_cast<std::size_t>(j)] != 0) a.push_back(Profile_Fit.params.pv[static_cast<std::size_t>(j)]);
  return a;
}

std::vector<float> grid(float x1, float step, int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = x1 + step * static_cast<float>(i);
  return x;
}

void BM_CW_Model_5000_Points_50_Peaks(benchmark::State& state) {
  set_state(50, 20.0f, 120.0f, 0.02f, 0.0f);
  const auto x = grid(20.0f, 0.02f, 5000);
  const auto a = refined();
  std::vector<float> d(a.size());
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 1; i <= 5000; ++i) {
      float y = 0.0f;
      CW_Profile_Model(i, x[static_cast<std::size_t>(i - 1)], y, a, std::span<float>(d));
      sum += y;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CW_Model_5000_Points_50_Peaks)->Unit(benchmark::kMillisecond);

// The fit of 20 doublets over state.range(0) points from 20 to 80 degrees.
void BM_CW_Fit_20_Peaks(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const auto x = grid(20.0f, 60.0f / static_cast<float>(points), points);
  set_state(20, 20.0f, 80.0f, 0.02f, 0.0f);
  std::vector<float> y(x.size());
  const auto truth = refined();
  std::vector<float> var(x.size());
  std::mt19937 rng(6000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    CW_Profile_Model(static_cast<int>(i + 1), x[i], var[i], truth, std::nullopt);
    std::poisson_distribution<int> counts(var[i]);
    y[i] = static_cast<float>(counts(rng));
  }
  std::vector<std::string> lines;
  tlvr::fortran_io::connect_unit_to_string(listing_unit);
  for (auto _ : state) {
    set_state(20, 20.0f, 80.0f, 0.05f, 0.03f);  // widths 1.6 times too large, positions shifted
    std::vector<float> w(x.size()), yc(x.size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 1.0f / var[i];
    float chi2 = 0.0f;
    tlvr::optimization_lsq::marquardt_fit_v1(CW_Profile_Model, x, y, w, yc, static_cast<int>(x.size()),
                                             Profile_Fit.controls, Profile_Fit.params, listing_unit, chi2, &lines);
    benchmark::DoNotOptimize(chi2);
    state.counters["converged"] = Profile_Fit.controls.reached ? 1 : 0;
    tlvr::fortran_io::connect_unit_to_string(listing_unit);
  }
  tlvr::fortran_io::close_unit(listing_unit);
}
BENCHMARK(BM_CW_Fit_20_Peaks)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace
