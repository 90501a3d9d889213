// Bond-valence maps of a mobile Li+ on a 64 x 64 x 64 grid of a monoclinic
// cell of 100 framework ions (the energy landscape and the sum map, each with
// its files), and the expansion of 100 atoms on general positions of a group
// of 192 operators.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

namespace {

namespace al = tlvr::atom_lists;
namespace bv = tlvr::bond_valence;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;

// A position of [0.05, 0.95) for atom k along an axis, spread and repeatable.
float spread(int k, int axis) {
  return 0.05f + 0.9f * static_cast<float>((k * (61 + 17 * axis) + 29 * axis) % 97) / 97.0f;
}

al::Structure_Atom_List_Type general_atoms(int n, const char* element, float charge, int first) {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(n, list);
  for (int k = 0; k < n; ++k) {
    al::Structure_Atom_Type& a = list.atom[static_cast<std::size_t>(k)];
    a.label = std::string(element) + std::to_string(k + 1);
    a.chem_symbol = element;
    a.scatterer_symbol = element;
    a.charge = charge;
    a.occ = 1.0f;
    a.x = {spread(first + k, 0), spread(first + k, 1), spread(first + k, 2)};
  }
  return list;
}

// P 21/c, 10 x 11 x 12 A: one Li site and 8 Mg and 17 O on general
// positions, 100 framework ions in the cell once Li is taken out.
struct Map_Case {
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  bv::Bond_Valence_Config_Type config;
  std::string code;

  Map_Case() {
    cm::set_crystal_cell({10.0f, 11.0f, 12.0f}, {90.0f, 101.0f, 90.0f}, cell);
    cs::set_spacegroup("P 21/c", group);
    al::Structure_Atom_List_Type atoms;
    al::Allocate_Atom_List(26, atoms);
    const al::Structure_Atom_List_Type li = general_atoms(1, "Li", 1.0f, 0);
    const al::Structure_Atom_List_Type mg = general_atoms(8, "Mg", 2.0f, 1);
    const al::Structure_Atom_List_Type o = general_atoms(17, "O", -2.0f, 9);
    atoms.atom[0] = li.atom[0];
    for (int k = 0; k < 8; ++k) atoms.atom[static_cast<std::size_t>(1 + k)] = mg.atom[static_cast<std::size_t>(k)];
    for (int k = 0; k < 17; ++k) atoms.atom[static_cast<std::size_t>(9 + k)] = o.atom[static_cast<std::size_t>(k)];
    bv::New_Bond_Valence_Config(atoms, config);
    for (int k = 0; k < atoms.natoms; ++k) config.atom[static_cast<std::size_t>(k)] = atoms.atom[static_cast<std::size_t>(k)];
    bv::init_err_bond_valence();
    bv::Collect_Species(config);
    code = (std::filesystem::temp_directory_path() / "tlvr_bench_bv").string();
  }
};

void BM_BondValenceEnergyMap64(benchmark::State& state) {
  Map_Case c;
  bv::Set_Species_BVEL_Params(c.config);
  float volume = 0, emin = 0;
  int npix = 0;
  for (auto _ : state) {
    bv::BVEL_Map_Grid(c.config, c.group, c.cell, c.code, 64, 64, 64, "LI+1", 8.0f, 0.5f, &volume, &emin, &npix);
    benchmark::DoNotOptimize(emin);
  }
  if (bv::err_bond_valence) state.SkipWithError(bv::err_bond_valence_text.c_str());
}
BENCHMARK(BM_BondValenceEnergyMap64)->Unit(benchmark::kSecond);

void BM_BondValenceSumMap64(benchmark::State& state) {
  Map_Case c;
  bv::Set_Species_BV_Params(c.config);
  for (auto _ : state) bv::BVS_Map_Grid(c.config, c.group, c.cell, c.code, 64, 64, 64, "LI+1", 8.0f);
  if (bv::err_bond_valence) state.SkipWithError(bv::err_bond_valence_text.c_str());
}
BENCHMARK(BM_BondValenceSumMap64)->Unit(benchmark::kSecond);

void BM_FillCellFromList100In192(benchmark::State& state) {
  cs::Group_Symmetry_Type group;
  cs::set_spacegroup("F m -3 m", group);
  const al::Structure_Atom_List_Type source = general_atoms(100, "O", -2.0f, 0);
  al::Structure_Atom_List_Type cell;
  for (auto _ : state) {
    al::Fill_Cell_From_List(group, source, cell, true);
    benchmark::DoNotOptimize(cell.natoms);
  }
}
BENCHMARK(BM_FillCellFromList100In192)->Unit(benchmark::kMillisecond);

}  // namespace
