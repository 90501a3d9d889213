// The background, difference and XYDATA files of Ppl 2, 3 and 4 with a
// constant step and an irregular grid, their names in runs of one and two
// patterns, and the simulated pattern: reproducible with a seed, its mean the
// calculated profile within counting statistics, a zero point staying zero,
// and patterns that are not calculations left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// n points from 5 by 0.5 (or an irregular grid), background 10 + i (the
// points background through BK), observed 100 + 3i, calculated 40 + i.
void load(int patterns, int n, bool constant_step = true) {
  // The limits are set before the allocation that follows them, and the reset comes before the
  // assignments below, so that it cannot undo them.
  Dimension_Limits = {patterns, 64, 10, 10, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Control_Code = "calc";
  // Output names carry a pattern number only in runs of more than one pattern: calc_1.bac, but
  // plain calc.bac for a single one.
  Pattern_Suffix_On = patterns > 1;
  for (int p = 1; p <= patterns; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Nba = 20;  // background points: BK is the background
    s.Nba_Sign = 1;
    s.Thmin = 5.0f;
    s.Step = 0.5f;
    s.Thmax = 5.0f + 0.5f * (n - 1);
    at1(Data_Codes, p) = "data" + std::to_string(p);
    at1(Measured_Patterns, p).NPTS = n;
    at1(Measured_Patterns, p).Constant_Step = constant_step ? 1 : 0;
    at1(Measured_Patterns, p).Tsamp = 295.5f;
    // The background files subtract this zero shift from their positions, so a grid starting at
    // 5.0 is listed from 4.75.
    Global_Parameters.Global_Value(1, p) = 0.25f;
    for (int i = 1; i <= n; ++i) {
      // The irregular grid runs 5.1, 5.4, 5.9, 6.6, with a spacing that grows from point to point.
      Pattern_Points.TXV(i, p) = constant_step ? 5.0f + 0.5f * (i - 1) : 5.0f + 0.1f * i * i;
      Pattern_Points.BK(i, p) = 10.0f + i;
      Pattern_Points.Y(i, p) = 100.0f + 3.0f * i;
      Pattern_Points.YC(i, p) = 40.0f + i;
      // The variance equals the observed counts, so sigma is their square root, which the XYDATA
      // check relies on.
      Pattern_Points.VAR(i, p) = 100.0f + 3.0f * i;
    }
  }
}

TEST(BackgroundFiles, ConstantStepFilesHoldTheZeroCorrectedRangeAndIntegersTenToALine) {
  Engine_Test_State state;
  Scratch_Directory dir;
  struct Case {
    int ppl;
    std::string text, name;
    int first_value;
  } cases[] = {
      {2, "  Background of: ", "data1", 11},
      {3, "  Difference of: ", "calc", 100 + 3 - 11 - 41},
  };
  for (const Case& c : cases) {
    load(1, 23);
    Pattern_Slot(1).Ppl = c.ppl;
    Write_Background_File(1);
    const std::vector<std::string> lines = file_lines("calc.bac");
    // One header and 23 values at ten to a line, in rows of 10, 10 and 3.
    ASSERT_EQ(lines.size(), 4u) << c.ppl;
    EXPECT_EQ(lines[0], fio::fmt("(3F16.6,A,A)", 4.75f, 0.5f, 15.75f, c.text,
                                 tlvr::text::pad_to(c.name, file_name_width)));
    std::vector<int> values(23);
    // The format describes one row and is used again for each following line, so the three rows
    // are joined by newlines and read in one call; 0 means the read succeeded.
    ASSERT_EQ(fio::read_formatted(lines[1] + "\n" + lines[2] + "\n" + lines[3], "(10I8)", values), 0);
    EXPECT_EQ(values[0], c.first_value);
    EXPECT_EQ(lines[3].size(), 3u * 8u);
    // YC holds no background here, so the difference takes off both: 100 + 3i - (10 + i) - (40 +
    // i) = 50 + i, or 51 at the first point.
    for (int i = 1; i <= 23; ++i)
      EXPECT_EQ(values[static_cast<std::size_t>(i - 1)], c.ppl == 2 ? 10 + i : 100 + 3 * i - (10 + i) - (40 + i));
  }
}

TEST(BackgroundFiles, IrregularGridsAndXydataListEveryPoint) {
  Engine_Test_State state;
  Scratch_Directory dir;
  load(1, 4, false);
  Pattern_Slot(1).Ppl = 2;
  Write_Background_File(1);
  std::vector<std::string> lines = file_lines("calc.bac");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "!  Background of: " + tlvr::text::pad_to("data1", file_name_width));
  // This is the second point: 5.4 less the zero shift gives 5.15, with background 12.
  EXPECT_EQ(lines[2], fio::fmt("(2F14.4)", 5.0f + 0.4f - 0.25f, 12.0f));

  Pattern_Slot(1).Ppl = 4;
  Write_Background_File(1);
  lines = file_lines("calc.bac");
  // Six header lines and four points; the five-line file written above under the same name is
  // replaced, not extended.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[2], fio::fmt("(A,F14.6)", "INTER   1.0  1.0  0", 0.5f));
  EXPECT_EQ(lines[3], "TEMP      295.5000");
  EXPECT_EQ(lines[5], "---------------------------------------------");
  // Unlike the Ppl 3 difference, this column is observed minus calculated with the background left
  // in: 103 - 41 = 62.
  EXPECT_EQ(lines[6], fio::fmt("(F17.4,2F14.2)", 5.1f - 0.25f, 103.0f - 41.0f, std::sqrt(103.0f)));
}

TEST(BackgroundFiles, TwoPatternsWriteOneFileEach) {
  Engine_Test_State state;
  Scratch_Directory dir;
  load(2, 5);
  // Both files are written before either is read, so a second write landing on the first file
  // would be noticed.
  for (int p = 1; p <= 2; ++p) {
    Pattern_Slot(p).Ppl = 2;
    Write_Background_File(p);
  }
  for (int p = 1; p <= 2; ++p) {
    const std::vector<std::string> lines = file_lines("calc_" + std::to_string(p) + ".bac");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("  Background of: data" + std::to_string(p)), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists("calc.bac"));
}

// Skips the header line and reads n counts, eight to a row. A failed read is reported but does not
// stop the test, and the vector is returned regardless.
std::vector<int> sim_counts(const std::string& name, int n) {
  const std::vector<std::string> lines = file_lines(name);
  std::string rows;
  for (std::size_t k = 1; k < lines.size(); ++k) rows += lines[k] + "\n";
  std::vector<int> counts(static_cast<std::size_t>(n));
  EXPECT_EQ(fio::read_formatted(rows, "(8I10)", counts), 0);
  return counts;
}

TEST(SimulatedPattern, IsReproducibleWithASeedAndScattersAroundTheCalculation) {
  Engine_Test_State state;
  Scratch_Directory dir;
  const int n = 60;
  load(1, n);
  Run_Flags.Dum = 1;
  Pattern_Slot(1).Job = 2;
  Pcr_Title = "COMM a simulated garnet";
  Simulation_Seed = {424242, 17};
  // The calculated profile with background, as the final output leaves it in Y.
  for (int i = 1; i <= n; ++i) Pattern_Points.Y(i, 1) = i == 7 ? 0.0f : 400.0f;
  Write_Simulated_Pattern(1);
  const std::vector<std::string> lines = file_lines("calc.sim");
  ASSERT_FALSE(lines.empty());
  // The leading COMM is dropped from the title. The range is not zero-corrected here: it starts at
  // 5.0 and ends at 5 + 0.5 * 59 = 34.5.
  EXPECT_EQ(lines[0], fio::fmt("(3F16.6)", 5.0f, 0.5f, 34.5f) + "   a simulated garnet");
  const std::vector<int> first = sim_counts("calc.sim", n);
  EXPECT_EQ(first[6], 0);
  double mean = 0;
  for (int i = 1; i <= n; ++i) {
    // The simulated counts also replace the profile in Y, so memory and file must agree.
    EXPECT_EQ(Pattern_Points.Y(i, 1), static_cast<float>(first[static_cast<std::size_t>(i - 1)]));
    if (i != 7) mean += first[static_cast<std::size_t>(i - 1)];
  }
  // Point 7 was left out of the sum, hence the division by 59.
  mean /= n - 1;
  // 59 counts of mean 400: the mean's deviation is 20 / sqrt(59) = 2.6.
  EXPECT_NEAR(mean, 400.0, 4 * 2.6);
  // The rounded-up division gives (60 + 7) / 8 = 8 rows, the last with four counts, plus the
  // header.
  EXPECT_EQ(lines.size(), 1u + (n + 7) / 8);

  // The seed is not set again, so equal counts also require the second run to start from the same
  // seed state as the first.
  load(1, n);
  Run_Flags.Dum = 1;
  Pattern_Slot(1).Job = 2;
  for (int i = 1; i <= n; ++i) Pattern_Points.Y(i, 1) = i == 7 ? 0.0f : 400.0f;
  Write_Simulated_Pattern(1);
  EXPECT_EQ(sim_counts("calc.sim", n), first);
}

TEST(SimulatedPattern, ObservedPatternsAndRunsWithoutDumKeepTheirProfile) {
  Engine_Test_State state;
  Scratch_Directory dir;
  struct Case {
    int job, dum;
  } cases[] = {{4, 1}, {0, 1}, {-1, 1}, {2, 0}};
  // The first three cases vary the job with Dum on; the last keeps the job that does simulate and
  // turns Dum off.
  for (const Case& c : cases) {
    load(1, 8);
    Run_Flags.Dum = c.dum;
    Pattern_Slot(1).Job = c.job;
    Write_Simulated_Pattern(1);
    EXPECT_FALSE(std::filesystem::exists("calc.sim")) << c.job;
    // Point 3 still has the observed value from load, 100 + 3 * 3.
    EXPECT_EQ(Pattern_Points.Y(3, 1), 109.0f);
  }
}

TEST(SimulatedPattern, EachPatternOfARunHasItsOwnFile) {
  Engine_Test_State state;
  Scratch_Directory dir;
  load(2, 8);
  Run_Flags.Dum = 1;
  for (int p = 1; p <= 2; ++p) {
    // Job 3 is simulated as well as Job 2. No seed is set because only the file names are checked.
    Pattern_Slot(p).Job = 3;
    Write_Simulated_Pattern(p);
  }
  EXPECT_TRUE(std::filesystem::exists("calc_1.sim"));
  EXPECT_TRUE(std::filesystem::exists("calc_2.sim"));
}

}  // namespace
