// The automatic constraints of one cubic phase (F m -3 m) of 200 anisotropic
// atoms with "VARY xyz b cell": per atom the stabilizer of its site, the
// symbolic analysis of the positions and the test-tensor analysis of the
// betas.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

constexpr int atoms = 200;

void cubic_phase() {
  te::Dimension_Limits = {1, 40, 30, 1800, 8};
  te::Deallocate_Engine_Arrays();
  te::Allocate_Engine_Arrays();
  te::Reset_Engine_Data();
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Aut = true;
  tlvr::crystallographic_symmetry::set_spacegroup("F m -3 m", at1(te::Phase_Space_Group, 1));
  at1(te::Phase_Symmetry, 1).Laue = 14;
  tlvr::crystal_metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, at1(te::Phase_Cell, 1), "A");
  at1(te::Phase_Cell_Stored, 1) = true;
  for (int i = 1; i <= 3; ++i) te::Profile_Parameters.Phase_Pattern_Cell(1, i, 1) = 4.0f;
  for (int i = 4; i <= 6; ++i) te::Profile_Parameters.Phase_Pattern_Cell(1, i, 1) = 90.0f;
  at1(te::Phase_Commands, 1).Phase_Name = "VARY xyz b cell";
  at1(te::Phase_Flags, 1).Nat = atoms;
  // Sites of the group with a free parameter t (x,x,x; x,0,0; x,x,z;
  // 0,y,z; x,1/4,1/4; x,y,z), t different for every atom so that no two
  // atoms share a site.
  for (int a = 1; a <= atoms; ++a) {
    at1(te::Atom_Parameters.Atom_Label, a) = "A" + std::to_string(a);
    at1(te::Atom_Parameters.Atom_Type, a) = "Fe";
    at1(te::Atom_Parameters.N_t, a) = 2;
    const float t = 0.01f + 0.002f * static_cast<float>(a);
    const std::array<std::array<float, 3>, 6> sites = {
        {{t, t, t}, {t, 0, 0}, {t, t, 0.37f}, {0, t, 0.29f}, {t, 0.25f, 0.25f}, {t, 0.19f, 0.37f}}};
    const auto& x = sites[static_cast<std::size_t>(a % 6)];
    for (int j = 0; j < 3; ++j) te::Atom_Parameters.Atom_Value(a, j + 1) = x[j];
  }
}

void BM_SymmetryConstraintsCubic200(benchmark::State& state) {
  cubic_phase();
  for (auto _ : state) {
    // Every codeword back to 0, so that each pass numbers everything anew.
    state.PauseTiming();
    for (int a = 1; a <= atoms; ++a)
      for (int k = 1; k <= 18; ++k) te::Atom_Parameters.Atom_Code(a, k) = 0.0f;
    for (int i = 6; i <= 11; ++i) te::Profile_Parameters.Profile_Code(1, i, 1) = 0.0f;
    state.ResumeTiming();
    te::Symmetry_Constraints(0);
    benchmark::DoNotOptimize(te::Atom_Parameters.Atom_Code(atoms, 1));
  }
}
BENCHMARK(BM_SymmetryConstraintsCubic200)->Unit(benchmark::kMillisecond);

}  // namespace
