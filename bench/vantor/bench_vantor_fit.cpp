// The peak models of the profile fitting, timed: the constant-wavelength sum
// of 15 pseudo-Voigt peaks with its derivatives, per point, with the axial
// asymmetry off and on; a complete 10-cycle fit of 15 peaks over 5,000
// points; the time-of-flight sum of 15 peaks, per point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cw_peak_model.h"
#include "tlvr_fortran_io.h"
#include "tlvr_optimization_lsq.h"
#include "tlvr_powderprofiles_finger.h"
#include "tof_peak_model.h"

namespace {

using namespace vantor;
namespace cw = vantor::cw_diffraction_pv;
namespace td = vantor::tof_diffraction;
namespace lsq = tlvr::optimization_lsq;
using tlvr::at1;

constexpr int PEAKS = 15;
constexpr int POINTS = 5000;

// 15 peaks of a doublet between 20 and 70 degrees, every parameter refined.
std::vector<float> fifteen_cwl_peaks(bool asymmetry) {
  // This is a reference to the global cwl_fit, so the whole setup outlives the call; the reset on
  // the next line clears what an earlier benchmark left there.
  Cwl_Fit_Data& f = cwl_fit;
  f = Cwl_Fit_Data{};
  f.Jobt = 1, f.Nbac = 2, f.Npeak = PEAKS;
  f.bg_pos(1) = 20.0f, f.bg_pos(2) = 70.0f;
  f.lambda_ratio = 1.544390f / 1.540598f;
  f.asymmetry_on = asymmetry;
  // These fill parameters 1 to 11, ahead of the peaks' own. The second and third are nonzero only
  // with the asymmetry on.
  const float globals[11] = {0.5f, asymmetry ? 0.02f : 0.0f, asymmetry ? 0.015f : 0.0f, 0.01f, -0.005f, 0.004f,
                             0.001f, 0.4f, 0.001f, 100.0f, 120.0f};
  for (int j = 1; j <= 11; ++j) at1(f.cwl_params.pv, j) = globals[j - 1];
  for (int k = 1; k <= PEAKS; ++k) {
    const int j = f.peak_index(k);
    // Peak 1 lies at 25.2 and peak 15 at 70.0, the upper end of the range. Only the first two of a
    // peak's four parameters are set here; the others keep their values from the reset.
    at1(f.cwl_params.pv, j) = 22.0f + 3.2f * static_cast<float>(k);
    at1(f.cwl_params.pv, j + 1) = 3000.0f;
  }
  // With 15 peaks this is 2 + 9 + 60 = 71 parameters.
  f.cwl_params.np = 2 + 9 + 4 * PEAKS;
  for (int j = 1; j <= f.cwl_params.np; ++j) at1(f.cwl_params.code, j) = 1;
  tlvr::powderprofiles_finger::init_prof_val();
  std::vector<float> a;
  // The model takes its parameters as a flat vector, with parameter j at a[j - 1].
  for (int j = 1; j <= f.cwl_params.np; ++j) a.push_back(f.value(j));
  return a;
}

void BM_SumPvPeaksWithDerivatives(benchmark::State& state) {
  const std::vector<float> a = fifteen_cwl_peaks(state.range(0) != 0);
  // One derivative for each parameter, so der must be as long as a.
  std::vector<float> der(a.size());
  float y = 0;
  for (auto _ : state) {
    for (int i = 1; i <= POINTS; ++i) {
      cw::sum_pv_peaks(i, 20.0f + 50.0f * static_cast<float>(i - 1) / POINTS, y, a, std::span<float>(der));
      benchmark::DoNotOptimize(y);
    }
  }
  // An item is one point, so the item rate gives the cost per point while the time covers a whole
  // 5000-point pass.
  state.SetItemsProcessed(state.iterations() * POINTS);
  state.SetLabel(state.range(0) != 0 ? "asymmetry on, 5000 points" : "asymmetry off, 5000 points");
}
BENCHMARK(BM_SumPvPeaksWithDerivatives)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TenCycleFitOfFifteenPeaks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Each fit needs a new start, as the parameters it works on live in cwl_fit. The vector a is a
    // copy, so the shift applied to the positions below does not reach the data computed from it.
    std::vector<float> a = fifteen_cwl_peaks(false);
    std::vector<float> x(POINTS), y(POINTS), w(POINTS), yc(POINTS);
    float v = 0;
    for (int i = 1; i <= POINTS; ++i) {
      at1(x, i) = 20.0f + 50.0f * static_cast<float>(i - 1) / POINTS;
      // The observed data are the model's own values, computed without derivatives, so the
      // unshifted parameters describe them exactly.
      cw::sum_pv_peaks(i, at1(x, i), v, a, std::nullopt);
      at1(y, i) = v;
      // The weight is 1/y, with y taken as at least 1 so that a value near zero cannot give a huge
      // or infinite weight: 100 gives 0.01, 0.2 gives 1.
      at1(w, i) = 1.0f / std::max(v, 1.0f);
    }
    // Start a little off.
    for (int k = 1; k <= PEAKS; ++k) at1(cwl_fit.cwl_params.pv, cwl_fit.peak_index(k)) += 0.01f;
    // Set after fifteen_cwl_peaks, which replaces the whole of cwl_fit, controls included.
    lsq::Fit_Controls_Type& c = cwl_fit.cwl_controls;
    c.icyc = 10;
    // The unit number must match the 99 passed to the fit, and the object must live until the fit
    // returns.
    tlvr::fortran_io::Unit_Redirect listing(99);  // the fit's listing, kept in memory
    state.ResumeTiming();
    float chi2 = 0;
    std::vector<std::string> lines;
    lsq::marquardt_fit_v1(
        [](int i, float xi, float& yi, std::span<const float> b, std::optional<std::span<float>> d) {
          cw::sum_pv_peaks(i, xi, yi, b, d);
        },
        x, y, w, yc, POINTS, c, cwl_fit.cwl_params, 99, chi2, &lines);
    benchmark::DoNotOptimize(chi2);
  }
}
BENCHMARK(BM_TenCycleFitOfFifteenPeaks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SumJorgensenVonDreelePeaks(benchmark::State& state) {
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.Nbac = 2, f.Npeak = PEAKS, f.d_to_tof = 10000.0f;
  f.bg_pos(1) = 10000.0f, f.bg_pos(2) = 30000.0f;
  const float globals[8] = {0.05f, 0.02f, 1.0f, 25.0f, 4.0f, 0.2f, 50.0f, 60.0f};
  for (int j = 1; j <= 8; ++j) at1(f.tof_params.pv, j) = globals[j - 1];
  for (int k = 1; k <= PEAKS; ++k) {
    const int j = f.peak_index(k);
    // Peaks run from 12200 to 29000, inside the sampled range of 10004 to 30000.
    at1(f.tof_params.pv, j) = 11000.0f + 1200.0f * static_cast<float>(k);
    at1(f.tof_params.pv, j + 1) = 20000.0f;
  }
  // The eight shared values and six for each of 15 peaks make 98.
  f.tof_params.np = 2 + 6 + 6 * PEAKS;
  for (int j = 1; j <= f.tof_params.np; ++j) at1(f.tof_params.code, j) = 1;
  std::vector<float> a;
  for (int j = 1; j <= f.tof_params.np; ++j) a.push_back(f.value(j));
  std::vector<float> der(a.size());
  float y = 0;
  for (auto _ : state) {
    for (int i = 1; i <= POINTS; ++i) {
      td::sum_jorgensen_vondreele_peaks(i, 10000.0f + 4.0f * static_cast<float>(i), y, a, std::span<float>(der));
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_SumJorgensenVonDreelePeaks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
