// Loading long patterns: an XRDML file of 100,000 intensities on one line,
// an X, Y, sigma file of 100,000 unequally spaced points re-gridded onto a
// constant step by its cubic spline, and an X, Y, sigma file of 2 x 10^6
// points written as the large runs write theirs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace {

namespace te = tlvr::engine;
namespace fs = std::filesystem;

constexpr int points = 100000;

fs::path scratch_file(const std::string& name) { return fs::temp_directory_path() / ("tlvr_bench_" + name); }

void prepare(const fs::path& file, int ins, int max_points = points + 10) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, max_points, 10, 10, 8};
  te::Allocate_Engine_Arrays();
  fs::path stem = file;
  tlvr::at1(te::Data_Codes, 1) = stem.replace_extension().string();
  tlvr::at1(te::Data_Extensions, 1) = file.extension().string();
  te::Pattern_Slot(1).Ins = ins;
  te::Data_Reader_State.Keep_Open = false;
}

void BM_XrdmlScan(benchmark::State& state) {
  const fs::path file = scratch_file("scan.xrdml");
  {
    std::ofstream out(file);
    out << "<xrdMeasurement>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5.0</startPosition>\n"
        << "<endPosition>104.999</endPosition>\n</positions>\n<intensities unit=\"counts\">";
    for (int i = 0; i < points; ++i) out << (i ? " " : "") << (1000 + (i * 37) % 5000);
    out << "</intensities>\n</xrdMeasurement>\n";
  }
  prepare(file, 13);
  for (auto _ : state) {
    te::Data_Reader_State.Keep_Open = false;
    te::Load_Powder_Pattern_Data(1);
    benchmark::DoNotOptimize(te::Pattern_Points.Y(points, 1));
  }
  te::Deallocate_Engine_Arrays();
  fs::remove(file);
}
BENCHMARK(BM_XrdmlScan)->Unit(benchmark::kMillisecond);

void BM_XYSigmaRegridded(benchmark::State& state) {
  const fs::path file = scratch_file("xys.dat");
  {
    std::ofstream out(file);
    out << "XYDATA\nINTER 1 1 1 0.001\nh\nh\nh\nh\n";
    double x = 5.0;
    for (int i = 0; i < points; ++i) {
      out << tlvr::fortran_io::fmt("(f10.5,f12.3,f9.3)", x, 1000.0 + 500.0 * std::sin(x), 30.0) << '\n';
      x += i % 2 == 0 ? 0.0008 : 0.0012;
    }
  }
  prepare(file, 10);
  for (auto _ : state) {
    te::Data_Reader_State.Keep_Open = false;
    te::Load_Powder_Pattern_Data(1);
    benchmark::DoNotOptimize(te::Pattern_Points.Y(1000, 1));
  }
  te::Deallocate_Engine_Arrays();
  fs::remove(file);
}
BENCHMARK(BM_XYSigmaRegridded)->Unit(benchmark::kMillisecond);

// The data file of the run of 2 x 10^6 points: counts from 5 to 120 degrees
// by 0.0000575, each line (F13.7,F12.1,F10.2) under the six lines of an
// XYDATA heading.
void BM_XYSigmaTwoMillionPoints(benchmark::State& state) {
  constexpr int many = 2000000;
  const fs::path file = scratch_file("xys_2m.dat");
  {
    std::ofstream out(file);
    out << "XYDATA\nTITLE points\n!\n!\n!\n!\n";
    for (int i = 0; i < many; ++i) {
      const double x = 5.0 + 0.0000575 * i;
      const double y = std::floor(2000.0 + 5000.0 * std::exp(-40.0 * std::pow(std::sin(2.1 * x), 2)));
      out << tlvr::fortran_io::fmt("(F13.7,F12.1,F10.2)", x, y, std::sqrt(y)) << '\n';
    }
  }
  prepare(file, 10, many + 10);
  for (auto _ : state) {
    te::Data_Reader_State.Keep_Open = false;
    te::Load_Powder_Pattern_Data(1);
    benchmark::DoNotOptimize(te::Pattern_Points.Y(many, 1));
  }
  state.counters["points"] = tlvr::at1(te::Measured_Patterns, 1).NPTS;
  te::Deallocate_Engine_Arrays();
  fs::remove(file);
}
BENCHMARK(BM_XYSigmaTwoMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
