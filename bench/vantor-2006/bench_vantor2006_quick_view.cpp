// The quick-view window's plot of a profile file of 20,000 points with its
// calculated and difference curves, 1,000 reflections of two phases and an
// excluded region, in the window's own size.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_vantor2006_profile.h"
#include "plot_state.h"
#include "quick_view.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"

namespace {

namespace gk = tlvr::gui_kit;
using namespace vantor2006;

constexpr int points = 20'000;
constexpr int reflections = 1'000;

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  vantor2006_bench::open_bench_window(800, 500);
  QuickViewPrf_Open();
  auto& s = QuickView_State;
  auto& p = s.pattern;
  auto& r = s.profile;
  vantor2006_bench::peaked_profile(p, r, points, 0.0072f, reflections, 140.0f);
  p.title = "Twenty thousand points";
  r.nexcl = 1;
  r.excl_min[0] = 140.0f;
  r.excl_max[0] = 150.0f;
  s.valid = {"bench.prf"};
  s.full = {p.x_min, p.x_max, p.y_min - 0.2f * (p.y_max - p.y_min), p.y_max};
}

void BM_QuickViewPlot(benchmark::State& state) {
  set_up();
  const auto& f = QuickView_State.full;
  for (auto _ : state) QuickViewPrf_Plot(f.xmin, f.xmax, f.ymin, f.ymax);
}
BENCHMARK(BM_QuickViewPlot)->Unit(benchmark::kMillisecond);

}  // namespace
