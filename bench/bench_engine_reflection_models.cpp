// The per-reflection models of a cycle: the March-Dollase-Wright texture
// factor with five directions in m-3m over 10,000 reflections, and the
// harmonic strain and size terms of one reflection.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
namespace cm = tlvr::crystal_metrics;
using tlvr::at1;

// Sizes the allocated arrays, the index list and the item count alike, so the one-based r of the
// loops stays within the engine's arrays.
constexpr int reflections = 10000;

// A cubic phase of a = 8 in pattern 1 with the metric coefficients.
cm::Mat3<float> cubic_phase() {
  // The arrays of another bench run before this one in the process are
  // released first: arrays are allocated once.
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, reflections, 50, 8};
  te::Allocate_Engine_Arrays();
  for (int k = 1; k <= 3; ++k) {
    te::Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = 8.0f;
    te::Profile_Parameters.Phase_Pattern_Cell(1, k + 3, 1) = 90.0f;
  }
  // The cell is held in two places, the profile parameters and Phase_Cell, and both must describe
  // the same a = 8.
  cm::set_crystal_cell({8.0f, 8.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, at1(te::Phase_Cell, 1));
  cm::Mat3<float> m{};
  // The reciprocal metric of a cubic cell is 1/a^2 on the diagonal, so the (h^2 + k^2 + l^2) / 64
  // of the loops below agrees with it.
  for (int k = 0; k < 3; ++k) m[k][k] = 1.0f / 64.0f;
  return m;
}

// Indices of the reflections, spread over directions and lengths.
std::vector<std::array<float, 3>> reflection_indices() {
  std::vector<std::array<float, 3>> h;
  h.reserve(reflections);
  // The three indices run through -6..6, -5..5 and 1..9, repeating after 13 x 11 x 9 = 1287
  // entries. The third is at least 1, so (0, 0, 0) never occurs and q is never zero. For i = 200
  // the entry is (-1, -1, 2).
  for (int i = 0; i < reflections; ++i)
    h.push_back({static_cast<float>(i % 13 - 6), static_cast<float>((i / 13) % 11 - 5),
                 static_cast<float>((i / 143) % 9 + 1)});
  return h;
}

void BM_texture_march_dollase_wright_m3m(benchmark::State& state) {
  const cm::Mat3<float> metric = cubic_phase();
  tlvr::crystallographic_symmetry::set_spacegroup("P m -3 m", at1(te::Phase_Space_Group, 1));
  te::Pattern_Slot(1).Nor = 3;
  te::Pattern_Slot(1).Lambda = {1.0f, 1.0f};
  te::Phase_Pattern_Flags_Type& pp = te::Phase_Pattern(1, 1);
  pp.N_Pref_Axes = 5;
  pp.N_Int_steps = 20;
  const std::array<std::array<float, 3>, 5> axes = {{{0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {1, 2, 0}, {1, 2, 3}}};
  for (int i = 1; i <= 5; ++i) {
    const auto& a = axes[static_cast<std::size_t>(i - 1)];
    // The fourth value is the squared length of the axis in the same reciprocal metric, 14/64 =
    // 0.21875 for (1, 2, 3), and must follow the cell if that changes.
    at1(pp.Pref_Axis, i) = {a[0], a[1], a[2], (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) / 64.0f};
    // Each axis takes two neighbouring slots, 85 and 86 for the first up to 93 and 94 for the
    // fifth. The second values of the five add up to 1.
    te::Profile_Parameters.Profile_Value(1, 83 + 2 * i, 1) = 0.8f + 0.05f * static_cast<float>(i);
    te::Profile_Parameters.Profile_Value(1, 84 + 2 * i, 1) = 0.2f;
  }
  const std::vector<std::array<float, 3>> h = reflection_indices();
  for (auto _ : state) {
    for (int r = 1; r <= reflections; ++r) {
      const std::array<float, 3>& x = h[static_cast<std::size_t>(r - 1)];
      // This is 1/d^2, and q / 4 is (sin theta / lambda)^2. The largest case, (-6, -5, 9), gives
      // 142/64 = 2.22 and q / 4 = 0.55, below 1, so at wavelength 1 every reflection has a real
      // Bragg angle.
      const float q = (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 64.0f;
      // Set again for each reflection, so that no call starts from the intensity left by the one
      // before.
      float intensity = 1.0f;
      te::Preferred_Orientation(1, 1, r, 1, q, q / 4.0f, x, metric, q / 4.0f, intensity, 0);
      benchmark::DoNotOptimize(intensity);
    }
  }
  state.SetItemsProcessed(state.iterations() * reflections);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_texture_march_dollase_wright_m3m)->Unit(benchmark::kMillisecond);

void BM_harmonic_strain_and_size(benchmark::State& state) {
  const cm::Mat3<float> metric = cubic_phase();
  te::Phase_Flags_Type& f = at1(te::Phase_Flags, 1);
  f.Str = 4;
  f.Strain_Model = 14;
  f.Size_Model = 17;
  for (int slot = 18; slot <= 22; ++slot) te::Profile_Parameters.Profile_Value(1, slot, 1) = 0.1f;
  for (int slot = 51; slot <= 56; ++slot) te::Profile_Parameters.Profile_Value(1, slot, 1) = 0.2f;
  const std::vector<std::array<float, 3>> h = reflection_indices();
  // Kept outside the loops and handed to every call, so that their initialisation is not timed.
  te::Model_Derivatives strain{}, size{};
  for (auto _ : state) {
    for (int r = 1; r <= reflections; ++r) {
      const std::array<float, 3>& x = h[static_cast<std::size_t>(r - 1)];
      const float q = (x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 64.0f;
      float w = 0.0f, b = 0.0f;
      te::STRAIN(1, r, x[0], x[1], x[2], 1, w, q, metric, &strain);
      te::Hkl_Condition_Broadening(1, r, 1, x[0], x[1], x[2], 1, b, q, metric, &size);
      benchmark::DoNotOptimize(w);
      benchmark::DoNotOptimize(b);
    }
  }
  // One item is one reflection through both models, so the rate covers the strain and the size
  // call together.
  state.SetItemsProcessed(state.iterations() * reflections);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_harmonic_strain_and_size)->Unit(benchmark::kMicrosecond);

}  // namespace
