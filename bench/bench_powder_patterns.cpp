// Points per second loaded from pattern files of 100,000 points: an XYSigma
// file at a variable step brought onto a constant step, a free-format file,
// a time-of-flight GSAS bank of intensities and deviations, and an XRDML scan
// whose counts stand on one line.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_powder_patterns.h"

namespace pp = tlvr::powder_patterns;

namespace {

constexpr int points = 100000;

std::string bench_file(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tlvr_bench_" + name)).string();
}

// x from 5 to about 165 at a slowly growing step, y a few broad peaks.
std::string variable_step_xysigma() {
  const std::string file = bench_file("variable.xys");
  std::ofstream out(file);
  out << "XYDATA\nTITLE bench\nCOND: unknown-2theta-bench\nFILE: variable.xys\nTEMP 295.0 295.0\n"
         "INTER   1.0000  1.0000  1 0.00150\n! MONITOR & N POINTS 0.0 100000\n";
  char line[64];
  for (int k = 0; k < points; ++k) {
    const double x = 5.0 + 0.0012 * k + 2.0e-9 * static_cast<double>(k) * k;
    const double y = 200.0 + 5000.0 * std::exp(-std::pow(std::fmod(x, 20.0) - 10.0, 2));
    std::snprintf(line, sizeof line, "%14.5f%14.5f%14.5f\n", x, y, std::sqrt(y));
    out << line;
  }
  return file;
}

std::string free_format() {
  const std::string file = bench_file("free.dat");
  std::ofstream out(file);
  out << "bench pattern\n5.0 0.0016 164.9984\n";
  for (int k = 1; k <= points; ++k) out << 100 + k % 977 << (k % 10 == 0 ? "\n" : " ");
  return file;
}

// A GSAS ESD bank: five (intensity, deviation) pairs of 8 columns a record.
std::string gsas_esd() {
  const std::string file = bench_file("esd.gsas");
  std::ofstream out(file);
  out << "bench bank\nBANK 1 100000 20000 CONST 1000.0 0.5 0 0 ESD\n";
  char field[24];
  for (int k = 0; k < points; ++k) {
    const double y = 200.0 + 5000.0 * std::exp(-std::pow(std::fmod(k * 0.01, 20.0) - 10.0, 2));
    std::snprintf(field, sizeof field, "%8.1f%8.2f", y, std::sqrt(y));
    out << field << (k % 5 == 4 ? "\n" : "");
  }
  return file;
}

// An XRDML scan: the wavelength block, the positions, and 100,000 counts on
// one line of about 600,000 characters.
std::string xrdml() {
  const std::string file = bench_file("scan.xrdml");
  std::ofstream out(file);
  out << "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n"
         "    <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "    <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "    <kBeta unit=\"Angstrom\">1.392250</kBeta>\n"
         "    <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "      <startPosition>5.0</startPosition>\n      <endPosition>164.9984</endPosition>\n"
         "    </positions>\n    <intensities unit=\"counts\">";
  for (int k = 0; k < points; ++k) out << (k > 0 ? " " : "") << 200 + (k * 37) % 5003;
  out << "</intensities>\n</xrdMeasurements>\n";
  return file;
}

void load(benchmark::State& state, const std::string& file, const char* mode) {
  pp::Powder_Pattern_Type pattern;
  for (auto _ : state) {
    pp::Load_Powder_Pattern(file, pattern, mode);
    if (pp::Err_Patterns) state.SkipWithError(pp::Err_Patterns_Message.c_str());
    benchmark::DoNotOptimize(pattern.y.data());
  }
  state.SetItemsProcessed(state.iterations() * points);
  std::filesystem::remove(file);
}

}  // namespace

static void BM_load_xysigma_regridded(benchmark::State& state) {
  load(state, variable_step_xysigma(), "XYSIGMA");
}
BENCHMARK(BM_load_xysigma_regridded)->Unit(benchmark::kMillisecond);

static void BM_load_free_format(benchmark::State& state) { load(state, free_format(), "FreeFormat"); }
BENCHMARK(BM_load_free_format)->Unit(benchmark::kMillisecond);

static void BM_load_gsas_esd(benchmark::State& state) { load(state, gsas_esd(), "GSASTOF"); }
BENCHMARK(BM_load_gsas_esd)->Unit(benchmark::kMillisecond);

static void BM_load_xrdml(benchmark::State& state) { load(state, xrdml(), "PANALYTICAL"); }
BENCHMARK(BM_load_xrdml)->Unit(benchmark::kMillisecond);
