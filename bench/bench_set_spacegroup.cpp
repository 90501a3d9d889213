// set_spacegroup over the 612 tabulated settings (by Hall symbol, by
// Hermann-Mauguin symbol and from explicit generators), and the site
// multiplicity of one position per call.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"

namespace {

using namespace tlvr::crystallographic_symmetry;

// Each row's Hall symbol is passed with the mode "HAL", so a pass builds one group for every row
// of the table, repeated symbols included.
void BM_set_spacegroup_all_settings_by_hall(benchmark::State& state) {
  // The loop walks spgr_info, so the table has to be filled first; doing it here keeps the fill
  // out of the timing.
  tlvr::symmetry_tables::set_spgr_info();
  Group_Symmetry_Type g;
  for (auto _ : state) {
    for (const auto& row : tlvr::symmetry_tables::spgr_info) {
      set_spacegroup(row.hall_symbol, g, {}, std::nullopt, "HAL");
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  // One item is one group built, so items per second reads as groups per second. The literal must
  // equal the number of rows walked, or the rate is scaled wrongly.
  state.SetItemsProcessed(state.iterations() * 612);
}
BENCHMARK(BM_set_spacegroup_all_settings_by_hall)->Unit(benchmark::kMillisecond);

void BM_set_spacegroup_all_settings_by_symbol(benchmark::State& state) {
  tlvr::symmetry_tables::set_spgr_info();
  Group_Symmetry_Type g;
  for (auto _ : state) {
    for (const auto& row : tlvr::symmetry_tables::spgr_info) {
      // Only the symbol and the group are given, so the defaults of the remaining arguments apply,
      // unlike the Hall runs, which name their mode.
      set_spacegroup(row.hm_symbol, g);
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * 612);
}
BENCHMARK(BM_set_spacegroup_all_settings_by_symbol)->Unit(benchmark::kMillisecond);

void BM_set_spacegroup_explicit_generators(benchmark::State& state) {
  Group_Symmetry_Type g;
  for (auto _ : state) {
    // The numbers 1 to 230 go in as decimal text, "1" to "230", with the mode "ITC". The
    // conversion to text is inside the timed loop and counts towards the result.
    for (int number = 1; number <= 230; ++number) {
      set_spacegroup(std::to_string(number), g, {}, std::nullopt, "ITC");
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * 230);
}
BENCHMARK(BM_set_spacegroup_explicit_generators)->Unit(benchmark::kMillisecond);

void BM_get_multip_pos(benchmark::State& state) {
  Group_Symmetry_Type g;
  // Argument 0 picks the monoclinic group and any other value the cubic one. The group is built
  // before the loop, so only the multiplicity is timed.
  set_spacegroup(state.range(0) == 0 ? "P 21/c" : "F m -3 m", g);
  // The coordinates differ from each other and none is 0 or 1/2, which keeps the point off mirror
  // planes such as x = 0 and x = y of the cubic group.
  const Vec3<float> x{0.123f, 0.234f, 0.345f};
  for (auto _ : state) benchmark::DoNotOptimize(get_multip_pos(x, g));
}
BENCHMARK(BM_get_multip_pos)->Arg(0)->Arg(1);

// Every distinct Hall symbol of the table, each built once per pass.
void BM_set_spacegroup_distinct_hall_settings(benchmark::State& state) {
  tlvr::symmetry_tables::set_spgr_info();
  std::set<std::string> seen;
  std::vector<std::string> symbols;
  // The second member of insert's result is true only at the first sight of a symbol, so
  // duplicates drop out and the table's order is kept.
  for (const auto& row : tlvr::symmetry_tables::spgr_info)
    if (seen.insert(row.hall_symbol).second) symbols.push_back(row.hall_symbol);
  Group_Symmetry_Type g;
  for (auto _ : state) {
    for (const auto& hall : symbols) {
      set_spacegroup(hall, g, {}, std::nullopt, "HAL");
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  // A pass covers all the distinct symbols, so its time divided by this counter is the mean cost
  // of one group.
  state.counters["settings"] = static_cast<double>(symbols.size());
}
BENCHMARK(BM_set_spacegroup_distinct_hall_settings)->Unit(benchmark::kMillisecond);

// Site multiplicities of 100,000 random points in F d -3 m, origin choice 2.
void BM_get_multip_pos_random_fd3m(benchmark::State& state) {
  Group_Symmetry_Type g;
  set_spacegroup("F d -3 m:2", g);
  // The fixed seed gives the same points in every run, so timings can be compared.
  std::mt19937 random(19);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<Vec3<float>> points(100000);
  for (auto& p : points) p = {uniform(random), uniform(random), uniform(random)};
  for (auto _ : state) {
    // The sum makes use of each call's result. A general point of this group has multiplicity 192,
    // so the total is at most about 19.2 million.
    long long total = 0;
    for (const auto& p : points) total += get_multip_pos(p, g);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_get_multip_pos_random_fd3m)->Unit(benchmark::kMillisecond);

// The orbit texts of the special positions of every distinct Hall setting,
// the groups built beforehand: the share of wyckoff_orbit in set_spacegroup.
void BM_wyckoff_orbits_distinct_hall_settings(benchmark::State& state) {
  namespace st = tlvr::symmetry_tables;
  // Both tables are read below, one for the settings and one for the special positions, so both
  // are filled before the walk.
  st::set_spgr_info();
  st::set_wyckoff_info();
  std::set<std::string> seen;
  std::vector<Group_Symmetry_Type> groups;
  std::vector<const st::Wyckoff_Row_Type*> rows;
  for (const auto& row : st::spgr_info) {
    if (!seen.insert(row.hall_symbol).second) continue;
    Group_Symmetry_Type g;
    set_spacegroup(row.hall_symbol, g, {}, std::nullopt, "HAL");
    // The lookup goes by the Hermann-Mauguin symbol although duplicates were judged by the Hall
    // symbol. Row numbers count from 1, and a result of zero or less means no row, so that setting
    // is left out.
    const int w = st::wyckoff_row_of_symbol(row.hm_symbol);
    if (w <= 0) continue;
    // Group and row are pushed together, so index k means the same setting in both vectors. The
    // row is kept as a pointer into wyckoff_info, whose storage must therefore stay in place until
    // the timed loop ends.
    groups.push_back(std::move(g));
    rows.push_back(&tlvr::at1(st::wyckoff_info, w));
  }
  // One buffer with room for the largest orbit serves all the calls, so its allocation is not
  // timed.
  std::vector<std::string> texts(max_orbit_points);
  for (auto _ : state) {
    for (std::size_t k = 0; k < groups.size(); ++k)
      for (int e = 0; e < rows[k]->Num_Special; ++e) {
        int count = 0;
        wyckoff_orbit(groups[k], rows[k]->Positions[static_cast<std::size_t>(e)], count, texts);
        benchmark::DoNotOptimize(count);
      }
  }
  state.counters["settings"] = static_cast<double>(groups.size());
}
BENCHMARK(BM_wyckoff_orbits_distinct_hall_settings)->Unit(benchmark::kMillisecond);

}  // namespace
