// The live plot of the windowed engine: one refresh of a pattern of 70,000
// points with 20,000 reflection marks, drawn off screen and copied into the
// plot window, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>  // setenv

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_gui_kit.h"
#include "tlvr_one_based.h"

namespace {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;

constexpr int points = 70000;
constexpr int reflections = 20000;

// A pattern of peaks on a background, two phases of reflections, in a plot
// window of 1000 x 700 pixels.
void set_up_plot() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gk::WInitialise();
  gk::WindowOpen(0, -1, -1, 1000, 800, 0, "Pradex Program");
  gk::WindowOpenChild(en::Plot_Window, 0, -1, -1, 1000, 700, "plot");
  en::Dimension_Limits.NPATT = 1;
  en::Dimension_Limits.MaxPOINT = points;
  en::Dimension_Limits.MaxREFLX = reflections;
  en::Dimension_Limits.MaxPARAM = 10;
  en::Dimension_Limits.MaxOVERL = 10;
  en::Allocate_Engine_Arrays();
  en::Reset_Engine_Data();
  tlvr::at1(en::Measured_Patterns, 1).NPTS = points;
  for (int i = 1; i <= points; ++i) {
    const float x = 5.0f + 0.002f * static_cast<float>(i);
    const float peak = 1000.0f * std::exp(-std::pow(std::fmod(x, 1.3f) - 0.65f, 2.0f) / 0.001f);
    en::Pattern_Points.TXV(i, 1) = x;
    en::Pattern_Points.Y(i, 1) = 100.0f + peak;
    en::Pattern_Points.YC(i, 1) = 0.97f * peak;
    en::Pattern_Points.BK(i, 1) = 100.0f;
  }
  en::Pattern_Slot(1).Plot_Range = {5.0f, 145.0f};
  en::Run_Flags.Nph = 2;
  for (int r = 1; r <= reflections; ++r) {
    en::Reflection_Arrays.IREFS(r, 1) = en::Pack_Reflection_Code(r % 2 + 1, 1, {r % 100, 1, 0}).value_or(0);
    en::Reflection_Arrays.REFS(r, 2, 1) = 5.0f + 0.007f * static_cast<float>(r);
  }
  en::Phase_Reflection_Count(1, 1) = reflections / 2;
  en::Phase_Reflection_Count(2, 1) = reflections / 2;
  en::Refinement_Control.Current_Cycle = 1;
  en::Refresh_Live_Plot(0);
}

void BM_LivePlotRefresh(benchmark::State& state) {
  static const bool ready = (set_up_plot(), true);
  benchmark::DoNotOptimize(ready);
  for (auto _ : state) {
    en::Refresh_Live_Plot(1);
    benchmark::DoNotOptimize(en::Live_Plot_Bitmap);
  }
}
BENCHMARK(BM_LivePlotRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
