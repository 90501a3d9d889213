// Speed of the Fortran-style text runtime on the records the library writes
// and reads most: a line of reals by F and E descriptors, read back.
#include <benchmark/benchmark.h>

#include <string>

#include "tlvr_fortran_io.h"

namespace fio = tlvr::fortran_io;

static void BM_WriteAtomLine(benchmark::State& state) {
  float x = 0.12345f;
  for (auto _ : state) {
    std::string s = fio::fmt("(A4,1X,3F10.5,F8.4,E12.4)", "Fe1", x, 0.25f, 0.5f, 1.0f, 3.5e-3f);
    benchmark::DoNotOptimize(s);
    x += 1.0e-6f;
  }
}
BENCHMARK(BM_WriteAtomLine);

static void BM_ReadAtomLine(benchmark::State& state) {
  const std::string line = "Fe1     0.12345   0.25000   0.50000  1.0000  0.3500E-02";
  std::string label;
  float x = 0, y = 0, z = 0, occ = 0, b = 0;
  for (auto _ : state) {
    int st = fio::read_formatted(line, "(A4,1X,3F10.5,F8.4,E12.4)", label, x, y, z, occ, b);
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(BM_ReadAtomLine);

static void BM_ReadListLine(benchmark::State& state) {
  const std::string line = "  1  0.12345, 0.25 0.5  3*1.0 'Fe1' /";
  int n = 0;
  float v[6] = {};
  std::string label;
  for (auto _ : state) {
    int st = fio::read_list(line, n, v, label);
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(BM_ReadListLine);
