// The structure factor of an ordinary phase for a list of reflections, with
// and without the derivatives by x, y, z, Biso and Occ of every atom:
//   centric_48: 50 atoms, 400 reflections, P m -3 m (order 48: 24 operators
//               in the reduced list, centre at the origin)
//   fm3m:       100 atoms, 5000 reflections, F m -3 m (order 192: the same 24)
//   acentric:   50 atoms, 400 reflections, P 4 3 2 (24 operators, sine sums)
//   modulated:  20 atoms with one displacement wave each, k = (1/3, 0, 1/4)
//               (a supercell of 12 cells), 5000 reflections, the 24
//               operators of P 4 3 2
// Counters: seconds per atom-reflection term (all operators of the atom
// inside) and per atom-operator-reflection term.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_scattering_chemistry.h"

namespace {

namespace te = tlvr::engine;
namespace sc = tlvr::scattering_chemistry;

// Parallel lists: ss[r] is (sin theta / lambda)² of the reflection hkl[r].
struct Setup {
  std::vector<std::array<float, 3>> hkl;
  std::vector<float> ss;
};

// Rebuilds the global engine state for one case and returns its reflections. The limits are set
// between freeing and allocating because they size the arrays, and the reset comes before any
// value is filled in. Callers add further settings only after this returns.
Setup prepare(int atoms, int reflections, int cen, float m, bool derivatives) {
  te::Deallocate_Engine_Arrays();
  te::Dimension_Limits = {1, 10, reflections, 600, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, 1);
  s.Rot_Index.clear();
  s.Op_Translation.clear();
  // The same 24 rotations without translations serve every case; centring and the inversion centre
  // enter only through cen and m.
  for (int k = 1; k <= 24; ++k) {
    s.Rot_Index.push_back(k);
    s.Op_Translation.push_back({0.0f, 0.0f, 0.0f});
  }
  s.Nsym = 24;
  s.Cen = cen;
  // The factor makes up the rest of the group order: 24 x 2 = 48 for P m -3 m and 24 x 8 = 192 for
  // F m -3 m, where 8 is the centre times four lattice points.
  s.Sym_Factor = m;
  s.Sym_Factor_Sq = static_cast<int>(m * m);
  te::Phase_Flags[0].Nat = atoms;
  // The table is global, so only the first case fills it.
  if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
  const sc::Xray_Ff_Row_Type& row = tlvr::at1(sc::xray_ff_table, sc::xray_ff_row_of("fe  "));
  for (int k = 0; k < 4; ++k) {
    // The a and b coefficients alternate: k = 0 fills slots 1 and 2, k = 3 fills 7 and 8, and c
    // follows in slot 9.
    te::Species_Coeff(2 * k + 1, 1, 1) = row.a[k];
    te::Species_Coeff(2 * k + 2, 1, 1) = row.b[k];
  }
  te::Species_Coeff(9, 1, 1) = row.c;
  te::Species_Dfpp(1, 1) = 0.5f;
  // The fixed seed, and the fact that numbering parameters draws nothing, give the runs with and
  // without derivatives identical atoms and reflections.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int parameter = 0;
  for (int a = 1; a <= atoms; ++a) {
    for (int q = 1; q <= 3; ++q) te::Atom_Parameters.Atom_Value(a, q) = unit(random);
    te::Atom_Parameters.Atom_Value(a, 4) = 0.5f + unit(random);
    te::Atom_Parameters.Atom_Value(a, 5) = 1.0f;
    te::Atom_Species(a, 1, 1) = 1;
    // Five consecutive numbers per atom, so the x of the second atom is parameter 6 and 100 atoms
    // need 500. Without derivatives the count stays 0.
    if (derivatives)
      for (int q = 1; q <= 5; ++q) te::Atom_Parameters.Atom_Number(a, q) = ++parameter;
  }
  te::Run_Flags.Refined_Parameter_Count = parameter;
  te::Codeword_State.No_Atom_Codes[0] = !derivatives;
  Setup out;
  std::uniform_int_distribution<int> index(-12, 12);
  const float a = 10.0f;
  while (static_cast<int>(out.hkl.size()) < reflections) {
    const std::array<float, 3> h = {static_cast<float>(index(random)), static_cast<float>(index(random)),
                                    static_cast<float>(index(random))};
    const float h2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    // The origin is skipped and drawn again, so the list still reaches its full length; repeated
    // reflections are possible.
    if (h2 == 0.0f) continue;
    out.hkl.push_back(h);
    // For the cubic cell of edge 10 this is 1/(4d²): (1,2,2) gives 9/400 = 0.0225.
    out.ss.push_back(h2 / (4.0f * a * a));
  }
  return out;
}

void run(benchmark::State& state, int atoms, int reflections, int cen, float m) {
  const bool derivatives = state.range(0) != 0;
  const Setup setup = prepare(atoms, reflections, cen, m, derivatives);
  const int icent = cen == 2 ? 2 : 1;
  for (auto _ : state) {
    for (int r = 0; r < reflections; ++r) {
      float fc2 = 0.0f;
      // Reflection numbers in the engine start at 1, while the lists here start at 0.
      te::Structure_Factor(1, r + 1, 1, 24, atoms, 0, icent, setup.hkl[r], setup.ss[r], fc2);
      benchmark::DoNotOptimize(fc2);
    }
    benchmark::ClobberMemory();
  }
  const double terms = static_cast<double>(atoms) * reflections;
  // The rate is scaled by the iterations and inverted, giving seconds per term. One iteration of
  // the F m -3 m case counts 100 x 5000 = 500,000 terms.
  state.counters["s/atom-refl"] = benchmark::Counter(terms, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
  state.counters["s/atom-op-refl"] = benchmark::Counter(terms * 24, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
  te::Deallocate_Engine_Arrays();
}

void BM_structure_factor_centric_48(benchmark::State& state) { run(state, 50, 400, 2, 2.0f); }
void BM_structure_factor_fm3m(benchmark::State& state) { run(state, 100, 5000, 2, 8.0f); }
void BM_structure_factor_acentric(benchmark::State& state) { run(state, 50, 400, 1, 1.0f); }
BENCHMARK(BM_structure_factor_centric_48)->ArgName("derivatives")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_structure_factor_fm3m)->ArgName("derivatives")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_structure_factor_acentric)->ArgName("derivatives")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_structure_factor_modulated(benchmark::State& state) {
  const bool derivatives = state.range(0) != 0;
  constexpr int atoms = 20, reflections = 5000;
  const Setup setup = prepare(atoms, reflections, 1, 1.0f, derivatives);
  // The wave is added after prepare, whose reset would otherwise discard it.
  te::Phase_Flags[0].Nvk = 1;
  te::Phase_Flags[0].Nvk_Minus = "N";
  te::Phase_Blocks[0].K_Vector = {{1.0f / 3.0f, 0.0f, 0.25f}};
  te::Phase_Blocks[0].K_Used.assign(2, 0);
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
  te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, 1);
  // Each operator points to the entry of its own number.
  for (int o = 1; o <= 24; ++o) s.Dsp_Index(1, o) = o;
  for (int a = 1; a <= atoms; ++a) {
    // One wave per atom, on the phase's only vector. These arrays are indexed from 0, whereas
    // Atom_Value takes the atom number from 1. The wave's values get no parameter numbers, so the
    // derivative case still numbers only the five ordinary parameters.
    te::Atom_Parameters.Nki[a - 1] = 1;
    te::Atom_Parameters.Dep[a - 1][0] = 1;
    te::Atom_Parameters.Dvek[a - 1][0] = 1;
    te::Atom_Parameters.Atom_Value(a, 19) = 0.05f;
    te::Atom_Parameters.Atom_Value(a, 23) = 0.03f;
    te::Atom_Parameters.Atom_Value(a, 25) = 0.1f;
  }
  for (auto _ : state) {
    for (int r = 0; r < reflections; ++r) {
      float fc2 = 0.0f;
      te::Structure_Factor_Jbt15(1, r + 1, 1, 24, atoms, 0, 1, setup.hkl[r], setup.ss[r], fc2);
      benchmark::DoNotOptimize(fc2);
    }
    benchmark::ClobberMemory();
  }
  // The supercell of 3 x 1 x 4 = 12 cells multiplies the work: 20 x 5000 x 24 x 12 = 28,800,000
  // terms per iteration.
  const double terms = static_cast<double>(atoms) * reflections * 24 * 12;
  state.counters["s/atom-op-cell-refl"] =
      benchmark::Counter(terms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  te::Deallocate_Engine_Arrays();
}
BENCHMARK(BM_structure_factor_modulated)->ArgName("derivatives")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
