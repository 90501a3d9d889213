// The pattern records between the output lines and the instrument lines:
// VARY and FIX lines, wavelength and range lines with what a resolution file
// gave, background points and excluded regions with "backgd", and the
// additional scattering factors.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;
namespace detail = tlvr::engine::detail;

using PatternLines = Control_File_Test;

// Builds whole control files with a few records changed, reads them through read_control_file and
// checks the pattern tables, background points and scattering entries that result. Single_File and
// Multi_File hold the records; a test replaces some of them, lines() gives the file, and the
// return code is 0 or the reader's error code. VARY and FIX lines stand right after the wavelength
// line, so the tests append them to the wavelength records, and their words then act on later
// records too, such as background points. The helper here writes one constant-wavelength line.
std::string cw_line(float ratio, float wdt, float mur, float second_mur, float cthm = 0.91f, float rpolarz = 0.0f) {
  // Ten fields: the two wavelengths, their ratio, the background origin fixed at 40.0, Wdt, Cthm,
  // muR, a 0.0, Rpolarz and the second muR.
  return fio::fmt("(3F10.5,7F9.4)", 1.54056f, 1.54439f, ratio, 40.0f, wdt, cthm, mur, 0.0f, rpolarz, second_mur);
}

float global_code(int slot, int p = 1) { return Global_Parameters.Global_Code(slot, p); }

TEST_F(PatternLines, VaryAndFixLinesAreTakenByTheirFirstWord) {
  struct Case {
    std::string name;
    std::vector<std::string> after_wavelength;
    bool reads;
    std::optional<std::string> vary, fix;
  };
  // The reader looks for VARY first and for FIX after it. With FIX in front, the search for VARY
  // finds nothing, FIX is taken, and the VARY line is left to be read as the next record, which
  // fails. A keyword in lower case or further along the line fails in the same way. The text is
  // kept with its leading blanks.
  const std::vector<Case> cases = {
      {"neither", {}, true, std::nullopt, std::nullopt},
      {"VARY alone", {"VARY zero backgd"}, true, "VARY zero backgd", std::nullopt},
      {"comments between", {"! refined", "  VARY zero", "! fixed", "FIX,backgd"}, true, "  VARY zero", "FIX,backgd"},
      {"FIX before VARY", {"FIX zero", "VARY zero"}, false, std::nullopt, "FIX zero"},
      {"lower case", {"vary zero"}, false, std::nullopt, std::nullopt},
      {"keyword not first", {"zero VARY"}, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Single_File file;
    file.wavelengths = wavelength_records(0);
    append(*file.wavelengths, c.after_wavelength);
    EXPECT_EQ(read_control_file(file.lines()) == 0, c.reads) << c.name;
    const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, 1);
    EXPECT_EQ(vf.Vary_Given, c.vary.has_value()) << c.name;
    EXPECT_EQ(vf.Vary_Text, c.vary.value_or("")) << c.name;
    EXPECT_EQ(vf.Fix_Given, c.fix.has_value()) << c.name;
    EXPECT_EQ(vf.Fix_Text, c.fix.value_or("")) << c.name;
  }

  // A data line that holds the word is its own reader's.
  Single_File fix_in_data;
  fix_in_data.cycle = "  7  0.10  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000  FIX";
  EXPECT_EQ(read_control_file(fix_in_data.lines()), 0) << error_lines()[0];
  EXPECT_FALSE(at1(Vary_Fix_Lines, 1).Fix_Given);
  EXPECT_EQ(Refinement_Control.NCY, 7);

  // The end of the file while they are looked for: both absent, and the
  // record after them meets the end.
  std::vector<std::string> cut = Single_File{}.lines();
  // Without its last two lines the file ends where the keyword lines are looked for; -1 is the
  // code for the end of the file.
  cut.resize(cut.size() - 2);
  EXPECT_EQ(read_control_file(cut), -1);
  EXPECT_FALSE(at1(Vary_Fix_Lines, 1).Vary_Given);
  EXPECT_FALSE(at1(Vary_Fix_Lines, 1).Fix_Given);
}

TEST_F(PatternLines, KeywordsAreWholeWordsInTheirCase) {
  struct Case {
    std::string text, keyword;
    bool found;
  };
  // Blanks and commas end a word, so dtt1 is not found inside dtt1t, nor ratio inside ratios.
  for (const Case& c : std::vector<Case>{{"VARY dtt1t", "dtt1", false},
                                         {"VARY dtt1t", "dtt1t", true},
                                         {"VARY Zero", "zero", false},
                                         {"VARY zero,backgd", "backgd", true},
                                         {"FIX  backgd  ", "backgd", true},
                                         {"VARY ratios", "ratio", false}})
    EXPECT_EQ(detail::has_keyword(c.text, c.keyword), c.found) << c.text << " / " << c.keyword;

  struct Numbered {
    std::string text;
    std::optional<int> n;
  };
  // The number may follow after a blank, a keyword without a number is passed over for a later one
  // (back_x back_3 gives 3), and back_ must start its word. A number that runs on into letters, as
  // in 1e9, gives none at all, not 1.
  for (const Numbered& c : std::vector<Numbered>{{"VARY back_6", 6},
                                                 {"VARY zero back_12,dtt1", 12},
                                                 {"VARY back_ 4", 4},
                                                 {"VARY back_x back_3", 3},
                                                 {"VARY back_", std::nullopt},
                                                 {"VARY add_back_6", std::nullopt},
                                                 {"VARY back_1e9", std::nullopt}})
    EXPECT_EQ(detail::numbered_keyword(c.text, "back_"), c.n) << c.text;
}

TEST_F(PatternLines, ConstantWavelengthLine) {
  struct Case {
    std::string name;
    int ilo;
    std::string line;
    std::vector<std::string> vary_fix;
    std::function<void(const Pattern_Flags_Type&)> check;
  };
  // The arguments of cw_line are the ratio, Wdt, muR and the second muR. A minus sign is a switch
  // and the size is the value: ratio -0.5 gives weight 0.5 and a second U, V, W set, and muR -0.4
  // gives 0.4 with Iabscor 4. A second muR of 0 takes over the first, 0.3 in the first case.
  const std::vector<Case> cases = {
      {"negative ratio: second U, V, W and the second muR",
       0,
       cw_line(-0.5f, 8.0f, 0.3f, 0.0f),
       {},
       [](const Pattern_Flags_Type& s) {
         EXPECT_EQ(s.Lambda_Weight, (std::array<float, 2>{1.0f, 0.5f}));
         EXPECT_TRUE(s.Lambda2_Uvw);
         EXPECT_FLOAT_EQ(s.MuR[1], 0.3f);
         EXPECT_EQ(s.Iabscor, 2);
       }},
      {"negative muR", 0, cw_line(0.5f, 8.0f, -0.4f, 0.1f), {}, [](const Pattern_Flags_Type& s) {
         EXPECT_EQ(s.Iabscor, 4);
         EXPECT_FLOAT_EQ(s.MuR[0], 0.4f);
         EXPECT_FLOAT_EQ(s.MuR[1], 0.1f);
         EXPECT_FALSE(s.Lambda2_Uvw);
       }},
      {"small muR keeps the kind", 2, cw_line(0.5f, 8.0f, 0.00005f, 0.0f), {},
       [](const Pattern_Flags_Type& s) { EXPECT_EQ(s.Iabscor, 2); }},
      {"muR with geometry 2", 2, cw_line(0.5f, 8.0f, 0.2f, 0.0f), {},
       [](const Pattern_Flags_Type& s) { EXPECT_EQ(s.Iabscor, 1); }},
      {"narrow Wdt", 0, cw_line(0.0f, 1.5f, 0.0f, 0.0f), {}, [](const Pattern_Flags_Type& s) {
         // A Wdt of 1.5 comes out as 3.0 on this line, while the time-of-flight and energy lines
         // of the next test keep their 1.5.
         EXPECT_EQ(s.Wdt, 3.0f);
         EXPECT_EQ(s.MuR[1], 0.0f);
         EXPECT_EQ(global_code(Ratio_Slot), 0.0f);
       }},
      {"ratio refined even when 0", 0, cw_line(0.0f, 8.0f, 0.0f, 0.0f), {"VARY zero ratio"},
       [](const Pattern_Flags_Type&) {
         EXPECT_EQ(Global_Parameters.Global_Value(Ratio_Slot, 1), 0.0f);
         // The keyword sets the codeword although the ratio is 0; without it, in the case before,
         // the codeword stays 0.
         EXPECT_EQ(global_code(Ratio_Slot), 1.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    file.flags.Ilo = c.ilo;
    file.wavelengths = {c.line};
    append(*file.wavelengths, c.vary_fix);
    ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
    EXPECT_EQ(Pattern_Slot(1).Lambda, (std::array<float, 2>{1.54056f, 1.54439f}));
    c.check(Pattern_Slot(1));
  }
}

TEST_F(PatternLines, TimeOfFlightAndEnergyLines) {
  struct Case {
    int uni, job, npr, prf;
    int npr_after, prf_after;
  };
  // With Uni 1, Npr 5 becomes 9, while 10 and 13 stay. Prf becomes 3 in the second row, from 0
  // with Job -3, and in the third, from 1; the first row keeps its 0. With Uni 2 both numbers come
  // back as given.
  for (const Case& c : std::vector<Case>{{1, 0, 5, 0, 9, 0},
                                         {1, -3, 10, 0, 10, 3},
                                         {1, 0, 13, 1, 13, 3},
                                         {2, -3, 5, 1, 5, 1}}) {
    Single_File file;
    file.flags.Uni = c.uni;
    file.flags.Job = c.job;
    file.flags.Npr = c.npr;
    file.output.Prf = c.prf;
    // Three numbers stand in place of the ten of a constant-wavelength line; the second is Wdt and
    // the third Iabscor.
    file.wavelengths = {"  20.000  1.500  3"};
    ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
    const Pattern_Flags_Type& s = Pattern_Slot(1);
    EXPECT_EQ(s.Npr, c.npr_after) << c.uni << " " << c.npr;
    EXPECT_EQ(s.Prf, c.prf_after) << c.uni << " " << c.npr;
    EXPECT_EQ(s.Wdt, 1.5f);
    EXPECT_EQ(s.Iabscor, 3);
    // The line gives no wavelength, so both wavelengths and both weights are set to 1.
    EXPECT_EQ(s.Lambda, (std::array<float, 2>{1.0f, 1.0f}));
    EXPECT_EQ(s.Lambda_Weight, (std::array<float, 2>{1.0f, 1.0f}));
  }

  // A search reads no wavelength line: every slot has no second wavelength.
  Single_File search;
  search.flags.Cry = 2;
  ASSERT_EQ(read_control_file(search.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Pattern_Slot(1).Lambda_Weight, (std::array<float, 2>{1.0f, 0.0f}));
  // Slot 80 lies far beyond the one pattern of this file: the default also goes into slots that no
  // pattern uses.
  EXPECT_EQ(Pattern_Slot(80).Lambda_Weight, (std::array<float, 2>{1.0f, 0.0f}));
}

TEST_F(PatternLines, WhatTheResolutionFileGaveTakesPrecedence) {
  write_file("a.dat");
  write_file("b.dat");
  write_resolution_file("plain.irf");
  // WAVE holds two wavelengths and their ratio, and RKK ends up in Rpolarz.
  write_resolution_file("full.irf", {"WAVE 0.5 0.6 0.25", "CTHM 0.8", "RKK 0.7", "THRG 10.0 0.01 120.0",
                                     "  0.01  -0.02  0.03  0.1  0.2  0.0"});
  // Pattern 1 names a file that gives none of them, pattern 2 one that gives
  // them all.
  Multi_File file;
  file.npatt = npatt_line(2, "1   1");
  file.patterns = {Pattern_Lines{.Res = 1}, Pattern_Lines{.Res = 1, .data_file = "b.dat"}};
  file.after_names = {"plain.irf", "full.irf"};
  // Both patterns get the same wavelength and range lines, so the differences between slots 1 and
  // 2 come from the resolution files.
  file.wavelengths = {cw_line(0.5f, 8.0f, 0.0f, 0.0f, 0.9f, 0.1f), cw_line(0.5f, 8.0f, 0.0f, 0.0f, 0.9f, 0.1f)};
  file.ranges = {"   5.0  0.02  150.0  0.0  0.0", "   5.0  0.02  150.0  0.0  0.0"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  const Pattern_Flags_Type& own = Pattern_Slot(1);
  EXPECT_EQ(own.Lambda, (std::array<float, 2>{1.54056f, 1.54439f}));
  EXPECT_EQ(own.Lambda_Weight[1], 0.5f);
  EXPECT_EQ(own.Cthm, 0.9f);
  EXPECT_EQ(own.Rpolarz, 0.1f);
  EXPECT_EQ((std::array<float, 3>{own.Thmin, own.Step, own.Thmax}), (std::array<float, 3>{5.0f, 0.02f, 150.0f}));
  const Pattern_Flags_Type& irf = Pattern_Slot(2);
  EXPECT_EQ(irf.Lambda, (std::array<float, 2>{0.5f, 0.6f}));
  EXPECT_EQ(irf.Lambda_Weight, (std::array<float, 2>{1.0f, 0.25f}));
  EXPECT_EQ(irf.Cthm, 0.8f);
  EXPECT_EQ(irf.Rpolarz, 0.7f);
  // The start 10.0 comes from THRG in place of 5.0; the step 0.02 and the end 150.0 are still
  // those of the range line, not the 0.01 and 120.0 of the resolution file.
  EXPECT_EQ((std::array<float, 3>{irf.Thmin, irf.Step, irf.Thmax}), (std::array<float, 3>{10.0f, 0.02f, 150.0f}));

  // A background origin of 0 is the middle of the range.
  Single_File middle;
  // Written out in full because cw_line fixes the fourth field, the background origin, at 40.0.
  middle.wavelengths = {fio::fmt("(3F10.5,7F9.4)", 1.5f, 1.5f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)};
  ASSERT_EQ(read_control_file(middle.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Pattern_Slot(1).Bkpos, 45.0f);
}

TEST_F(PatternLines, BackgroundPointsExcludedRegionsAndBackgd) {
  struct Case {
    std::string name;
    int nba, nex;
    std::vector<std::string> vary_fix, records;
    std::vector<float> positions, codes;
    bool refined;
  };
  // The records hold the background points first and the excluded regions after them. A count of
  // -6 reads six points where -5 reads none. VARY backgd turns a zero codeword into 1 and leaves
  // 21 alone. In the region 5.0 to 12.0 the point at 10 and the one on the edge at 12 stay fixed;
  // at 20 the codeword 0.03 counts as zero and becomes 1, and -2 is kept. FIX is applied after
  // VARY and clears both codewords.
  const std::vector<Case> cases = {
      {"two points, one refined", 2, 0, {}, {"  10.0  50.0  0.0", " 100.0  40.0  1.0"}, {10, 100}, {0, 1}, true},
      {"backgd frees the other",
       2,
       0,
       {"VARY backgd"},
       {"  10.0  50.0  0.0", " 100.0  40.0  21.0"},
       {10, 100},
       {1, 21},
       true},
      {"six points of a negative count",
       -6,
       0,
       {},
       {"1 1 0", "2 1 0", "3 1 0", "4 1 0", "5 1 0", "6 1 0"},
       {1, 2, 3, 4, 5, 6},
       {0, 0, 0, 0, 0, 0},
       false},
      {"a model with five coefficients reads no point here", -5, 0, {}, {}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false},
      {"backgd outside the excluded regions only",
       4,
       1,
       {"VARY backgd"},
       {"  10.0  1.0  0.0", "  20.0  1.0  0.03", "  12.0  1.0  0.0", "  30.0  1.0  -2.0", "   5.0  12.0"},
       {10, 20, 12, 30},
       {0, 1, 0, -2},
       true},
      {"FIX backgd wins",
       2,
       0,
       {"VARY backgd", "FIX backgd"},
       {"  10.0  50.0  1.0", " 100.0  40.0  0.0"},
       {10, 100},
       {0, 0},
       false},
      {"FIX backgd without points", 0, 0, {"VARY backgd", "FIX backgd"}, {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    file.flags.Nba = c.nba;
    file.flags.Nex = c.nex;
    file.wavelengths = wavelength_records(0);
    append(*file.wavelengths, c.vary_fix);
    file.background = c.records;
    ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
    for (std::size_t k = 1; k <= c.positions.size(); ++k) {
      const int n = static_cast<int>(k);
      EXPECT_EQ(Background_Points.Background_Position(n, 1), at1(c.positions, n)) << k;
      // Point n has its intensity and codeword in slot Background_Slot_Offset + n, but its
      // position in Background_Points.
      EXPECT_EQ(global_code(Background_Slot_Offset + n), at1(c.codes, n)) << k;
    }
    EXPECT_EQ(Pattern_Slot(1).Bkg_Refined, c.refined);
  }
  // The intensities are the background coefficients; the regions are kept.
  Single_File file;
  file.flags.Nba = 2;
  file.flags.Nex = 2;
  file.background = {"  10.0  50.0  0.0", " 100.0  40.0  0.0", "  0.0  5.0", "  95.0  180.0"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Global_Parameters.Global_Value(Background_Slot_Offset + 2, 1), 40.0f);
  EXPECT_EQ(Background_Points.Excluded_Low(2, 1), 95.0f);
  EXPECT_EQ(Background_Points.Excluded_High(2, 1), 180.0f);
  // A point beyond any pattern is refused with its number and its line.
  for (const char* position : {"1e38", "-2e7"}) {
    SCOPED_TRACE(position);
    // Only the second point changes, so the refusal must name point 2.
    file.background = {"  10.0  50.0  0.0", std::string("  ") + position + "  40.0  0.0", "  0.0  5.0", "  95.0  180.0"};
    EXPECT_EQ(read_control_file(file.lines()), 100);
    ASSERT_EQ(error_lines().size(), 2u);
    // The first 35 characters end with the word "at", so the check does not depend on how the
    // position after it is printed.
    EXPECT_EQ(error_lines()[0].substr(0, 35), " Background point 2 of pattern 1 at");
    EXPECT_NE(error_lines()[0].find(": outside any pattern"), std::string::npos);
    EXPECT_NE(error_lines()[1].find("Please check your input file at line:"), std::string::npos);
  }
}

TEST_F(PatternLines, AdditionalScatteringFactors) {
  // After its heading the entry has 59 pairs and the end mark -100.0. The second entry, O, shows
  // that the reading goes on at the right line behind the mark.
  std::vector<std::string> full_table = {"Si     0.0  0.0  1"};
  for (int j = 1; j <= 59; ++j) full_table.push_back(fio::fmt("(2F8.3)", 0.01f * j, 14.0f - 0.1f * j));
  append(full_table, {" -100.0  0.0", "O      1.0  2.0  2"});
  // One point more than in the table above, and no line of coefficients to close the entry.
  std::vector<std::string> too_many_points = {"Si     0.0  0.0  1"};
  for (int j = 1; j <= 60; ++j) too_many_points.push_back(fio::fmt("(2F8.3,7F4.1)", 0.01f * j, 1.0f, 0.0f));

  struct Case {
    std::string name;
    int job, nsc;
    std::vector<std::string> records;
    int code;
    std::function<void()> check;
  };
  // The sign of Nsc chooses the form of a table. Negative means pairs ended by -100.0; positive
  // means lines where a third number of 0.0 marks a point, while the line with 1.3 there closes
  // the entry with its nine coefficients. With Job 0 the symbol of the type 0 entry is put in
  // lower case, but O and Cu of type 2 keep theirs.
  const std::vector<Case> cases = {
      {"neutron length in one line", 1, 1, {"Ni     1.03  0.0  0"}, 0, [] {
         const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(1, 1);
         EXPECT_EQ(e.Symbol, "Ni");
         EXPECT_EQ(e.Value1, 1.03f);
         EXPECT_EQ(e.Count, 0);
       }},
      {"X-ray symbol in lower case, table of two pairs",
       0,
       -1,
       {"Ni     1.03  0.0  0", "  0.0  10.0", "  0.5  6.0", " -100.0  0.0"},
       0,
       [] {
         const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(1, 1);
         EXPECT_EQ(e.Symbol, "ni");
         EXPECT_EQ(e.Count, 2);
         EXPECT_EQ(e.Table_X[1], 0.5f);
         EXPECT_EQ(e.Table_Y[1], 6.0f);
       }},
      {"a full table with its end mark", 0, -2, full_table, 0, [] {
         EXPECT_EQ(Additional_Scattering.Entry(1, 1).Count, 59);
         EXPECT_EQ(Additional_Scattering.Entry(2, 1).Symbol, "O");
         EXPECT_EQ(Additional_Scattering.Entry(2, 1).Type, 2);
       }},
      {"a point, then the coefficients",
       0,
       2,
       {"Si  0 0 1", "0.1 13.5 0.0 0 0 0 0 0 0", "6.2 3.0 1.3 1.4 0.5 2.1 32.3 0.9 1.2", "Cu 29 0 2"},
       0,
       [] {
         const Additional_Scattering_Type& a = Additional_Scattering;
         EXPECT_EQ(at1(a.Point_Count, 1), 1);
         EXPECT_EQ(a.Point_Y(1, 1), 13.5f);
         EXPECT_EQ(a.Entry(1, 1).Table_Y[2], 1.3f);
         EXPECT_EQ(a.Entry(1, 1).Table_Y[8], 1.2f);
         EXPECT_EQ(a.Entry(2, 1).Symbol, "Cu");
       }},
      {"type 2 reads one line", 0, -1, {"Cu 29 0 2"}, 0, [] {}},
      {"sixty points", 0, 1, too_many_points, 100,
       [] { EXPECT_EQ(error_lines(), std::vector<std::string>{" Too many scattering factor entries"}); }},
      {"seventeen entries", 0, 17, {}, 100, [] {
         EXPECT_EQ(error_lines(), (std::vector<std::string>{"         Number of scatt. factors/pattern:  17",
                                                            " Maximum Number of scatt. factors/pattern:  16",
                                                            " Too many additional scattering factors",
                                                            " => Please check your input file at line:      4 !"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    file.flags.Job = c.job;
    file.flags.Nsc = c.nsc;
    file.scattering = c.records;
    // The plot record follows at once, so an entry that took a line too many or too few would put
    // the reading out of step. The type 2 case has an empty check and relies on this and the
    // return code.
    file.rest = {"! Pattern to plot", "  5.0  60.0  1"};
    ASSERT_EQ(read_control_file(file.lines()), c.code) << error_lines()[0];
    c.check();
  }
}

}  // namespace
