// One slider message of the HKL generator: the reflections of a large
// orthorhombic cell (about 5,000 unique ones between 5 and 150 degrees)
// generated for the slider's new cell, and the plot of a 20,000-point
// profile repainted with their marks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "plot_state.h"
#include "hkl_generator.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "bench_vantor2006_window.h"
#include "tlvr_gui_kit.h"

namespace {

namespace gk = tlvr::gui_kit;
using namespace vantor2006;

constexpr int points = 20'000;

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
  for (int i = 0; i < points; ++i) {
    const auto x = 5.0f + 145.0f * static_cast<float>(i) / (points - 1);
    p.x[static_cast<std::size_t>(i)] = x;
    p.y[static_cast<std::size_t>(i)] = 100.0f + 900.0f * std::exp(-std::pow(std::fmod(x, 2.0f) - 1.0f, 2.0f) / 0.002f);
  }
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  p.y_min = 100.0f;
  p.y_max = 1000.0f;
  p.scattering_variable = "2theta";
  p.conversion[0] = 1.5406f;
  Profile_Record(1).kind = "DATA";
  Plot_State.PresentXspace = "2theta";
  Plot_ReMake();
  Plot_State.WinXmin = 5.0f;
  Plot_State.WinXmax = 150.0f;
  // The tool window open on the cell, then started.
  HKLGen_State.symbol = "P m m m";
  HKLGen_State.crystal_system = "Orthorhombic";
  HKLGen_State.cell = {15.0f, 17.0f, 20.0f, 90.0f, 90.0f, 90.0f};
  HKLGen_Open_Window();
  gk::Win_Message start;
  start.win = dialog_hkl_generator;
  start.value1 = button_hkl_start;
  HKLGen_Handler(gk::PushButton, start);
}

void BM_HKLGen_SliderMessage(benchmark::State& state) {
  set_up();
  gk::Win_Message moved;
  moved.win = dialog_hkl_generator;
  moved.value1 = moved.value2 = slider_hkl_cell[0];
  int position = 0;
  for (auto _ : state) {
    position = position == 1 ? -1 : 1;
    gk::WDialogSelect(dialog_hkl_generator);
    gk::WDialogPutTrackbar(slider_hkl_cell[0], position);
    HKLGen_Handler(gk::FieldChanged, moved);
  }
  state.counters["reflections"] = static_cast<double>(Peak_Lists.ngen_refl);
}
BENCHMARK(BM_HKLGen_SliderMessage)->Unit(benchmark::kMillisecond);

}  // namespace
