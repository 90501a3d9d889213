// Data lines per second through the free-format data-line reader.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace su = tlvr::string_utilities;

// A typical profile line of a control file: six reals and an integer.
static void BM_findfmt_given_line(benchmark::State& state) {
  const std::string data = "   0.12345  -0.00231   0.00042  1.0E-3   0.5000  12.75   3";
  std::string line;
  std::string format;
  su::init_findfmt();
  for (auto _ : state) {
    line = data;
    su::findfmt(0, line, "ffffffi", format);
    benchmark::DoNotOptimize(format);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_findfmt_given_line);

// Lines read from a unit, one comment line in every four.
static void BM_findfmt_from_unit(benchmark::State& state) {
  std::string text;
  for (int k = 0; k < 1000; ++k) {
    text += "! comment\n";
    text += "  12  3.5 abc\n  7  -1.25E+2 xyz\n  1  0.0 q\n";
  }
  const int lun = 77;
  std::string line;
  std::string format;
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tlvr::fortran_io::connect_unit_to_string(lun, text);
    su::init_findfmt();
    state.ResumeTiming();
    for (;;) {
      su::findfmt(lun, line, "IF3", format);
      if (su::findfmt_status != 0) break;
      ++lines;
    }
    benchmark::DoNotOptimize(format);
  }
  tlvr::fortran_io::close_unit(lun);
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_findfmt_from_unit);
