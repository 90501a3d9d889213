// The parameter block of a phase: small blocks of our own dumped slot by
// slot against hand-made dumps, the errors with their exact texts, the cell
// turned into metric coefficients against a second computation of the
// reciprocal cell, the cell check against a reflection file, the special
// reflections and the propagation vectors with the chirality probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"

namespace {

using namespace control_file_tests;

using Dump = std::map<int, std::pair<float, float>>;  // slot: value, codeword

// Feeds hand-written parameter blocks of a phase to Read_Phase_Parameters and checks what lands in
// Profile_Parameters, Phase_Pattern, Phase_Flags, Phase_Blocks and the special reflections.
// set_patterns prepares the tables, a case then sets its flags, read writes the lines with NEXT
// behind them and runs the phases in order, and dump gives back the filled slots for comparison.
// The layout of a block depends on global flags, so the order of state, patterns, flags and
// reading matters. The last tests switch to a whole control file that goes through
// read_control_file.
class PhaseParameters : public ::testing::Test {
 protected:
  PhaseParameters() { set_patterns(1, 1); }

  // npatt patterns, nph phases contributing to pattern 1 with Npr 5; every
  // value and codeword 0.
  void set_patterns(int npatt, int nph) {
    // A new table of the right size replaces the old one, so nothing of an earlier case stays in
    // it. Only pattern 1 is marked as contributing; a test that needs another pattern to
    // contribute sets its Contribution and Npr itself.
    Dimension_Limits.NPATT = npatt;
    Run_Flags.Nph = nph;
    Profile_Parameters = Profile_Parameters_Type(npatt);
    Profile_Parameters.Profile_Value.fill(0.0f);
    for (int ph = 1; ph <= nph; ++ph) {
      Phase_Pattern(ph, 1).Contribution = 1;
      Phase_Pattern(ph, 1).Npr = 5;
    }
  }

  // Reads the blocks of phases 1 .. phases from the lines, followed by the
  // line "NEXT"; gives the reader's error code.
  int read(std::vector<std::string> lines, int phases = 1, bool echo = false) {
    // After a block read whole, NEXT must be the line still waiting; a reader that stops early or
    // runs on is caught when next_line is compared with it.
    lines.push_back("NEXT");
    write_file("x.pcr", lines);
    EXPECT_EQ(fio::open_unit(1, "x.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
    detail::Start_Line_Reader();
    // Opened before the reading, so that the listing receives the lines as they are read. The test
    // that asks for it closes it before looking at the file.
    if (echo) detail::Open_Debug_Listing("title");
    // The phases are read in ascending order and the first error ends the loop. The status is
    // tested before the first phase too: one left over from an earlier refusal would keep the
    // reader from being called at all.
    for (int ph = 1; ph <= phases && su::findfmt_status == 0; ++ph) Read_Phase_Parameters(ph);
    return su::findfmt_status;
  }
  // The line the next reader would see.
  std::string next_line() {
    std::string line;
    return detail::Read_Text_Line(line) ? line : "(end of file)";
  }

  // The slots of the phase in the pattern that hold something, the cell
  // slots left out.
  static Dump dump(int phase = 1, int pattern = 1) {
    Dump d;
    for (int s = 1; s <= Profile_Parameter_Slots; ++s) {
      // Slots 6 to 11 hold the metric coefficients that are computed from the cell; the cell tests
      // check them on their own.
      if (s >= 6 && s <= 11) continue;
      const float v = Profile_Parameters.Profile_Value(phase, s, pattern);
      const float c = Profile_Parameters.Profile_Code(phase, s, pattern);
      // A slot with value 0 and codeword 0 cannot be told from one never written, so a case that
      // wants to see a slot filled must put a nonzero number in it.
      if (v != 0.0f || c != 0.0f) d[s] = {v, c};
    }
    return d;
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

// The first line holds the values, the second the codewords. With edges of 4.0 the squared
// reciprocal length of an axis is 1/16, which the preferred-orientation case uses.
const std::vector<std::string> cubic_cell = {"  4.0  4.0  4.0  90.0  90.0  90.0", "  0.0  0.0  0.0  0.0  0.0  0.0"};
const std::vector<std::string> zero_asymmetry = {"  0.0  0.0  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) append(all, p);
  return all;
}

void expect_dump(const Dump& actual, const Dump& expected) {
  // Two passes are needed: this one finds slots that are missing or differ, the second finds slots
  // that are filled though not expected. Comparing the maps directly would demand exactly equal
  // floats and would not name the slot.
  for (const auto& [slot, vc] : expected) {
    const auto found = actual.find(slot);
    if (found == actual.end()) {
      ADD_FAILURE() << "slot " << slot << " is empty";
      continue;
    }
    EXPECT_FLOAT_EQ(found->second.first, vc.first) << "value of slot " << slot;
    EXPECT_FLOAT_EQ(found->second.second, vc.second) << "codeword of slot " << slot;
  }
  for (const auto& [slot, vc] : actual)
    if (!expected.count(slot)) ADD_FAILURE() << "slot " << slot << " holds " << vc.first << ", " << vc.second;
}

TEST_F(PhaseParameters, EachLayoutFillsItsSlots) {
  struct Case {
    std::string name;
    // Runs after the patterns are set up and before the lines are read, so it may replace what
    // set_patterns gave, such as Npr.
    std::function<void()> flags;
    std::vector<std::string> lines;
    Dump expected;
    std::function<void()> check;
  };
  // The last number of the scale line is the strain model and the last of the widths line the size
  // model; a case that needs one of them passes that line itself.
  const auto normal = [](std::vector<std::string> after_cell, std::string scale = "  1.0  0.0  0.0  0.0  0.0  0.0  0",
                         std::string widths = "  0.01  0.0  0.0  0.0  0.0  0.0  0.0  0") {
    return concat({{scale, "  0.0  0.0  0.0  0.0  0.0  0.0", widths, "  0.0  0.0  0.0  0.0  0.0  0.0  0.0"},
                   cubic_cell,
                   after_cell});
  };
  // Slot 17 holds 1.0e-5 although the scale line gives Shape1 as 0: that is what Npr 5 makes of
  // it. The other two are the scale 1.0 and the first width 0.01.
  const Dump base = {{1, {1.0f, 0.0f}}, {17, {1.0e-5f, 0.0f}}, {3, {0.01f, 0.0f}}};
  const auto with = [&](Dump more, const Dump& from) {
    Dump d = from;
    for (const auto& [k, v] : more) d[k] = v;
    return d;
  };
  // A call and not a stored reference, so that a check looks at the tables as they stand after its
  // own case was read.
  const auto& pp = [] { return Phase_Pattern(1, 1); };
  const std::vector<Case> cases = {
      {"normal layout, comments and blank lines between",
       [] {},
       concat({{"  1.5  0.2  0.3  0.01  0.02  0.03  0", "! codewords", " 11.0 21.0 31.0 41.0 51.0 61.0", "",
                "  0.1 -0.2  0.3  0.04  0.05  0.06  0.07  0", " 71.0 81.0 91.0 101.0 111.0 121.0 131.0"},
               cubic_cell,
               {"  1.1  0.0  0.11  0.12  0.13  0.14", "  0.0  0.0 151.0  0.0  0.0  0.0"}}),
       {{1, {1.5f, 11}},
        {17, {0.2f, 21}},
        {2, {0.3f, 31}},
        {18, {0.01f, 41}},
        {19, {0.02f, 51}},
        {20, {0.03f, 61}},
        {3, {0.1f, 71}},
        {4, {-0.2f, 81}},
        {5, {0.3f, 91}},
        {15, {0.04f, 101}},
        {16, {0.05f, 111}},
        {34, {0.06f, 121}},
        {51, {0.07f, 131}},
        {12, {1.1f, 0}},
        {14, {0.11f, 151}},
        {35, {0.12f, 0}},
        {36, {0.13f, 0}},
        {37, {0.14f, 0}}},
       [] { EXPECT_EQ(at1(Phase_Flags, 1).Strain_Model, 0); }},
      {"scale-factor layout with 24 factors (the wavelength line carries slots 36 to 38 again)",
       [] { Phase_Pattern(1, 1).Irf = 4; },
       concat({{"  1 2 3 4 5 6  24", " 10 20 30 40 50 60", "  7 8 9 10 11 12", " 70 80 90 100 110 120",
                " 13 14 15 16 17 18", " 130 140 150 160 170 180", " 19 20 21 22 23 24", " 190 200 210 220 230 240",
                " 0.1 0.2 0.3 0.4 0.5 0.6 0.7  0", " 0 0 0 0 0 0 0", "  4.0  4.0  4.0  90.0  90.0  90.0",
                " 1 1 1 1 1 1", " 0.5 22 23 24 0", " 0 220 230 240 0"}}),
       {{1, {1, 10}},    {2, {2, 20}},    {3, {3, 30}},    {4, {4, 40}},    {5, {5, 50}},    {12, {6, 60}},
        {20, {7, 70}},   {21, {8, 80}},   {22, {9, 90}},   {23, {10, 100}}, {24, {11, 110}}, {25, {12, 120}},
        {26, {13, 130}}, {27, {14, 140}}, {28, {15, 150}}, {29, {16, 160}}, {30, {17, 170}}, {31, {18, 180}},
        {32, {19, 190}}, {33, {20, 200}}, {34, {21, 210}}, {36, {22, 220}}, {37, {23, 230}}, {38, {24, 240}},
        {35, {0.5f, 0}}, {13, {0.1f, 0}}, {14, {0.2f, 0}}, {15, {0.3f, 0}}, {16, {0.4f, 0}}, {17, {0.5f, 0}},
        {18, {0.6f, 0}}, {19, {0.7f, 0}}},
       [&] {
         // With 24 factors, slots 36 to 38 belong to the fourth group and also to the wavelength
         // line, which repeats the same 22, 23, 24 here. The next case has zeros there, and the
         // factors must stay.
         EXPECT_EQ(pp().Num_ScaleFact, 24);
         // The cell line has codewords of 1 throughout, yet none of them may reach the slots of
         // the metric.
         for (int s = 6; s <= 11; ++s) EXPECT_EQ(Profile_Parameters.Profile_Code(1, s, 1), 0.0f) << s;
       }},
      {"scale-factor layout with 24 factors and a wavelength line of zeros, as written by hand: Sc22-Sc24 stay",
       [] { Run_Flags.Cry = 4; },
       concat({{"  1 2 3 4 5 6  24", " 10 20 30 40 50 60", "  7 8 9 10 11 12", " 70 80 90 100 110 120",
                " 13 14 15 16 17 18", " 130 140 150 160 170 180", " 19 20 21 22 23 24", " 190 200 210 220 230 240",
                " 0.1 0.2 0.3 0.4 0.5 0.6 0.7  0", " 0 0 0 0 0 0 0", "  4.0  4.0  4.0  90.0  90.0  90.0",
                " 1 1 1 1 1 1", " 0.25 0.0 0.0 0.0 0.75", " 250 0 0 0 0"}}),
       {{1, {1, 10}},    {2, {2, 20}},    {3, {3, 30}},    {4, {4, 40}},    {5, {5, 50}},    {12, {6, 60}},
        {20, {7, 70}},   {21, {8, 80}},   {22, {9, 90}},   {23, {10, 100}}, {24, {11, 110}}, {25, {12, 120}},
        {26, {13, 130}}, {27, {14, 140}}, {28, {15, 150}}, {29, {16, 160}}, {30, {17, 170}}, {31, {18, 180}},
        {32, {19, 190}}, {33, {20, 200}}, {34, {21, 210}}, {36, {22, 220}}, {37, {23, 230}}, {38, {24, 240}},
        {35, {0.25f, 250}}, {39, {0.75f, 0}}, {13, {0.1f, 0}}, {14, {0.2f, 0}}, {15, {0.3f, 0}}, {16, {0.4f, 0}},
        {17, {0.5f, 0}}, {18, {0.6f, 0}}, {19, {0.7f, 0}}},
       [] {}},
      {"scale-factor layout with 18 factors: the wavelength line fills slots 35 to 39",
       [] { Phase_Pattern(1, 1).Irf = 4; },
       concat({{"  1 2 3 4 5 6  18", " 10 20 30 40 50 60", "  7 8 9 10 11 12", " 70 80 90 100 110 120",
                " 13 14 15 16 17 18", " 130 140 150 160 170 180", " 0.1 0.2 0.3 0.4 0.5 0.6 0.7  0",
                " 0 0 0 0 0 0 0", "  4.0  4.0  4.0  90.0  90.0  90.0", " 1 1 1 1 1 1", " 0.5 0.6 0.7 0.8 0.9",
                " 350 360 370 380 390"}}),
       {{1, {1, 10}},    {2, {2, 20}},    {3, {3, 30}},    {4, {4, 40}},    {5, {5, 50}},    {12, {6, 60}},
        {20, {7, 70}},   {21, {8, 80}},   {22, {9, 90}},   {23, {10, 100}}, {24, {11, 110}}, {25, {12, 120}},
        {26, {13, 130}}, {27, {14, 140}}, {28, {15, 150}}, {29, {16, 160}}, {30, {17, 170}}, {31, {18, 180}},
        {35, {0.5f, 350}}, {36, {0.6f, 360}}, {37, {0.7f, 370}}, {38, {0.8f, 380}}, {39, {0.9f, 390}},
        {13, {0.1f, 0}}, {14, {0.2f, 0}}, {15, {0.3f, 0}}, {16, {0.4f, 0}}, {17, {0.5f, 0}}, {18, {0.6f, 0}},
        {19, {0.7f, 0}}},
       [] {}},
      {"scale-factor layout by Cry 4 with 8 domains and Irf not 4: no further group",
       [] {
         // Cry 4 selects this layout by itself, as Irf 4 does in other cases. The eight domains
         // bring no second group of factors here: the line of seven follows the first six
         // directly.
         Run_Flags.Cry = 4;
         at1(Phase_Flags, 1).N_Domains = 8;
       },
       concat({{" 1 2 3 4 5 6", " 10 20 30 40 50 60", " 0.1 0 0 0 0 0 0  0", " 0.5 0 0 0 0 0 0"},
               cubic_cell,
               {" 0 0 0 0 0", " 0 0 0 0 0"}}),
       {{1, {1, 10}}, {2, {2, 20}}, {3, {3, 30}}, {4, {4, 40}}, {5, {5, 50}}, {12, {6, 60}}, {13, {0.1f, 0.5f}}},
       [] { EXPECT_EQ(at1(Phase_Flags, 1).Ext_Model, 1); }},
      {"Npr 2 clears Shape1 and the codewords of slots 17 to 20",
       [] { Phase_Pattern(1, 1).Npr = 2; },
       concat({{"  1.0  0.7  0.3  0.1  0.2  0.3  0", " 11 21 31 41 51 61", "  0.01  0 0 0 0 0 0  0", "  0 0 0 0 0 0 0"},
               cubic_cell,
               zero_asymmetry}),
       {{1, {1, 11}}, {2, {0.3f, 31}}, {18, {0.1f, 0}}, {19, {0.2f, 0}}, {20, {0.3f, 0}}, {3, {0.01f, 0}}},
       nullptr},
      {"Npr 5 with Shape1 0 gives 1.0e-5", [] {}, normal(zero_asymmetry), base, nullptr},
      {"Nor 2, two axes with MD-r 0 and 0.8",
       [] {
         Pattern_Slot(1).Nor = 2;
         // Makes (0, 0, 1) the axis in force before the axis lines are read; its length is checked
         // below.
         Phase_Pattern(1, 1).Pr3 = 1.0f;
       },
       normal(concat({zero_asymmetry, {"  2  0", " 1 0 0  0.0 11.0 0.6 21.0", " 0 0 1  0.8 31.0 0.4 41.0"}})),
       with({{85, {1.0f, 11}}, {86, {0.6f, 21}}, {87, {0.8f, 31}}, {88, {0.4f, 0}}}, base),
       [&] {
         // In the slots expected for this case, the MD-r of 0 on the first axis is stored as 1.0,
         // and the codeword 41 of the last fraction is dropped to 0.
         EXPECT_EQ(pp().N_Pref_Axes, 2);
         EXPECT_EQ(pp().N_Int_steps, 0);
         EXPECT_EQ(pp().Pref_Axis[1][2], 1.0f);
         // The fourth number is the squared reciprocal length of the axis: for (0, 0, 1) in the
         // cubic cell of 4.0 it is 1 / (4.0 * 4.0).
         EXPECT_FLOAT_EQ(pp().Pref_Axis[0][3], 1.0f / 16.0f);  // Pr1..Pr3 (0, 0, 1) before the axis lines
         EXPECT_FLOAT_EQ(pp().Pref_Axis[1][3], 1.0f / 16.0f);
       }},
      {"Nor 3 with no integration steps takes 20", [] { Pattern_Slot(1).Nor = 3; },
       normal(concat({zero_asymmetry, {"  1  0", " 1 0 0  0.5 0.0 1.0 0.0"}})),
       with({{85, {0.5f, 0}}, {86, {1.0f, 0}}}, base), [&] { EXPECT_EQ(pp().N_Int_steps, 20); }},
      {"ModS -3 reads three shift conditions", [] { at1(Phase_Flags, 1).Sol = 1; },
       normal(concat(
           {zero_asymmetry,
            {"  0.01 0.02 0.03  -3", "  1 2 3", " 1 0 0 2 0  0.1 11", " 0 1 0 2 1  0.2 21", " 0 0 1 3 0  0.3 31"}})),
       with(
           {{38, {0.01f, 1}}, {39, {0.02f, 2}}, {40, {0.03f, 3}}, {64, {0.1f, 11}}, {65, {0.2f, 21}}, {66, {0.3f, 31}}},
           base),
       [] {
         EXPECT_EQ(at1(Phase_Flags, 1).ModS, -3);
         // The second condition is kept as its five integers. Its value 0.2 and codeword 21 go to
         // slot 65, since condition n uses slot 63 + n.
         EXPECT_EQ(at1(Phase_Blocks, 1).Shift_Condition[1], (std::array<int, 5>{0, 1, 0, 2, 1}));
       }},
      {"Str 4 with Strain-Model 1: Y22- alone on the second line", [] { at1(Phase_Flags, 1).Str = 4; },
       normal(concat({zero_asymmetry, {" 0.1 0.2 0.3 0.4 0.5", " 11 21 31 41 51", " 0.6", " 61"}}),
              "  1.0  0.0  0.0  0.0  0.0  0.0  1"),
       with(
           {{18, {0.1f, 11}}, {19, {0.2f, 21}}, {20, {0.3f, 31}}, {21, {0.4f, 41}}, {22, {0.5f, 51}}, {23, {0.6f, 61}}},
           base),
       nullptr},
      {"Str -1 with Strain-Model 3: the quadratic form before the mmm coefficients",
       [] { at1(Phase_Flags, 1).Str = -1; },
       normal(concat({zero_asymmetry,
                      {" 1 2 3 4 5 6", " 11 21 31 41 51 61", " 0.1 0.2 0.3 0.4 0.5 0.6", " 71 81 91 101 111 121"}}),
              "  1.0  0.0  0.0  0.0  0.0  0.0  3"),
       with({{51, {1, 11}},
             {52, {2, 21}},
             {53, {3, 31}},
             {54, {4, 41}},
             {55, {5, 51}},
             {56, {6, 61}},
             {18, {0.1f, 71}},
             {19, {0.2f, 81}},
             {20, {0.3f, 91}},
             {21, {0.4f, 101}},
             {22, {0.5f, 111}},
             {23, {0.6f, 121}}},
            base),
       nullptr},
      {"Size-Model -3 with one all-zero condition; LorSiz overwritten", [] {},
       normal(concat({zero_asymmetry,
                      {" 1 0 0  1.0 0 0 0 0  0.5 11", " 0 1 0  0 0 0 0.2 0  0.6 21", " 0 0 1  0 0 1 0 0  0.7 31"}}),
              "  1.0  0.0  0.0  0.0  0.0  0.0  0", "  0.01  0.0  0.0  0.0  0.0  0.0  0.9  -3"),
       with({{51, {0.5f, 11}}, {52, {0.6f, 21}}, {53, {0.7f, 31}}}, base),
       [] {
         // The three size conditions take slots 51 to 53, so the LorSiz of 0.9, which belongs in
         // slot 51, gives way to 0.5.
         const Phase_Block_Type& b = at1(Phase_Blocks, 1);
         EXPECT_EQ(b.N_Zero_Size_Conditions, 1);
         EXPECT_EQ(b.Size_Condition[0].n, (std::array<int, 3>{1, 0, 0}));
         EXPECT_EQ(b.Size_Condition[1].v[3], 0.2f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    // The fresh state needs its patterns set up again, and before the flags of the case:
    // set_patterns writes Npr 5, and a case that wants Npr 2 would lose it in the other order.
    set_patterns(1, 1);
    c.flags();
    ASSERT_EQ(read(c.lines), 0) << error_lines()[0];
    // Has to come before the unit is closed, as it reads on from where the reader stopped.
    EXPECT_EQ(next_line(), "NEXT");
    expect_dump(dump(), c.expected);
    // Several rows give nullptr for check, and calling an empty std::function throws.
    if (c.check) c.check();
    fio::close_unit(1);
  }
}

TEST_F(PhaseParameters, ErrorsStopWithTheirExactLines) {
  struct Case {
    std::string name;
    std::function<void()> flags;
    std::vector<std::string> lines;
    int code;
    // The complete error lines in order; an empty list demands that nothing was reported.
    std::vector<std::string> error;
  };
  const std::vector<std::string> scale = {"  1.0  0.0  0.0  0.0  0.0  0.0  0", "  0.0  0.0  0.0  0.0  0.0  0.0"};
  const std::vector<std::string> zero_widths = {"  0 0 0 0 0 0 0  0", "  0 0 0 0 0 0 0"};
  const std::vector<std::string> widths = {"  0.01 0 0 0 0 0 0  0", "  0 0 0 0 0 0 0"};
  const std::vector<Case> cases = {
      {"zero widths without a resolution file",
       [] {},
       concat({scale, zero_widths}),
       100,
       {" Zero half-width parameters for phase  1 and NO resolution-file provided!",
        " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..",
        " => Please check your input file at line:      3 !"}},
      {"zero widths with a resolution file",
       [] { Pattern_Slot(1).Res = 1; },
       concat({scale, zero_widths, cubic_cell, zero_asymmetry}),
       0,
       {}},
      {"six preferred-orientation axes",
       [] { Pattern_Slot(1).Nor = 2; },
       concat({scale, widths, cubic_cell, zero_asymmetry, {"  6  0"}}),
       -2,
       {"  Maximum 5 preferred orientation directions"}},
      {"no preferred-orientation axis",
       [] { Pattern_Slot(1).Nor = 3; },
       concat({scale, widths, cubic_cell, zero_asymmetry, {"  0  0"}}),
       100,
       {" No preferred orientation direction given for phase  1 in pattern  1"}},
      {"eleven shift conditions",
       [] { at1(Phase_Flags, 1).Sol = 1; },
       concat({scale, widths, cubic_cell, zero_asymmetry, {" 0 0 0 -11", " 0 0 0"}}),
       100,
       {" Too many shift conditions!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    set_patterns(1, 1);
    c.flags();
    EXPECT_EQ(read(c.lines), c.code);
    EXPECT_EQ(error_lines(), c.error);
    fio::close_unit(1);
  }
}

TEST_F(PhaseParameters, ABadFieldGivesTheLineItStandsOn) {
  EXPECT_NE(read({"! scale", "  1.0  abc  0.0  0.0  0.0  0.0  0"}), 0);
  const std::vector<std::string> lines = error_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " => Please check your input file at line:      2 !");
}

// sin, cos of an angle in degrees.
double sind(double a) { return std::sin(a * std::numbers::pi / 180.0); }
// For 90 degrees std::cos gives about 6e-17 and not 0, so right-angled cells get cross terms that
// are tiny but not zero.
double cosd(double a) { return std::cos(a * std::numbers::pi / 180.0); }

// (G*11, G*22, G*33, 2G*23, 2G*13, 2G*12) from the reciprocal lengths and
// angles of the cell.
std::array<double, 6> metric_from_reciprocal_cell(const std::array<double, 6>& c) {
  const double a = c[0], b = c[1], cl = c[2], al = c[3], be = c[4], ga = c[5];
  // The volume of a general cell. For edges of 4.0 and right angles the root is 1 and v is 64, so
  // as below is 16 / 64 = 0.25. Angles that enclose no volume make the root 0 and the divisions by
  // v meaningless, so only real cells may be passed in.
  const double v = a * b * cl *
                   std::sqrt(1.0 - cosd(al) * cosd(al) - cosd(be) * cosd(be) - cosd(ga) * cosd(ga) +
                             2.0 * cosd(al) * cosd(be) * cosd(ga));
  const double as = b * cl * sind(al) / v, bs = a * cl * sind(be) / v, cs = a * b * sind(ga) / v;
  // Cosines of the reciprocal angles. The sines they are divided by vanish at 0 and 180 degrees,
  // so the angles must lie strictly between.
  const double cas = (cosd(be) * cosd(ga) - cosd(al)) / (sind(be) * sind(ga));
  const double cbs = (cosd(al) * cosd(ga) - cosd(be)) / (sind(al) * sind(ga));
  const double cgs = (cosd(al) * cosd(be) - cosd(ga)) / (sind(al) * sind(be));
  // The cross terms carry the factor 2, so that 1/d squared is the plain sum of the six
  // coefficients times h*h, k*k, l*l, k*l, h*l and h*k.
  return {as * as, bs * bs, cs * cs, 2.0 * bs * cs * cas, 2.0 * as * cs * cbs, 2.0 * as * bs * cgs};
}

TEST_F(PhaseParameters, TheCellBecomesTheMetricOfItsLaueClass) {
  struct Case {
    int laue;
    std::string setting;
    std::string cell_line;
    std::array<double, 6> constrained;
  };
  // Where a class makes several edges or angles equal, the first one given wins: class 7 turns 5.0
  // 4.0 4.0 and 75.0 70.0 70.0 into 5, 5, 5 and 75, 75, 75. Class 2 with setting b keeps beta and
  // puts the other two angles at 90. Classes 8 to 12 take 90, 90 and 120 even if something close
  // was typed, such as 119.5. Class 1 leaves the cell as it is.
  const std::vector<Case> cases = {
      {1, "", " 5.0 6.0 7.0 80.0 85.0 95.0", {5, 6, 7, 80, 85, 95}},
      {2, "b", " 5.0 6.0 7.0 88.0 100.0 91.0", {5, 6, 7, 90, 100, 90}},
      {3, "", " 5.0 6.0 7.0 90.5 90.0 90.0", {5, 6, 7, 90, 90, 90}},
      {4, "", " 4.0 4.1 6.0 90.0 90.0 90.0", {4, 4, 6, 90, 90, 90}},
      {5, "", " 4.0 4.0 6.0 90.0 90.0 90.0", {4, 4, 6, 90, 90, 90}},
      {6, "", " 5.0 5.0 5.0 80.0 80.0 80.0", {5, 5, 5, 80, 80, 80}},
      {7, "", " 5.0 4.0 4.0 75.0 70.0 70.0", {5, 5, 5, 75, 75, 75}},
      {8, "", " 3.0 3.0 5.0 90.0 90.0 120.0", {3, 3, 5, 90, 90, 120}},
      {9, "", " 3.0 3.0 5.0 90.0 90.0 120.0", {3, 3, 5, 90, 90, 120}},
      {10, "", " 3.0 3.2 5.0 90.0 90.0 120.0", {3, 3, 5, 90, 90, 120}},
      {11, "", " 3.0 3.0 5.0 90.0 90.0 120.0", {3, 3, 5, 90, 90, 120}},
      {12, "", " 3.0 3.1 5.0 90.0 90.0 119.5", {3, 3, 5, 90, 90, 120}},
      {13, "", " 4.0 4.0 4.0 90.0 90.0 90.0", {4, 4, 4, 90, 90, 90}},
      {14, "", " 4.5 4.0 4.0 90.0 90.0 90.0", {4.5, 4.5, 4.5, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Laue class " + std::to_string(c.laue));
    Engine_Test_State fresh;
    set_patterns(1, 1);
    // The class and the setting decide how the cell is tied while it is read, so they are set
    // before the reading and after the fresh state.
    at1(Phase_Symmetry, 1).Laue = c.laue;
    at1(Phase_Space_Group, 1).Setting_Choice = c.setting;
    ASSERT_EQ(read(concat({{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0",
                            c.cell_line, " 0 0 0 0 0 0"},
                           zero_asymmetry})),
              0);
    const std::array<double, 6> expected = metric_from_reciprocal_cell(c.constrained);
    for (int k = 0; k < 6; ++k) {
      // Slots 6 to 11 follow the order of the expected array. The relative tolerance falls below
      // 1.0e-7 for coefficients under 0.1, such as 1 / 25 = 0.04, and for the vanishing cross
      // terms; the absolute one holds there.
      EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 6 + k, 1), expected[k],
                  std::max(1.0e-6 * std::fabs(expected[k]), 1.0e-7))
          << "slot " << 6 + k;
      // The cell table must hold the tied cell as well, not the one typed.
      EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, k + 1, 1), static_cast<float>(c.constrained[k]));
    }
    fio::close_unit(1);
  }
}

// A cell as given or as its Laue class ties it that is no cell ends the
// reading with the value, the phase and the line of the cell (angles the
// class replaces too); a cell given by the edges its class needs, or with
// angles 0 (taken as 90), reads, and edges and angles the class replaces
// are named with those taken.
TEST_F(PhaseParameters, CellsThatAreNoCellsAreRefusedWithTheirLine) {
  struct Case {
    int laue;
    std::string cell_line;
    std::string error;  // empty: the cell reads
    std::string said = "";  // what the screen says of edges or angles replaced
  };
  const std::string lead = " The cell of phase 1 in pattern 1: ";
  // The limits apply to the cell as typed, so class 13 with gamma 180 is refused although it would
  // take 90. The angles 60, 60 and 120 are each within the limits but lie flat: under the root of
  // the volume stands 1 - 0.75 - 0.25 = 0, and three times 120 gives 0 as well. Zeros count as not
  // given and are filled in without a message on the screen.
  const std::vector<Case> cases = {
      {1, " -5.431 6.0 7.0 90 90 90", lead + "the cell value -5.431 of a is not a cell length (above 0 and below 10000 angstrom)"},
      {1, " 5.0 6.0 -2147483649 90 90 90",
       lead + "the cell value -2.14748e+09 of c is not a cell length (above 0 and below 10000 angstrom)"},
      {13, " 1e5 1e5 1e5 90 90 90", lead + "the cell value 100000 of a is not a cell length (above 0 and below 10000 angstrom)"},
      {1, " 5.0 6.0 7.0 90 90 180", lead + "the cell value 180 of gamma is not a cell angle (above 0 and below 180 degrees)"},
      {1, " 5.0 6.0 7.0 60 60 120", lead + "the angles 60, 60 and 120 give the cell no volume"},
      {14, " 4.0 0 0 0 0 0", ""},
      {1, " 5.0 6.0 7.0 0 0 0", ""},
      {13, " 5.431 5.431 5.431 120 120 120", lead + "the angles 120, 120 and 120 give the cell no volume"},
      {13, " 5.431 5.431 5.431 90 90 180",
       lead + "the cell value 180 of gamma is not a cell angle (above 0 and below 180 degrees)"},
      {13, " 5.431 5.431 5.431 95 90 90", "",
       " => The angles 95, 90 and 90 of phase 1 in pattern 1 are not those of its Laue class: 90, 90 and 90 are "
       "taken (line 5)"},
      {8, " 4.0 4.0 6.0 90 90 90", "",
       " => The angles 90, 90 and 90 of phase 1 in pattern 1 are not those of its Laue class: 90, 90 and 120 are "
       "taken (line 5)"},
      {8, " 4.0 4.0 6.0 90 90 120", ""},
      // Edges the class ties are named too: a cubic c typed apart from a.
      {13, " 5.425 5.425 5.435 90 90 90", "",
       " => The edges 5.425, 5.425 and 5.435 of phase 1 in pattern 1 are not those of its Laue class: 5.425, 5.425 "
       "and 5.425 are taken (line 5)"},
      {8, " 4.0 4.1 6.0 90 90 120", "",
       " => The edges 4, 4.1 and 6 of phase 1 in pattern 1 are not those of its Laue class: 4, 4 and 6 are taken "
       "(line 5)"},
      {13, " 5.431 0 0 90 90 90", ""},  // edges not given, which the class gives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell_line);
    Engine_Test_State fresh;
    set_patterns(1, 1);
    at1(Phase_Symmetry, 1).Laue = c.laue;
    const int code = read(concat({{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0",
                                   c.cell_line, " 0 0 0 0 0 0"},
                                  zero_asymmetry}));
    if (c.error.empty()) {
      EXPECT_EQ(code, 0) << error_lines()[0];
      const std::vector<std::string>& screen = Recorded_Messages.screen;
      // Counting catches a notice given without cause or given twice; the exact text is looked for
      // below.
      EXPECT_EQ(std::count_if(screen.begin(), screen.end(),
                              [](const std::string& l) { return l.find("not those of its Laue class") != std::string::npos; }),
                c.said.empty() ? 0 : 1);
      if (!c.said.empty()) {
        EXPECT_TRUE(std::find(screen.begin(), screen.end(), c.said) != screen.end()) << c.said;
      }
    } else {
      EXPECT_EQ(code, 100);
      EXPECT_EQ(error_lines(), (std::vector<std::string>{c.error, " => Please check your input file at line:      5 !"}));
    }
    fio::close_unit(1);
  }
}

TEST_F(PhaseParameters, AReflectionFileReplacesACellFarFromItsOwn) {
  struct Case {
    std::string name;
    std::vector<std::string> file;
    float c_after;
  };
  // The cell in the block is 4.0, 4.0, 4.0. Its differences from 5.0, 5.0, 6.0 add up to 1 + 1 + 2
  // = 4.0, which is still near enough to keep it; 4.01 is not, and the cell of the file is taken.
  // The CELL: line counts when it is the second line of the file, not the first.
  const std::vector<Case> cases = {
      {"4.0 away in total", {"title", "CELL: 5.0 5.0 6.0 90 90 90"}, 4.0f},
      {"4.01 away in total", {"title", "CELL: 5.0 5.0 6.01 90 90 90"}, 6.01f},
      {"no cell on the second line", {"title", "5.0 5.0 6.01 90 90 90"}, 4.0f},
      {"a single line", {"CELL: 5.0 5.0 6.01 90 90 90"}, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    set_patterns(1, 1);
    // Jbt 3 together with a reflection file name brings in the comparison with the cell of that
    // file.
    at1(Phase_Flags, 1).Jbt = 3;
    Phase_Pattern(1, 1).Hkl_File_Name = "ref.hkl";
    write_file("ref.hkl", c.file);
    ASSERT_EQ(read(concat({{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0"},
                           cubic_cell,
                           zero_asymmetry})),
              0);
    EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 3, 1), c.c_after);
    fio::close_unit(1);
  }
  Engine_Test_State fresh;
  set_patterns(1, 1);
  at1(Phase_Flags, 1).Jbt = 3;
  Phase_Pattern(1, 1).Hkl_File_Name = "missing.hkl";
  // The missing file stops the program while the cell is checked, so the block needs no lines
  // after the cell and its codewords.
  EXPECT_THROW(
      read(concat({{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0"}, cubic_cell})),
      Program_Stop);
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text,
            " => Error opening the file missing.hkl when checking cell parameters");
}

TEST_F(PhaseParameters, TheCellCommentOfTheFirstPatternIsKept) {
  set_patterns(2, 1);
  // set_patterns marks only pattern 1, so pattern 2 is made to contribute by hand. The phase then
  // has one whole block for each of the two, in pattern order.
  Phase_Pattern(1, 2).Contribution = 1;
  Phase_Pattern(1, 2).Npr = 5;
  std::vector<std::string> lines;
  for (const std::string comment : {"# from the first pattern", "# from the second"})
    append(lines, concat({{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0",
                           "  4.0  4.0  4.0  90.0  90.0  90.0 " + comment, " 0 0 0 0 0 0"},
                          zero_asymmetry}));
  ASSERT_EQ(read(lines), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Blocks, 1).Cell_Info, "# from the first pattern");
}

// Gives eight lines without special reflections: scale, widths, cell and asymmetry, each with its
// codewords. Each special reflection adds one line of four integers, the first counted up from
// first_h, and five values 0.1 to 0.5 with the codewords 11 to 51.
std::vector<std::string> plain_block(int special_reflections, int first_h) {
  std::vector<std::string> l = concat(
      {{"  1.0 0 0 0 0 0  0", " 0 0 0 0 0 0", "  0.01 0 0 0 0 0 0  0", " 0 0 0 0 0 0 0"}, cubic_cell, zero_asymmetry});
  for (int j = 0; j < special_reflections; ++j)
    l.push_back(ints({first_h + j, 0, 0, 0}) + " 0.1 11 0.2 21 0.3 31 0.4 41 0.5 51");
  return l;
}

TEST_F(PhaseParameters, SpecialReflectionsFollowThoseOfTheEarlierPhases) {
  set_patterns(1, 2);
  Phase_Pattern(1, 1).Nsp_Ref = 3;
  Phase_Pattern(2, 1).Nsp_Ref = 2;
  const std::int64_t memory_before = Allocated_Memory;
  ASSERT_EQ(read(concat({plain_block(3, 1), plain_block(2, 7)}), 2), 0) << error_lines()[0];
  EXPECT_EQ(next_line(), "NEXT");
  // A special reflection takes five slots from 98 on, and the phases share one run of numbers: the
  // three of phase 1 take 98 to 112, the two of phase 2 then 113 to 122. Each phase fills its own
  // row only, so 113 is empty in the first and 112 in the second.
  const Dump first = dump(1), second = dump(2);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(first.at(98 + 5 * j), std::make_pair(0.1f, 11.0f)) << j;
  EXPECT_EQ(first.at(112), std::make_pair(0.5f, 51.0f));
  EXPECT_FALSE(first.count(113));
  EXPECT_FALSE(second.count(112));
  EXPECT_EQ(second.at(113), std::make_pair(0.1f, 11.0f));
  EXPECT_EQ(second.at(117), std::make_pair(0.5f, 51.0f));
  EXPECT_EQ(second.at(122), std::make_pair(0.5f, 51.0f));
  EXPECT_EQ(Special_Reflections.Capacity(), 200);
  EXPECT_EQ(Special_Reflections.Rows(3, 1, 1), (std::array<int, 4>{3, 0, 0, 0}));
  EXPECT_EQ(Special_Reflections.Rows(2, 2, 1), (std::array<int, 4>{8, 0, 0, 0}));
  // The table has 200 rows even for these few reflections. For 2 phases and 1 pattern, at four
  // integers of 4 bytes a row, that makes 6400 bytes.
  EXPECT_EQ(Allocated_Memory - memory_before, 200 * 2 * 1 * 16);
}

TEST_F(PhaseParameters, ALaterPhaseWithMoreSpecialReflectionsGrowsTheTable) {
  set_patterns(1, 2);
  Phase_Pattern(1, 1).Nsp_Ref = 10;
  // 250 exceeds the 200 rows that a small table gets, so it must grow while the ten rows of phase
  // 1 are kept: the tenth still has h 10, and the last of phase 2 has 100 + 249 = 349.
  Phase_Pattern(2, 1).Nsp_Ref = 250;
  ASSERT_EQ(read(concat({plain_block(10, 1), plain_block(250, 100)}), 2), 0) << error_lines()[0];
  EXPECT_EQ(Special_Reflections.Capacity(), 250);
  EXPECT_EQ(Special_Reflections.Rows(10, 1, 1)[0], 10);
  EXPECT_EQ(Special_Reflections.Rows(250, 2, 1)[0], 349);
  // This is the total and not a difference: 8000 bytes for the larger table alone, so a smaller
  // one it replaced may no longer be counted.
  EXPECT_EQ(Allocated_Memory, 250 * 2 * 1 * 16);
}

// A magnetic phase in three patterns contributing to the first, with one
// propagation vector.
class MagneticPhase : public PhaseParameters {
 protected:
  MagneticPhase() {
    // The base constructor has already set up a single pattern; this call puts a table for three
    // patterns in its place.
    set_patterns(3, 1);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = 1;
    f.Nvk = 1;
    f.Nvk_Minus = "Y";
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
  }
  std::vector<std::string> block(const std::string& k, std::vector<std::string> after) {
    return concat({plain_block(0, 0), {k, " 0 0 0"}, after});
  }
};

TEST_F(MagneticPhase, ChiralFractionsFollowTheirCommentForEveryPattern) {
  // Three lines for the three patterns, although the phase contributes only to the first.
  ASSERT_EQ(read(block(" 0.1 0.0 0.0", {"! Chiral fraction + code", " 0.6 11", " 0.7 21", " 0.8 31"})), 0)
      << error_lines()[0];
  EXPECT_EQ(next_line(), "NEXT");
  EXPECT_TRUE(at1(Phase_Flags, 1).Chirality_Domains);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 39, p), 0.5f + 0.1f * p);
    EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, 39, p), 10.0f * p + 1.0f);
    EXPECT_EQ(Phase_Pattern(1, p).Irf, -1);
  }
  EXPECT_EQ(at1(Phase_Blocks, 1).K_Vector, (std::vector<std::array<float, 3>>{{0.1f, 0.0f, 0.0f}}));
}

TEST_F(MagneticPhase, AProbeLineWithoutChiralIsLeftToTheNextReader) {
  // The reader has to take this line to see whether it speaks of chirality, and must then hand it
  // back. The listing is on because a line handed back and read again could be echoed twice.
  ASSERT_EQ(read(block(" 0.1 0.0 0.0", {"! Soft distance constraints:"}), 1, true), 0) << error_lines()[0];
  EXPECT_FALSE(at1(Phase_Flags, 1).Chirality_Domains);
  EXPECT_EQ(next_line(), "! Soft distance constraints:");
  EXPECT_EQ(next_line(), "NEXT");
  detail::Close_Debug_Listing();
  const std::vector<std::string> echo = file_lines("debug_PCR.lst");
  EXPECT_EQ(std::count(echo.begin(), echo.end(), "! Soft distance constraints:"), 1);
}

TEST_F(MagneticPhase, VectorsAndTheirOpposites) {
  struct Case {
    std::string name;
    std::string k;
    std::string nvk_minus;
    std::vector<std::string> after;
    int code;
    std::string next;
  };
  // In a primitive lattice twice (0.5, 0, 0) is the reciprocal lattice vector (1, 0, 0), so k and
  // -k are equivalent and one vector is enough. Twice (0.1, 0, 0) is no such vector, and with
  // Nvk_Minus "N" the single vector is refused with -2.
  const std::vector<Case> cases = {
      {"k equivalent to -k reads no probe", " 0.5 0.0 0.0", "N", {}, 0, "NEXT"},
      {"a single vector given as 1", " 0.1 0.0 0.0", "N", {}, -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at1(Phase_Flags, 1).Nvk_Minus = c.nvk_minus;
    EXPECT_EQ(read(block(c.k, c.after)), c.code);
    if (c.code == 0) {
      EXPECT_EQ(next_line(), c.next);
    } else {
      // The refusal names the line of the vector.
      const std::string line = "      " + std::to_string(plain_block(0, 0).size() + 1);
      EXPECT_EQ(error_lines(),
                (std::vector<std::string>{
                    "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!",
                    " => Please check your input file at line: " + line.substr(line.size() - 6) + " !"}));
    }
    fio::close_unit(1);
    // This loop makes no fresh state, and read calls the reader only while the status is 0, so a
    // refusal has to be cleared before another row can run.
    su::findfmt_status = 0;
  }
}

// A magnetic phase without propagation vectors (k = 0 written as Nvk 0)
// reads no vector lines and keeps Irf 0 in every pattern, so that its
// reflections are generated at H = hkl; with Irf -1 it would get none.
TEST_F(MagneticPhase, WithoutVectorsTheReflectionListsKeepIrfZero) {
  at1(Phase_Flags, 1).Nvk = 0;
  // With Nvk 0 neither a vector line nor the chirality probe follows the plain block, so the
  // comment line must still be waiting.
  ASSERT_EQ(read(concat({plain_block(0, 0), {"! Soft distance constraints:"}}), 1), 0) << error_lines()[0];
  EXPECT_EQ(next_line(), "! Soft distance constraints:");
  EXPECT_TRUE(at1(Phase_Blocks, 1).K_Vector.empty());
  EXPECT_FALSE(at1(Phase_Flags, 1).Chirality_Domains);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(Phase_Pattern(1, p).Irf, 0) << "pattern " << p;
}

TEST_F(MagneticPhase, TheEndOfTheFileInPlaceOfTheProbeIsNoError) {
  // The read helper would put NEXT at the end, so the file is written here without it and stops
  // right after the codewords of the vector.
  write_file("x.pcr", block(" 0.1 0.0 0.0", {}));
  ASSERT_EQ(fio::open_unit(1, "x.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  detail::Start_Line_Reader();
  Read_Phase_Parameters(1);
  EXPECT_EQ(su::findfmt_status, 0);
  EXPECT_FALSE(at1(Phase_Flags, 1).Chirality_Domains);
}

}  // namespace

namespace {

using namespace control_file_tests;

// With the three overrides cleared, read_control_file runs the engine's own readers for the phase
// blocks, the atoms and the parameters, so these tests also cover how one hands over to the next.
class WholePhaseBlock : public Control_File_Test {
 protected:
  WholePhaseBlock() {
    Read_Phase_Blocks_Override = nullptr;
    Read_Atom_Lines_Override = nullptr;
    Read_Phase_Parameters_Override = nullptr;
  }
};

TEST_F(WholePhaseBlock, AControlFileReadsAtomsAndParametersOfItsPhase) {
  Single_File file;
  // b is typed as 2.900 against 2.866 for a and c, and of the cell codewords only that of a is
  // nonzero, so the checks can tell whether a stands in for b in both. The scale is written with
  // an exponent to see that such a number reads.
  file.rest = {"!-------",
               "! Data for PHASE number:   1",
               "Iron",
               "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More",
               ints({1, 0, 0}) + "  0.0  0.0  0.0" + ints({0, 0, 0, 0, 0}) + "  1.0" + ints({0, 5, 0}),
               "I m -3 m                 <--Space group symbol",
               "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
               "Fe     FE    0.00000  0.00000  0.00000  0.35000   0.02083   0   0   0    0",
               "                0.00     0.00     0.00    21.00      0.00",
               "!     Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
               "  0.1234E-01   0.0000   0.0000   0.0000   0.0000   0.0000       0",
               "    11.00000     0.000     0.000     0.000     0.000     0.000",
               "!       U         V          W           X           Y        GauSiz   LorSiz Size-Model",
               "   0.010000  -0.020000   0.030000   0.000000   0.050000   0.000000   0.000000    0",
               "     31.000     41.000     51.000      0.000      0.000      0.000      0.000",
               "!     a          b         c        alpha      beta       gamma      #Cell Info",
               "   2.866000   2.900000   2.866000  90.000000  90.000000  90.000000    #Ferrite",
               "   61.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
               "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4",
               "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
               "     0.00     0.00     0.00     0.00     0.00     0.00",
               "! Pattern to plot",
               "  5.0  60.0  1"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(at1(Atom_Parameters.Atom_Label, 1), "Fe");
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Code(1, 4), 21.0f);
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 1, 1), 0.01234f);
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, 5, 1), 51.0f);
  // The cubic cell takes a for b; b's codeword is a's.
  EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 2, 1), 2.866f);
  // About 0.1217; had the typed 2.900 been kept it would be about 0.1189.
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 7, 1), 1.0f / (2.866f * 2.866f));
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, 7, 1), 61.0f);
  EXPECT_EQ(at1(Phase_Blocks, 1).Cell_Info, "#Ferrite");
}

// A phase block with betas, a SASH atom, a cell transformation, texture
// axes, a phase shift, cubic shift coefficients, size conditions, strain
// coefficients and special reflections: it reads whole, and cut at any line
// or with any line damaged it ends with an error or reads, never beyond its
// tables.
TEST_F(WholePhaseBlock, ADamagedPhaseBlockEndsWithAnErrorOrReads) {
  const std::vector<std::string> lines = file_lines(std::string(TLVR_TEST_DATA_DIR) + "/phase_block.pcr");
  ASSERT_EQ(read_control_file(lines), 0) << error_lines()[0];
  EXPECT_EQ(Sash_Records.size(), 1u);
  EXPECT_EQ(at1(Phase_Flags, 1).ModS, 114);
  EXPECT_EQ(Special_Reflections.Rows(2, 1, 1), (std::array<int, 4>{2, 0, 0, 0}));
  // The cuts and the damage start at the name of the phase, so the records before it stay whole.
  const auto first_phase_line = std::find(lines.begin(), lines.end(), "Ferrite") - lines.begin();
  // Runs from the file that ends just before the phase name up to the one that lacks its last
  // three lines, and each must fail. Files that lack only the last one or two lines are not asked
  // to.
  for (std::size_t n = static_cast<std::size_t>(first_phase_line); n + 2 < lines.size(); ++n) {
    const std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(read_control_file(cut), 0) << n << " lines";
  }
  // Lines that strain a reader of numbers: empty or tabs alone, the smallest 32-bit integer,
  // integers and exponents out of range, counts far above or below what a table holds, keywords in
  // place of numbers, and 600 digits in a row.
  const std::vector<std::string> damage = {"",       "-2147483648 -2147483648",     "99999999999",    "1e9999 ! x",
                                           "\t\t\t", "999 999 999 999 999 999 999", "-999 -999 -999", "SASH",
                                           "Chiral", std::string(600, '7')};
  for (std::size_t k = static_cast<std::size_t>(first_phase_line); k < lines.size(); ++k)
    for (const std::string& d : damage) {
      std::vector<std::string> damaged = lines;
      damaged[k] = d;
      // The return code is left unchecked, since a damaged line may still read; what counts is
      // that no exception leaves the reader. Only one line differs from the good file at a time,
      // because each pass starts from a new copy.
      EXPECT_NO_THROW(read_control_file(damaged)) << "line " << k + 1 << ": " << d;
    }
}

}  // namespace
