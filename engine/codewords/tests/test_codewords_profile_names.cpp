// The names of the profile slots: the word each slot takes by the kind of
// pattern and the phase's flags, the suffix, the further and special
// reflection slots, and names that do not fit.
#include <gtest/gtest.h>

#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// Checks the text that Pattern_Parameter_Name builds for a profile slot from shared engine
// settings. Each test declares an Engine_Test_State, writes the settings it needs into the global
// arrays, then calls the function with phase, slot and pattern and compares the string it wrote. A
// name is a word chosen by slot and settings, then a phase and pattern suffix. The later tests
// cover numbered reflection slots and the length limit, which is 20 unless a fifth argument
// changes it.
struct Name_Case {
  int uni;
  int npr;
  int irf;
  int domains;
  int mod_s;
  int slot;
  const char* name;
};

// Writes all five settings for every row, zeros included, so no row depends on what the previous
// one set. N_Domains and ModS belong to the phase alone, Uni to the pattern alone.
void set_flags(const Name_Case& c, int phase, int pattern) {
  Pattern_Slot(pattern).Uni = c.uni;
  Phase_Pattern(phase, pattern).Npr = c.npr;
  Phase_Pattern(phase, pattern).Irf = c.irf;
  at1(Phase_Flags, phase).N_Domains = c.domains;
  at1(Phase_Flags, phase).ModS = c.mod_s;
}

TEST(ProfileNames, SlotWordsFollowKindProfileFunctionAndLayout) {
  // Rows often differ in one setting to pin down a switch. With Irf 4, slot 23 is Scale10, but one
  // domain makes it Dom_x9, a number one lower, while slot 1 stays a scale. ModS counts by
  // magnitude: -99 still gives plain Shf1, 100 adds D2_ at slot 64, and -101 gives D4_ at slot 70.
  const Name_Case cases[] = {
      {0, 7, 0, 0, 0, 1, "Scale_ph1_pat1"},
      {0, 7, 0, 0, 0, 3, "U-Cagl_ph1_pat1"},
      {0, 11, 0, 0, 0, 3, "U-left_ph1_pat1"},
      {1, 7, 0, 0, 0, 3, "Sig-2_ph1_pat1"},
      {2, 7, 0, 0, 0, 3, ""},
      {10, 7, 0, 0, 0, 5, ""},
      {0, 11, 0, 0, 0, 16, "Y-left_ph1_pat1"},
      {0, 7, 0, 0, 0, 15, "X-tan_ph1_pat1"},
      {1, 7, 0, 0, 0, 16, "YTOF_ph1_pat1"},
      {0, 5, 0, 0, 0, 17, "EtaPV_ph1_pat1"},
      {0, 12, 0, 0, 0, 17, "EtaPV_ph1_pat1"},
      {0, 6, 0, 0, 0, 17, "MPears_ph1_pat1"},
      {0, 7, 0, 0, 0, 17, ""},
      {1, 7, 0, 0, 0, 17, "ExtTOF_ph1_pat1"},
      {0, 7, 0, 0, 0, 9, "Cell_D_ph1_pat1"},
      {0, 7, 0, 0, 0, 32, "Strain15_ph1_pat1"},
      {0, 7, 4, 0, 0, 35, "x-Lamb1_2_ph1_pat1"},
      {2, 7, 4, 0, 0, 35, "x-Lamb1_2_ph1_pat1"},
      {1, 7, 4, 0, 0, 35, "Beta0_ph1_pat1"},
      {0, 7, 4, 0, 0, 23, "Scale10_ph1_pat1"},
      {0, 7, 4, 1, 0, 23, "Dom_x9_ph1_pat1"},
      {0, 7, 4, 1, 0, 1, "Scale_ph1_pat1"},
      {0, 7, 4, 0, 0, 1, "Scale1_ph1_pat1"},
      {0, 7, 4, 0, 0, 38, "Scale24_ph1_pat1"},
      {0, 7, 4, 1, 0, 38, "Dom_x23_ph1_pat1"},
      {0, 7, 4, 0, 0, 19, "Ext7_ph1_pat1"},
      {0, 7, 4, 0, 0, 40, ""},
      {0, 7, 4, 0, 0, 39, "Chir_frac_ph1_pat1"},
      // A phase with Irf -4 carries the scale-factor layout too.
      {0, 7, -4, 0, 0, 12, "Scale6_ph1_pat1"},
      {0, 7, 4, 0, 0, 6, "Cell_A_ph1_pat1"},
      {0, 7, 0, 0, 3, 64, "Shf1_ph1_pat1"},
      {0, 7, 0, 0, -99, 64, "Shf1_ph1_pat1"},
      {0, 7, 0, 0, 100, 64, "D2_Shf1_ph1_pat1"},
      {0, 7, 0, 0, -101, 70, "D4_Shf1_ph1_pat1"},
      {0, 7, 0, 0, 100, 84, "D4_Shf15_ph1_pat1"},
      {0, 7, 0, 0, 0, 89, "PO_MDol_3_ph1_pat1"},
      {0, 7, 0, 0, 0, 90, "PO_Frac_3_ph1_pat1"},
      {0, 7, 0, 0, 0, 41, "SL_asym_ph1_pat1"},
      {0, 9, 0, 0, 0, 42, "Shp2_ph1_pat1"},
      {1, 7, 0, 0, 0, 41, "TOF_Abs1_ph1_pat1"},
      {1, 7, 0, 0, 0, 51, "Z0_ph1_pat1"},
      {0, 7, 0, 0, 0, 96, "phSyCos_ph1_pat1"},
      {0, 7, 0, 0, 0, 0, "PAR_unknown_ph1_pat1"},
      {0, 7, 0, 0, 0, -3, "PAR_unknown_ph1_pat1"},
  };
  for (const Name_Case& c : cases) {
    Engine_Test_State state;
    set_flags(c, 1, 1);
    // The old text must be gone afterwards: rows expecting an empty name would fail if the
    // function left its output untouched.
    std::string name = "old";
    Pattern_Parameter_Name(1, c.slot, 1, name);
    EXPECT_EQ(name, c.name) << "slot " << c.slot << " Uni " << c.uni << " Npr " << c.npr << " Irf " << c.irf;
  }
}

TEST(ProfileNames, RunOfSingleCrystalDataTakesScaleLayoutForEveryPhase) {
  Engine_Test_State state;
  // Irf is not set here, so the run flag alone must select the layout in which slot 13 is Ext1.
  Run_Flags.Cry = 4;
  std::string name;
  Pattern_Parameter_Name(2, 13, 1, name);
  EXPECT_EQ(name, "Ext1_ph2_pat1");
}

TEST(ProfileNames, LongestSuffixesFitTwentyCharactersExactly) {
  Engine_Test_State state;
  struct Case {
    int slot;
    int irf;
    const char* name;
  };
  // The suffix _ph16_pat80 takes 11 characters, which leaves 9 for the word; all three words have
  // exactly 9.
  for (const Case c : {Case{35, 4, "x-Lamb1_2_ph16_pat80"}, Case{39, 4, "Chir_frac_ph16_pat80"},
                       Case{94, 0, "PO_Frac_5_ph16_pat80"}}) {
    // The cases share one state, so Irf is written each time; the last case needs it back at 0.
    Phase_Pattern(16, 80).Irf = c.irf;
    std::string name;
    Pattern_Parameter_Name(16, c.slot, 80, name);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(name.size(), 20u);
  }
}

TEST(ProfileNames, FurtherAndSpecialReflectionSlots) {
  Engine_Test_State state;
  at1(Phase_Flags, 1).Furth = 2;
  Profile_Parameters.Profile_Parameter_Name(1, 98) = "Tx";
  Profile_Parameters.Profile_Parameter_Name(1, 99) = "Ty";
  Phase_Pattern(1, 1).Nsp_Ref = 1;
  struct Case {
    int slot;
    const char* name;
  };
  // Furth 2 claims slots 98 and 99, so special reflections start at 100 with five slots each. Slot
  // 105 therefore opens ref2, and it is named even though Nsp_Ref is 1.
  for (const Case c : {Case{98, "Tx_ph1_pat1"}, Case{99, "Ty_ph1_pat1"}, Case{100, "DHG2_ref1_ph1_pat1"},
                       Case{101, "DHLo_ref1_ph1_pat1"}, Case{102, "Shft_ref1_ph1_pat1"},
                       Case{103, "DUS1_ref1_ph1_pat1"}, Case{104, "DYG2_ref1_ph1_pat1"},
                       Case{105, "DHG2_ref2_ph1_pat1"}}) {
    std::string name;
    Pattern_Parameter_Name(1, c.slot, 1, name);
    EXPECT_EQ(name, c.name) << c.slot;
  }
  // A second phase without further parameters after a first with two
  // special reflections: its reflection is the third of the pattern.
  Phase_Pattern(2, 1).Nsp_Ref = 1;
  std::string name;
  // Without further parameters the blocks start at 98: 98 to 102 are ref1, 103 to 107 ref2, and
  // 108 to 112 ref3.
  Pattern_Parameter_Name(2, 108, 1, name);
  EXPECT_EQ(name, "DHG2_ref3_ph2_pat1");
  Pattern_Parameter_Name(2, 112, 1, name);
  EXPECT_EQ(name, "DYG2_ref3_ph2_pat1");
  Phase_Pattern(2, 1).Nsp_Ref = 0;
  // The name still holds the previous result, so the empty string shows that it is cleared.
  Pattern_Parameter_Name(2, 98, 1, name);
  EXPECT_EQ(name, "");
}

TEST(ProfileNames, OverlongNamesAreCutOrMarked) {
  Engine_Test_State state;
  at1(Phase_Flags, 12).Furth = 1;
  // 14 characters plus the 11 of _ph12_pat40 make 25, so the last five are lost.
  Profile_Parameters.Profile_Parameter_Name(12, 98) = "Fourteen_chars";
  std::string name;
  // A further parameter's own name is cut without a marker.
  Pattern_Parameter_Name(12, 98, 40, name);
  EXPECT_EQ(name, "Fourteen_chars_ph12_");
  // A special reflection from the tenth on with two-digit numbers is 21
  // characters: it ends in the marker at 20.
  Phase_Pattern(16, 80).Nsp_Ref = 10;
  // Slot 143 lies 45 past 98, nine full blocks of five, so it opens the tenth reflection. The
  // marker takes four characters, leaving 16 of the name.
  Pattern_Parameter_Name(16, 97 + 46, 80, name);
  EXPECT_EQ(name, "DHG2_ref10_ph16_ ..?");
  EXPECT_LE(name.size(), 20u);
  // The same name in the 30 characters of the table of names.
  Pattern_Parameter_Name(16, 97 + 46, 80, name, 30);
  EXPECT_EQ(name, "DHG2_ref10_ph16_pat80");
  // The default limit applies again: the full name would have 22 characters.
  Pattern_Parameter_Name(16, 0, 80, name);
  EXPECT_EQ(name, "PAR_unknown_ph16 ..?");
}

}  // namespace
