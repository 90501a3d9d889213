// The magnetic CIF of a 50-atom phase in F m -3 m with k = (1/2, 1/2, 1/2):
// 24 operators, the inversion, four centrings and the 2 x 2 x 2 magnetic cell
// give 1536 copies of each atom on a general position (76 800 in all), every
// one tested against the copies kept before it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"

namespace te = tlvr::engine;

namespace {

constexpr int atoms = 50;

void make_phase() {
  te::Reset_Engine_Data();
  te::Profile_Parameters = te::Profile_Parameters_Type(1);
  te::Run_Flags.Nph = 1;
  te::Control_Code = "bench";
  te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, 1);
  s.Space_Group_Symbol = "F m -3 m";
  tlvr::crystallographic_symmetry::Group_Symmetry_Type& g = tlvr::at1(te::Phase_Space_Group, 1);
  tlvr::crystallographic_symmetry::set_spacegroup("F m -3 m", g);
  s.Nsym = g.Num_Reduced;
  s.Cen = 2;
  tlvr::crystal_metrics::set_crystal_cell({8.0f, 8.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(te::Phase_Cell, 1));
  te::Phase_Flags_Type& f = tlvr::at1(te::Phase_Flags, 1);
  f.Jbt = 1;
  f.Nat = atoms;
  f.Nvk = 1;
  tlvr::at1(te::Phase_Blocks, 1).K_Vector = {{0.5f, 0.5f, 0.5f}};
  te::Atom_Parameters_Type& a = te::Atom_Parameters;
  for (int i = 1; i <= atoms; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(atoms + 1);
    tlvr::at1(a.Atom_Label, i) = "Fe" + std::to_string(i);
    tlvr::at1(a.Atom_Type, i) = "MFE3";
    tlvr::at1(a.N_t, i) = 1;
    a.Atom_Value(i, 1) = 0.5f * u;
    a.Atom_Value(i, 2) = 0.31f * u + 0.01f;
    a.Atom_Value(i, 3) = 0.17f * u + 0.02f;
    a.Atom_Value(i, 6) = 2.0f;
    a.Atom_Value(i, 8) = 1.0f;
  }
}

void BM_Magnetic_Cif_Of_50_Atoms_In_Fm3m(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tlvr_bench_magnetic_cif";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  make_phase();
  for (auto _ : state) te::Write_Mcif_File(1, 0);
  state.SetItemsProcessed(state.iterations() * atoms * 1536);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Magnetic_Cif_Of_50_Atoms_In_Fm3m)->Unit(benchmark::kMillisecond);

}  // namespace
