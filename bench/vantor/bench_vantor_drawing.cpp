// The plotting program's redraw and loading, timed: one and ten patterns of
// 100,000 points drawn to the window's recorded drawing and replayed into a
// 1,600 by 1,200 image, a 50,000-point file loaded and drawn and its plot
// drawn again, a 100,000-line three-column file loaded, ten
// patterns switched between the four Y scales, and the labels of 5,000
// reflections placed over a 100,000-point pattern; and the raw-data readers:
// an .xrdml scan of 100,000 intensities on one line, a free-format file of
// 100,000 points and a 50-scan .uxd multiscan; the line handling of every
// reader (tabs turned into blanks on a line of many tabs, and a column file
// whose leading comment line is such a line); and the PostScript, HP-GL and
// XY exports of a plot of ten patterns of 100,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "store_setup.h"
#include "pattern_loader.h"
#include "pattern_writers.h"
#include "hpgl_export.h"
#include "start_up.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "postscript_export.h"
#include "y_scales.h"
#include "settings_reader.h"
#include "small_routines.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "vantor_params.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor;

const fs::path directory = fs::temp_directory_path() / "vantor bench";

// The store for `patterns` patterns of `points` points (and `reflections`
// reflections) and the main window.
void prepare(int patterns, int points, int reflections = 100) {
  fs::create_directories(directory);
  fs::current_path(directory);
  std::ofstream(directory / "vantor.set") << "[DIMENSIONS OF ARRAYS]\n " << patterns << "\n " << points + 1
                                          << "\n " << reflections << "\n";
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
  for (int p = 1; p <= patterns; ++p) {
    for (int i = 1; i <= points; ++i) {
      const float x = 10.0f + 70.0f * static_cast<float>(i) / static_cast<float>(points);
      vp.X(i, p) = x;
      vp.Y(i, p) = 100.0f + 1000.0f * static_cast<float>(p) + 5000.0f * std::exp(-0.5f * (x - 45.0f) * (x - 45.0f));
    }
    vp.nombre_de_points(p) = points;
  }
  vp.Npat = vp.nb_pattern_to_plot = patterns;
  vp.Lecture_ok = true;
}

// The file loaded through the loader as the only pattern.
void load_once(benchmark::State& state, const fs::path& file, int format) {
  vp.Npat = vp.nb_pattern_to_plot = 0;
  vp.current_file_name = file.string();
  vp.Num_file_format = format;
  lecture_fichier();
  if (!vp.Lecture_ok) state.SkipWithError("the file did not load");
}

void BM_DessinToTheRecordedDrawing(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(static_cast<int>(state.range(0)), 100000);
  for (auto _ : state) dessin();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 100000);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_DessinToTheRecordedDrawing)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_DessinReplayedIntoALargeImage(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(static_cast<int>(state.range(0)), 100000);
  const int core = tlvr::realwin::kit_window(menu_module().fenetre_principale);
  tlvr::gui_kit::driver::resize_window(core, 1600, 1200);
  dessin();
  const std::string png = (directory / "replay.png").string();
  for (auto _ : state) tlvr::gui_kit::driver::render_canvas_png(core, png);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_DessinReplayedIntoALargeImage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Ten patterns of 100,000 points taken through the four Y scales (each change
// undoes the scale in force first, then sets the limits again).
void BM_SwitchingTheFourYScales(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(10, 100000);
  get_ymin_ymax();
  vp.X_space = 2;
  for (auto _ : state) {
    sqrt_y_scale("no_plot ");
    log_y_scale("no_plot ");
    y_q2_scale("no_plot ");
    linear_y_scale("no_plot ");
  }
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_SwitchingTheFourYScales)->Unit(benchmark::kMillisecond);

// The labels of 5,000 reflections over a pattern of 100,000 points: each
// label's height is searched in pattern 1 (by bisection while its X
// increases, argument 1; point by point when one pair of points is out of
// order, argument 0) and written into the recorded drawing.
void BM_ReflectionLabels(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  constexpr int reflections = 5000;
  prepare(2, 100000, reflections);
  vp.Npat = vp.nb_pattern_to_plot = 1;
  for (int k = 1; k <= reflections; ++k) {
    vp.X(k, 2) = 10.5f + 69.0f * static_cast<float>(k) / static_cast<float>(reflections);
    vp.H_ref(k).hkl = "(" + std::to_string(k % 7) + " " + std::to_string(k % 5) + " " + std::to_string(k % 3) + ")";
  }
  vp.nombre_de_points(2) = reflections;
  vp.reflexion_file = true;
  vp.indices_hkl.write = true;
  if (state.range(0) == 0) std::swap(vp.X(10, 1), vp.X(11, 1));
  dessin();
  const int window = menu_module().fenetre_principale;
  for (auto _ : state) {
    tlvr::realwin::Paint ups;
    tlvr::realwin::start_autopaint(window, ups);
    display_reflexion_text(ups);
    tlvr::realwin::end_autopaint(ups);
  }
  state.SetItemsProcessed(state.iterations() * reflections);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_ReflectionLabels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadingAThreeColumnFile(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(15, 100001);
  const fs::path file = directory / "large.xy";
  {
    std::ofstream out(file);
    for (int i = 0; i < 100000; ++i) out << 10.0 + 0.0007 * i << " " << 100 + i % 977 << " " << 10.5 << "\n";
  }
  for (auto _ : state) {
    load_once(state, file, 1);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_LoadingAThreeColumnFile)->Unit(benchmark::kMillisecond);

// A measured pattern of 50,000 points as users open it: the two-column file
// loaded and its plot drawn (the first draw, goal 0.3 s), and the same plot
// drawn again (a redraw, as after a zoom or a new size; goal 0.05 s).
fs::path fifty_thousand_points() {
  const fs::path file = directory / "fifty.xy";
  std::ofstream out(file);
  for (int i = 0; i < 50000; ++i)
    out << 5.0 + 0.002 * i << " " << 200 + (i % 977) + (i % 5000 == 2500 ? 40000 : 0) << "\n";
  return file;
}

void BM_LoadAndFirstDrawOf50000Points(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(15, 50001);
  const fs::path file = fifty_thousand_points();
  for (auto _ : state) {
    load_once(state, file, 1);
    dessin();
  }
  state.SetItemsProcessed(state.iterations() * 50000);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_LoadAndFirstDrawOf50000Points)->Unit(benchmark::kMillisecond);

void BM_RedrawOf50000Points(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare(15, 50001);
  load_once(state, fifty_thousand_points(), 1);
  dessin();
  for (auto _ : state) dessin();
  state.SetItemsProcessed(state.iterations() * 50000);
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_RedrawOf50000Points)->Unit(benchmark::kMillisecond);

// A file loaded again and again through the loader as the only pattern.
void load_repeatedly(benchmark::State& state, const std::string& name, const std::string& text, int format,
                     long items) {
  tlvr::gui_kit::driver::start();
  prepare(60, 100001);
  const fs::path file = directory / name;
  std::ofstream(file, std::ios::binary) << text;
  for (auto _ : state) {
    load_once(state, file, format);
  }
  state.SetItemsProcessed(state.iterations() * items);
  tlvr::gui_kit::driver::stop();
}

void BM_XrdmlScanOnOneLine(benchmark::State& state) {
  std::string counts;
  for (int i = 0; i < 100000; ++i) counts += " " + std::to_string(100 + i % 977);
  const std::string text = "<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
                           "<startPosition>10.0</startPosition>\n<endPosition>110.0</endPosition>\n"
                           "<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n"
                           "<intensities unit=\"counts\">" + counts + "</intensities>\n</xrdMeasurements>\n";
  load_repeatedly(state, "scan.xrdml", text, 13, 100000);
}
BENCHMARK(BM_XrdmlScanOnOneLine)->Unit(benchmark::kMillisecond);

void BM_FreeFormatFile(benchmark::State& state) {
  std::string text = "10.0 0.001 109.999 a title\n";
  for (int i = 1; i <= 100000; ++i) text += std::to_string(100 + i % 977) + (i % 10 == 0 ? "\n" : " ");
  load_repeatedly(state, "scan.dat", text, 2, 100000);
}
BENCHMARK(BM_FreeFormatFile)->Unit(benchmark::kMillisecond);

void BM_UxdMultiscan(benchmark::State& state) {
  std::string text = "_SAMPLE= bench\n";
  for (int s = 0; s < 50; ++s) {
    text += "; scan\n_START=" + std::to_string(10 + s) + "\n_STEPSIZE=0.01\n_STEPTIME=1\n_COUNTS\n";
    for (int i = 1; i <= 2000; ++i) text += std::to_string(100 + i % 97) + (i % 8 == 0 ? "\n" : " ");
    text += "\n";
  }
  load_repeatedly(state, "multi.uxd", text, 56, 100000);
}
BENCHMARK(BM_UxdMultiscan)->Unit(benchmark::kMillisecond);

// Tabs turned into blanks on one line of `range(0)` tabs between numbers:
// the time grows as the line, not as its square.
void BM_TabsOfALineTurnedIntoBlanks(benchmark::State& state) {
  const auto tabs = static_cast<std::size_t>(state.range(0));
  std::string line;
  for (std::size_t k = 0; k < tabs; ++k) line += k % 4 == 0 ? "1.5\t" : "\t";
  for (auto _ : state) {
    std::string text = line;
    replace_car(text, "\t", " ");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(tabs));
}
BENCHMARK(BM_TabsOfALineTurnedIntoBlanks)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A column file whose first line, a comment line for the loader, is
// `range(0)` tabs, before 1,000 points.
void BM_ColumnFileAfterALineOfTabs(benchmark::State& state) {
  std::string text(static_cast<std::size_t>(state.range(0)), '\t');
  text += "\n";
  for (int i = 0; i < 1000; ++i) text += std::to_string(10.0 + 0.01 * i) + " " + std::to_string(100 + i % 97) + "\n";
  load_repeatedly(state, "tabs.xy", text, 1, 1000);
}
BENCHMARK(BM_ColumnFileAfterALineOfTabs)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The exports of a plot of ten patterns of 100,000 points, each written to
// the disk: the PostScript file (landscape; a line and a circle at every
// point), the HP-GL file (the same) and the XY file of the pattern on screen.
void prepare_exports() {
  prepare(10, 100000);
  for (int p = 1; p <= 10; ++p) vp.set_pattern(p) = Pattern_Features_Type{255 * p, 4, 1.5f, 1, 2};
  vp.legend_filename.write = true;
  dessin();
  vp.current_file_name = (directory / "bench.dat").string();
  vp.num_file_on_screen = 1;
  vp.Theta_ini = 10.0f;  // the limits of the batch XY export: the whole pattern
  vp.Theta_fin = 80.0f;
}

void BM_PostScriptExport(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare_exports();
  vp.orientation_paysage = true;
  for (auto _ : state)
    if (!create_postscript_file("CMD")) state.SkipWithError("the PostScript file was not written");
  state.SetItemsProcessed(state.iterations() * 10 * 100000);
  state.counters["bytes"] = static_cast<double>(fs::file_size(directory / "bench.EPS"));
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_PostScriptExport)->Unit(benchmark::kMillisecond);

void BM_HpglExport(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare_exports();
  const std::string file = (directory / "bench.HGL").string();
  for (auto _ : state)
    if (!write_output_file(file, hpgl_plot())) state.SkipWithError("the HP-GL file was not written");
  state.SetItemsProcessed(state.iterations() * 10 * 100000);
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_HpglExport)->Unit(benchmark::kMillisecond);

void BM_XyWriter(benchmark::State& state) {
  tlvr::gui_kit::driver::start();
  prepare_exports();
  for (auto _ : state)
    if (!save_as_xy_file("CMD", "", 1.0f)) state.SkipWithError("the XY file was not written");
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["bytes"] = static_cast<double>(fs::file_size(directory / "bench_dat.XY"));
  tlvr::gui_kit::driver::stop();
}
BENCHMARK(BM_XyWriter)->Unit(benchmark::kMillisecond);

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
