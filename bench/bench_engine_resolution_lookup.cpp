// The instrumental resolution of one reflection entry from a table of 400
// rows, as the reflection lists ask it once per entry: the engine's search
// from the first row, beside a bisection of the same table for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>  // upper_bound
#include <span>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;

constexpr int rows = te::Max_Resolution_Rows;

void fill_table() {
  te::Dimension_Limits = {1, 100, 1000, 10, 10};
  te::Deallocate_Engine_Arrays();
  te::Allocate_Engine_Arrays();
  te::Pattern_Slot(1).Res = 4;
  te::Resolution_Table_Type& r = te::Resolution_Table;
  tlvr::at1(r.IRF_NPTS, 1) = rows;
  for (int i = 1; i <= rows; ++i) {
    r.IRF_X(i, 1) = 0.4f * static_cast<float>(i);
    r.IRF_SIG(i, 1) = 0.1f + 0.001f * static_cast<float>(i);
    r.IRF_GAM(i, 1) = 0.05f + 0.0005f * static_cast<float>(i);
  }
}

// Arguments spread over the whole table.
std::vector<float> arguments() {
  std::vector<float> a;
  for (int k = 0; k < 1000; ++k) a.push_back(0.16f * static_cast<float>(k) + 0.3f);
  return a;
}

void BM_resolution_lookup_engine(benchmark::State& state) {
  fill_table();
  const std::vector<float> a = arguments();
  for (auto _ : state)
    for (const float s : a) {
      te::Set_Reflection_Resolution(1, 1, 1, s, 0.0f, 0.0f, 1.0f);
      benchmark::DoNotOptimize(te::Reflection_Arrays.GGI(1, 1));
    }
  state.SetItemsProcessed(static_cast<long>(state.iterations()) * static_cast<long>(a.size()));
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_resolution_lookup_engine);

// The same values found by bisection over the contiguous abscissa.
void BM_resolution_lookup_bisection(benchmark::State& state) {
  fill_table();
  const te::Resolution_Table_Type& r = te::Resolution_Table;
  const std::span<const float> x = r.IRF_X.slice(1).first(rows);
  const std::span<const float> sig = r.IRF_SIG.slice(1).first(rows);
  const std::span<const float> gam = r.IRF_GAM.slice(1).first(rows);
  const std::vector<float> a = arguments();
  for (auto _ : state)
    for (const float s : a) {
      float hg = 0.0f, hl = 0.0f;
      if (s < x.front()) {
        hg = sig.front(), hl = gam.front();
      } else if (s >= x.back()) {
        hg = sig.back(), hl = gam.back();
      } else {
        const std::size_t i = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), s) - x.begin()) - 1;
        const float w = (s - x[i]) / (x[i + 1] - x[i]);
        hg = sig[i] + (sig[i + 1] - sig[i]) * w;
        hl = gam[i] + (gam[i + 1] - gam[i]) * w;
      }
      te::Reflection_Arrays.GGI(1, 1) = hg * hg;
      te::Reflection_Arrays.CCI(1, 1) = hl;
      benchmark::DoNotOptimize(te::Reflection_Arrays.GGI(1, 1));
    }
  state.SetItemsProcessed(static_cast<long>(state.iterations()) * static_cast<long>(a.size()));
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_resolution_lookup_bisection);

}  // namespace
