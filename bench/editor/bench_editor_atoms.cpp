// The nuclear atom grid of a 500-atom phase in a model of 16 phases and 7
// patterns: loading its 2,500 value cells with their states (one count of
// the model's parameter numbers for the whole grid) and pressing OK, headless
// through the kit's test driver.
#include <benchmark/benchmark.h>

#include <cstdlib>  // setenv
#include <string>

#include "morvet_dialogs.h"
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

constexpr int atoms = 500;

void big_model() {
  en::Dimension_Limits.NPATT = 7;
  ed::Set_Pcr_Defaults();
  en::Dimension_Limits.NPATT = 7;
  en::Run_Flags.Nph = en::Max_Phases;
  tlvr::at1(en::Phase_Flags, 1).Nat = atoms;
  for (int a = 1; a <= atoms; ++a) {
    tlvr::at1(en::Atom_Parameters.Atom_Label, a) = "A" + std::to_string(a);
    tlvr::at1(en::Atom_Parameters.Atom_Type, a) = "FE";
    for (int k = 1; k <= 5; ++k) {
      en::Atom_Parameters.Atom_Value(a, k) = 0.001f * static_cast<float>(a + k);
      // Every tenth atom refines its coordinates, some of them constrained.
      en::Atom_Parameters.Atom_Code(a, k) = a % 10 == 0 && k <= 3 ? 10.0f * static_cast<float>(a / 20 + 1) + 1.0f : 0.0f;
    }
  }
  for (int p = 1; p <= 7; ++p)
    for (int ph = 1; ph <= en::Max_Phases; ++ph) en::Phase_Pattern(ph, p).Contribution = 1;
}

void BM_NuclearAtomGridLoadAndOk(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gk::WInitialise();
  big_model();
  for (auto _ : state) {
    drv::start();
    drv::user_step([] { drv::push_button(ed::atoms_dialog, 1); });
    ed::Nuclear_Atoms_Dialog(1);
    drv::stop();
  }
  state.SetItemsProcessed(state.iterations() * atoms * 5);
}
BENCHMARK(BM_NuclearAtomGridLoadAndOk)->Unit(benchmark::kMillisecond);

// The baseline: the states of the same 2,500 cells, each scanning the
// model's codewords for itself.
void BM_StatesScannedCellByCell(benchmark::State& state) {
  big_model();
  for (auto _ : state) {
    int refined = 0;
    for (int a = 1; a <= atoms; ++a)
      for (int k = 1; k <= 5; ++k) refined += ed::Codeword_State(en::Atom_Parameters.Atom_Code(a, k)) != "fixed";
    benchmark::DoNotOptimize(refined);
  }
  state.SetItemsProcessed(state.iterations() * atoms * 5);
}
BENCHMARK(BM_StatesScannedCellByCell)->Unit(benchmark::kMillisecond);

// The states of the same cells from one count of the model.
void BM_StatesFromOneCount(benchmark::State& state) {
  big_model();
  for (auto _ : state) {
    const ed::Codeword_Counts counts;
    int refined = 0;
    for (int a = 1; a <= atoms; ++a)
      for (int k = 1; k <= 5; ++k) refined += ed::Codeword_State(en::Atom_Parameters.Atom_Code(a, k), counts) != "fixed";
    benchmark::DoNotOptimize(refined);
  }
  state.SetItemsProcessed(state.iterations() * atoms * 5);
}
BENCHMARK(BM_StatesFromOneCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
