// Structure factors: a whole list (100 atoms in P1, 20000 reflections) per
// atom-reflection-operator term, with isotropic and with anisotropic atoms,
// and one reflection at a time (items are terms and reflections).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_structure_factors.h"

namespace {

namespace sf = tlvr::structure_factors;
namespace ru = tlvr::reflections_utilities;

constexpr int n_atoms = 100;
constexpr int n_reflections = 20000;

// Both kinds of list draw four numbers per atom in the same order, so the isotropic and
// anisotropic runs have identical positions and differ only in the thermal terms.
tlvr::atom_lists::Structure_Atom_List_Type random_atoms(bool aniso) {
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  atoms.natoms = n_atoms;
  atoms.atom.resize(n_atoms);
  const char* symbols[] = {"Fe", "O", "Si", "Ca"};
  unsigned seed = 12345u;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on every
    // run.
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly, and the division by 2^24 gives a
    // value from 0 up to but not including 1: 8388608 becomes 0.5.
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < n_atoms; ++i) {
    auto& a = atoms.atom[static_cast<std::size_t>(i)];
    a.chem_symbol = a.scatterer_symbol = symbols[i % 4];
    a.x = {next(), next(), next()};
    a.occ = 1.0f;
    a.biso = 0.3f + next();
    if (aniso) {
      a.thermal_kind = "aniso";
      a.u = {0.004f, 0.005f, 0.006f, 0.0005f, 0.0004f, 0.0003f};
    }
  }
  return atoms;
}

ru::Hkl_List_Type reflections() {
  ru::Hkl_List_Type list;
  // The limit is tested in all three loops so that reaching it ends them all. The full ranges
  // would give 39 x 39 x 20 = 30420 reflections; the list stops at 20000 with 6 5 19.
  for (int h = -19; h <= 19 && list.Num_Refs < n_reflections; ++h)
    for (int k = -19; k <= 19 && list.Num_Refs < n_reflections; ++k)
      for (int l = 0; l <= 19 && list.Num_Refs < n_reflections; ++l) {
        ru::Hkl_Record_Type r;
        r.Hkl = {h, k, l};
        // This is sin(theta)/lambda for a cubic cell of edge 10: for 3 4 0 it is 0.05 x 5 = 0.25.
        // The list also contains 0 0 0, with the value 0.
        r.Stl = 0.05f * std::sqrt(static_cast<float>(h * h + k * k + l * l));
        list.Ref.push_back(r);
        ++list.Num_Refs;
      }
  return list;
}

void list_terms(benchmark::State& state, bool aniso) {
  tlvr::crystallographic_symmetry::Group_Symmetry_Type g;
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", g);
  const auto atoms = random_atoms(aniso);
  ru::Hkl_List_Type list = reflections();
  // The tables are prepared for this list, these atoms and this group, so they come after all
  // three and before the timed loop.
  sf::init_list_sf_tables(list, atoms, g, "XRA", 1.5406f);
  for (auto _ : state) {
    sf::list_structure_factors(atoms, g, list, "XRA");
    benchmark::DoNotOptimize(list.Ref.data());
  }
  // With one reduced operator a pass is 100 x 20000 = 2,000,000 terms.
  const double terms = static_cast<double>(n_atoms) * n_reflections * g.Num_Reduced;
  // items_per_second counts atom-reflection-operator terms.
  state.SetItemsProcessed(static_cast<std::int64_t>(terms) * state.iterations());
}

void BM_list_structure_factors_iso(benchmark::State& state) { list_terms(state, false); }
void BM_list_structure_factors_aniso(benchmark::State& state) { list_terms(state, true); }

void BM_single_structure_factor(benchmark::State& state) {
  tlvr::crystallographic_symmetry::Group_Symmetry_Type g;
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", g);
  const auto atoms = random_atoms(false);
  const ru::Hkl_List_Type list = reflections();
  sf::init_single_sf_tables(atoms, "XRA", 1.5406f);
  std::size_t k = 0;
  float q = 0.0f;
  for (auto _ : state) {
    const auto& r = list.Ref[k];
    // The argument after the indices is the square of sin(theta)/lambda, whereas the list stores
    // the value itself.
    sf::single_structure_factor("S", "X", r.Hkl, r.Stl * r.Stl, atoms, g, q);
    benchmark::DoNotOptimize(q);
    // The index wraps to 0 after the last reflection, so the passes cycle through the list and
    // average over low and high angles.
    k = (k + 1) % list.Ref.size();
  }
  // items_per_second counts reflections.
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_list_structure_factors_iso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_structure_factors_aniso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_single_structure_factor)->Unit(benchmark::kMicrosecond);

}  // namespace
