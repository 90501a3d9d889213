// Opening the Constraints dialog on a model of 16 phases, 7 patterns and
// 2,000 refined codewords (the four name lists, the relations of every
// category from the one table of counts, the trees), headless through the
// kit's test driver; and, as the baseline, the count of sharing items made
// by a scan of the whole model for every refined item.
#include <benchmark/benchmark.h>

#include <cstdlib>  // setenv
#include <string>

#include "morvet_constraints.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"

namespace ed = tlvr::editor;
namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

namespace {

constexpr int atoms_per_phase = 25;

// 16 phases of 25 atoms, each atom refining x, y, z, B and occupancy under
// one number of its own (2,000 atom codewords, 400 numbers, within the
// engine's standard 500 parameters), the scale of each phase shared by the
// 7 patterns, and the zero shift of each pattern.
void big_model() {
  en::Dimension_Limits.NPATT = 7;
  ed::Set_Pcr_Defaults();
  en::Dimension_Limits.NPATT = 7;
  en::Run_Flags.Nph = en::Max_Phases;
  en::Run_Flags.Aut = true;
  int slot = 0;
  for (int ph = 1; ph <= en::Max_Phases; ++ph) {
    tlvr::at1(en::Phase_Flags, ph).Nat = atoms_per_phase;
    tlvr::at1(en::Phase_Symmetry, ph).Space_Group_Symbol = "P 1";
    for (int a = 1; a <= atoms_per_phase; ++a) {
      ++slot;
      tlvr::at1(en::Atom_Parameters.Atom_Label, slot) = "A" + std::to_string(a);
      tlvr::at1(en::Atom_Parameters.Atom_Type, slot) = "FE";
      for (int k = 1; k <= 5; ++k) {
        en::Atom_Parameters.Atom_Value(slot, k) = 0.01f * static_cast<float>(a + k);
        en::Atom_Parameters.Atom_Code(slot, k) = 10.0f * static_cast<float>(slot) + 1.0f;
      }
    }
    for (int p = 1; p <= 7; ++p) {
      en::Phase_Pattern(ph, p).Contribution = 1;
      en::Profile_Parameters.Profile_Code(ph, 1, p) = 10.0f * static_cast<float>(400 + ph) + 1.0f;
    }
  }
  for (int p = 1; p <= 7; ++p) en::Global_Parameters.Global_Code(1, p) = 1.0f;
}

void BM_ConstraintsDialogOpen(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gk::WInitialise();
  big_model();
  ed::Rederive_Codewords();
  state.counters["refined"] = en::Run_Flags.Refined_Parameter_Count;
  for (auto _ : state) {
    drv::start();
    drv::user_step([] { drv::push_button(ed::constraints_dialog, 2); });
    ed::Constraints_Dialog();
    if (!drv::failures().empty()) state.SkipWithError(drv::failures().front().c_str());
    drv::stop();
  }
}
BENCHMARK(BM_ConstraintsDialogOpen)->Unit(benchmark::kMillisecond);

// The baseline: the count of sharing items of every refined item by a scan
// of the whole model each.
void BM_SharingCountsByOneScanPerItem(benchmark::State& state) {
  big_model();
  ed::Rederive_Codewords();
  const ed::Refined_Name_Lists names = ed::Build_Refined_Names();
  for (auto _ : state) {
    long long total = 0;
    for (const auto& list : names.names)
      for (const std::string& name : list)
        if (const float* code = ed::Codeword_Of_Name(name)) total += ed::Count_Shared_Codewords(*code);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SharingCountsByOneScanPerItem)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
