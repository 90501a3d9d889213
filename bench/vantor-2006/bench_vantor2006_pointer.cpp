// One pointer move over the plot of a profile file of 20,000 reflections
// (one phase, 20,000 points) in live mode: the search of the reflections
// under the pointer and, when the set changes, the plot put back with the
// red marks and the label box; and a move whose set stays (the search
// alone).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "plot_state.h"
#include "plot_pointer.h"
#include "preferences.h"
#include "profile_list.h"
#include "profile_record.h"
#include "main_window.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"

namespace {

namespace gk = tlvr::gui_kit;
using namespace vantor2006;

constexpr int points = 20'000;
constexpr int reflections = 20'000;

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  vantor2006_bench::open_bench_window(1600, 1000);
  nperfiles = 1;
  auto& p = Profile_Pattern(1);
  p.npoints = points;
  p.x.resize(points);
  p.y.resize(points);
  p.calc.resize(points);
  for (int i = 0; i < points; ++i) {
    const auto x = 5.0f + 0.0075f * static_cast<float>(i);
    p.x[static_cast<std::size_t>(i)] = x;
    p.y[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i % 50);
    p.calc[static_cast<std::size_t>(i)] = 102.0f + static_cast<float>(i % 50);
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = 100.0f;
  p.y_max = 151.0f;
  p.scattering_variable = "2theta";
  auto& r = Profile_Record(1);
  r.kind = "PRF";
  r.nphases = 1;
  r.nref = reflections;
  r.refl_pos.emplace(reflections);
  r.refl_phase.emplace(reflections, 1);
  r.refl_label.emplace(reflections);
  for (int k = 0; k < reflections; ++k) {
    (*r.refl_pos)[static_cast<std::size_t>(k)] = 5.0f + 150.0f * static_cast<float>(k) / reflections;
    (*r.refl_label)[static_cast<std::size_t>(k)] = reflection_label({k % 20, (k / 20) % 20, k / 400}, 1);
  }
  Plot_ReMake();
  Plot_Preferences.refl_live_mode = true;
}

// A move message at data x in the middle of the tick row.
void move_to(float x) {
  const auto& s = Plot_State;
  float gx = 0, gy = 0;
  Data_To_Plot(x, s.DiffBase + 0.5f * (s.TickUpper[0] + s.TickLower[0]), gx, gy);
  gk::Win_Message m;
  m.gx = gx;
  m.gy = gy;
  ihand_winroot(gk::MouseMove, m);
}

void BM_PointerMove_NewReflectionSet(benchmark::State& state) {
  set_up();
  bool left = false;
  for (auto _ : state) {
    move_to(left ? 60.0f : 90.0f);  // 28 reflections under the pointer, another set each time
    left = !left;
  }
}
BENCHMARK(BM_PointerMove_NewReflectionSet)->Unit(benchmark::kMillisecond);

void BM_PointerMove_SameReflectionSet(benchmark::State& state) {
  set_up();
  move_to(60.0f);
  for (auto _ : state) move_to(60.0f);
}
BENCHMARK(BM_PointerMove_SameReflectionSet)->Unit(benchmark::kMicrosecond);

}  // namespace
