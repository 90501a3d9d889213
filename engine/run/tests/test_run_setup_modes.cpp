// The calculation mode of every pattern and its listing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// One neutron phase (Jbt 0, job 1, profile 5, no broadening) in one 2theta
// pattern, changed by the case.
struct Case {
  // The name is printed when a check fails, and the mode is also the index of the expected text in
  // Calculation_Mode_Names.
  const char* what;
  std::function<void()> change;
  int mode;
};

TEST(CalculationModes, PhasesAndPatternsChooseTheMode) {
  // The unchanged set-up gives mode 1 and X-rays give 5. Npr 7 leads from 1 to 11, and from the
  // general mode 0 to 10; a pattern to which no phase contributes gets 10 too.
  const std::vector<Case> cases = {
      {"plain neutron phase", [] {}, 1},
      {"pseudo-Voigt", [] { Phase_Pattern(1, 1).Npr = 7; }, 11},
      {"pseudo-Voigt in time of flight", [] { Phase_Pattern(1, 1).Npr = 7; Pattern_Slot(1).Uni = 1; }, 10},
      {"strain model", [] { at1(Phase_Flags, 1).Strain_Model = 2; }, 0},
      {"strain model, pseudo-Voigt", [] { at1(Phase_Flags, 1).Size_Model = 2; Phase_Pattern(1, 1).Npr = 7; }, 10},
      {"X-rays", [] { Phase_Pattern(1, 1).Jtyp = 2; }, 5},
      {"negative job", [] { Phase_Pattern(1, 1).Jtyp = -1; }, 0},
      {"rigid bodies", [] { at1(Phase_Flags, 1).Jbt = 4; }, 0},
      {"no phase", [] { Phase_Pattern(1, 1).Contribution = 0; }, 10},
      {"second phase magnetic",
       [] {
         Run_Flags.Nph = 2;
         // Copying the settings of phase 1 makes phase 2 contribute to the same pattern, so its
         // Jbt of 1 is enough to send the whole pattern to mode 0.
         Phase_Pattern(2, 1) = Phase_Pattern(1, 1);
         at1(Phase_Flags, 2).Jbt = 1;
       },
       0},
      {"second phase elsewhere",
       [] {
         // Here phase 2 does not take over the settings of phase 1 and has no part in pattern 1,
         // so neither its Jbt nor its Npr affects the choice.
         Run_Flags.Nph = 2;
         at1(Phase_Flags, 2).Jbt = 1;
         Phase_Pattern(2, 1).Npr = 9;
       },
       1},
      // What the faster routines do not compute keeps the general mode.
      {"own zero shift", [] { Phase_Pattern(1, 1).Ph_Shift = 1; }, 0},
      {"propagation vector", [] { at1(Phase_Flags, 1).Nvk = 1; }, 0},
      {"shift model", [] { at1(Phase_Flags, 1).ModS = -1; }, 0},
      {"special reflections", [] { Phase_Pattern(1, 1).Nsp_Ref = 2; }, 0},
      {"layer broadening", [] { at1(Phase_Commands, 1).Layer_Kind = 1; }, 0},
      {"object atom", [] { at1(Atom_Parameters.Atom_Type, 1) = "SPHS"; }, 0},
      {"weighting scheme 2", [] { Pattern_Slot(1).Iwg = 2; }, 0},
      {"background curve", [] { Pattern_Slot(1).Nba = 1; }, 0},
      {"tabulated species", [] { N_Species(1) = 1; Species_Table_N(1, 1) = 3; }, 0},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Run_Flags.Opt = true;
    Phase_Pattern(1, 1).Jtyp = 1;
    Phase_Pattern(1, 1).Npr = 5;
    // The change comes after the common values, so it can overwrite them, and before the modes are
    // chosen.
    c.change();
    Choose_Calculation_Modes();
    EXPECT_EQ(Pattern_Slot(1).Calculation_Mode, c.mode) << c.what;
    const std::vector<std::string> listing = listing_of(dir);
    // One pattern gives four lines: a blank, the heading, the mode of the pattern and a closing
    // line.
    ASSERT_EQ(listing.size(), 4u) << c.what;
    EXPECT_EQ(listing[1], " => Optimizations for routine tasks applied:");
    EXPECT_EQ(listing[2], " => Calculation mode for patter#:   1  " +
                              std::string(Calculation_Mode_Names.at(static_cast<std::size_t>(c.mode))))
        << c.what;
  }
}

TEST(CalculationModes, WithoutOptEveryPatternIsGeneral) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 1);
  Pattern_Slot(2).Calculation_Mode = 5;
  // Pattern 40 lies beyond the two in use. It must be reset as well, so that no old mode survives
  // in an unused slot.
  Pattern_Slot(40).Calculation_Mode = 5;
  Choose_Calculation_Modes();
  for (int p : {1, 2, 40}) EXPECT_EQ(Pattern_Slot(p).Calculation_Mode, 0);
  EXPECT_EQ(listing_of(dir), (std::vector<std::string>{" ", " => No optimization for routine tasks"}));
  // With Opt and no pattern: the header and the closing line only.
  Dimension_Limits.NPATT = 0;
  // Both calls write to the same listing, so the comparison below skips the two lines of the first
  // call.
  Run_Flags.Opt = true;
  Choose_Calculation_Modes();
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_EQ(std::vector<std::string>(listing.begin() + 2, listing.end()),
            (std::vector<std::string>{" ", " => Optimizations for routine tasks applied:", " "}));
}

TEST(CalculationModes, NamesAreFifteenCharacters) {
  // The names end a line of the listing, and equal lengths keep its width constant. Entry 9
  // carries the same text as the general mode 0.
  for (std::string_view name : Calculation_Mode_Names) EXPECT_EQ(name.size(), 15u) << name;
  EXPECT_EQ(Calculation_Mode_Names[9], Calculation_Mode_Names[0]);
}

}  // namespace
