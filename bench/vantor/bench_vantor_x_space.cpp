// The plotting program's x-space conversions, timed: 2theta to d and back on
// 20 plotted patterns of 100,000 points each, in points converted a second,
// with the allocations made during the conversions counted (there are none:
// the conversions run in place).
#include <benchmark/benchmark.h>

// The counting operator new below hands out malloc'ed blocks that its delete
// frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "x_space.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace vantor;

constexpr int PATTERNS = 20;
constexpr int POINTS = 100000;

void prepare() {
  vp = Vantor_Params{};
  vp.MaxCourbes = PATTERNS + 1;
  vp.MaxPoints = POINTS;
  vp.X.allocate(POINTS, PATTERNS + 1);
  vp.nombre_de_points.allocate(PATTERNS + 1);
  vp.trace_pattern.allocate(PATTERNS + 1);
  vp.longueur_d_onde.allocate(PATTERNS + 1);
  vp.p1.allocate(PATTERNS + 1);
  vp.ALOW.allocate(10);
  vp.AHIGH.allocate(10);
  for (int p = 1; p <= PATTERNS; ++p) {
    for (int i = 1; i <= POINTS; ++i) vp.X(i, p) = 5.0f + 150.0f * static_cast<float>(i) / POINTS;
    vp.nombre_de_points(p) = POINTS;
    vp.trace_pattern(p) = true;
    vp.longueur_d_onde(p) = 1.5406f;
  }
  vp.Npat = vp.nb_pattern_to_plot = PATTERNS;
  vp.zoom_Xmin = 5.0f;
  vp.zoom_Xmax = 155.0f;
}

void BM_TwoThetaToDAndBack(benchmark::State& state) {
  // The kit's loop names the program's command routine: it is linked in.
  static bool (*volatile command_routine)(int&, int&, int&, int&) = &rw_control;
  benchmark::DoNotOptimize(command_routine);
  prepare();
  const long before = allocations;
  for (auto _ : state) {
    passage_2theta_d();
    passage_d_2theta();
  }
  state.counters["allocations"] = static_cast<double>(allocations - before);
  state.SetItemsProcessed(state.iterations() * 2 * PATTERNS * static_cast<long>(POINTS));
}
BENCHMARK(BM_TwoThetaToDAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
