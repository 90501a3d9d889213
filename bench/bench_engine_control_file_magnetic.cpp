// The updated control file of a magnetic job: one pattern and one phase of
// 800 nuclear-and-magnetic atoms (|Jbt| 10), their moments, betas and
// d-orbital model atoms with local frames, composed in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

namespace te = tlvr::engine;
using tlvr::at1;

// Serves as the atom count of the phase, the bound of the filling loop and the value of the
// reported counter, so the three stay equal.
constexpr int atoms = 800;

// Fills the engine's global state, which is the writer's only input since
// Updated_Control_File_Text takes no arguments. It must therefore run before the text is composed.
void set_up_magnetic_job() {
  te::Dimension_Limits.NPATT = 1;
  te::Old_Layout = false;
  te::Pcr_Title = "One pattern, 800 magnetic atoms";
  te::Profile_Parameters = te::Profile_Parameters_Type(1);
  te::Phase_Flags = {};
  te::Atom_Parameters = {};
  // Emptied before the atoms are filled, because each d-orbital atom stores the size of this list
  // as its index. Records left in it would shift every index.
  te::Multipole_Records.clear();
  te::Sash_Records.clear();
  te::Run_Flags.Nph = 1;
  te::Run_Flags.Pcr = 2;
  te::Control_Code = "bench";
  te::Pattern_Slot(1).W_PAT = 1.0f;
  at1(te::Data_Codes, 1) = "pattern_1";
  at1(te::Data_Extensions, 1) = ".dat";
  te::Phase_Flags_Type& f = at1(te::Phase_Flags, 1);
  f.Nat = atoms;
  f.Jbt = 10;
  at1(te::Phase_Commands, 1).Phase_Name = "Nuclear and magnetic";
  at1(te::Phase_Symmetry, 1).Space_Group_Symbol = "P n m a";
  te::Phase_Pattern_Flags_Type& pp = te::Phase_Pattern(1, 1);
  pp.Contribution = 1;
  pp.Npr = 7;
  // Each slot gets its own value and code: slot 1 holds 0.01 with code 11, slot 60 holds 0.60 with
  // code 601.
  for (int slot = 1; slot <= 60; ++slot) {
    te::Profile_Parameters.Profile_Value(1, slot, 1) = 0.01f * static_cast<float>(slot);
    te::Profile_Parameters.Profile_Code(1, slot, 1) = static_cast<float>(10 * slot + 1);
  }
  // Gives edges of 6, 7 and 8 and three right angles.
  for (int k = 1; k <= 6; ++k) te::Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = k <= 3 ? 5.0f + k : 90.0f;
  // N_type 1, 2, 3 and every fourth atom a d-orbital atom with its frame.
  for (int atom = 1; atom <= atoms; ++atom) {
    // Cycles 2, 3, 4, 1 from atom 1 on, so atoms 3, 7, 11 up to 799 are of kind 4: 200 of the 800.
    const int kind = atom % 4 + 1;
    at1(te::Atom_Parameters.Atom_Label, atom) = "M" + std::to_string(atom);
    at1(te::Atom_Parameters.Atom_Type, atom) = kind == 4 ? "QUAD" : "MN";
    at1(te::Atom_Parameters.N_t, atom) = kind;
    at1(te::Atom_Parameters.Mag, atom) = 1;
    for (int slot = 1; slot <= 32; ++slot) {
      te::Atom_Parameters.Atom_Value(atom, slot) = 0.001f * static_cast<float>(atom + slot);
      te::Atom_Parameters.Atom_Code(atom, slot) = static_cast<float>(10 * slot + 1);
    }
    if (kind == 4) {
      te::Multipole_Record_Type record;
      record.Exponents = {4, 1, 0, 0, 0, 0};
      record.Frame_Angle = 30.0f;
      te::Multipole_Records.push_back(record);
      // Taken after the push_back, so the index counts from 1: atom 3 points to record 1, atom 7
      // to record 2 and atom 799 to record 200.
      at1(te::Atom_Parameters.Spc, atom) = static_cast<int>(te::Multipole_Records.size());
    }
  }
}

// The setup stays outside the timed loop. Each iteration composes the whole text afresh and also
// pays for releasing the string.
void BM_UpdatedControlFileMagneticAtoms(benchmark::State& state) {
  set_up_magnetic_job();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = te::Updated_Control_File_Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["atoms"] = atoms;
}
BENCHMARK(BM_UpdatedControlFileMagneticAtoms);

}  // namespace
