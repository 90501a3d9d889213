// The names of refined parameters (atoms, vectors, domains, global slots),
// the naming walk of a run, the lookup of an item by its name as the inverse
// of every naming routine, and the table of all names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// Two phases in two patterns (the second a time-of-flight one): phase 1
// with atoms Fe1, O1, O10 and a blank label, a further parameter pair and a
// special reflection; phase 2 magnetic (Jbt 1) with atom Cu, two vectors and
// integrated data in pattern 2.
void two_phase_run() {
  // The first limit is the number of patterns and the fourth the number of parameters, so NAMPAR
  // here has room for 40. The reset follows the allocation, and whatever the lines below do not
  // set keeps the value it left.
  Dimension_Limits = {2, 20, 10, 40, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 2;
  Pattern_Slot(1).Uni = 0;
  Pattern_Slot(2).Uni = 1;
  // Nba decides how many background names a pattern gets in the table of all names: 0 gives
  // pattern 1 six of them (Bck_0 to Bck_5), 3 gives pattern 2 three.
  Pattern_Slot(1).Nba = 0;
  Pattern_Slot(2).Nba = 3;
  // The atoms of all phases share one run of rows, phase after phase: rows 1 to 4 belong to phase
  // 1 and row 5, Cu, to phase 2. Changing a count here moves the rows of later phases, which the
  // tests address by number.
  at1(Phase_Flags, 1).Nat = 4;
  at1(Phase_Flags, 2).Nat = 1;
  at1(Phase_Flags, 2).Jbt = 1;
  at1(Phase_Flags, 1).Furth = 2;
  Profile_Parameters.Profile_Parameter_Name(1, 98) = "Tx";
  Profile_Parameters.Profile_Parameter_Name(1, 99) = "Ty";
  Phase_Pattern(1, 1).Npr = 5;
  Phase_Pattern(1, 1).Nsp_Ref = 1;
  Phase_Pattern(2, 1).Npr = 7;
  Phase_Pattern(2, 2).Irf = 4;
  const char* labels[] = {"Fe1", "O1", "O10", "", "Cu"};
  for (int a = 1; a <= 5; ++a) at1(Atom_Parameters.Atom_Label, a) = labels[a - 1];
  // N_t sets how many slots of an atom have names. In phase 1 the kind 2 of Fe1 gives 18, ending
  // with bet23, and the kind 4 of O10 gives 32; O1 with kind 0 and the blank label with its
  // unknown kind have five each.
  at1(Atom_Parameters.N_t, 1) = 2;
  at1(Atom_Parameters.N_t, 3) = 4;
  at1(Atom_Parameters.N_t, 4) = 9;  // an unknown kind
  at1(Phase_Flags, 2).Nvk = 2;
  // Values, codewords and numbers of the vectors are three separate lists, sized alike here
  // because the naming and the lookup address them by the same vector index.
  at1(Phase_Blocks, 2).K_Vector.assign(2, {0.5f, 0.0f, 0.0f});
  at1(Phase_Blocks, 2).K_Vector_Code.assign(2, {0.0f, 0.0f, 0.0f});
  at1(Phase_Blocks, 2).K_Vector_Number.assign(2, {0, 0, 0});
}

TEST(ParameterNames, NamesOfTheExamples) {
  Engine_Test_State state;
  two_phase_run();
  // Phases 3 to 12 serve the cases below, most of which name atom row 1 under another phase. The
  // label comes from the row and the slot text from the phase's flags: slot 11 of Fe1 is C6 in
  // phase 5 (Isy -2) but Iz in phase 7 (Hel 2, Jbt 1).
  Run_Flags.Nph = 12;
  at1(Phase_Flags, 3).Nat = 2;
  at1(Atom_Parameters.Atom_Label, 7) = "O2";
  at1(Phase_Flags, 5).Isy = -2;
  at1(Phase_Flags, 6).Jbt = 4;
  at1(Phase_Flags, 7).Hel = 2;
  at1(Phase_Flags, 7).Jbt = 1;
  at1(Phase_Flags, 8).Jbt = -1;
  at1(Phase_Flags, 9).Jbt = 5;
  // This Uni switches the global slots of pattern 3 to the Laue names: slots 1 to 12 are DEff, 13
  // to 40 Abs and from 41 on flux, so slot 300 is flux number 300 - 40 = 260.
  Pattern_Slot(3).Uni = 10;
  struct Case {
    const char* routine;
    // The meaning depends on the routine: row, slot and phase for an atom; phase, vector and
    // component for a vector; phase, kind of population and domain for a domain; slot and pattern
    // for a global, where c is unused.
    int a, b, c;
    std::size_t length;
    const char* name;
  };
  // Numbered names count from a base slot: FF1 is slot 19, so slot 28 gives FF10, and Bck_0 is
  // slot 14, so slot 114 gives Bck_100. A name longer than the length loses its end to " ..?":
  // Pop_Chir_MagD_12_ph12 has 21 characters, so it is cut at 20 and whole at 30.
  const Case cases[] = {
      {"atom", 7, 4, 3, 20, "Biso_O2_ph3"},
      {"atom", 5, 28, 2, 20, "FF10_Cu_ph2"},
      {"atom", 4, 1, 1, 20, "X__ph1"},
      {"atom", 1, 19, 12, 20, "FF1_Fe1_ph12"},
      {"atom", 1, 64, 9, 20, "FF46_Fe1_ph9"},
      {"atom", 1, 6, 2, 20, "Rx_Fe1_ph2"},
      {"atom", 1, 12, 2, 20, "Mphas_Fe1_ph2"},
      {"atom", 1, 13, 1, 20, "bet11_Fe1_ph1"},
      {"atom", 1, 12, 1, 20, "X_RGB_Fe1_ph1"},
      {"atom", 1, 13, 5, 20, "C7_Fe1_ph5"},
      {"atom", 1, 11, 5, 20, "C6_Fe1_ph5"},
      {"atom", 1, 12, 5, 20, "X_RGB_Fe1_ph5"},
      {"atom", 1, 15, 6, 20, "ChRGB_Fe1_ph6"},
      {"atom", 1, 7, 6, 20, "ThRGB_Fe1_ph6"},
      {"atom", 1, 10, 7, 20, "HThet_Fe1_ph7"},
      {"atom", 1, 11, 7, 20, "Iz_Fe1_ph7"},
      {"atom", 1, 8, 8, 20, "RThet_Fe1_ph8"},
      {"atom", 1, 9, 9, 20, "PhCon_Fe1_ph9"},
      {"atom", 1, 0, 1, 20, ""},
      {"vector", 3, 12, 1, 20, "Kx_12_ph3"},
      {"vector", 12, 3, 1, 20, "Kx_3_ph12"},
      {"vector", 1, 2, 3, 20, "Kz_2_ph1"},
      {"vector", 12, 12, 4, 20, "PVK_unknown12_ph12"},
      {"domain", 2, 1, 3, 20, "Pop_MagD_3_ph2"},
      {"domain", 2, 2, 3, 20, "Pop_Chir_MagD_3_ph2"},
      {"domain", 12, 2, 12, 20, "Pop_Chir_MagD_12 ..?"},
      {"domain", 12, 2, 12, 30, "Pop_Chir_MagD_12_ph12"},
      {"domain", 2, 3, 3, 20, "PMagD_unknown3_ph2"},
      {"global", 1, 1, 0, 20, "Zero_pat1"},
      {"global", 2, 1, 0, 20, "SyCos_pat1"},
      {"global", 2, 2, 0, 20, "Dtt1_pat2"},
      {"global", 9, 2, 0, 20, "TOF_2Theta_pat2"},
      {"global", 13, 1, 0, 20, "Lambda_rat_pat1"},
      {"global", 14, 12, 0, 20, "Bck_0_pat12"},
      {"global", 114, 1, 0, 20, "Bck_100_pat1"},
      {"global", 0, 7, 0, 20, "GLB_unknown_pat7"},
      {"global", 0, 3, 0, 20, ""},
      {"global", 1, 3, 0, 20, "Laue_DEff_1_pat3"},
      {"global", 12, 3, 0, 20, "Laue_DEff_12_pat3"},
      {"global", 13, 3, 0, 20, "Laue_Abs_1_pat3"},
      {"global", 40, 3, 0, 20, "Laue_Abs_28_pat3"},
      {"global", 41, 3, 0, 20, "Laue_flux_1_pat3"},
      {"global", 300, 3, 0, 20, "Laue_flux_260_pat3"},
  };
  for (const Case& c : cases) {
    // The text put in beforehand shows that a routine replaces the string even when the slot has
    // no name and the result is empty.
    std::string name = "junk";
    const std::string r = c.routine;
    if (r == "atom") Phase_Parameter_Name(c.a, c.b, c.c, name, c.length);
    if (r == "vector") Pvk_Parameter_Name(c.a, c.b, c.c, name, c.length);
    if (r == "domain") Domain_Parameter_Name(c.a, c.b, c.c, name, c.length);
    if (r == "global") Global_Parameter_Name(c.a, c.b, name, c.length);
    EXPECT_EQ(name, c.name) << r << " " << c.a << " " << c.b << " " << c.c;
  }
  // An index below 1 hands back the format passed in. Otherwise each integer field is as wide as
  // its index has digits: 7 and 12 give i1 and i2, 150 and 3 give i3 and i1.
  EXPECT_EQ(Index_Suffix_Format(0, 5, "(x)"), "(x)");
  EXPECT_EQ(Index_Suffix_Format(-3, 12, "(x)"), "(x)");
  EXPECT_EQ(Index_Suffix_Format(7, 12, ""), "(a,i1,a,i2)");
  EXPECT_EQ(Index_Suffix_Format(150, 3, ""), "(a,i3,a,i1)");
  EXPECT_EQ(Index_Suffix_Format(42, 3, ""), "(a,i2,a,i1)");
}

TEST(ParameterNames, EachNumberTakesTheNameOfItsFirstItem) {
  Engine_Test_State state;
  two_phase_run();
  // The numbers are written straight into the arrays without a decoding, so the flag has to be set
  // by hand for the naming to read them instead of the codewords.
  Codeword_State.Codes_Decoded = true;
  Atom_Parameters_Type& A = Atom_Parameters;
  A.Atom_Number(2, 1) = 1;   // x of O1 ...
  A.Atom_Number(5, 1) = 1;   // ... and of Cu share parameter 1
  A.Atom_Number(1, 4) = 2;   // B of Fe1 ...
  Profile_Parameters.Profile_Number(1, 1, 1) = 2;  // ... before the scale
  Profile_Parameters.Profile_Number(2, 1, 2) = 3;
  at1(at1(Phase_Blocks, 2).K_Vector_Number, 2)[0] = 4;
  Global_Parameters.Global_Number(15, 2) = 5;
  // Only numbers up to the argument 6 are named, so entry 9 must stay blank. Number 6 has no item
  // at all, and its earlier text must survive.
  Global_Parameters.Global_Number(1, 1) = 9;  // above N
  Parameter_Vector.NAMPAR(6) = "kept";
  Set_Parameter_Names(6);
  const char* expected[] = {"X_O1_ph1", "Biso_Fe1_ph1", "Scale1_ph2_pat2", "Kx_2_ph2", "Bck_1_pat2", "kept"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Parameter_Vector.NAMPAR(k), expected[k - 1]) << k;
  EXPECT_EQ(Parameter_Vector.NAMPAR(9).find_first_not_of(' '), std::string::npos);

  // Before decoding the numbers come from the codewords: 21.0 and -20.5
  // both give parameter 2.
  Codeword_State.Codes_Decoded = false;
  // The naming leaves entries without an item as they are, so the names of the first pass must be
  // cleared or they would pass for results of the second.
  for (int k = 1; k <= 6; ++k) Parameter_Vector.NAMPAR(k) = "";
  // The codeword -20.5 splits into number 2 and multiplier -0.5. Its sign does not matter for the
  // name: row 3 is walked before row 5, so Occ of O10 wins.
  A.Atom_Code(3, 5) = -20.5f;
  A.Atom_Code(5, 2) = 21.0f;
  Set_Parameter_Names(6);
  EXPECT_EQ(Parameter_Vector.NAMPAR(2), "Occ_O10_ph1");
  // Number 1 still stands in the number array from above; a blank name shows that the array is
  // ignored while the codewords are not decoded.
  EXPECT_EQ(Parameter_Vector.NAMPAR(1).find_first_not_of(' '), std::string::npos);
}

Parameter_Location found(const std::string& name, int& status) {
  // The fields are kind (1 global, 2 atom, 3 profile, 4 vector), slot, atom row, vector, phase and
  // pattern. Starting all at 9 exposes any field the lookup leaves unset, since unused ones must
  // come back 0, as must all of them after a failure.
  Parameter_Location where{9, 9, 9, 9, 9, 9};
  Find_Parameter_By_Name(name, where, status);
  return where;
}

// Every name the routines give an item of the run leads back to the item.
TEST(ParameterNames, LookupInvertsEveryNamingRoutine) {
  Engine_Test_State state;
  two_phase_run();
  const auto round_trip = [&](const std::string& name, const Parameter_Location& item) {
    // Slots without a name give an empty string, which cannot lead back to an item: the lookup
    // answers it with status 1.
    if (name.empty()) return;
    int status = -9;
    const Parameter_Location where = found(name, status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(where, item) << name;
  };
  std::string name;
  for (int p = 1; p <= 2; ++p) {
    const int first = p == 1 ? 1 : 5, last = p == 1 ? 4 : 5;
    for (int a = first; a <= last; ++a)
      for (int s = 1; s <= Atom_Parameter_Slots; ++s) {
        // Length 30 instead of 20 leaves room for the phase suffix, which a shortened name can
        // lose and the lookup needs.
        Phase_Parameter_Name(a, s, p, name, 30);
        round_trip(name, {2, s, a, 0, p, 0});
      }
  }
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) {
      Pvk_Parameter_Name(2, i, c, name, 30);
      round_trip(name, {4, c, 0, i, 2, 0});
    }
  for (int q = 1; q <= 2; ++q) {
    for (int s = 1; s <= Global_Parameter_Slots; ++s) {
      Global_Parameter_Name(s, q, name, 30);
      round_trip(name, {1, s, 0, 0, 0, q});
    }
    for (int p = 1; p <= 2; ++p)
      for (int s = 1; s <= Profile_Parameter_Slots; ++s) {
        Pattern_Parameter_Name(p, s, q, name, 30);
        // The domain fractions, the lambda/2 term and the chiral fraction of
        // integrated data have no text of the lookup.
        if (name.starts_with("x-Lamb") || name.starts_with("Chir_frac")) continue;
        round_trip(name, {3, s, 0, 0, p, q});
      }
  }
  // Numbered families and the special reflections take their own slots.
  for (int ms : {3, 100}) {
    at1(Phase_Flags, 1).ModS = ms;
    for (int s = 64; s <= 94; ++s) {
      Pattern_Parameter_Name(1, s, 1, name, 30);
      round_trip(name, {3, s, 0, 0, 1, 1});
    }
  }
}

TEST(ParameterNames, LookupOfTheExamplesAndTheNamesNotFound) {
  Engine_Test_State state;
  two_phase_run();
  // The further parameter moves from phase 1 to phase 2, so Tx must now be found in phase 2's own
  // list of names, at slot 98.
  at1(Phase_Flags, 1).Furth = 0;
  Phase_Pattern(1, 1).Nsp_Ref = 2;
  at1(Phase_Flags, 2).Furth = 1;
  Profile_Parameters.Profile_Parameter_Name(2, 98) = "Tx";
  struct Case {
    const char* name;
    Parameter_Location where;
    int status;
  };
  // Status 0 is found, 1 no such item, 2 a number that cannot be read (phx) and -1 a number left
  // out (Bck__pat1). Labels and numbers match whole, so O1 is not taken for O10, nor Scale1 for
  // Scale10; case counts, leading blanks do not. The lookup can be wider than the naming: slot 12
  // answers to Mphas in phase 1 and to X_RGB in phase 2, though the naming gives each phase the
  // other text.
  const Case cases[] = {
      {"Scale10_ph1_pat1", {3, 23, 0, 0, 1, 1}, 0},
      {"Scale1_ph1_pat1", {3, 1, 0, 0, 1, 1}, 0},
      {"Beta0t_ph2_pat1", {3, 61, 0, 0, 2, 1}, 0},
      {"Shft_ref1_ph1_pat1", {3, 100, 0, 0, 1, 1}, 0},
      {"Tx_ph2_pat1", {3, 98, 0, 0, 2, 1}, 0},
      {"DYG2_ref2_ph1_pat1", {3, 107, 0, 0, 1, 1}, 0},
      {"DUS1_ref1_ph1_pat1", {3, 101, 0, 0, 1, 1}, 0},
      {"PO_Frac_3_ph1_pat2", {3, 90, 0, 0, 1, 2}, 0},
      {"Dtt1t_pat2", {1, 5, 0, 0, 0, 2}, 0},
      {"Lambda_rat_pat1", {1, 13, 0, 0, 0, 1}, 0},
      {"Bck_3_pat2", {1, 17, 0, 0, 0, 2}, 0},
      {"  Zero_pat1", {1, 1, 0, 0, 0, 1}, 0},
      {"Rx_Fe1_ph1", {2, 6, 1, 0, 1, 0}, 0},
      {"X_RGB_Cu_ph2", {2, 12, 5, 0, 2, 0}, 0},
      {"FF10_Cu_ph2", {2, 28, 5, 0, 2, 0}, 0},
      {"Biso_O10_ph1", {2, 4, 3, 0, 1, 0}, 0},
      {"Biso_O1_ph1", {2, 4, 2, 0, 1, 0}, 0},
      {"X__ph1", {2, 1, 4, 0, 1, 0}, 0},
      {"Mphas_Fe1_ph1", {2, 12, 1, 0, 1, 0}, 0},
      {"Kx_2_ph2", {4, 1, 0, 2, 2, 0}, 0},
      {"X_FE1_PH1", {}, 1},
      {"Pop_MagD_1_ph1", {}, 1},
      {"PhCon_Fe1_ph1", {}, 1},
      {"ThCon_Fe1_ph1", {}, 1},
      {"Biso_Zn1_ph1", {}, 1},
      {"Biso_Fe1_ph3", {}, 1},
      {"Kx_3_ph2", {}, 1},
      {"Scale_ph1_pat9", {}, 1},
      {"Nothing_pat1", {}, 1},
      {"", {}, 1},
      {"Scale_phx_pat1", {}, 2},
      {"Bck__pat1", {}, -1},
      {"Biso_Fe1_ph", {}, -1},
  };
  for (const Case& c : cases) {
    int status = -9;
    EXPECT_EQ(found(c.name, status), c.where) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(ParameterNames, TableOfAllNames) {
  Engine_Test_State state;
  two_phase_run();
  int count = -1;
  Parameter_Names_Table(count);
  // Globals 13 + 6 and 13 + 3; atoms 18 + 5 + 32 + 5 and 12 (Jbt 1, N_t 0:
  // five); vectors 6; profiles 1800 x 2 x 2.
  const int globals = 19 + 16, atoms = 18 + 5 + 32 + 5 + 5, vectors = 6;
  // That is 35 + 65 + 6 + 7200 = 7306 names. The blocks follow each other as globals, atoms,
  // vectors, profiles, and the zero-based offsets below rest on this order: atoms start at 35,
  // vectors at 100, profiles at 106.
  ASSERT_EQ(count, globals + atoms + vectors + 4 * 1800 + 0);
  EXPECT_EQ(Parameter_Names[0], "Zero_pat1");
  EXPECT_EQ(Parameter_Names[18], "Bck_5_pat1");
  EXPECT_EQ(Parameter_Names[19], "Zero_pat2");
  EXPECT_EQ(Parameter_Names[globals], "X_Fe1_ph1");
  EXPECT_EQ(Parameter_Names[globals + 17], "bet23_Fe1_ph1");
  EXPECT_EQ(Parameter_Names[globals + atoms - 1], "Occ_Cu_ph2");
  EXPECT_EQ(Parameter_Names[globals + atoms], "Kx_1_ph2");
  EXPECT_EQ(Parameter_Names[globals + atoms + vectors], "Scale_ph1_pat1");

  // With Cry at 1 the globals and vectors drop out, and each phase keeps 19 profile names, for
  // pattern 1 alone: 65 + 38 = 103. The second call must also replace the longer table of the
  // first.
  Run_Flags.Cry = 1;
  Parameter_Names_Table(count);
  ASSERT_EQ(count, atoms + 2 * 19);
  EXPECT_EQ(Parameter_Names[0], "X_Fe1_ph1");
  EXPECT_EQ(Parameter_Names[atoms], "Scale_ph1_pat1");
  EXPECT_EQ(Parameter_Names[atoms + 19], "Scale_ph2_pat1");
}

}  // namespace
