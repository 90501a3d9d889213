// Reading a large profile file into a slot: a pattern of 100,000 points and
// 10,000 reflections of two phases in the engine's column layout (Prf=+3)
// and in its older layout.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>  // getpid

#include "profile_list.h"
#include "profile_record.h"
#include "tlvr_fortran_io.h"

namespace {

namespace fio = tlvr::fortran_io;
using namespace vantor2006;

// Both layouts hold the same number of points and reflections, so their rates, counted over
// 110,000 items a read, can be compared. Each writer makes a temporary file and returns its name;
// read_into_slot then times the reader on it and deletes it.
constexpr int points = 100'000;
constexpr int reflections = 10'000;

// A peak every 500 points: i = 250 gives 100 + 900 = 1000, while i = 0 has an exponent of -1250
// and gives the bare background of 100.
float intensity(int i) { return 100.0f + 900.0f * std::exp(-std::pow(std::fmod(static_cast<float>(i), 500.0f) - 250.0f, 2.0f) / 50.0f); }

// The process id in the name keeps benchmarks running at the same time from overwriting each
// other's file.
std::string column_file() {
  const std::string name = (std::filesystem::temp_directory_path() / ("bench_v2006_col_" + std::to_string(::getpid()) + ".prf")).string();
  std::ofstream out(name);
  out << "Bench column layout\n";
  out << fio::fmt("(I3,I7,5F12.5,I5)", 2, points, 1.5406f, 1.5444f, 0.01f, 0.0f, 0.0f, 0) << '\n';
  out << fio::fmt("(17I5)", std::vector<int>{reflections / 2, reflections / 2, 0, 0, 0}) << '\n';
  out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  const std::string t = "\t";
  for (int i = 0; i < points; ++i) {
    const float y = intensity(i);
    // Observed, calculated, difference and background; a y of 1000 is written as 1000, 980, 20 and
    // 100.
    out << fio::fmt("(f12.4,4(a,f8.2))", 5.0f + 0.001f * static_cast<float>(i), t, y, t, 0.98f * y, t, 0.02f * y, t, 100.0f)
        << '\n';
  }
  // Blank text fills the four columns between position and Posr, so reflection lines keep the tab
  // layout of the header.
  const std::string empty8(8, ' ');
  for (int j = 0; j < reflections; ++j)
    out << fio::fmt("(F12.4,9A,I8,A,3I3,A,2I3)", 5.0f + 0.01f * static_cast<float>(j), t, empty8, t, empty8, t, empty8, t,
                    empty8, t, j % 2 == 0 ? 0 : -62, "\t(", std::vector<int>{j % 7, j % 5, j % 3}, ")\t", 0, 1)
        << '\n';
  return name;
}

// Unlike the column layout, values are stored in blocks: all observed, all calculated, all
// reflection codes, then all positions.
std::string older_file() {
  const std::string name = (std::filesystem::temp_directory_path() / ("bench_v2006_old_" + std::to_string(::getpid()) + ".prf")).string();
  std::ofstream out(name);
  out << "Bench older layout\n" << fio::fmt("(A,F9.4)", "3111   1.0000", 0.0f) << '\n';
  // The end agrees with the grid: 5 + 0.001 * 99,999 = 104.999.
  out << fio::fmt("(2F8.3,F8.5,2I8)", 104.999f, 5.0f, 0.001f, 8, 0) << '\n';
  out << fio::fmt("(I3,I7,5F10.5)", 2, points, 1.5406f, 1.5444f, 0.01f, 0.0f, 0.0f) << '\n';
  out << fio::fmt("(16I5)", std::vector<int>{reflections / 2, reflections / 2, 0, 0}) << '\n';
  std::vector<float> y(points), calc(points);
  for (int i = 0; i < points; ++i) y[static_cast<std::size_t>(i)] = intensity(i), calc[static_cast<std::size_t>(i)] = 0.98f * intensity(i);
  out << fio::fmt("(8(F7.1,1X))", y) << '\n' << fio::fmt("(8(F7.1,1X))", calc) << '\n';
  std::vector<int> codes(reflections);
  std::vector<float> positions(reflections);
  for (int j = 0; j < reflections; ++j) {
    // Phase and indices share one integer; j = 8 encodes phase 1 with indices 1, 3, 2.
    codes[static_cast<std::size_t>(j)] = encode_reflection_code(1 + j % 2, {j % 7, j % 5, j % 3});
    positions[static_cast<std::size_t>(j)] = 5.0f + 0.01f * static_cast<float>(j);
  }
  out << fio::fmt("(8I10)", codes) << '\n' << fio::fmt("(10F8.3)", positions) << '\n' << fio::fmt("(I8)", 0) << '\n';
  return name;
}

void read_into_slot(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    // Starts as a failure, so only a reader that sets 0 passes the check below.
    int status = -1;
    std::string message;
    Read_Prf_File(name, Profile_Pattern(1), Profile_Record(1), status, message);
    if (status != 0) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(Profile_Pattern(1).y.data());
  }
  // Removed only after the loop, since every iteration opens the file again.
  std::filesystem::remove(name);
  state.SetItemsProcessed(state.iterations() * (points + reflections));
}

// The file is written while the argument is evaluated, before the timed loop starts.
void BM_Read_Column_Layout(benchmark::State& state) { read_into_slot(state, column_file()); }
void BM_Read_Older_Layout(benchmark::State& state) { read_into_slot(state, older_file()); }

BENCHMARK(BM_Read_Column_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Older_Layout)->Unit(benchmark::kMillisecond);

}  // namespace
