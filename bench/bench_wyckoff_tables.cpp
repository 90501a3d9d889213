// The refill of the special-position table that every group build makes, and
// the lookup of a group's row (the last key is the longest search).
#include <benchmark/benchmark.h>

#include "tlvr_symmetry_tables.h"

namespace {

using namespace tlvr::symmetry_tables;

void BM_set_wyckoff_info_refill(benchmark::State& state) {
  set_wyckoff_info();
  for (auto _ : state) {
    set_wyckoff_info();
    benchmark::DoNotOptimize(wyckoff_info.data());
  }
}
BENCHMARK(BM_set_wyckoff_info_refill);

void BM_wyckoff_row_of_symbol(benchmark::State& state) {
  set_wyckoff_info();
  for (auto _ : state) benchmark::DoNotOptimize(wyckoff_row_of_symbol("I A -3 D            "));
}
BENCHMARK(BM_wyckoff_row_of_symbol);

}  // namespace
