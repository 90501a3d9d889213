// Decoding every tabulated setting once: the 612 Hall symbols and the 612
// Hermann-Mauguin symbols (setting suffixes dropped) of the settings table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_symmetry_tables.h"

namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace st = tlvr::symmetry_tables;

void BM_hall_symbols_of_all_settings(benchmark::State& state) {
  // The result holders live outside the loop and are overwritten by each symbol, so their
  // construction is not timed.
  cs::Decoded_Rotations r{};
  cs::Decoded_Translations t{};
  std::string symbol;
  cs::Vec3<float> centre{};
  for (auto _ : state) {
    int operators = 0;
    // The rows are read from setting_rows directly, so no table has to be filled beforehand.
    for (const st::Setting_Row_Data& row : st::setting_rows) {
      int system = 0, centring = 0, lattice = 0, n = 0, generators = 0;
      cs::get_so_from_hall(system, centring, lattice, n, r, t, symbol, centre, generators, row.hall_symbol);
      // Summing the counts makes the outcome of each decoding contribute to the value kept alive
      // after the pass.
      operators += n;
    }
    benchmark::DoNotOptimize(operators);
  }
  state.SetItemsProcessed(state.iterations() * st::spgr_info_rows);
}
BENCHMARK(BM_hall_symbols_of_all_settings);

void BM_hermann_mauguin_symbols_of_all_settings(benchmark::State& state) {
  std::vector<std::string> symbols;
  // The text from the colon on is cut, so "F d -3 m:2" becomes "F d -3 m". Without a colon find
  // returns npos and substr keeps the whole symbol. The copies are made here so that the loop
  // times decoding only.
  for (const st::Setting_Row_Data& row : st::setting_rows)
    symbols.emplace_back(row.hm_symbol.substr(0, row.hm_symbol.find(':')));
  cs::Decoded_Rotations r{};
  cs::Decoded_Translations t{};
  std::string bravais;
  for (auto _ : state) {
    int operators = 0;
    for (const std::string& s : symbols) {
      int system = 0, centric = 0, lattice = 0, n = 0;
      cs::get_so_from_hms(system, centric, lattice, n, r, t, bravais, s);
      operators += n;
    }
    benchmark::DoNotOptimize(operators);
  }
  // The cast keeps the product signed, as the iteration count is.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_hermann_mauguin_symbols_of_all_settings);

}  // namespace
