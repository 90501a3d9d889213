// The structure factor of a rigid-body phase with derivatives: eight TLS
// groups of five atoms (40 atoms) in P 2_1 2_1 2_1, every group parameter
// and the 21 TLS parameters of each group refined, over 5000 reflections.
// The groups are prepared once (one value of the cycle counter), as in a
// cycle. Counter: seconds per atom-reflection term.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_scattering_chemistry.h"

namespace {

namespace te = tlvr::engine;
namespace sc = tlvr::scattering_chemistry;
namespace cs = tlvr::crystallographic_symmetry;

// Gives the one-based place of a rotation among the first 36 reference rotations, by linear
// search. A matrix that is not among them also gives 1, so the result alone does not show whether
// it was found.
int rotation_index(const cs::Mat3<int>& r) {
  for (int k = 0; k < 36; ++k)
    if (cs::reference_rotations[k] == r) return k + 1;
  return 1;
}

// Fills the engine's state directly instead of reading a control file, makes one untimed call to
// prepare the groups, then times the same call over all reflections.
void BM_RigidBodyTlsPhase(benchmark::State& state) {
  constexpr int groups = 8, per_group = 5, atoms = groups * per_group, reflections = 5000;
  te::Deallocate_Engine_Arrays();
  // The fourth limit has to hold every refined parameter: each group has 21 atom parameters and 21
  // TLS ones, so eight groups need 336 of the 1200.
  te::Dimension_Limits = {1, 10, reflections, 1200, 8};
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Control_Code = "bench_rigid";
  te::Rigid_Body_State.Ort_Written = true;  // no orientation file
  tlvr::crystal_metrics::set_crystal_cell({11.0f, 12.5f, 13.5f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
  te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, 1);
  // Rotations and translations pair by position: the second operator, with (0.5, 0, 0.5), is -x +
  // 1/2, -y, z + 1/2. Reordering one list alone would change the group.
  s.Rot_Index = {1, rotation_index({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}),
                 rotation_index({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), rotation_index({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})};
  s.Op_Translation = {{0, 0, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}, {0.5f, 0.5f, 0}};
  s.Nsym = 4;
  s.Cen = 1;
  s.Sym_Factor = 1.0f;
  s.Sym_Factor_Sq = 1;
  te::Phase_Flags[0].Jbt = 4;
  te::Phase_Flags[0].Nat = atoms;
  if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
  const sc::Xray_Ff_Row_Type& row = tlvr::at1(sc::xray_ff_table, sc::xray_ff_row_of("c   "));
  for (int k = 0; k < 4; ++k) {
    // The coefficients a and b alternate, a in 1, 3, 5, 7 and b in 2, 4, 6, 8, with the constant c
    // in 9.
    te::Species_Coeff(2 * k + 1, 1, 1) = row.a[k];
    te::Species_Coeff(2 * k + 2, 1, 1) = row.b[k];
  }
  te::Species_Coeff(9, 1, 1) = row.c;
  // The fixed seed gives the same atoms and reflections in every run, so timings can be compared.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int parameter = 0;
  const std::string letters = "ABCDEFGH";
  for (int g = 0; g < groups; ++g) {
    for (int k = 0; k < per_group; ++k) {
      // Atoms are numbered from 1 through all groups: g = 2, k = 3 is atom 14, labelled C4.
      const int a = g * per_group + k + 1;
      auto& A = te::Atom_Parameters;
      A.Atom_Label[static_cast<std::size_t>(a - 1)] = std::string(1, letters[static_cast<std::size_t>(g)]) + std::to_string(k + 1);
      A.Atom_Type[static_cast<std::size_t>(a - 1)] = "C";
      te::Atom_Species(a, 1, 1) = 1;
      A.Atom_Value(a, 4) = 1.0f;
      A.Atom_Value(a, 5) = 1.0f;
      std::vector<int> slots = {9, 10, 11};
      // The first atom of a group alone carries the values in 6 to 8 and 12 to 15. It gets nine
      // parameter numbers, the other four atoms three each, hence 9 + 4 x 3 = 21.
      if (k == 0) {
        A.Atom_Value(a, 6) = 5.0f;
        A.Atom_Value(a, 7) = 3.0f * unit(random);
        A.Atom_Value(a, 8) = 6.0f * unit(random);
        for (int q = 12; q <= 14; ++q) A.Atom_Value(a, q) = unit(random);
        A.Atom_Value(a, 15) = 6.0f * unit(random);
        slots.insert(slots.end(), {7, 8, 12, 13, 14, 15});
      } else {
        A.Atom_Value(a, 9) = 1.2f + 0.5f * unit(random);
        A.Atom_Value(a, 10) = 3.0f * unit(random);
        A.Atom_Value(a, 11) = 6.0f * unit(random);
      }
      // Numbers run on without gaps, the atoms of a group before its TLS terms: group 0 takes 1 to
      // 21 and then 22 to 42.
      for (int q : slots) A.Atom_Number(a, q) = ++parameter;
    }
    for (int k = 1; k <= 21; ++k) {
      const int slot = te::Tls_First_Slot + 21 * g + k;
      // Terms 1 to 3 start at 0.01, 7 to 9 at 0.001 and the rest at zero, yet all 21 are given a
      // parameter number.
      te::Profile_Parameters.Profile_Value(1, slot, 1) = k <= 3 ? 0.01f : (k <= 9 && k >= 7 ? 0.001f : 0.0f);
      te::Profile_Parameters.Profile_Number(1, slot, 1) = ++parameter;
    }
  }
  te::Run_Flags.Refined_Parameter_Count = parameter;
  te::Codeword_State.No_Atom_Codes[0] = false;
  std::vector<std::array<float, 3>> hkl;
  std::vector<float> ss;
  std::uniform_int_distribution<int> index(-10, 10);
  const auto& cell = tlvr::at1(te::Phase_Cell, 1);
  while (static_cast<int>(hkl.size()) < reflections) {
    const std::array<float, 3> h = {static_cast<float>(index(random)), static_cast<float>(index(random)),
                                    static_cast<float>(index(random))};
    float q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[i][j] * h[j];
    // Drops (0, 0, 0), the one triple with no length. Repeated triples are kept, and the loop
    // draws until the list is full.
    if (q == 0.0f) continue;
    hkl.push_back(h);
    // Stays in step with hkl, as both are read by the same r. For (1, 0, 0) with a = 11, q is
    // 1/121 and this is 0.00207.
    ss.push_back(q / 4.0f);
  }
  // Must be set before the untimed call and left alone in the loop, or the preparation would be
  // timed too.
  te::Refinement_Control.Current_Cycle = 1;
  float fc2 = 0;
  te::Strf_Rigid_Body(1, 1, 1, 4, atoms, 0, 1, hkl[0], ss[0], fc2);  // the set-up of the cycle
  for (auto _ : state) {
    for (int r = 0; r < reflections; ++r) {
      te::Strf_Rigid_Body(1, 1, 1, 4, atoms, 0, 1, hkl[static_cast<std::size_t>(r)], ss[static_cast<std::size_t>(r)], fc2);
      benchmark::DoNotOptimize(fc2);
    }
  }
  // The rate is 40 x 5000 = 200,000 terms per iteration, and kInvert turns it into seconds per
  // term: an iteration of 200 ms reads as 1 microsecond.
  state.counters["s_per_atom_reflection"] =
      benchmark::Counter(static_cast<double>(atoms) * reflections, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_RigidBodyTlsPhase)->Unit(benchmark::kMillisecond);

}  // namespace
