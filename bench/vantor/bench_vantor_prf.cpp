// The engine's profile files loaded by the plotting program, timed: a
// pattern of 200,000 points and 20,000 reflections of two phases in the
// column layout with separate blocks and in the block layout, each read from
// its file into the four slots of the store; the same pattern as a powder
// CIF.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store_setup.h"
#include "profile_file_reader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace {

using namespace vantor;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
namespace drv = tlvr::gui_kit::driver;

constexpr int POINTS = 200000;
constexpr int REFLECTIONS = 20000;

float x_of(int i) { return 5.0f + 0.0006f * static_cast<float>(i - 1); }

// The column layout: the header, the counts, the heading, the points and
// the reflections (tick rows 0 and -1000 for the two phases).
std::string column_file() {
  std::string t = "Two phases  CELL:    5.43100   5.43100   5.43100   90.0000   90.0000   90.0000   SPGR: F d -3 m\n";
  t += fio::fmt("(I3,I7,5F12.5,I5)", 2, POINTS, 1.5406f, 1.5444f, 0.01f, 0.0f, 0.0f, 0) + "\n";
  t += fio::fmt("(17I6)", std::vector<int>{REFLECTIONS / 2, REFLECTIONS / 2, 0, 0, 0}) + "\n";
  t += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 1; i <= POINTS; ++i)
    t += fio::fmt("(f12.4,4(a,f8.1))", x_of(i), "\t", 1000.0f + static_cast<float>(i % 977), "\t", 990.0f, "\t",
                  -200.0f, "\t", -250.0f) +
         "\n";
  for (int j = 1; j <= REFLECTIONS; ++j)
    t += fio::fmt("(F12.4,9A,I8,A,3I3,A,2I3)", x_of(10 * j), "\t", "        ", "\t", "        ", "\t", "        ",
                  "\t", "        ", "\t", j <= REFLECTIONS / 2 ? 0 : -1000, "\t(", std::vector<int>{j % 9, 1, 2}, ")\t", 0,
                  1) +
         "\n";
  return t;
}

// The block layout of the same pattern.
std::string block_file() {
  std::string t = "Two phases\n3111   1.0000   0.0100\n";
  t += fio::fmt("(2F8.3,F8.5,2I8)", x_of(POINTS), x_of(1), 0.0006f, 8, 0) + "\n";
  t += fio::fmt("(I3,I7,5F10.5)", 2, POINTS, 1.5406f, 1.5444f, 0.01f, 0.0f, 0.0f) + "\n";
  t += fio::fmt("(16I5)", std::vector<int>{REFLECTIONS / 2, REFLECTIONS / 2, 0, 0}) + "\n";
  std::vector<float> y(POINTS);
  for (int i = 1; i <= POINTS; ++i) y[static_cast<std::size_t>(i - 1)] = 1000.0f + static_cast<float>(i % 977);
  t += fio::fmt("(8(f7.0,1x))", y) + "\n" + fio::fmt("(8(f7.0,1x))", y) + "\n";
  std::vector<int> codes;
  std::vector<float> positions;
  for (int j = 1; j <= REFLECTIONS; ++j) {
    const int phase = j <= REFLECTIONS / 2 ? 1 : 2;
    codes.push_back(phase * (1 << 27) + (1 << 24) + (128 + j % 9) * 65536 + 129 * 256 + 130);
    positions.push_back(x_of(10 * j));
  }
  t += fio::fmt("(8I10)", codes) + "\n" + fio::fmt("(10F8.3)", positions) + "\n";
  t += fio::fmt("(I8)", 0) + "\n";
  return t;
}

// The powder CIF of the same pattern: the profile loop (point, 2theta,
// observed with its uncertainty, calculated, background) and the reflection
// loop.
std::string cif_file() {
  std::string t = "data_two\n_pd_block_id two_phases\n_diffrn_radiation_wavelength    1.5406\n\nloop_\n"
                  "_pd_proc_point_id\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
                  "_pd_calc_intensity_total\n_pd_proc_intensity_bkg_calc\n\n";
  for (int i = 1; i <= POINTS; ++i)
    t += fio::fmt("(I6,3X,F8.4)", i, x_of(i)) + "   " + std::to_string(1000 + i % 977) + "(32)" +
         fio::fmt("(2F18.4)", 990.0f, 250.0f) + "\n";
  t += "_pd_proc_number_of_points" + fio::fmt("(I7)", POINTS) + "\n\nloop_\n_refln_index_h\n_refln_index_k\n"
       "_refln_index_l\n_refln_mult\n_pd_refln_phase_id\n_refln_observed_status\n_refln_F_squared_meas\n"
       "_refln_F_squared_calc\n_refln_phase_calc\n_refln_d_spacing\n";
  for (int j = 1; j <= REFLECTIONS; ++j) {
    const float d = 1.5406f / (2.0f * std::sin(x_of(10 * j) * 3.14159265f / 360.0f));
    t += fio::fmt("(3I4,2I3,A,2F14.4,F8.2,F10.5)", j % 9, 1, 2, 6, j <= REFLECTIONS / 2 ? 1 : 2, "  o  ", 100.0f,
                  101.0f, 0.0f, d) +
         "\n";
  }
  return t + "\n";
}

std::string written(const std::string& name, const std::string& text) {
  const std::string path = (fs::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void start() {
  vp = Vantor_Params{};
  read_dimensions();
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  vp.run_Vantor_by_command_line = true;
}

void load(benchmark::State& state, const std::string& path, int format = 101) {
  // Under the kit's test driver: a box the load shows would end it.
  drv::start();
  start();
  verif_allocate_xy(POINTS);  // the CIF reader keeps MaxPoints points
  for (auto _ : state) {
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.current_file_name = path;
    vp.Num_file_format = format;
    lecture_rietveld_file();
    if (!vp.Lecture_ok || vp.nombre_de_points(1) != POINTS || vp.nombre_de_points(4) != REFLECTIONS) {
      state.SkipWithError(drv::prompts().empty() ? "the profile did not load" : drv::prompts().back().message.c_str());
      break;
    }
  }
  drv::stop();
  state.SetItemsProcessed(state.iterations() * static_cast<long>(POINTS + REFLECTIONS));
}

void BM_ColumnLayout(benchmark::State& state) {
  // The kit's loop names the program's command routine: it is linked in.
  static bool (*volatile command_routine)(int&, int&, int&, int&) = &rw_control;
  benchmark::DoNotOptimize(command_routine);
  static const std::string path = written("bench_vantor_columns.prf", column_file());
  load(state, path);
}
BENCHMARK(BM_ColumnLayout)->Unit(benchmark::kMillisecond);

void BM_BlockLayout(benchmark::State& state) {
  static const std::string path = written("bench_vantor_blocks.prf", block_file());
  load(state, path);
}
BENCHMARK(BM_BlockLayout)->Unit(benchmark::kMillisecond);

void BM_PowderCif(benchmark::State& state) {
  static const std::string path = written("bench_vantor_profile.cif", cif_file());
  load(state, path, 105);
}
BENCHMARK(BM_PowderCif)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  tlvr::gui_kit::WInitialise(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
