// The neighbour search of the distance routines: every neighbour within
// 3.2 A of the 143 atoms of an organic-like P 21/c crystal (1,912 neighbours)
// through the three routines that fill the neighbour table, nothing printed;
// and the table of P 1 cells of 250 to 2,000 atoms at 0.1 atoms per cubic
// angstrom, for the growth with the number of atoms (linear when the time
// per atom stays the same).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "neighbour_structures.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_geometry.h"

namespace {

namespace al = tlvr::atom_lists;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace geo = tlvr::geometry;
namespace ns = neighbour_structures;

struct Search_Case {
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  al::Structure_Atom_List_Type atoms;

  explicit Search_Case(const ns::Structure& s) {
    cm::set_crystal_cell(s.lengths, s.angles, cell, std::nullopt, cm::Vec3<float>{0.001f, 0.001f, 0.001f},
                         cm::Vec3<float>{0.0f, 0.01f, 0.0f});
    cs::set_spacegroup(s.group, group);
    al::Allocate_Atom_List(static_cast<int>(s.sites.size()), atoms);
    for (std::size_t k = 0; k < s.sites.size(); ++k) {
      atoms.atom[k].label = s.sites[k].label;
      atoms.atom[k].x = s.sites[k].x;
      atoms.atom[k].x_std = {0.0004f, 0.0003f, 0.0003f};
    }
  }
};

const Search_Case& organic() {
  static const Search_Case c(ns::organic_like_143());
  return c;
}

const Search_Case& p1_cell(int n) {
  static std::map<int, Search_Case> cells;
  auto found = cells.find(n);
  if (found == cells.end()) found = cells.emplace(n, Search_Case(ns::p1_cell_of(n))).first;
  return found->second;
}

long long neighbours_found() {
  long long n = 0;
  for (int c : geo::Neighbour_Table.neighbour_count) n += c;
  return n;
}

void report(benchmark::State& state) {
  if (geo::err_geometry) state.SkipWithError(geo::err_geometry_text.c_str());
  state.counters["neighbours"] = static_cast<double>(neighbours_found());
}

void BM_Print_Distances_List_143_Atoms(benchmark::State& state) {
  const Search_Case& c = organic();
  for (auto _ : state) {
    geo::Print_Distances_List(3.2f, 0.0f, c.cell, c.group, c.atoms);
    benchmark::DoNotOptimize(geo::Neighbour_Table.neighbour_count.data());
  }
  report(state);
}
BENCHMARK(BM_Print_Distances_List_143_Atoms)->Unit(benchmark::kMicrosecond);

void BM_Distances_Angles_With_Sigmas_143_Atoms(benchmark::State& state) {
  const Search_Case& c = organic();
  for (auto _ : state) {
    geo::Distances_Angles_With_Sigmas(3.2f, 0.0f, c.cell, c.group, c.atoms);
    benchmark::DoNotOptimize(geo::Neighbour_Table.neighbour_count.data());
  }
  report(state);
}
BENCHMARK(BM_Distances_Angles_With_Sigmas_143_Atoms)->Unit(benchmark::kMicrosecond);

void BM_Build_Neighbour_Table_143_Atoms(benchmark::State& state) {
  const Search_Case& c = organic();
  for (auto _ : state) {
    geo::Free_Neighbour_Table();
    geo::Build_Neighbour_Table(0, 3.2f, c.cell, c.group, c.atoms);
    benchmark::DoNotOptimize(geo::Neighbour_Table.neighbour_count.data());
  }
  report(state);
}
BENCHMARK(BM_Build_Neighbour_Table_143_Atoms)->Unit(benchmark::kMicrosecond);

// The atoms of the cell given one by one in P 1: the time per atom is the
// counter "per_atom".
void BM_Print_Distances_List_P1_Cell(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Search_Case& c = p1_cell(n);
  for (auto _ : state) {
    geo::Print_Distances_List(3.2f, 0.0f, c.cell, c.group, c.atoms);
    benchmark::DoNotOptimize(geo::Neighbour_Table.neighbour_count.data());
  }
  report(state);
  state.SetComplexityN(n);
  state.counters["per_atom"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_Print_Distances_List_P1_Cell)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
