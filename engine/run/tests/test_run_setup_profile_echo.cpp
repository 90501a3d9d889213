// The profile section of a phase in a pattern: the cell volume, the
// corrections of input values, the blocks of values and codewords, the
// integrated-intensity block, the size and strain models and the shift
// models.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"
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

// Returns a reference, so the same call sets an input before the echo and reads back the corrected
// value after it. The slot counts from 1; phase and pattern are fixed at 1.
float& value(int slot) { return Profile_Parameters.Profile_Value(1, slot, 1); }
float& code(int slot) { return Profile_Parameters.Profile_Code(1, slot, 1); }
// The arguments go into a 0-based array while the engine's cell index runs from 1 to 6, hence v[k
// - 1].
void cell(float a, float b, float c, float alpha, float beta, float gamma) {
  const float v[6] = {a, b, c, alpha, beta, gamma};
  for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = v[k - 1];
}

// The listing lines that `echo` writes for phase 1 of pattern 1 of a fresh
// one-phase run (a cubic cell of 5 angstrom, reflections generated, the
// engine's data read afresh), after `prepare`.
std::vector<std::string> echo_lines(const std::function<void()>& prepare, const std::function<void()>& echo) {
  // The directory and the run end with this call, so the listing must be read before the return.
  // What the callers check afterwards is the engine's global data and the recorded messages.
  Scratch_Directory dir;
  Deallocate_Engine_Arrays();
  Setup_Test_Run run(1, 1);
  cell(5, 5, 5, 90, 90, 90);
  // The defaults are set before `prepare` runs, so a case can override the cell or Irf.
  Phase_Pattern(1, 1).Irf = 0;
  prepare();
  // Without this flush, lines still buffered from the set-up would miss the count below and turn
  // up among the lines of the echo.
  fio::flush_unit(7);
  const std::size_t before = file_lines(dir.path() / "x.out").size();
  echo();
  // The second flush brings the echo's own last lines into the file before it is read again.
  fio::flush_unit(7);
  std::vector<std::string> lines = file_lines(dir.path() / "x.out");
  // Skips the first `before` lines: with 40 lines before the echo and 52 after it, the last 12 are
  // returned.
  return {lines.begin() + static_cast<long>(before), lines.end()};
}

// Runs both halves of the section in listing order, for the tests that look at the corrections and
// the printed blocks together.
void profile_section() {
  Echo_Profile_Parameters(1, 1);
  Echo_Further_Profile_Parameters(1, 1);
}

TEST(ProfileEcho, CellVolumeOfThePhaseInThePattern) {
  struct Case {
    std::array<float, 6> cell;
    float volume;
  };
  // The hexagonal volume is 3 * 3 * 5 * sin(120) = 45 * 0.86603 = 38.971. An empty result becomes
  // 0 and fails, as the tolerance is only a thousandth of the volume.
  for (const Case& c : std::vector<Case>{{{10, 10, 10, 90, 90, 90}, 1000.0f}, {{3, 3, 5, 90, 90, 120}, 38.971f}})
    EXPECT_NEAR(Phase_Pattern_Cell_Volume(c.cell).value_or(0.0f), c.volume, 1.0e-3f * c.volume);
  Engine_Test_State state;
  echo_lines([] { cell(3, 3, 5, 90, 90, 120); }, [] { Echo_Profile_Parameters(1, 1); });
  // The echo also stores the volume in the phase's pattern data; this reads it back after the
  // listing is done.
  EXPECT_NEAR(Phase_Pattern(1, 1).Cell_Volume, 38.971f, 0.01f);
  // Angles that close no cell stop the run, naming phase and pattern.
  EXPECT_THROW(echo_lines([] { cell(3, 3, 3, 120, 120, 120); }, [] { Echo_Profile_Parameters(1, 1); }), Program_Stop);
  // Three angles of 120 degrees add up to 360 and lie flat: 1 - 3 * 0.25 + 2 * (-0.125) = 0. Both
  // echoes share one state, so a single box also shows that the valid cell before raised none.
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " => The cell of phase  1 in pattern  1 has no volume: check its angles");
}

TEST(ProfileEcho, CorrectionsOfInputValues) {
  struct Case {
    const char* what;
    // `prepare` runs inside echo_lines on top of its defaults, `check` after the echo has
    // returned.
    std::function<void()> prepare;
    std::function<void()> check;
  };
  // The first two cases differ in the codeword as well as the value: with 0.2 the value 1.00001
  // moves to 0.999, with 0.1 the value 1.0 stays.
  const std::vector<Case> cases = {
      {"Pref1 off 1", [] { Pattern_Slot(1).Nor = 1; value(12) = 1.00001f; code(12) = 0.2f; },
       [] { EXPECT_FLOAT_EQ(value(12), 0.999f); }},
      {"Pref1 with a small codeword", [] { Pattern_Slot(1).Nor = 1; value(12) = 1.0f; code(12) = 0.1f; },
       [] { EXPECT_FLOAT_EQ(value(12), 1.0f); }},
      {"Pref1 of a decoded parameter",
       [] {
         Pattern_Slot(1).Nor = 1;
         value(12) = 1.0f;
         code(12) = 0.1f;  // the multiplier of parameter 3: codeword 30.1
         Profile_Parameters.Profile_Number(1, 12, 1) = 3;
         // With this flag set, Profile_Code holds the multiplier alone and the parameter's number
         // stands apart. The case before has the same value and code without them and keeps 1.0;
         // here the value moves to 0.999.
         Codeword_State.Codes_Decoded = true;
       },
       [] { EXPECT_FLOAT_EQ(value(12), 0.999f); }},
      {"negative X",
       [] {
         Phase_Pattern(1, 1).Npr = 7;
         value(15) = -0.02f;
         // Zero is not negative, so this slot must stay 0 while the -0.02 beside it is raised to
         // 0.001.
         value(16) = 0.0f;
       },
       [] {
         EXPECT_FLOAT_EQ(value(15), 0.001f);
         EXPECT_FLOAT_EQ(value(16), 0.0f);
         // The count is asserted first because the next two lines index the messages.
         ASSERT_EQ(Recorded_Messages.screen.size(), 2u);
         EXPECT_EQ(Recorded_Messages.screen[0], " => Input X and/or Y parameters negative!");
         EXPECT_EQ(Recorded_Messages.screen[1], " =>                (value fixed at 0.001)");
       }},
      {"profile matching with a fixed scale",
       [] {
         at1(Phase_Flags, 1).Jbt = 2;
         code(1) = 11.0f;
       },
       [] {
         // The codeword 11 is cleared, which fixes the scale. Comparing the whole screen also
         // proves that no other message was shown.
         EXPECT_FLOAT_EQ(code(1), 0.0f);
         EXPECT_EQ(Recorded_Messages.screen, (std::vector<std::string>{Message_Value_Text(" Scale factor fixed for phase:", 1, 0.0f, 1)}));
       }},
      {"profile matching, scale not refined", [] { at1(Phase_Flags, 1).Jbt = -2; },
       [] { EXPECT_TRUE(Recorded_Messages.screen.empty()); }},
      {"time-of-flight absorption model 2",
       [] {
         Pattern_Slot(1).Uni = 1;
         Pattern_Slot(1).Iabscor = 2;
         Phase_Pattern(1, 1).Npr = 9;
         Global_Parameters.Global_Value(9, 1) = 0.0f;
       },
       [] {
         // The angle coefficients of a = 0, kept for the pattern.
         const std::array<float, 10>& v = at1(Global_Parameters.Tof_Absorption_Coefficients, 1);
         // The first and the last of the ten coefficients are checked, so a table cut short or
         // shifted would show.
         EXPECT_FLOAT_EQ(v[0], 1.71133f);
         EXPECT_NEAR(v[9], -0.00381535f, 1.0e-8f);
       }},
  };
  for (const Case& c : cases) {
    // A fresh state for each case, because the checks compare the recorded messages exactly.
    Engine_Test_State state;
    echo_lines(c.prepare, profile_section);
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(ProfileEcho, BlocksOfValuesAndCodewords) {
  Engine_Test_State state;
  std::vector<std::string> lines = echo_lines(
      [] {
        at1(Phase_Flags, 1).Str = 1;
        // Nonzero codes are put in on purpose: the strain line expected below shows 0.000 three
        // times, which proves nothing if they were zero already.
        for (int s : {18, 19, 20}) code(s) = 1.0f;
        value(1) = 0.5f;
        // Slot 3 is printed first in the codeword line for U,V,W, as 21.000; slots 4 and 5 stay 0.
        code(3) = 21.0f;
      },
      profile_section);
  EXPECT_TRUE(has_line(lines, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"));
  EXPECT_TRUE(has_line(lines, " => Overall scale factor:   0.500000E+00"));
  EXPECT_TRUE(has_line(lines, " => Direct cell parameters:    5.0000   5.0000   5.0000  90.0000  90.0000  90.0000"));
  EXPECT_TRUE(has_line(lines, " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1"));
  EXPECT_TRUE(has_line(lines, " => Halfwidth U,V,W:   21.000   0.000   0.000"));
  // Str 1 shows zeros for the strain codewords.
  EXPECT_TRUE(has_line(lines, " => Strain parameters        :    0.000   0.000   0.000"));
  // The time-of-flight form, with the thermal line of profile 10.
  lines = echo_lines(
      [] {
        Pattern_Slot(1).Uni = 1;
        Phase_Pattern(1, 1).Npr = 10;
        value(17) = 0.25f;
      },
      profile_section);
  EXPECT_TRUE(has_line(lines, " => T.O.F. Extinction parameter:   0.2500"));
  EXPECT_TRUE(has_text(lines, " => Thermal alpha0t,beta0t,alpha1t,beta1t ("));
  EXPECT_TRUE(has_text(lines, " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t ("));
  EXPECT_TRUE(has_line(lines, " => Codeword  - T.O.F. Extinction parameter:   0.0000"));
  // The time-of-flight form replaces the halfwidth line rather than adding to it.
  EXPECT_FALSE(has_text(lines, " => Halfwidth U,V,W:"));
}

TEST(ProfileEcho, SymmetryModeAmplitudesAreClampedIntoTheirInterval) {
  // The same amplitudes run with and without a limit. With the limit 2.0, 0.7 lies inside and
  // stays while -3.2 becomes -2.0; without it both stay.
  for (bool limited : {true, false}) {
    Engine_Test_State state;
    const std::vector<std::string> lines = echo_lines(
        [&] {
          at1(Phase_Flags, 1).Jbt = 6;
          at1(Phase_Flags, 1).Furth = 2;
          at1(Symmetry_Modes.Phase, 1).Max_Amplitude_Given = limited;
          at1(Symmetry_Modes.Phase, 1).Max_Amplitude = 2.0f;
          value(98) = 0.7f;
          value(99) = -3.2f;
        },
        profile_section);
    EXPECT_FLOAT_EQ(value(98), 0.7f);
    EXPECT_FLOAT_EQ(value(99), limited ? -2.0f : -3.2f);
    EXPECT_TRUE(has_line(lines, limited ? " => Amplitudes of symmetry modes limited to interval: ( -2.0000  2.0000 )"
                                        : " => Amplitudes of symmetry modes not constrained "));
  }
}

// The listing lines of the echo of one phase for the codes and counts of a
// case: (the line a case must show, or must not show).
struct Shown {
  std::string line;
  bool present = true;
};
struct Model_Case {
  const char* what;
  std::function<void()> prepare;
  std::function<void()> echo;
  std::vector<Shown> lines;
  // The default is -1 and not 0, since 0 is a count that a case could expect.
  int zero_conditions = -1;  // the shift conditions without an index, when checked
};

TEST(ProfileEcho, IntegratedBroadeningAndShiftModels) {
  // Echo_Profile_Parameters goes first here too; with Irf 4 it must leave out its own heading,
  // which the first case checks.
  const auto integrated = [] {
    Echo_Profile_Parameters(1, 1);
    Echo_Integrated_Phase_Parameters(1, 1);
  };
  const auto models = [] {
    Echo_Size_Strain_Models(1, 1);
    Echo_Shift_Model(1, 1);
  };
  const std::vector<Model_Case> cases = {
      {"one domain", [] { at1(Phase_Flags, 1).N_Domains = 1; }, integrated,
       {{" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1"},
        {" => Domain Fractions ( 1: 5): "},
        {" =>-------> PROFILE PARAMETERS FOR PATTERN:  1", false}}},
      {"seven domains",
       [] {
         at1(Phase_Flags, 1).N_Domains = 7;
         for (int s : {2, 3, 4, 5, 12, 20}) value(s) = 0.1f;
       },
       integrated,
       {{" => Domain Fractions ( 1: 6):    0.100   0.100   0.100   0.100   0.100   0.100"},
        {"                     ( 7:12): "}}},
      {"three scale factors",
       [] {
         // The value line shows six places although three factors are set: slot 1 gives the 0.001
         // set in the loop below, slots 2 to 5 the zeros, slot 12 the 2.0 in sixth place. The last
         // expected line holds the codewords, all zero.
         Phase_Pattern(1, 1).Num_ScaleFact = 3;
         for (int slot : {2, 3, 4, 5}) value(slot) = 0.0f;
         value(12) = 2.0f;
       },
       integrated,
       {{" => Scale factors ( 1: 6) :   0.100000E-02  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.200000E+01"},
        {" => Scale factors ( 7:12) :", false},
        {" => Scale factors ( 1: 6):    0.000   0.000   0.000   0.000   0.000   0.000"}}},
      {"size model 30", [] { at1(Phase_Flags, 1).Size_Model = 30; }, models,
       {{" => The 30th model for size is used"}}},
      {"size model -3",
       [] {
         at1(Phase_Flags, 1).Size_Model = -3;
         // The first group is printed as the additional condition 1 0 0. The second gives the
         // expression: 1, 0, 0 for H, K, L, then 2 n and +/- 1. Slot 51 supplies the size
         // parameter 0.50000.
         at1(Phase_Blocks, 1).Size_Condition[0] = {{1, 0, 0}, {1, 0, 0, 2, 1}};
         value(51) = 0.5f;
       },
       models,
       {{" =>  Broadening of Bragg reflections according to the expressions: "},
        {"     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   1.00 ;    Size-param:     0.50000  Code:      0.000  "
         "Additional condition:  1  0  0"}}},
      {"size model -16", [] { at1(Phase_Flags, 1).Size_Model = -16; }, models,
       {{" => Coefficients of Spherical Harmonics for anisotropic size "},
        {"    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+"},
        {" => Trigonal Anisotropic Broadening using Spherical Harmonics up", false}}},
      {"strain model 12", [] { at1(Phase_Flags, 1).Strain_Model = 12; }, models,
       {{" => The 12th model for strain is used"}}},
      {"shift model 0", [] {}, models, {{" => Shift parameters: ", false}}},
      {"shift model -1",
       [] {
         at1(Phase_Flags, 1).ModS = -1;
         at1(Phase_Blocks, 1).Shift_Axis = {0, 0, 1, 0};
       },
       models,
       {{" => Uniaxial shifts along a direction [S1,S2,S3] "},
        {" => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000"},
        {" => Shift conditions and shift parameters", false}}},
      {"shift model 3", [] { at1(Phase_Flags, 1).ModS = 3; }, models,
       {{" ==> Sorry, no shift model available!   3"}, {" => Shift parameters:    0.00000   0.00000   0.00000"}}},
      {"shift model -3",
       [] {
         at1(Phase_Flags, 1).ModS = -3;
         // Index 1 is the second condition. The first stays all zero and is still listed, as 0H +
         // 0K + 0L = 0n.
         at1(Phase_Blocks, 1).Shift_Condition[1] = {1, 0, 0, 2, 0};
       },
       models, {{"     0H +   0K +   0L =   0n +/-   0 ;    Shift-param:     0.00000  Code:      0.000"}}, 2},
      {"shift model -102",
       [] {
         at1(Phase_Flags, 1).ModS = -102;
         // A count set beforehand: this model must leave the 5 as it is.
         at1(Phase_Blocks, 1).N_Zero_Shift_Conditions = 5;
       },
       models, {{"     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "}}, 5},
  };
  for (const Model_Case& c : cases) {
    Engine_Test_State state;
    Run_Flags.Cry = 0;
    // The case's name decides its Irf: a name with "domain" or "scale" gets 4, the others 0.
    // Renaming a case, or adding one with such a word, changes what it runs.
    const bool integrated_case = std::string(c.what).find("domain") != std::string::npos ||
                                 std::string(c.what).find("scale") != std::string::npos;
    const std::vector<std::string> lines = echo_lines(
        [&] {
          Phase_Pattern(1, 1).Irf = integrated_case ? 4 : 0;
          value(1) = 0.001f;
          c.prepare();
        },
        c.echo);
    // One comparison serves both kinds of line, those that must appear and those that must not.
    for (const Shown& s : c.lines) EXPECT_EQ(has_line(lines, s.line), s.present) << c.what << ": " << s.line;
    if (c.zero_conditions >= 0) {
      EXPECT_EQ(at1(Phase_Blocks, 1).N_Zero_Shift_Conditions, c.zero_conditions) << c.what;
    }
  }
}

}  // namespace
