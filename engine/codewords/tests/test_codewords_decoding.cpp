// Codewords: the rule, the decoding of every family with its starting values,
// switched-off items and error lines, the round trip through the encoding,
// and the automatic numbering.
#include <gtest/gtest.h>

#include <algorithm>  // sort
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// A run of `patterns` patterns and one phase with `atoms` atoms that
// contributes to every pattern; every codeword 0.
void small_run(int patterns, int atoms, int max_param = 500) {
  Dimension_Limits = {patterns, 40, 30, max_param, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = atoms;
  for (int k = 1; k <= patterns; ++k) Phase_Pattern(1, k).Contribution = 1;
  for (int i = 4; i <= 6; ++i) Profile_Parameters.Phase_Pattern_Cell(1, i, 1) = 90.0f;
}

struct Rule_Case {
  float codeword;
  int number;
  float multiplier;
};

TEST(Codewords, RuleGivesNumberAndMultiplierInSinglePrecision) {
  const Rule_Case cases[] = {{0.0f, 0, 0.0f},      {10.0f, 1, 0.0f},          {11.0f, 1, 1.0f},
                             {-21.5f, 2, -1.5f},   {9.99f, 0, 9.99f},         {31.0f, 3, 1.0f},
                             {-31.0f, 3, -1.0f},   {10.1f, 1, 10.1f - 10.0f}, {5009.0f, 500, 9.0f},
                             {5011.0f, 501, 1.0f}, {-0.5f, 0, -0.5f}};
  for (const Rule_Case& c : cases) {
    const Decoded_Codeword d = Decode_Codeword(c.codeword);
    EXPECT_TRUE(d.valid) << c.codeword;
    EXPECT_EQ(d.number, c.number) << c.codeword;
    EXPECT_EQ(d.multiplier, c.multiplier) << c.codeword;
    EXPECT_EQ(Encode_Codeword(d.number, d.multiplier), c.codeword) << c.codeword;
  }
  const Decoded_Codeword negative_zero = Decode_Codeword(-0.0f);
  EXPECT_EQ(negative_zero.number, 0);
  EXPECT_FALSE(std::signbit(negative_zero.multiplier));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 1.0e12f, -2.147483648e10f})
    EXPECT_FALSE(Decode_Codeword(bad).valid) << bad;
  EXPECT_TRUE(Decode_Codeword(2.1474e10f).valid);
}

TEST(Codewords, DecodingSetsNumbersMultipliersAndFirstPositiveStartingValue) {
  Engine_Test_State state;
  small_run(1, 3);
  Atom_Parameters_Type& A = Atom_Parameters;
  // x of atoms 1 and 2 tied with opposite multipliers; y of atom 3 alone and
  // negative; the scale of the phase and the zero of the pattern.
  A.Atom_Value(1, 1) = 0.25f;
  A.Atom_Code(1, 1) = 31.0f;
  A.Atom_Value(2, 1) = 0.75f;
  A.Atom_Code(2, 1) = -31.0f;
  A.Atom_Value(3, 2) = 0.5f;
  A.Atom_Code(3, 2) = -41.0f;
  A.Atom_Value(3, 4) = 1.5f;
  A.Atom_Code(3, 4) = 9.99f;
  Profile_Parameters.Profile_Value(1, 1, 1) = 2.5f;
  Profile_Parameters.Profile_Code(1, 1, 1) = 11.0f;
  Global_Parameters.Global_Value(1, 1) = -0.03f;
  Global_Parameters.Global_Code(1, 1) = -21.5f;
  Global_Parameters.Global_Code(2, 1) = 10.0f;
  Run_Flags.Refined_Parameter_Count = 4;
  Atom_Parameters_Type atoms_before = Atom_Parameters;
  atoms_before.Atom_Code(3, 4) = 0.0f;  // with Aut off an unrefined multiplier is not written back
  const Profile_Parameters_Type profile_before = Profile_Parameters;
  const Global_Parameters_Type globals_before = Global_Parameters;

  Decode_Codewords();
  EXPECT_EQ(Engine_Error_State.Code, 0);
  EXPECT_TRUE(Codeword_State.Codes_Decoded);
  EXPECT_EQ(Codeword_State.Maximum_Lcode, 4);
  EXPECT_EQ(A.Atom_Number(1, 1), 3);
  EXPECT_EQ(A.Atom_Code(1, 1), 1.0f);
  EXPECT_EQ(A.Atom_Number(2, 1), 3);
  EXPECT_EQ(A.Atom_Code(2, 1), -1.0f);
  EXPECT_EQ(A.Atom_Number(3, 4), 0);
  EXPECT_EQ(A.Atom_Code(3, 4), 9.99f);
  EXPECT_EQ(Global_Parameters.Global_Number(1, 1), 2);
  EXPECT_EQ(Global_Parameters.Global_Code(1, 1), -1.5f);
  EXPECT_EQ(Parameter_Vector.VALX(3), 0.25f);  // the first item, not the second
  EXPECT_EQ(Parameter_Vector.VALX(4), 0.0f);   // negative multiplier only
  EXPECT_EQ(Parameter_Vector.VALX(1), 2.5f);
  EXPECT_EQ(Parameter_Vector.VALX(2), 0.0f);
  EXPECT_EQ(Parameter_Vector.VALX(0), 1.5f);  // an unrefined item with a positive multiplier
  EXPECT_FALSE(at1(Codeword_State.Phase_Inactive, 1));

  Encode_Codewords();
  EXPECT_FALSE(Codeword_State.Codes_Decoded);
  EXPECT_TRUE(Atom_Parameters.Atom_Code == atoms_before.Atom_Code);
  EXPECT_TRUE(Profile_Parameters.Profile_Code == profile_before.Profile_Code);
  EXPECT_TRUE(Global_Parameters.Global_Code == globals_before.Global_Code);
}

TEST(Codewords, FaultyCodewordsLeaveTheirLinesAndTouchNoArray) {
  Engine_Test_State state;
  small_run(1, 2);
  Atom_Parameters.Atom_Code(1, 1) = 5009.0f;  // number 500: accepted
  Atom_Parameters.Atom_Code(1, 2) = std::numeric_limits<float>::quiet_NaN();
  Atom_Parameters.Atom_Code(2, 1) = 21.0f;  // not reached: the phase's atoms end at the error
  Global_Parameters.Global_Code(3, 1) = 1.0e12f;
  Global_Parameters.Global_Code(4, 1) = 5011.0f;  // not reached: the decoding ended
  Codeword_State.Maximum_Lcode = 77;
  Decode_Codewords();
  EXPECT_EQ(Engine_Error_State.Code, 100);
  const std::vector<std::string> expected = {
      "                        Error in a code:               NaN",
      "    The maximum number of parameters is:          500",
      "                        Error in a code:    9.99999996E+11",
      "    The maximum number of parameters is:          500",
  };
  EXPECT_EQ(Engine_Error_State.Lines, expected);
  EXPECT_EQ(Atom_Parameters.Atom_Number(1, 1), 500);
  EXPECT_EQ(Atom_Parameters.Atom_Number(1, 2), 0);
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 1), 21.0f);
  EXPECT_EQ(Global_Parameters.Global_Code(4, 1), 5011.0f);
  EXPECT_TRUE(Codeword_State.Codes_Decoded);
  EXPECT_EQ(Codeword_State.Maximum_Lcode, 77);

  Engine_Error_State = {};
  Global_Parameters.Global_Code(3, 1) = 0.0f;
  Atom_Parameters.Atom_Code(1, 2) = 0.0f;
  Decode_Codewords();
  ASSERT_EQ(Engine_Error_State.Lines.size(), 2u);
  EXPECT_EQ(Engine_Error_State.Lines[0], "                        Error in a code:    5011.00000");
}

// Two patterns, the second excluded, and a second phase of one atom that
// contributes to the excluded pattern alone.
void excluded_pattern_with_a_phase_of_its_own() {
  small_run(2, 1);
  Run_Flags.Nph = 2;
  at1(Phase_Flags, 2).Nat = 1;
  Phase_Pattern(1, 2).Contribution = 0;
  Phase_Pattern(2, 1).Contribution = 0;
  Phase_Pattern(2, 2).Contribution = 1;  // phase 2 only in the excluded pattern
  Pattern_Slot(2).Pattern_Refined = 0;
}

TEST(Codewords, ExcludedPatternsInactivePhasesAndLastDomainAreSwitchedOff) {
  Engine_Test_State state;
  excluded_pattern_with_a_phase_of_its_own();
  Run_Flags.Refined_Parameter_Count = 6;
  Profile_Parameters.Profile_Code(1, 1, 2) = 61.0f;
  Global_Parameters.Global_Code(1, 2) = 51.0f;
  Global_Parameters.Global_Code(1, 1) = 11.0f;
  Atom_Parameters.Atom_Code(2, 1) = 21.0f;
  at1(Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.0f}};
  at1(Phase_Blocks, 2).K_Vector_Code = {{31.0f, 0.0f, 0.0f}};
  at1(Phase_Commands, 2).Domain_Set = 1;
  at1(Phase_Flags, 2).Nvk = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = 3;
  set.Population_Code = {};
  for (int i = 1; i <= 3; ++i) at1(set.Population_Code, i) = {30.0f + 10.0f * i + 1.0f, 71.0f};
  Decode_Codewords();
  EXPECT_EQ(Engine_Error_State.Code, 0);
  // Aut stays as the file gave it: the numbers the excluded items leave
  // close as those of any item taken out of the refinement.
  EXPECT_FALSE(Run_Flags.Aut);
  EXPECT_TRUE(at1(Codeword_State.Phase_Inactive, 2));
  EXPECT_EQ(Profile_Parameters.Profile_Number(1, 1, 2), 0);
  EXPECT_EQ(Profile_Parameters.Profile_Code(1, 1, 2), 0.0f);
  EXPECT_EQ(Global_Parameters.Global_Code(1, 2), 0.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 1), 0.0f);
  EXPECT_EQ(at1(Phase_Blocks, 2).K_Vector_Code[0][0], 0.0f);
  // Domain populations 4 and 5 stay, the third and every chirality goes; the
  // closing of the vacated numbers keeps the order: 1 (global), 4 -> 2, 5 -> 3.
  EXPECT_EQ(at1(set.Population_Code, 3)[0], 0.0f);
  EXPECT_EQ(at1(set.Population_Code, 1)[1], 0.0f);
  EXPECT_EQ(at1(set.Population_Number, 1)[0], 2);
  EXPECT_EQ(at1(set.Population_Number, 2)[0], 3);
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);
  EXPECT_EQ(Codeword_State.Maximum_Lcode, 3);
  // The codewords the excluded items were given are kept for the writer:
  // the scale and zero of pattern 2, the atom and vector of phase 2.
  std::vector<float> kept;
  for (const Item_Codeword_Type& e : Codeword_State.Excluded_Codes) kept.push_back(e.code);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<float>{21.0f, 31.0f, 51.0f, 61.0f}));
}

// The codewords the decoding switched off for an excluded pattern and for a
// phase of that pattern alone come back, in the file's own numbering, while
// the writer holds them: the run's numbers closed to 1 and 2, the file's 1
// to 4; a number the excluded items shared with a kept one stays shared.
// Afterwards the run's codewords and count are back.
TEST(Codewords, TheWriterGetsTheExcludedCodewordsInTheFilesNumbering) {
  Engine_Test_State state;
  excluded_pattern_with_a_phase_of_its_own();
  Run_Flags.Refined_Parameter_Count = 4;
  Global_Parameters_Type& G = Global_Parameters;
  G.Global_Code(1, 1) = 11.0f;                     // kept
  G.Global_Code(2, 1) = 31.0f;                     // kept, shared with pattern 2's scale
  G.Global_Code(1, 2) = 21.0f;                     // excluded alone
  Profile_Parameters.Profile_Code(1, 1, 2) = 31.0f;  // excluded, shares 3
  Atom_Parameters.Atom_Code(2, 1) = -41.5f;        // the atom of phase 2
  Decode_Codewords();
  ASSERT_EQ(Engine_Error_State.Code, 0);
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 2);
  Encode_Codewords();
  EXPECT_EQ(G.Global_Code(2, 1), 21.0f);  // the run's numbering
  {
    const Excluded_Codewords_Restored restored;
    EXPECT_EQ(G.Global_Code(1, 1), 11.0f);
    EXPECT_EQ(G.Global_Code(2, 1), 31.0f);
    EXPECT_EQ(G.Global_Code(1, 2), 21.0f);
    EXPECT_EQ(Profile_Parameters.Profile_Code(1, 1, 2), 31.0f);
    EXPECT_EQ(Atom_Parameters.Atom_Code(2, 1), -41.5f);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 4);
  }
  EXPECT_EQ(G.Global_Code(2, 1), 21.0f);
  EXPECT_EQ(G.Global_Code(1, 2), 0.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 1), 0.0f);
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 2);
}

// An excluded item whose codeword the file shares with a kept one takes
// the value the kept item's shifts give it: the kept value itself when it
// started there with the same multiplier (a kept item so is preferred as
// its leader), else its own start moved by its multiplier over the kept
// item's times the kept item's move; an item of a number no kept item
// holds, or whose kept items never move (multiplier 0), stays.
TEST(Codewords, AnExcludedItemOfAKeptNumberFollowsItsValue) {
  struct Case {
    const char* what;
    float kept_code, kept_start, excluded_code, excluded_start;
    float kept_end, expected;
  };
  const std::vector<Case> cases = {
      {"one value", 11.0f, 5.425f, 11.0f, 5.425f, 5.4310246f, 5.4310246f},
      {"a start of its own", 11.0f, 0.0f, 11.0f, 0.1f, 0.02f, 0.12f},
      {"the opposite multiplier", 11.0f, 0.0f, -11.0f, 0.1f, 0.02f, 0.08f},
      {"half the kept multiplier", 12.0f, 1.0f, 11.0f, 3.0f, 2.0f, 3.5f},
      {"a number no kept item holds", 11.0f, 1.0f, 21.0f, 3.0f, 2.0f, 3.0f},
      {"a kept item that never moves", 10.0f, 1.0f, 11.0f, 3.0f, 1.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    excluded_pattern_with_a_phase_of_its_own();
    Run_Flags.Refined_Parameter_Count = 2;
    Global_Parameters_Type& G = Global_Parameters;
    // Slot 1 of pattern 1, first in the walk, holds another start under
    // the same codeword: the leader of "one value" is slot 2, of its start.
    G.Global_Code(1, 1) = c.kept_code;
    G.Global_Value(1, 1) = c.kept_start - 1.0f;
    G.Global_Code(2, 1) = c.kept_code;
    G.Global_Value(2, 1) = c.kept_start;
    G.Global_Code(1, 2) = c.excluded_code;
    G.Global_Value(1, 2) = c.excluded_start;
    Decode_Codewords();
    ASSERT_EQ(Engine_Error_State.Code, 0);
    EXPECT_EQ(G.Global_Number(1, 2), 0) << "switched off";
    const float move = c.kept_end - c.kept_start;
    G.Global_Value(1, 1) += move;
    G.Global_Value(2, 1) = c.kept_end;
    const std::vector<const float*> followed = Follow_Shared_Codewords();
    EXPECT_FLOAT_EQ(G.Global_Value(1, 2), c.expected);
    if (std::string(c.what) == "one value") {
      EXPECT_EQ(G.Global_Value(1, 2), G.Global_Value(2, 1));
    }
    const bool follows = c.expected != c.excluded_start || std::string(c.what) == "one value";
    EXPECT_EQ(followed.size(), follows ? 1u : 0u);
  }
}

// Global slots of pattern 1 carry the items: they come first in the
// numbering order.
struct Numbering_Case {
  std::vector<float> codes;
  std::vector<int> numbers;
  std::vector<float> multipliers;
  int refined;
};

TEST(Codewords, AutomaticNumberingFillsGapsAndRunsWithoutThem) {
  const Numbering_Case cases[] = {
      {{11.0f, 31.0f, 1.0f}, {1, 3, 2}, {1.0f, 1.0f, 1.0f}, 3},
      {{11.0f, 51.0f, 2.0f}, {1, 3, 2}, {1.0f, 1.0f, 1.0f}, 3},
      {{-1.5f, 0.0005f}, {1, 0}, {-0.5f, 0.0005f}, 1},
      {{1.0f, 1.0f}, {1, 2}, {1.0f, 1.0f}, 2},
      {{11.0f, 51.0f, -51.0f}, {1, 2, 2}, {1.0f, 1.0f, -1.0f}, 2},
      {{11.0f, 21.0f}, {1, 2}, {1.0f, 1.0f}, 2},
  };
  for (const Numbering_Case& c : cases) {
    Engine_Test_State state;
    small_run(1, 0);
    Run_Flags.Aut = true;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      Global_Parameters.Global_Code(slot, 1) = c.codes[i];
      Global_Parameters.Global_Value(slot, 1) = 100.0f + static_cast<float>(slot);
    }
    Decode_Codewords();
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, c.refined) << c.codes[0] << " " << c.codes[1];
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      EXPECT_EQ(Global_Parameters.Global_Number(slot, 1), c.numbers[i]) << "case " << c.codes[1] << " item " << i;
      EXPECT_EQ(Global_Parameters.Global_Code(slot, 1), c.multipliers[i]) << "case " << c.codes[1] << " item " << i;
      if (c.numbers[i] > 0 && c.multipliers[i] > 0.0f) {
        EXPECT_EQ(Parameter_Vector.VALX(c.numbers[i]), 100.0f + static_cast<float>(slot));
      }
    }
    // The numbers handed out survive the encoding.
    Encode_Codewords();
    for (std::size_t i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(Global_Parameters.Global_Code(static_cast<int>(i) + 1, 1),
                Encode_Codeword(c.numbers[i], c.multipliers[i]));
  }
}

// Items fixed during the set-up, after the first decoding (as the excluded
// regions fix background points): with Aut off the numbers they leave empty
// are closed at the next decoding, in order, and the limits lines and
// linear restraints follow; a number still held by another item stays, and
// a gap the control file itself has is left for the hole check.
TEST(Codewords, NumbersOfFixedItemsAreClosedWithTheirLimitsAndRestraints) {
  Engine_Test_State state;
  small_run(1, 0);
  Global_Parameters_Type& G = Global_Parameters;
  Parameter_Vector_Type& V = Parameter_Vector;
  const float codes[] = {11.0f, 21.0f, 31.0f, -31.0f, 41.0f, 51.0f};
  for (int s = 1; s <= 6; ++s) {
    G.Global_Code(s, 1) = codes[s - 1];
    G.Global_Value(s, 1) = static_cast<float>(s);
  }
  Run_Flags.Refined_Parameter_Count = 5;
  // Limits on parameters 2 and 5; a restraint 2 p2 + p4 = 10.
  Run_Flags.Nre = 2;
  V.ILI(1) = 2, V.VLIM1(2) = 0.1f, V.VLIM2(2) = 0.2f, V.DVX(1) = 0.01f, V.NUMPAR(2) = 1;
  V.ILI(2) = 5, V.VLIM1(5) = 1.0f, V.VLIM2(5) = 2.0f, V.DVX(2) = 0.05f, V.JPOUT(2) = 1, V.NUMPAR(5) = 1;
  Linear_Restraint_Type restraint;
  restraint.N_Terms = 2;
  restraint.Value = 10.0f;
  restraint.Coefficient = {2.0f, 1.0f};
  restraint.Parameter = {2, 4};
  Linear_Restraints = {restraint};

  Decode_Codewords();
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 5);
  Fix_Refinable_Item(G.Global_Code(2, 1), G.Global_Number(2, 1));
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 4);  // closed at once
  EXPECT_EQ(G.Global_Number(6, 1), 4);
  Fix_Refinable_Item(G.Global_Code(3, 1), G.Global_Number(3, 1));  // 2 (was 3) is still held by slot 4
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 4);
  // The encoding and decoding that follow in the set-up keep the numbers.
  Encode_Codewords();
  Decode_Codewords();

  const int numbers[] = {1, 0, 0, 2, 3, 4};
  const float multipliers[] = {1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f};
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(G.Global_Number(s, 1), numbers[s - 1]) << s;
    EXPECT_EQ(G.Global_Code(s, 1), multipliers[s - 1]) << s;
  }
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 4);
  EXPECT_EQ(Codeword_State.Maximum_Lcode, 4);
  EXPECT_TRUE(Codeword_State.Vacated_Numbers.empty());
  // Starting values move with their parameters: 2 takes that of slot 3.
  EXPECT_EQ(V.VALX(1), 1.0f);
  EXPECT_EQ(V.VALX(2), 3.0f);
  EXPECT_EQ(V.VALX(3), 5.0f);
  EXPECT_EQ(V.VALX(4), 6.0f);
  // The limits line of parameter 2 goes; that of 5 is now parameter 4's.
  EXPECT_EQ(Run_Flags.Nre, 1);
  EXPECT_EQ(V.ILI(1), 4);
  EXPECT_EQ(V.DVX(1), 0.05f);
  EXPECT_EQ(V.JPOUT(1), 1);
  EXPECT_EQ(V.VLIM1(4), 1.0f);
  EXPECT_EQ(V.VLIM2(4), 2.0f);
  EXPECT_EQ(V.NUMPAR(4), 1);
  EXPECT_EQ(V.NUMPAR(5), 0);
  // The fixed term keeps its share in the restraint: 2 x 2 + p3 = 10.
  const Linear_Restraint_Type& r = Linear_Restraints.front();
  EXPECT_EQ(r.N_Terms, 1);
  EXPECT_EQ(r.Parameter[0], 3);
  EXPECT_EQ(r.Coefficient[0], 1.0f);
  EXPECT_EQ(r.Value, 6.0f);

  // An item fixed in the encoded form, and a gap of the file's own.
  Engine_Test_State again;
  small_run(1, 0);
  const float file_codes[] = {11.0f, 21.0f, 41.0f};
  for (int s = 1; s <= 3; ++s) G.Global_Code(s, 1) = file_codes[s - 1];
  Run_Flags.Refined_Parameter_Count = 4;
  Fix_Refinable_Item(G.Global_Code(2, 1), G.Global_Number(2, 1));
  Decode_Codewords();
  EXPECT_EQ(G.Global_Number(1, 1), 1);
  EXPECT_EQ(G.Global_Number(2, 1), 0);
  EXPECT_EQ(G.Global_Number(3, 1), 3);  // 4 -> 3; the file's gap at 3 is now at 2
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);

  // With Aut on the automatic numbering fills the gap itself.
  Engine_Test_State automatic;
  small_run(1, 0);
  for (int s = 1; s <= 3; ++s) G.Global_Code(s, 1) = 10.0f * static_cast<float>(s) + 1.0f;
  Run_Flags.Aut = true;
  Run_Flags.Refined_Parameter_Count = 3;
  Decode_Codewords();
  Fix_Refinable_Item(G.Global_Code(1, 1), G.Global_Number(1, 1));
  Encode_Codewords();
  Decode_Codewords();
  EXPECT_EQ(G.Global_Number(1, 1), 0);
  EXPECT_EQ(G.Global_Number(2, 1), 2);
  EXPECT_EQ(G.Global_Number(3, 1), 1);
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 2);
}

// Items removed from the model (their cells cleared, as a deleted atom's
// leave the walk): the numbers held before that no item carries any more
// close like those of fixed items, in both forms; a number a kept item
// shares stays, and a gap the file itself has is not touched.
TEST(Codewords, NumbersReleasedByRemovedItemsCloseAndSharedOnesStay) {
  struct Case {
    const char* name;
    bool decoded;
    std::vector<int> removed;  // global slots whose items go
    std::vector<int> numbers;  // the numbers of slots 1..6 after the closing
    int count;
    int limits_line;  // the parameter of the limits line (on parameter 5), 0 when it went
  };
  const std::vector<Case> cases = {
      {"the only holder of 2 goes", false, {2}, {1, 0, 2, 2, 3, 4}, 4, 4},
      {"one of the two holders of 3 goes", false, {4}, {1, 2, 3, 0, 4, 5}, 5, 5},
      {"the holder of the highest number goes", true, {6}, {1, 2, 3, 3, 4, 0}, 4, 0},
      {"both holders of 3 and the holder of 2 go", true, {2, 3, 4}, {1, 0, 0, 0, 2, 3}, 3, 3},
      {"nothing goes", false, {}, {1, 2, 3, 3, 4, 5}, 5, 5},
  };
  const float codes[] = {11.0f, 21.0f, 31.0f, -31.0f, 41.0f, 51.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State state;
    small_run(1, 0);
    Global_Parameters_Type& G = Global_Parameters;
    for (int s = 1; s <= 6; ++s) G.Global_Code(s, 1) = codes[s - 1];
    Run_Flags.Refined_Parameter_Count = 5;
    Run_Flags.Nre = 1;
    Parameter_Vector.ILI(1) = 5;
    if (c.decoded) Decode_Codewords();
    const std::vector<int> before = Held_Parameter_Numbers();
    EXPECT_EQ(before, (std::vector<int>{1, 2, 3, 4, 5}));
    for (int s : c.removed) {
      G.Global_Code(s, 1) = 0.0f;
      G.Global_Number(s, 1) = 0;
    }
    Release_Parameter_Numbers(before);
    if (!c.decoded) Decode_Codewords();
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(G.Global_Number(s, 1), c.numbers[static_cast<std::size_t>(s - 1)]) << s;
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, c.count);
    EXPECT_EQ(Run_Flags.Nre, c.limits_line == 0 ? 0 : 1);
    if (c.limits_line != 0) {
      EXPECT_EQ(Parameter_Vector.ILI(1), c.limits_line);
    }
    std::vector<int> every;
    for (int n = 1; n <= c.count; ++n) every.push_back(n);
    EXPECT_EQ(Held_Parameter_Numbers(), every);
  }
  // A gap of the file's own (3) is no released number: it stays.
  Engine_Test_State state;
  small_run(1, 0);
  Global_Parameters_Type& G = Global_Parameters;
  const float file_codes[] = {11.0f, 21.0f, 41.0f};
  for (int s = 1; s <= 3; ++s) G.Global_Code(s, 1) = file_codes[s - 1];
  Run_Flags.Refined_Parameter_Count = 4;
  const std::vector<int> before = Held_Parameter_Numbers();
  G.Global_Code(1, 1) = 0.0f;
  Release_Parameter_Numbers(before);
  Decode_Codewords();
  EXPECT_EQ(G.Global_Number(2, 1), 1);
  EXPECT_EQ(G.Global_Number(3, 1), 3);
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);
}

// A parameter refined only through multipliers of 0 or below is marked, so
// that the cycle records its value and sigma; one with a positive item is not.
TEST(Codewords, ParametersWithoutPositiveMultiplierAreMarked) {
  Engine_Test_State state;
  small_run(1, 0);
  const float codes[] = {11.0f, -21.0f, 30.0f, -41.0f, 41.0f};
  for (int s = 1; s <= 5; ++s) Global_Parameters.Global_Code(s, 1) = codes[s - 1];
  Run_Flags.Refined_Parameter_Count = 4;
  Decode_Codewords();
  const std::vector<bool>& marks = Codeword_State.No_Positive_Multiplier;
  ASSERT_GE(marks.size(), 5u);
  EXPECT_FALSE(marks[1]);
  EXPECT_TRUE(marks[2]);
  EXPECT_TRUE(marks[3]);
  EXPECT_FALSE(marks[4]);
}

TEST(Codewords, MomentOfHelicalPhaseIsMadePerpendicularOrKeptWhenDegenerate) {
  Engine_Test_State state;
  small_run(1, 2);
  at1(Phase_Flags, 1).Hel = 1;
  at1(Phase_Flags, 1).Jbt = 1;
  at1(Atom_Parameters.Atom_Label, 1) = "Fe1";
  at1(Atom_Parameters.Atom_Label, 2) = "Fe2";
  const float moment[] = {0.5f, 0.2f, 1.0f, 0.3f, -0.4f, 7.0f};
  for (int k = 6; k <= 11; ++k) {
    Atom_Parameters.Atom_Value(1, k) = moment[k - 6];
    Atom_Parameters.Atom_Value(2, k) = k >= 9 ? moment[k - 6] : 0.0f;
  }
  Atom_Parameters.Atom_Code(1, 8) = 11.0f;
  Atom_Parameters.Atom_Code(1, 11) = 21.0f;
  Atom_Parameters.Atom_Code(2, 8) = 31.0f;
  Recorded_Messages = {};
  Decode_Codewords();
  auto x = [](int a, int k) { return Atom_Parameters.Atom_Value(a, k); };
  EXPECT_NEAR(x(1, 6) * x(1, 9) + x(1, 7) * x(1, 10) + x(1, 8) * x(1, 11), 0.0f, 1e-6f);
  EXPECT_EQ(Atom_Parameters.Atom_Number(1, 11), 0);
  EXPECT_EQ(Atom_Parameters.Atom_Code(1, 11), 0.0f);
  EXPECT_EQ(at1(Codeword_State.Atom_Kind_Level, 1), 2);
  EXPECT_EQ(x(2, 11), 7.0f);
  ASSERT_EQ(Recorded_Messages.screen.size(), 1u);
  EXPECT_NE(Recorded_Messages.screen[0].find("Fe2"), std::string::npos);
}

TEST(Codewords, AtomCodesPresentAndHighestCodeword) {
  Engine_Test_State state;
  small_run(1, 2);
  Run_Flags.Nph = 2;
  at1(Phase_Flags, 2).Nat = 1;
  at1(Phase_Flags, 2).Jbt = 4;
  at1(Phase_Flags, 2).Furth = 2;
  Phase_Pattern(2, 1).Contribution = 1;
  Atom_Parameters.Atom_Code(2, 3) = 41.0f;
  Profile_Parameters.Profile_Code(2, 99, 1) = 71.0f;
  Global_Parameters.Global_Code(7, 1) = -90.5f;
  int highest = -1;
  Highest_Codeword_Number(highest);
  EXPECT_EQ(highest, 9);
  Decode_Codewords();
  Atom_Codes_Present();
  EXPECT_FALSE(at1(Codeword_State.No_Atom_Codes, 1));
  EXPECT_FALSE(at1(Codeword_State.No_Atom_Codes, 2));  // a further slot is refined
  Profile_Parameters.Profile_Number(2, 99, 1) = 0;
  Atom_Codes_Present();
  EXPECT_TRUE(at1(Codeword_State.No_Atom_Codes, 2));
  int max_highest = 0;
  Encode_Codewords();
  Decode_Codewords_Max(max_highest);
  EXPECT_EQ(max_highest, 9);
}

}  // namespace
