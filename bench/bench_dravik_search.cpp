// The propagation-vector search over a 50 x 50 x 50 grid with about 2000
// parent reflections and 20 observations, without and with a harmonic, in
// candidates per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dravik.h"
#include "tlvr_fortran_io.h"

namespace {

// The unit the search lists to; the benchmark redirects this same number, so the two uses must
// agree.
constexpr int listing_unit = 41;

// Satellites of k = (0.123, 0.271, 0.05) in a cell of 10 x 7.5 x 5 A,
// spread up to S = 0.85, which bounds the indices at 8, 6 and 4 (1989
// parents).
std::vector<std::string> satellites_file(int harmonic) {
  // Must match the CELL line written below, or the observations would belong to another lattice.
  const double cell[3] = {10.0, 7.5, 5.0};
  const double k[3] = {0.123, 0.271, 0.05};
  std::vector<double> s;
  for (int h = -8; h <= 8; ++h)
    for (int kk = -6; kk <= 6; ++kk)
      for (int l = -4; l <= 4; ++l) {
        // Only H - k is formed, but the ranges are symmetric, so H + k is there too: it has the
        // same length as -H - k.
        const double x[3] = {h - k[0], kk - k[1], l - k[2]};
        // With all angles at 90 degrees the length needs no cross terms.
        const double v = std::sqrt(x[0] * x[0] / (cell[0] * cell[0]) + x[1] * x[1] / (cell[1] * cell[1]) +
                                   x[2] * x[2] / (cell[2] * cell[2]));
        if (v < 0.85) s.push_back(v);
      }
  std::sort(s.begin(), s.end());
  // 49 divisions give 50 points along each axis, and the count on the D*_LIST line must equal the
  // number of values appended below.
  std::vector<std::string> lines{"CELL 10 7.5 5 90 90 90", "CWTOL 1.5406 0.1", "NO-OUTPUT",
                                 "K_RANGE 0 1 0 1 0 1", "K_DIV 49 49 49", "HARMONIC " + std::to_string(harmonic),
                                 "D*_LIST 20"};
  for (int i = 0; i < 20; ++i) {
    char text[32];
    // Takes every twentieth part of the sorted list, ending with its last value: 2000 entries
    // would give indices 99, 199 and so on to 1999. The list needs at least 20 entries, or the
    // first index would drop below zero.
    std::snprintf(text, sizeof text, "%.6f", s[s.size() * static_cast<std::size_t>(i + 1) / 20 - 1]);
    lines.push_back(text);
  }
  return lines;
}

void BM_dravik_grid_search(benchmark::State& state) {
  const int harmonic = static_cast<int>(state.range(0));
  // The settings are global, so they go back to their defaults before each harmonic is read.
  dravik::Search_Settings = dravik::Search_Settings_Type{};
  if (!dravik::read_sat_lines(satellites_file(harmonic), "bench.sat")) {
    state.SkipWithError(dravik::sat_error_message.c_str());
    return;
  }
  dravik::Listing_Unit = listing_unit;
  long long candidates = 0;
  for (auto _ : state) {
    // Both redirections last for one pass and are set up and undone within the timing.
    tlvr::fortran_io::Unit_Redirect console(6);
    tlvr::fortran_io::Unit_Redirect listing(listing_unit);
    dravik::Search_Propagation_Vectors();
    // A fixed count per pass, 125,076, that has to follow K_DIV by hand. It is the same with and
    // without a harmonic.
    candidates += 76 + 50 * 50 * 50;
    benchmark::DoNotOptimize(dravik::Solution_List.data());
  }
  state.counters["parents"] = static_cast<double>(dravik::Parent_List.size());
  state.counters["candidates/s"] = benchmark::Counter(static_cast<double>(candidates), benchmark::Counter::kIsRate);
}

}  // namespace

// The argument is the harmonic, and the number of passes is fixed at two instead of being chosen
// by the library.
BENCHMARK(BM_dravik_grid_search)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
