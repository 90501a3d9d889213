// The further profile blocks of a cycle: further parameters only on pattern
// 1 and with or without their header, the clamping of mode amplitudes and the
// remark of the summary, the shift blocks by ModS, the size blocks by
// Size-Model, the strain blocks with their keyed records, the multi-axial
// axes, and the slots of the special reflections of a second phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refinement_shifts_test_run.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Each test puts numbers derived from the slot index into the profile slots, sets the flags that
// select a block, runs the listing call while units 7, 8 and 2 are redirected, and compares the
// captured lines. Because a slot's value, shift and deviation all encode its number, a printed
// 0.3800 0.0380 0.0038 shows that slot 38 was read. The flags, slots and shift results are global
// engine state shared by the helpers and the listing routines, so the setup must come before the
// capture, and several tests change one flag and list again on the same state.
struct Listings {
  std::vector<std::string> output, summary, keyed;
};

// Slot s of every phase and pattern holds s / 100, its shift s / 1000 and its
// deviation s / 10000.
void numbered_slots(int phases = 1, int patterns = 1) {
  // The run is set up first in every case; the rebuild below replaces its arrays only when more
  // than one phase or pattern is wanted.
  Shift_Test_Run();
  if (patterns > 1 || phases > 1) {
    Deallocate_Engine_Arrays();
    // The new limits are set between releasing the old arrays and allocating the new ones, and Nph
    // follows the reset. The profile parameters are then rebuilt for the requested number of
    // patterns, since the loop below writes to each of them.
    Dimension_Limits = {patterns, 40, 30, shift_test_parameters, 8};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Run_Flags.Nph = phases;
    Profile_Parameters = Profile_Parameters_Type(patterns);
  }
  for (int p = 1; p <= patterns; ++p)
    for (int ph = 1; ph <= phases; ++ph) {
      Phase_Pattern(ph, p).Contribution = 1;
      for (int s = 1; s <= Profile_Parameter_Slots; ++s)
        Profile_Parameters.Profile_Value(ph, s, p) = static_cast<float>(s) / 100.0f;
    }
  // Shifts and deviations are indexed by slot alone, so phases and patterns share them, unlike the
  // values above.
  for (int s = 1; s <= Profile_Parameter_Slots; ++s) {
    at1(Shift_Results.Slot_Shift, s) = static_cast<float>(s) / 1000.0f;
    at1(Shift_Results.Slot_Sigma, s) = static_cast<float>(s) / 10000.0f;
  }
}

// Runs f with the three units captured: 7 becomes output, 8 summary and 2 keyed. The redirects are
// local objects, and the returned lines are collected while they still exist, so each call starts
// with fresh captures.
template <class F>
Listings listed(F&& f) {
  fio::Unit_Redirect out(7), sum(8), keyed(2);
  f();
  return {text_lines(out.output()), text_lines(sum.output()), text_lines(keyed.output())};
}

// Matches a whole line, blanks included, so a change in column width or trailing spaces fails the
// test.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// Matches only the beginning of a line: rfind with position 0 can succeed nowhere else.
bool starts(const std::vector<std::string>& lines, const std::string& lead) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(lead, 0) == 0; });
}

TEST(FurtherParameters, OnPatternOneWithTheHeaderOfTheirKind) {
  Engine_Test_State state;
  numbered_slots(1, 2);
  // The two further parameters sit in slots 98 and 99, where their names are set too; slot 98
  // therefore lists 0.98, shift 0.098 and deviation 0.0098. The summary leaves the shift out.
  Phase_Flags[0].Furth = 2;
  Profile_Parameters.Profile_Parameter_Name(1, 98) = "L11";
  Profile_Parameters.Profile_Parameter_Name(1, 99) = "L22";
  Listings l = listed([] {
    List_Further_Parameters(1, 1, true, true);
    List_Further_Parameters(2, 1, true, true);
  });
  // Phase type 0: no header, the two parameters, nothing for pattern 2.
  EXPECT_EQ(l.output, (std::vector<std::string>{"    L11                 0.980000      0.098000      0.009800",
                                                "    L22                 0.990000      0.099000      0.009900"}));
  EXPECT_EQ(l.summary.size(), 4u);
  EXPECT_EQ(l.summary[0], "     L11                 0.980000      0.009800");
  // With Jbt 4 a header precedes the same parameters, its title on the third line and the column
  // heads on the fourth.
  Phase_Flags[0].Jbt = 4;
  l = listed([] { List_Further_Parameters(1, 1, true, false); });
  ASSERT_GE(l.output.size(), 4u);
  EXPECT_EQ(l.output[2], " => TLS parameters ==>");
  EXPECT_EQ(l.output[3], "     Name            Value         Shift         Sigma");
}

TEST(FurtherParameters, AmplitudesClampedAndRemarked) {
  Engine_Test_State state;
  numbered_slots();
  Phase_Flags[0].Jbt = 6;
  Phase_Flags[0].Furth = 3;
  Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, 1);
  modes.Amplitude_Name = {"A1", "A2", "A3"};
  // The limit of 0.5 applies to the magnitude and keeps the sign: -0.8 becomes -0.5. The clamped
  // number is written back to the slot, so the listing call changes the parameters as well as
  // printing them.
  modes.Max_Amplitude_Given = true;
  modes.Max_Amplitude = 0.5f;
  Profile_Parameters.Profile_Value(1, 98, 1) = -0.8f;
  Profile_Parameters.Profile_Value(1, 99, 1) = 0.01f;
  Profile_Parameters.Profile_Value(1, 100, 1) = 0.2f;
  // A2 at 0.01 lies below its deviation of 0.02 and gets the remark, while A3 at 0.2 is ten times
  // its deviation and does not.
  at1(Shift_Results.Slot_Sigma, 99) = 0.02f;
  at1(Shift_Results.Slot_Sigma, 100) = 0.02f;
  const Listings l = listed([] { List_Further_Parameters(1, 1, false, true); });
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 98, 1), -0.5f);
  EXPECT_TRUE(l.output.empty());
  EXPECT_EQ(l.summary[1], " => Amplitudes of symmetry modes  ==>");
  EXPECT_EQ(l.summary[3], "     A1                 -0.500000      0.009800");
  EXPECT_EQ(l.summary[4], "     A2                  0.010000      0.020000 => Amplitude candidate to be nullified");
  EXPECT_EQ(l.summary[5], "     A3                  0.200000      0.020000");
}

TEST(MicrostructureBlocks, ShiftBlocksByModS) {
  Engine_Test_State state;
  numbered_slots();
  Phase_Flags[0].Sol = 1;
  Phase_Flags[0].ModS = 1;
  Listings l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  EXPECT_TRUE(has(l.output, " => Additional Shift Parameters"));
  EXPECT_TRUE(has(l.output, "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma "));
  EXPECT_TRUE(has(l.output, "   0.3800  0.0380  0.0038   0.3900  0.0390  0.0039   0.4000  0.0400  0.0040")) << l.output[5];
  EXPECT_TRUE(has(l.summary, std::string(22, ' ') + "   0.38000   0.39000   0.40000"));
  Phase_Flags[0].ModS = -1;
  l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  // The whole listing is compared here, so the number and position of the blank lines count too.
  EXPECT_EQ(l.output, (std::vector<std::string>{"", "", " => Additional Shift Parameters", "", "", "", ""}));
  Phase_Flags[0].ModS = -2;
  // The five integers are the factors of H, K and L, the factor of n and the offset: {1, 0, 0, 2,
  // 0} prints as 1H + 0K + 0L = 2n +/- 0. This first condition takes its parameter from slot 64.
  Phase_Blocks[0].Shift_Condition[0] = {1, 0, 0, 2, 0};
  l = listed([] { List_Microstructure_Parameters(1, 1, true, false); });
  EXPECT_TRUE(has(l.output, "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.64000     0.06400     0.00640"));
  // The same slot 64 is now listed under a D2_200 label with four decimals instead of five.
  Phase_Flags[0].ModS = 113;
  l = listed([] { List_Microstructure_Parameters(1, 1, true, false); });
  EXPECT_TRUE(has(l.output, "   0.6400  0.0640  0.0064"));
  EXPECT_TRUE(starts(l.output, " => D2_200"));
}

TEST(MicrostructureBlocks, SizeBlocksBySizeModel) {
  Engine_Test_State state;
  numbered_slots();
  // These models must leave both listings empty, without even a title or blank line, although both
  // are requested.
  for (int model : {-1, 0, 14}) {
    Phase_Flags[0].Size_Model = model;
    const Listings l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
    EXPECT_TRUE(l.output.empty()) << model;
    EXPECT_TRUE(l.summary.empty()) << model;
  }
  // The coefficients start at slot 51, and the summary pairs each value with its deviation, as in
  // 0.51000 0.00510.
  Phase_Flags[0].Size_Model = 31;
  Listings l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  EXPECT_TRUE(has(l.output, " => Spherical Harmonics coeff.(size):"));
  EXPECT_TRUE(has(l.summary, "     0.51000    0.00510     0.52000    0.00520     0.53000    0.00530"));
  Phase_Flags[0].Size_Model = 30;
  l = listed([] { List_Microstructure_Parameters(1, 1, true, false); });
  EXPECT_TRUE(has(l.output, " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"));
  Phase_Flags[0].Size_Model = -2;
  // Index 1 is the second condition, so it goes with the second size slot, 52, hence 0.52000 and
  // 0.00520.
  Phase_Blocks[0].Size_Condition[1].v = {0.0f, 0.0f, 1.0f, 2.0f, 0.0f};
  l = listed([] { List_Microstructure_Parameters(1, 1, false, true); });
  EXPECT_TRUE(has(l.summary, " => Size-broadening parameters + hkl-conditions:"));
  EXPECT_TRUE(has(l.summary, "     0.00 H +   0.00 K +   1.00 L =   2.00 n +/-   0.00   Size-param:     0.52000     0.00520"));
}

TEST(MicrostructureBlocks, StrainBlocksAndTheirKeyedRecords) {
  Engine_Test_State state;
  numbered_slots();
  // Rpa 1 is set for the keyed records on unit 2, which this test checks along with the two
  // listings.
  Run_Flags.Rpa = 1;
  Phase_Pattern(1, 1).Npr = 7;
  Phase_Flags[0].Str = 1;
  Phase_Flags[0].Strain_Model = 14;
  Listings l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  EXPECT_TRUE(has(l.output, " => Generalized S_HKL strain parameters:"));
  EXPECT_TRUE(has(l.summary, "    0.180000    0.190000"));
  EXPECT_TRUE(has(l.summary, " =>   Lorentzian-Anisotropic-Strain Mixing Parameter"));
  // Slots 18 and 19 give the GSTR values, and the SIGM record repeats them as deviations: 18 /
  // 10000 is 0.001800.
  EXPECT_EQ(l.keyed, (std::vector<std::string>{"GSTR     0.180000    0.190000", "SIGM     0.001800    0.001900"}));
  // Str 3 lists strain and size blocks together, and the first GSTR record widens to the five
  // slots 18 to 22.
  Phase_Flags[0].Str = 3;
  Phase_Flags[0].Strain_Model = 0;
  l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  EXPECT_TRUE(has(l.output, " => Generalized strain parameters:"));
  EXPECT_TRUE(has(l.output, " => Generalized size parameters ==>"));
  EXPECT_FALSE(starts(l.summary, " =>   Lorentzian"));
  ASSERT_EQ(l.keyed.size(), 6u);
  EXPECT_EQ(l.keyed[0], "GSTR    0.18000   0.19000   0.20000   0.21000   0.22000");
  Phase_Flags[0].Str = 0;
  // With Str 0 the strain model alone selects the block, whose summary line here runs over slots
  // 21 to 25.
  Phase_Flags[0].Strain_Model = 9;
  l = listed([] { List_Microstructure_Parameters(1, 1, true, true); });
  EXPECT_TRUE(has(l.output, " => Additional strain parameters:"));
  EXPECT_TRUE(has(l.summary, "   0.21000   0.22000   0.23000   0.24000   0.25000"));
}

TEST(MicrostructureBlocks, MultiAxialAxesAsTheGuardsFoundThem) {
  Engine_Test_State state;
  numbered_slots();
  Pattern_Slot(1).Nor = 3;
  Phase_Pattern(1, 1).N_Int_steps = 20;
  Phase_Pattern(1, 1).Pref_Axis[0] = {0.0f, 0.0f, 1.0f, 0.0f};
  Phase_Pattern(1, 1).Pref_Axis[1] = {1.0f, 1.0f, 0.0f, 0.0f};
  // Each entry holds r, its deviation, the fraction and its deviation. The listing must print
  // these passed copies, while the directions come from Pref_Axis and the step count from the
  // phase and pattern.
  const std::vector<Pref_Axis_Copy> axes = {{1.2f, 0.01f, 0.7f, 0.02f}, {0.9f, 0.03f, 0.3f, 0.0f}};
  const Listings l = listed([&] { List_Multi_Axial_Orientation(1, 1, axes, true, true); });
  const std::vector<std::string> expected = {
      "", "", " =>  March-Dollase multi-axial model for preferred orientation ",
      "     Number of Preferred Orientation Directions:     2",
      "     Number of Steps for Integration of cones around (hkl):    20",
      "     Pref-hkl         March-Dollase(r)          Fraction  ",
      "  0.00  0.00  1.00      1.2000   0.0100      0.7000   0.0200",
      "  1.00  1.00  0.00      0.9000   0.0300      0.3000   0.0000"};
  EXPECT_EQ(l.output, expected);
  EXPECT_EQ(l.summary, expected);
}

TEST(MicrostructureBlocks, SpecialReflectionsOfTheSecondPhaseFollowThoseOfTheFirst) {
  Engine_Test_State state;
  numbered_slots(2, 1);
  // Each special reflection takes five slots from 98 on. The two of phase 1 fill 98 to 107, so the
  // single one of phase 2 starts at 98 + 2 * 5 = 108.
  Phase_Pattern(1, 1).Nsp_Ref = 2;
  Phase_Pattern(2, 1).Nsp_Ref = 1;
  Special_Reflections.Rows = Engine_Array<std::array<int, 4>, 3>({200, 2, 1});
  // The indices are reflection, phase and pattern, so this is the first reflection of phase 2.
  Special_Reflections.Rows(1, 2, 1) = {1, 1, 0, 0};
  const Listings l = listed([] { List_Microstructure_Parameters(1, 2, true, true); });
  ASSERT_EQ(l.output.size(), 5u);
  EXPECT_EQ(l.output[2], " => Parameters of special reflections selected by the user:");
  // Slots 108 to 112, each with its deviation.
  EXPECT_EQ(l.output[4], "   1   1   0    0     1.08000     0.01080     1.09000     0.01090     1.10000     0.01100"
                         "     1.11000     0.01110     1.12000     0.01120");
  // Special reflections go to the output alone, even when the summary is requested.
  EXPECT_TRUE(l.summary.empty());
}

}  // namespace
