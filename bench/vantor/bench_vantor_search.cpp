// The plotting program's automatic search, timed on a pattern of 100,000
// points holding 200 Gaussian peaks on a sloping background: the whole peak
// search (resampling, derivatives, background points, peaks and shoulders,
// checks, result files and pattern, fit start values) and the background
// search alone, and the peak search on abscissae falling with the index as d
// spacings do, in points searched a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "store_setup.h"
#include "start_up.h"
#include "peak_search.h"
#include "settings_reader.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "vantor_params.h"

namespace {

namespace fs = std::filesystem;
namespace drv = tlvr::gui_kit::driver;
using namespace vantor;

constexpr int POINTS = 100000;
constexpr int PEAKS = 200;

const fs::path directory = fs::temp_directory_path() / "vantor search bench";

void prepare() {
  fs::create_directories(directory);
  fs::current_path(directory);
  std::ofstream(directory / "vantor.set") << "[DIMENSIONS OF ARRAYS]\n 4\n " << POINTS + 1 << "\n 100\n";
  setenv("VANTOR", directory.string().c_str(), 1);
  vp = Vantor_Params{};
  read_dimensions();
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  bool report = false;
  read_vantor_set(report);
  definition_couleurs();
  vp.run_Vantor_by_command_line = true;
  rw_main();
  // 10 to 150 degrees; a peak of FWHM 0.1 every 0.7 degrees.
  for (int i = 1; i <= POINTS; ++i) {
    const double x = 10.0 + 140.0 * (i - 1) / (POINTS - 1);
    const double nearest = 10.35 + 0.7 * std::floor((x - 10.0) / 0.7);
    const double s = 0.1 / 2.3548;
    vp.X(i, 1) = static_cast<float>(x);
    vp.Y(i, 1) = static_cast<float>(200.0 - 0.5 * x + 1000.0 * std::exp(-0.5 * (x - nearest) * (x - nearest) / (s * s)));
  }
  vp.nombre_de_points(1) = POINTS;
  vp.trace_pattern(1) = true;
  vp.data_file(1) = {1, (directory / "bench.xy").string(), "bench.xy", directory.string()};
  vp.Npat = vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
  vp.borne_inf_x = 10.0f;
  vp.borne_sup_x = 150.0f;
  vp.nb_iter = 3;
  for (const char* title : {"Vantor message: Automatic peaks search results:", "Vantor Warning !",
                            "Vantor message: Automatic peaks search procedure:"})
    drv::answer_button(title, 1, true);
}

void BM_AutomaticSearch(benchmark::State& state) {
  drv::start();
  prepare();
  const bool peaks = state.range(0) >= 1;
  if (state.range(0) == 2) {
    // The same pattern stored as d spacings are, falling with the index.
    for (int i = 1; i <= POINTS; ++i) vp.X(i, 1) = 160.0f - vp.X(i, 1);
    vp.X_space = 3;
  }
  int found = 0;
  for (auto _ : state) {
    vp.Npat = 1;
    vp.peak_search = peaks;
    vp.auto_peak_search = peaks;
    vp.background_search = !peaks;
    automatic_search();
    found = vp.nombre_de_points(vp.Npat);
  }
  if (vp.Npat != 2) state.SkipWithError("the search appended no pattern");
  state.counters["found"] = found;
  state.SetItemsProcessed(state.iterations() * POINTS);
  drv::stop();
}
// 1: peak mode (200 peaks found), 0: background mode, 2: peak mode on
// abscissae falling with the index (d spacing), sorted first.
BENCHMARK(BM_AutomaticSearch)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  tlvr::gui_kit::WInitialise(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(directory);
  return 0;
}
