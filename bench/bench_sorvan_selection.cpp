// sorvan's single-crystal selection over the 247 orthorhombic settings, on
// about 5,000 reflections of a P 21 21 21 crystal (every h, k, l with
// |index| <= 8), timed per setting tested.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "sorvan.h"

namespace {

void BM_SorvanSelectionOrthorhombic(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process number in the name keeps two runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("bench_sorvan_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  // The reflection file is written and later opened by its bare name, so the working directory has
  // to be this one for both.
  fs::current_path(dir);
  {
    // The enclosing block closes the stream, so the file is complete on disk before the selection
    // reads it.
    std::ofstream out("p212121.hkl");
    std::mt19937 random(19);
    std::uniform_real_distribution<float> strong(1000.0f, 9000.0f);
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          // Odd orders on the three axes are absent, as three screw axes demand: 3 0 0 is written
          // with intensity 0 and sigma 1, 4 0 0 with a strong intensity and sigma 10.
          const bool absent = (k == 0 && l == 0 && h % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0) ||
                              (h == 0 && k == 0 && l % 2 != 0);
          char line[64];
          std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, absent ? 0.0f : strong(random),
                        absent ? 1.0f : 10.0f);
          out << line;
        }
  }
  std::size_t tested = 0;
  for (auto _ : state) {
    tlvr::sorvan::Selection_Conditions c;
    c.code = "bench";
    c.hkl_file = "p212121.hkl";
    c.crystal_system = 'O';
    const auto rep = tlvr::sorvan::check_space_groups(c);
    // The total runs over all passes, since the counter below divides the whole elapsed time by
    // it.
    tested += rep.tested_rows.size();
    benchmark::DoNotOptimize(rep.ranked.data());
  }
  // Seconds per setting tested.
  state.counters["per_setting"] =
      benchmark::Counter(static_cast<double>(tested), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The old working directory is restored first, so the one being removed is no longer in use.
  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(BM_SorvanSelectionOrthorhombic)->Unit(benchmark::kMillisecond);

}  // namespace
