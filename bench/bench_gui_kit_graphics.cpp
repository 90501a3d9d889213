// Replaying a display list of 100,000 line segments onto a 1,600 x 1,200
// picture, and the level lines of a 500 x 500 grid at ten levels, headless.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>  // setenv
#include <vector>

#include "tlvr_gui_kit.h"

namespace gk = tlvr::gui_kit;

namespace {

// The static flag starts the kit once per process, whichever benchmark runs first or is repeated.
void start_kit() {
  static bool started = false;
  if (!started) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gk::WInitialise();
    started = true;
  }
}

void BM_ReplayHundredThousandSegments(benchmark::State& state) {
  start_kit();
  int source = 0, sink = 0;
  gk::WBitmapCreate(source, 1600, 1200);
  gk::WBitmapCreate(sink, 1600, 1200);
  // Drawing goes to the selected bitmap, so the segments are recorded in source, once and outside
  // the timed loop.
  gk::IGrSelect(gk::DrawBitmap, source);
  gk::IGrColourRGB(gk::IRGB(0, 0, 128));
  for (int i = 0; i < 100000; ++i) {
    float t = static_cast<float>(i) / 100000.0f;
    gk::IGrJoin(t, 0.5f + 0.4f * std::sin(40.0f * t), t + 0.01f, 0.5f + 0.4f * std::cos(37.0f * t));
  }
  // Without this switch the timed put would draw source onto itself.
  gk::IGrSelect(gk::DrawBitmap, sink);
  for (auto _ : state) gk::WBitmapPut(source, 0, 0);  // renders the source's list into a picture
  gk::WBitmapDestroy(source);
  gk::WBitmapDestroy(sink);
}
BENCHMARK(BM_ReplayHundredThousandSegments)->Unit(benchmark::kMillisecond);

void BM_ContourLinesOf500By500Grid(benchmark::State& state) {
  const int n = 500;
  std::vector<float> z;
  z.reserve(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Maps indices 0 to 499 onto -3 to 3. As i runs fastest, z is stored row by row in x.
      double x = 6.0 * i / (n - 1) - 3.0, y = 6.0 * j / (n - 1) - 3.0;
      z.push_back(static_cast<float>(std::sin(x * y) + 0.1 * x * x));
    }
  for (auto _ : state) {
    std::size_t segments = 0;
    // The levels run from -0.8 to 1.0 in steps of 0.2, all within the range of the surface.
    // Summing the sizes keeps every result in use.
    for (int k = 1; k <= 10; ++k) segments += gk::contour_segments(z, n, n, -1.0f + 0.2f * k).size();
    benchmark::DoNotOptimize(segments);
  }
}
BENCHMARK(BM_ContourLinesOf500By500Grid)->Unit(benchmark::kMillisecond);

}  // namespace
