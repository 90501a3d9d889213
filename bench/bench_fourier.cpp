// The Fourier program's map: the synthesis of 20000 reflections of a cubic
// face-centred structure on a 128^3 grid, expansion by the 192 operators of
// F m -3 m and the transform included; and a maximum-entropy density file
// of a quarter of a 64^3 cell completed by the symmetry of P -1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fourier.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"

namespace {

// The job of a cubic cell of edge 30 in F m -3 m with 20000 reflections of
// h >= k >= |l| (the expansion writes every equivalent), grid 128^3.
void set_cubic_job() {
  fourier::Init_Fourier_Data();
  auto& job = fourier::Fourier_Job;
  tlvr::crystal_metrics::set_crystal_cell({30, 30, 30}, {90, 90, 90}, job.cell);
  tlvr::crystallographic_symmetry::set_spacegroup("F m -3 m", job.group);
  job.synthesis = fourier::fcalc_synthesis;
  job.grid = {128, 128, 128};
  job.s_min = 0.0f;
  job.s_max = 10.0f;
  int n = 0;
  for (int h = 0; h < 64 && n < 20000; ++h)
    for (int k = 0; k <= h && n < 20000; ++k)
      for (int l = -k; l <= k && n < 20000; ++l) {
        if ((h + k) % 2 != 0 || (k + l + 64) % 2 != 0 || (h == 0 && k == 0 && l == 0)) continue;
        auto& r = fourier::reflections[static_cast<std::size_t>(n++)];
        r.Hkl = {h, k, l};
        r.F_Calc = 100.0f / (1.0f + static_cast<float>(h * h + k * k + l * l));
        r.Phase = (h % 4 == 0) ? 0.0f : 180.0f;
        r.Weight = 1.0f;
      }
  fourier::n_reflections = n;
}

void BM_fourier_density_fft(benchmark::State& state) {
  set_cubic_job();
  for (auto _ : state) {
    fourier::Calc_Density_FFT();
    benchmark::DoNotOptimize(fourier::Fourier_Map.rho_max);
  }
  if (fourier::Fourier_Error) state.SkipWithError("the map failed");
  state.counters["reflections"] = fourier::n_reflections;
}
BENCHMARK(BM_fourier_density_fft)->Unit(benchmark::kMillisecond);

// A file of 32 x 32 x 64 points, x and y from 0 to 0.5.
std::string quarter_cell_file() {
  const std::string name = (std::filesystem::temp_directory_path() / "bench_fourier_quarter.den").string();
  std::ofstream out(name);
  out << "quarter cell\n  32  32  64\n 0.000 0.500\n 0.000 0.500\n 0.000 1.000\nvalues\n";
  char value[16];
  for (int p = 0; p < 32 * 32 * 64; ++p) {
    std::snprintf(value, sizeof value, "%10.3E", std::sin(0.001 * p));
    out << value << ((p + 1) % 8 == 0 ? "\n" : "");
  }
  return name;
}

void BM_fourier_mem_density(benchmark::State& state) {
  const std::string name = quarter_cell_file();
  for (auto _ : state) {
    fourier::Init_Fourier_Data();
    tlvr::crystallographic_symmetry::set_spacegroup("P -1", fourier::Fourier_Job.group);
    fourier::Fourier_Job.mem_file = name;
    tlvr::fortran_io::Unit_Redirect console(6);
    fourier::Read_Mem_Density();
    benchmark::DoNotOptimize(fourier::Fourier_Map.rho_max);
  }
  if (fourier::Fourier_Error) state.SkipWithError("the file was not read");
  std::filesystem::remove(name);
}
BENCHMARK(BM_fourier_mem_density)->Unit(benchmark::kMillisecond);

}  // namespace
