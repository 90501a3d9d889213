// The raw-data readers of the plotting program, timed through the loader: an
// .xrdml scan of 100,000 intensities on one line, a free-format (INSTRM = 0)
// file of 100,000 points and a .uxd multiscan of 50 scans.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jzx_def.h"
#include "jzx_file.h"
#include "jzx_set.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor;

// The kit calls the program's dispatcher by name: held here, it is linked in.
bool (*volatile dispatcher)(int&, int&, int&, int&) = &rw_control;

const fs::path directory = fs::temp_directory_path() / "vantor readers bench";

// A store of 60 patterns of 100,001 points, without a window.
void prepare() {
  fs::create_directories(directory);
  fs::current_path(directory);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // read_dimensions() runs.
  std::ofstream(directory / "vantor.set") << "[DIMENSIONS OF ARRAYS]\n 60\n 100001\n 100\n";
  setenv("VANTOR", directory.string().c_str(), 1);
  // Each benchmark starts from default parameters, so nothing set by the one before carries over.
  vp = Vantor_Params{};
  read_dimensions();
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  bool report = false;
  read_vantor_set(report);
  definition_couleurs();
  vp.run_Vantor_by_command_line = true;
}

void load_repeatedly(benchmark::State& state, const std::string& name, const std::string& text, int format,
                     long items) {
  tlvr::gui_kit::driver::start();
  prepare();
  const fs::path file = directory / name;
  // Written once, before the timed loop; the temporary stream closes the file here, so the first
  // load finds it whole.
  std::ofstream(file, std::ios::binary) << text;
  for (auto _ : state) {
    // Both counts go back to zero so that every iteration loads from the same starting state.
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.current_file_name = file.string();
    vp.Num_file_format = format;
    lecture_fichier();
    // A load that fails is reported as an error, so its short time cannot pass for a result.
    if (!vp.Lecture_ok) state.SkipWithError("the file did not load");
  }
  state.SetItemsProcessed(state.iterations() * items);
  tlvr::gui_kit::driver::stop();
}

void BM_XrdmlScanOnOneLine(benchmark::State& state) {
  std::string counts;
  // The counts run from 100 to 1076 and start again at i = 977, which mixes numbers of three and
  // four digits.
  for (int i = 0; i < 100000; ++i) counts += " " + std::to_string(100 + i % 977);
  const std::string text = "<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
                           "<startPosition>10.0</startPosition>\n<endPosition>110.0</endPosition>\n"
                           "<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n"
                           "<intensities unit=\"counts\">" + counts + "</intensities>\n</xrdMeasurements>\n";
  load_repeatedly(state, "scan.xrdml", text, 13, 100000);
}
BENCHMARK(BM_XrdmlScanOnOneLine)->Unit(benchmark::kMillisecond);

void BM_FreeFormatFile(benchmark::State& state) {
  // Start, step and end agree with the point count: 10.0 + 99,999 x 0.001 = 109.999.
  std::string text = "10.0 0.001 109.999 a title\n";
  // Ten values a line make 10,000 lines.
  for (int i = 1; i <= 100000; ++i) text += std::to_string(100 + i % 977) + (i % 10 == 0 ? "\n" : " ");
  load_repeatedly(state, "scan.dat", text, 2, 100000);
}
BENCHMARK(BM_FreeFormatFile)->Unit(benchmark::kMillisecond);

void BM_UxdMultiscan(benchmark::State& state) {
  std::string text = "_SAMPLE= bench\n";
  for (int s = 0; s < 50; ++s) {
    text += "; scan\n_START=" + std::to_string(10 + s) + "\n_STEPSIZE=0.01\n_STEPTIME=1\n_COUNTS\n";
    // Eight values a line make 250 full lines a scan; 50 scans of 2,000 points give the 100,000
    // items reported.
    for (int i = 1; i <= 2000; ++i) text += std::to_string(100 + i % 97) + (i % 8 == 0 ? "\n" : " ");
    text += "\n";
  }
  load_repeatedly(state, "multi.uxd", text, 56, 100000);
}
BENCHMARK(BM_UxdMultiscan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  tlvr::gui_kit::WInitialise(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // prepare() made the bench directory the current one, so the process leaves it before it is
  // removed.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(directory);
  return 0;
}
