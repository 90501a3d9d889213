// The scene file of a 500-atom phase, written as the refinement cycle
// writes it after every cycle (Ls2 5): a nuclear phase with display texts,
// bond and polyhedron commands on every atom, and a magnetic phase of the
// remaining 330 atom slots appended to its file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace te = tlvr::engine;
namespace fio = tlvr::fortran_io;

namespace {

constexpr int atoms = 500;
// The second phase takes the slots left after the first, 501 up to te::Max_Atoms, so atoms has to
// stay below that limit.
constexpr int magnetic_atoms = te::Max_Atoms - atoms;

void make_phases() {
  te::Reset_Engine_Data();
  te::Profile_Parameters = te::Profile_Parameters_Type(1);
  te::Run_Flags.Nph = 2;
  for (int ph = 1; ph <= 2; ++ph) {
    te::Phase_Symmetry_Type& s = tlvr::at1(te::Phase_Symmetry, ph);
    s.Space_Group_Symbol = "P 21/c";
    tlvr::crystallographic_symmetry::set_spacegroup("P 21/c", tlvr::at1(te::Phase_Space_Group, ph));
    // Two operators and the centre (Cen = 2) give the four general positions of P 21/c.
    s.Nsym = 2;
    s.Cen = 2;
    tlvr::crystal_metrics::set_crystal_cell({10.0f, 11.0f, 12.0f}, {90.0f, 100.0f, 90.0f},
                                            tlvr::at1(te::Phase_Cell, ph), "A");
    for (int k = 1; k <= 6; ++k)
      te::Profile_Parameters.Phase_Pattern_Cell(ph, k, 1) = k <= 3 ? 10.0f + static_cast<float>(k) : 90.0f;
    tlvr::at1(te::Phase_Flags, ph).Nat = ph == 1 ? atoms : magnetic_atoms;
  }
  tlvr::at1(te::Phase_Commands, 1).Phase_Name = "host magph2 VIEW 1 0 0 BKG WHITE";
  tlvr::at1(te::Phase_Flags, 2).Jbt = 1;
  tlvr::at1(te::Phase_Flags, 2).Nvk = 1;
  // The single vector agrees with Nvk = 1 above, and the atoms below refer to it by Vek = 1.
  tlvr::at1(te::Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.0f}};
  te::Atom_Parameters_Type& a = te::Atom_Parameters;
  for (int i = 1; i <= atoms + magnetic_atoms; ++i) {
    // f climbs to 1 at the last slot, so the largest coordinate is 0.9 and all stay inside the
    // cell. With 830 slots, atom 415 has f = 0.5 and lies at 0.15, 0.30, 0.45.
    const float f = static_cast<float>(i) / static_cast<float>(atoms + magnetic_atoms);
    tlvr::at1(a.Atom_Label, i) = "A" + std::to_string(i % 10000);
    tlvr::at1(a.Atom_Type, i) = i <= atoms ? "FE" : "MFE3";
    tlvr::at1(a.Atom_Remark, i) = "# RADIUS 0.4 COLOR SEAGREEN BOND Fe O 0 2.2 POLY Fe";
    for (int k = 1; k <= 3; ++k) a.Atom_Value(i, k) = f * static_cast<float>(k) * 0.3f;
    a.Atom_Value(i, 6) = 3.0f * f;
    tlvr::at1(a.Mag, i) = 1;
    tlvr::at1(a.Vek, i) = 1;
  }
}

// The scene file is opened by its bare name, so the benchmark works inside a scratch directory and
// leaves it again before deleting it.
void BM_Scene_File_Of_500_Atoms_Per_Cycle(benchmark::State& state) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tlvr_bench_scene_files";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  make_phases();
  for (auto _ : state) {
    // Replacing the file in each iteration keeps its size constant, so every iteration does the
    // same work.
    fio::open_unit(131, "bench1.pxt", fio::Open_Mode::write, fio::File_Status::replace);
    te::Write_Pxt_File(1, 0, 131, 0);
    // The offset atoms makes the second phase start at slot 501. It follows the first phase in the
    // file because the unit stays open between the calls.
    te::Write_Pxt_File(2, atoms, 131, 1);
    fio::flush_unit(131);
    fio::close_unit(131);
  }
  state.SetItemsProcessed(state.iterations() * (atoms + magnetic_atoms));
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Scene_File_Of_500_Atoms_Per_Cycle)->Unit(benchmark::kMillisecond);

}  // namespace
