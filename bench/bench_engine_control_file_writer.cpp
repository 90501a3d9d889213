// The updated control file of a finished run, composed in memory and written
// to disk beside its target and renamed over it: a job of five patterns
// (constant wavelength and time of flight) and three phases with 100 atoms in
// all, every phase contributing to every pattern.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

// Shared by both benchmarks below, so the text alone and the file on disk are measured on the same
// job. The patterns are filled before the phases, since each phase copies its Npr from the
// pattern.
void set_up_job() {
  te::Dimension_Limits.NPATT = 5;
  te::Old_Layout = false;
  te::Pcr_Title = "Five patterns, three phases";
  te::Profile_Parameters = te::Profile_Parameters_Type(5);
  te::Run_Flags.Nph = 3;
  te::Run_Flags.Pcr = 2;
  te::Refinement_Control.Chi2 = 2.5f;
  te::Control_Code = "bench";
  for (int p = 1; p <= 5; ++p) {
    // Patterns 1 to 4 share one set of flags and pattern 5 takes the other, so the writer goes
    // through both kinds in a single text.
    te::Pattern_Flags_Type& s = te::Pattern_Slot(p);
    s.Uni = p == 5 ? 1 : 0;
    s.Job = p == 5 ? -1 : 0;
    s.Npr = p == 5 ? 9 : 7;
    s.Nba = p == 5 ? 6 : -5;
    // Repeats the sign of Nba set on the line above: -1 for -5 and 1 for 6. The two have to be
    // changed together.
    s.Nba_Sign = p == 5 ? 1 : -1;
    s.Nex = 2;
    // Five equal weights of 0.2 add up to 1.
    s.W_PAT = 0.2f;
    at1(te::Data_Codes, p) = "pattern_" + std::to_string(p);
    at1(te::Data_Extensions, p) = ".dat";
    for (int slot = 1; slot <= 40; ++slot) {
      te::Global_Parameters.Global_Value(slot, p) = 0.125f * static_cast<float>(slot);
      te::Global_Parameters.Global_Code(slot, p) = static_cast<float>(10 * slot + 1);
    }
  }
  const int atoms[] = {40, 35, 25};
  // Runs on across the phases, because the atom arrays are one list for the whole job: phase 1
  // fills atoms 1 to 40, phase 2 atoms 41 to 75 and phase 3 atoms 76 to 100.
  int atom = 0;
  for (int ph = 1; ph <= 3; ++ph) {
    te::Phase_Flags_Type& f = at1(te::Phase_Flags, ph);
    f.Nat = atoms[ph - 1];
    at1(te::Phase_Commands, ph).Phase_Name = "Phase " + std::to_string(ph);
    at1(te::Phase_Symmetry, ph).Space_Group_Symbol = "P n m a";
    for (int p = 1; p <= 5; ++p) {
      te::Phase_Pattern_Flags_Type& pp = te::Phase_Pattern(ph, p);
      pp.Contribution = 1;
      pp.Npr = te::Pattern_Slot(p).Npr;
      for (int slot = 1; slot <= 60; ++slot) {
        te::Profile_Parameters.Profile_Value(ph, slot, p) = 0.01f * static_cast<float>(slot);
        te::Profile_Parameters.Profile_Code(ph, slot, p) = static_cast<float>(10 * slot + 1);
      }
      for (int k = 1; k <= 6; ++k) te::Profile_Parameters.Phase_Pattern_Cell(ph, k, p) = k <= 3 ? 5.0f + k : 90.0f;
    }
    for (int n = 0; n < f.Nat; ++n) {
      ++atom;
      at1(te::Atom_Parameters.Atom_Label, atom) = "A" + std::to_string(atom);
      at1(te::Atom_Parameters.Atom_Type, atom) = "O";
      // Alternates two atom kinds: even atoms get 2, odd atoms 0.
      at1(te::Atom_Parameters.N_t, atom) = atom % 2 == 0 ? 2 : 0;
      for (int slot = 1; slot <= 18; ++slot) {
        te::Atom_Parameters.Atom_Value(atom, slot) = 0.001f * static_cast<float>(atom + slot);
        te::Atom_Parameters.Atom_Code(atom, slot) = static_cast<float>(10 * slot + 1);
      }
    }
  }
}

void BM_UpdatedControlFileText(benchmark::State& state) {
  set_up_job();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = te::Updated_Control_File_Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UpdatedControlFileText);

// Times composing the text together with the file work, where the benchmark above times the text
// alone.
void BM_WriteNewPcr(benchmark::State& state) {
  set_up_job();
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / "tlvr_bench_control_file_writer";
  std::filesystem::create_directories(directory);
  // Has to follow set_up_job, which sets the code to a bare "bench". The full path sends the
  // output to the scratch directory instead of the current one.
  te::Control_Code = (directory / "bench").string();
  for (auto _ : state) te::Write_New_Pcr();
  // With an error code passed in, a failed removal is ignored instead of throwing out of the
  // benchmark.
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
}
BENCHMARK(BM_WriteNewPcr);

}  // namespace
