// The pattern files of the end of a run: the phase contributions against the
// calculated profile of the cycle, the plot files, the profile-contribution
// file read back by the control-file reader, the calculated-pattern file,
// the point listing, the IGOR and Grace files and the time-of-flight
// resolution table, on small patterns of our own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using namespace test_support;

// Packs with wavelength number 1, so these tests tell reflections apart by phase and indices
// alone. The packed result is dereferenced unchecked, so the indices given here must be ones that
// the code can hold.
int pack(int phase, int h, int k, int l) { return *Pack_Reflection_Code(phase, 1, {h, k, l}); }

// Reads blank- or tab-separated numbers up to the first token that is not one, and drops the rest
// without a message. A line that starts with text gives an empty vector, and so does a blank line.
// Callers therefore check the size before indexing, which also catches columns that have run
// together.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x = 0.0;
  while (in >> x) v.push_back(x);
  return v;
}

// A 2theta pattern of npts points from 18 degrees in steps of 0.02 with two
// phases of given intensities (type 2): phase 1 of profile code 5 with
// asymmetry, a = 5, reflections (111), (200), (220); phase 2 of code 7,
// a = 4.2, (110), (111). The reflections computed and ordered and the
// profile calculated as a cycle leaves them; BK a sloping background.
struct Two_Phase_Pattern {
  static constexpr int p = 1;
  int npts = 851;

  // Sets the limits before the arrays are allocated, fills points, phase parameters and
  // reflections, then runs the profile steps in cycle order: each reflection's shape and position,
  // the reflections reaching each point, the summed profile in YC. The tests change flags, counts
  // or names only after this, so YC stays the profile of the values set here.
  explicit Two_Phase_Pattern(int points = 851, int npatt = 1) : npts(points) {
    Dimension_Limits = {npatt, 1000, 20, 40, 8};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Profile_Parameters = Profile_Parameters_Type(npatt);
    Control_Code = "mno";
    Run_Flags.Nph = 2;
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Job = 0;
    s.Uni = 0;
    s.Wdt = 12.0f;
    s.Lambda = {1.0f, 1.0f};
    s.Thmin = 18.0f;
    s.Step = 0.02f;
    // With the default 851 points the range ends at 18 + 0.02 x 850 = 35.0, the figure behind the
    // 34.9900 expected in a .sub header. With 300 points it ends at 23.98.
    s.Thmax = 18.0f + 0.02f * static_cast<float>(npts - 1);
    s.AsyLim = 30.0f;
    at1(Measured_Patterns, p).NPTS = npts;
    at1(Measured_Patterns, p).Constant_Step = 1;
    for (int i = 1; i <= npts; ++i) {
      Pattern_Points.TXV(i, p) = 18.0f + 0.02f * static_cast<float>(i - 1);
      Pattern_Points.Y(i, p) = 100.0f + 10.0f * std::sin(0.1f * static_cast<float>(i));
      Pattern_Points.VAR(i, p) = Pattern_Points.Y(i, p);
      // The background differs from point to point, starting at 20.01, so a value written with the
      // background of a neighbouring point can show up in a comparison.
      Pattern_Points.BK(i, p) = 20.0f + 0.01f * static_cast<float>(i);
    }
    // The first three triples and intensities belong to phase 1 and the last two to phase 2. The
    // split must agree with the reflection counts 3 and 2 set further down and with the j <= 3
    // test in the packing loop.
    const int hkl[5][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1, 1}};
    const float ff[5] = {1000.0f, 600.0f, 800.0f, 500.0f, 300.0f}, lf[5] = {1.0f, 1.3f, 0.8f, 1.1f, 0.9f};
    auto& v = Profile_Parameters.Profile_Value;
    for (int ph = 1; ph <= 2; ++ph) {
      at1(Phase_Flags, ph).Jbt = 2;
      Phase_Pattern(ph, p).Contribution = 1;
      Phase_Pattern(ph, p).Npr = ph == 1 ? 5 : 7;
      v(ph, 1, p) = ph == 1 ? 0.5f : 0.8f;
      v(ph, 3, p) = 0.02f;
      v(ph, 4, p) = -0.01f;
      v(ph, 5, p) = 0.01f;
      // Entries 6 to 8 get 1/a^2, which is 0.04 for a = 5. For the cubic (200) of phase 1, 1/d^2
      // is then 4 x 0.04 = 0.16 and d is 2.5; at wavelength 1 this puts the line near 23.07
      // degrees, inside the pattern.
      const float g = ph == 1 ? 1.0f / 25.0f : 1.0f / (4.2f * 4.2f);
      for (int s6 = 6; s6 <= 8; ++s6) v(ph, s6, p) = g;
    }
    v(1, 14, p) = 0.03f;
    v(1, 35, p) = 0.01f;
    v(1, 17, p) = 0.4f;
    v(2, 15, p) = 0.01f;
    v(2, 16, p) = 0.03f;
    v(2, 41, p) = 0.02f;
    v(2, 42, p) = 0.01f;
    Phase_Reflection_Count(1, p) = 3;
    Phase_Reflection_Count(2, p) = 2;
    // Reflections are stored phase after phase, 1 to 3 and then 4 to 5. Later tests address them
    // by this place in the list, so a change of order here has to be carried over to them.
    for (int j = 1; j <= 5; ++j) {
      Reflection_Arrays.IREFS(j, p) = pack(j <= 3 ? 1 : 2, hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2]);
      Reflection_Arrays.FF(j, p) = ff[j - 1];
      Reflection_Arrays.CORR(j, p) = 1.0f;
      Reflection_Arrays.REFS(j, 3, p) = lf[j - 1];
    }
    // The zero and the two displacement terms are all nonzero and of mixed sign. A writer that
    // omits one of them, or adds where it should subtract, then misses the corrected x checked in
    // the .sub test.
    Global_Parameters.Global_Value(1, p) = 0.01f;
    Global_Parameters.Global_Value(2, p) = 0.02f;
    Global_Parameters.Global_Value(3, p) = -0.01f;
    Profile_Services = {};
    Profile_Services.Sort_Reflections = nullptr;
    int ng = 0, nl = 0;
    for (int j = 1; j <= 5; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
    Order_Reflections_Per_Point(p, npts);
    // Job is 2 for the profile call alone and goes back to 0 straight after, so the writers under
    // test meet the same Job value under which the reflections were computed.
    Pattern_Slot(p).Job = 2;
    Calc_Profile_Dispatch(p, ng, nl);
    Pattern_Slot(p).Job = 0;
  }
};

class PatternFiles : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so both members are constructed before
  // the body and destroyed after it, dir before state. Tests that count recorded messages or
  // expect a file to be absent depend on starting afresh.
  Engine_Test_State state;
  Scratch_Directory dir;
};

// ---------------------------------------------------------------- .sub

TEST_F(PatternFiles, PhaseContributionsAndTheBackgroundSumToTheCalculatedProfile) {
  Two_Phase_Pattern f;
  Pattern_Slot(1).Ipr = 2;
  // Taken after Ipr is set and before the first call under test. The later comparison thus covers
  // both Phase_Contribution and Write_Sub_File, which may use the point arrays but have to leave
  // them as they found them.
  const Engine_State_Snapshot before = engine_state_snapshot();
  const std::vector<float> c1 = Phase_Contribution(1, 1), c2 = Phase_Contribution(1, 2);
  double largest = 0.0;
  for (int i = 1; i <= f.npts; ++i) {
    const double yc = Pattern_Points.YC(i, 1);
    largest = std::max(largest, yc);
    EXPECT_NEAR(c1[static_cast<std::size_t>(i - 1)] + c2[static_cast<std::size_t>(i - 1)], yc, 1e-4 * yc + 1e-6)
        << "point " << i;
  }
  // Guards against an empty success: if the profile were zero everywhere, the point-by-point sums
  // above would agree without showing anything.
  EXPECT_GT(largest, 10.0);

  // The files of both phases with Ipr 2 on an x-y pattern: their columns sum
  // to YC; the point arrays are those of before.
  at1(Measured_Patterns, 1).Constant_Step = 0;
  Write_Sub_File(1, 1);
  Write_Sub_File(1, 2);
  const std::vector<std::string> a = file_lines("mno1.sub"), b = file_lines("mno2.sub");
  // One header line and one line per point. Because the header takes index 0, a[i] is point i in
  // the loop below, with no shift between the 1-based points and the lines.
  ASSERT_EQ(a.size(), static_cast<std::size_t>(f.npts) + 1);
  ASSERT_EQ(b.size(), a.size());
  EXPECT_EQ(a[0].substr(0, 15), "! Phase No:   1");
  // Every 37th point is compared, from 1 to 815, which samples peaks and background stretches
  // without parsing 851 lines twice.
  for (int i = 1; i <= f.npts; i += 37) {
    const std::vector<double> va = numbers(a[static_cast<std::size_t>(i)]), vb = numbers(b[static_cast<std::size_t>(i)]);
    ASSERT_EQ(va.size(), 2u);
    // The absolute 2e-4 allows for the rounding of the two printed columns, the relative part for
    // float summation. YC holds no background, so the two phase columns alone must add up to it.
    EXPECT_NEAR(va[1] + vb[1], Pattern_Points.YC(i, 1), 2e-4 + 1e-4 * Pattern_Points.YC(i, 1));
    // x less the zero and displacement terms.
    const double x = Pattern_Points.TXV(i, 1), th = x / 2.0 / 57.2958;
    // At the first point x = 18 and th = 9 degrees, so the shift is 0.01 + 0.02 x 0.98769 - 0.01 x
    // 0.30902 = 0.02666 and the file must show about 17.97334.
    EXPECT_NEAR(va[0], x - (0.01 + 0.02 * std::cos(th) - 0.01 * std::sin(2.0 * th)), 2e-6);
  }
  // Constant_Step was changed by the test itself and must be put back before the snapshots are
  // compared, or it could be reported as a difference left by the writer.
  at1(Measured_Patterns, 1).Constant_Step = 1;
  for (const std::string& d : differences(before, engine_state_snapshot())) ADD_FAILURE() << d;

  // Constant step, Ipr 3: the header with the range less the zero, the
  // values on the background rounded, ten a line.
  at1(Phase_Commands, 2).Phase_Name = "Second phase";
  Pattern_Slot(1).Ipr = 3;
  Write_Sub_File(1, 2);
  const std::vector<std::string> c = file_lines("mno2.sub");
  // 851 values at ten a line take (851 + 9) / 10 = 86 lines, the last with a single value, plus
  // the header.
  ASSERT_EQ(c.size(), 1u + (static_cast<std::size_t>(f.npts) + 9) / 10);
  // The range is corrected by the zero alone: 18.00 - 0.01 and 35.00 - 0.01. The two displacement
  // terms vary with angle and cannot be given by a start and a step, so they do not enter here,
  // unlike in the x-y form above.
  EXPECT_EQ(c[0], "   17.9900  0.020000   34.9900   ! Phase No:   2 Second phase                  ");
  const std::vector<double> first = numbers(c[1]);
  ASSERT_EQ(first.size(), 10u);
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(first[static_cast<std::size_t>(i - 1)],
              std::lround(c2[static_cast<std::size_t>(i - 1)] + Pattern_Points.BK(i, 1)));
  EXPECT_EQ(c[1].size(), 80u);
}

TEST_F(PatternFiles, PointsWithoutReflectionsGetTheBackgroundAndEnergyPatternsTheHeaderOnly) {
  Two_Phase_Pattern f(50);
  // KR holds the first reflection plus MaxREFLX times the last; the nine-reflection test below
  // sets 1 + MaxREFLX x 9 for reflections 1 to 9. MaxREFLX alone therefore has first reflection 0,
  // which marks a point that no reflection reaches.
  for (int i = 1; i <= 50; ++i) Pattern_Points.KR(i, 1) = Dimension_Limits.MaxREFLX;
  Pattern_Slot(1).Ipr = 3;
  Write_Sub_File(1, 1);
  const std::vector<std::string> a = file_lines("mno1.sub");
  // The header and 50 / 10 = 5 lines of values. With no reflection at any point, what is written
  // is the rounded background, though the profile computed by the constructor is still in YC.
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(numbers(a[1])[0], 20.0);  // BK(1) = 20.01
  at1(Measured_Patterns, 1).Constant_Step = 0;
  Pattern_Slot(1).Uni = 2;
  Write_Sub_File(1, 1);
  EXPECT_EQ(file_lines("mno1.sub").size(), 1u);
}

// ---------------------------------------------------------------- .pl1 / .pl2

// Four points with an excluded region over the third, two reflections.
void small_plot_pattern(int npatt) {
  // The limits come before the allocation, which depends on them. Arrays are made for npatt
  // patterns but only pattern 1 is filled; callers use the higher patterns as empty ones, to test
  // their file names.
  Dimension_Limits = {npatt, 10, 10, 10, 10};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Control_Code = "mno";
  Run_Flags.Nph = 2;
  Pattern_Flags_Type& s = Pattern_Slot(1);
  s.Uni = 0;
  s.Thmin = 10.0f;
  s.Step = 0.5f;
  s.Nex = 1;
  // Both limits are 11.0, so the region covers exactly the third of the points 10.0, 10.5, 11.0
  // and 11.5. This exercises the comparison at both edges at once.
  Background_Points.Excluded_Low(1, 1) = 11.0f;
  Background_Points.Excluded_High(1, 1) = 11.0f;
  at1(Measured_Patterns, 1).NPTS = 4;
  at1(Measured_Patterns, 1).Constant_Step = 1;
  for (int i = 1; i <= 4; ++i) {
    Pattern_Points.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i - 1);
    Pattern_Points.Y(i, 1) = 100.0f + static_cast<float>(i);
    // YC runs 92, 94, 96, 98 against Y of 101 to 104, so the differences are 9, 8, 7 and 6. No two
    // points share a value, and a column shifted by one point is noticed.
    Pattern_Points.YC(i, 1) = 90.0f + 2.0f * static_cast<float>(i);
    Pattern_Points.BK(i, 1) = 20.0f;
  }
  Phase_Reflection_Count(1, 1) = 1;
  // Phase 9 lies beyond Nph = 2 on purpose. Its reflection gives the plot writers a large phase
  // number for the tick height, and the Grace test expects it to be left out.
  Phase_Reflection_Count(9, 1) = 1;
  Reflection_Arrays.IREFS(1, 1) = pack(1, 1, 1, 1);
  Reflection_Arrays.IREFS(2, 1) = pack(9, 2, 0, -1);
  Reflection_Arrays.REFS(1, 2, 1) = 10.25f;
  Reflection_Arrays.REFS(2, 2, 1) = 11.0f;
  Reflection_Arrays.IHKL(2, 1) = 3;
}

TEST_F(PatternFiles, PlotFilesInTheirThreeVariants) {
  small_plot_pattern(1);
  const Engine_State_Snapshot before = engine_state_snapshot();
  // The last argument, 104, sets the layout. The difference curve is lowered by 104 / 4 = 26, so
  // point 1 shows 9 - 26 = -17, and the ticks go down by 104 / 16 = 6.5 for each phase after the
  // first.
  Write_Pl_Files_Alt6(1, 2, 20.0f, 104.0f);
  std::vector<std::string> pl1 = file_lines("mno.pl1"), pl2 = file_lines("mno.pl2");
  ASSERT_EQ(pl1.size(), 4u);
  EXPECT_EQ(pl1[0], "       10.0000      101.0000       92.0000      -17.0000       15.0000");
  EXPECT_EQ(pl1[2], "       11.0000      103.0000       96.0000      -26.0000       15.0000");  // excluded: -Ymax/4
  ASSERT_EQ(pl2.size(), 2u);
  EXPECT_EQ(pl2[0], "       10.2500       0 (  1  1  1)   0");
  EXPECT_EQ(pl2[1], "       11.0000     -52 (  2  0 -1)   3");  // phase 9: 6.5 x (1 - 9)

  // 105 in place of 104 makes both offsets fractional: 105 / 4 = 26.25 turns -17.25 into -17 once
  // rounded, and 105 / 16 = 6.5625 is cut to 6 before it is multiplied by the phase step.
  Write_Pl_Files_Alt5(1, 2, 21.0f, 105.0f);
  pl1 = file_lines("mno.pl1");
  pl2 = file_lines("mno.pl2");
  EXPECT_EQ(pl1[0], "       10.0000      101       92      -17       15");
  EXPECT_EQ(pl1[2], "       11.0000      103       96      -26       15");
  EXPECT_EQ(pl2[1], "       11.0000     -48 (  2  0 -1)   3");  // trunc(6.5625) x (1 - 9)

  // This variant has four columns and an unshifted difference. The excluded point itself is
  // written as zeros at 11.0, with a zero line on either side of it at 10.5 and 11.5, so three
  // data lines and three zero lines make six.
  Write_Pl_Files(1, 2, 20.0f, 104.0f);
  pl1 = file_lines("mno.pl1");
  pl2 = file_lines("mno.pl2");
  // Zero lines after the point one step below the region and after the
  // point at its upper limit.
  ASSERT_EQ(pl1.size(), 6u);
  EXPECT_EQ(numbers(pl1[0]), (std::vector<double>{10.0, 101.0, 92.0, 9.0}));
  EXPECT_EQ(numbers(pl1[2]), (std::vector<double>{10.5, 0.0, 0.0, 0.0}));
  EXPECT_EQ(numbers(pl1[3]), (std::vector<double>{11.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(numbers(pl1[4]), (std::vector<double>{11.5, 0.0, 0.0, 0.0}));
  EXPECT_EQ(numbers(pl1[5]), (std::vector<double>{11.5, 104.0, 98.0, 6.0}));
  ASSERT_EQ(pl2.size(), 2u);
  EXPECT_EQ(numbers(pl2[1]), (std::vector<double>{11.0, 1.0, 0.8}));  // 10 - phase 9
  // The pattern's arrays are as before.
  EXPECT_TRUE(differences(before, engine_state_snapshot()).empty());

  // The earlier calls left this file behind, so it has to go before its absence can mean anything.
  // Equal lower and upper values, 104 and 104, leave no range to plot, and no file is to be
  // written.
  fs::remove("mno.pl1");
  Write_Pl_Files(1, 2, 104.0f, 104.0f);
  EXPECT_FALSE(fs::exists("mno.pl1"));
}

// The .pl1 and .calc columns of a pattern are those of its profile file.
TEST_F(PatternFiles, PlotAndCalculatedFilesHoldTheProfileFileColumns) {
  small_plot_pattern(1);
  Pattern_Slot(1).Prf = 3;
  Pattern_Slot(1).Plot_Range = {10.0f, 11.5f};
  at1(Data_Codes, 1) = "series";
  {
    // Write_Prf_File writes to a unit that the caller has opened. It is closed here before the
    // file is read back, so that buffered lines are on disk.
    ASSERT_EQ(fio::open_unit(profile_file_unit, "mno.prf", fio::Open_Mode::write, fio::File_Status::replace), 0);
    Write_Prf_File(1, 2, 0, 20.0f, 104.0f);
    fio::close_unit(profile_file_unit);
  }
  // The same limits 20 and 104 are passed as for the profile file. The offset of the difference
  // column comes from them, so other values would make the columns disagree for a reason that has
  // nothing to do with the writers.
  Write_Pl_Files_Alt6(1, 2, 20.0f, 104.0f);
  at1(Measured_Patterns, 1).Constant_Step = 0;
  Write_Calc_File(1, 104.0f);
  const std::vector<std::string> prf = file_lines("mno.prf"), pl1 = file_lines("mno.pl1"),
                                 calc = file_lines("series.calc");
  // Looks for the column heading, since the number of lines before it is not fixed here. If there
  // is none, first ends at the file's length and the size check below fails instead of reading
  // past the end.
  std::size_t first = 0;
  while (first < prf.size() && prf[first].find("\tYobs\t") == std::string::npos) ++first;
  ASSERT_EQ(pl1.size(), 4u);
  ASSERT_EQ(calc.size(), 6u + 4u);
  ASSERT_GE(prf.size(), first + 5);
  for (std::size_t i = 0; i < 4; ++i) {
    std::string columns = prf[first + 1 + i];
    for (char& c : columns)
      if (c == '\t') c = ' ';
    const std::vector<double> a = numbers(columns), b = numbers(pl1[i]), c = numbers(calc[6 + i]);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(a[k], b[k], 1e-3) << i << " " << k;
    // The x-y form of the .calc file has two columns, x and the calculated value. The latter
    // stands third in the profile file, hence a[2] against c[1].
    EXPECT_NEAR(c[0], a[0], 1e-4);
    EXPECT_NEAR(c[1], a[2], 1e-3);
  }
}

TEST_F(PatternFiles, PlotFilesOfASeveralPatternRunCarryThePatternNumber) {
  small_plot_pattern(12);
  Write_Pl_Files_Alt6(1, 0, 0.0f, 100.0f);
  EXPECT_TRUE(fs::exists("mno_1.pl1"));
  EXPECT_TRUE(fs::exists("mno_1.pl2"));
  EXPECT_TRUE(file_lines("mno_1.pl2").empty());
  // Pattern 12 has no points or reflections; the call is there for the two-digit number in the
  // name.
  Write_Pl_Files_Alt6(12, 0, 0.0f, 100.0f);
  EXPECT_TRUE(fs::exists("mno_12.pl1"));
}

// ---------------------------------------------------------------- .spr

TEST_F(PatternFiles, ProfileContributionFileReadsBackToTheSameContributions) {
  Two_Phase_Pattern f;
  at1(Phase_Flags, 1).Jbt = 0;  // phase 2 alone is profile matching
  // The dot in the directory name checks that the extension is appended to the whole name and that
  // the name is not cut at its first dot.
  at1(Spr_File_Names, 1) = "dir.d/out";
  fs::create_directory("dir.d");
  Write_Spr_File(1, f.npts);
  const std::vector<std::string> lines = file_lines("dir.d/out.spr");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "! Npoi  Neff x-unit");
  EXPECT_EQ(lines[3], "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
  const std::vector<double> counts = numbers(lines[1]);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0], 2.0);  // both reflections of phase 2, the last one too
  EXPECT_EQ(counts[2], 0.0);

  // Lowered only after the file is written: the KR values were packed with the limit of 1000, and
  // the writer could not unpack them with another one.
  Dimension_Limits.MaxREFLX = 20;
  Search_Control.Num_Ref = 0;
  ASSERT_EQ(Read_Spr_File(1), 0);
  const Spr_File_Data_Type& d = Spr_File_Data;
  ASSERT_EQ(d.Spr_Npoi, 2);
  // Starts below the first point number, so that the check in the loop demands strictly rising
  // points, with none repeated.
  int previous = 0;
  for (const Spr_Point_Type& q : d.Spr_Points) {
    EXPECT_EQ(q.N_Contrib, static_cast<int>(q.Contrib.size()));
    EXPECT_GE(q.NRef1, 1);
    // Each point's contributions are those of phase 2's reflections there.
    const int i = static_cast<int>(std::lround((q.x - 18.0f) / 0.02f)) + 1;
    EXPECT_GT(i, previous);
    previous = i;
    for (int k = 0; k < q.N_Contrib; ++k) {
      // NRef1 counts the profile-matching reflections alone, from 1, while the reflection list
      // still begins with the three of phase 1. NRef1 = 1 with k = 0 is therefore reflection 4,
      // the (110) of phase 2.
      const int j = 3 + q.NRef1 + k;
      const Point_Peak peak = Reflection_Peak_At(1, j, Pattern_Points.TXV(i, 1));
      // The file holds peak height times the factor kept in REFS(j, 3), 1.1 or 0.9 for phase 2.
      // The intensity FF is not part of it.
      EXPECT_NEAR(q.Contrib[static_cast<std::size_t>(k)], peak.Value * Reflection_Arrays.REFS(j, 3, 1), 1e-4);
    }
  }
}

TEST_F(PatternFiles, ProfileContributionsComeInBlocksOfEight) {
  // Nine reflections of one profile-matching phase within one window.
  Two_Phase_Pattern f(200);
  Dimension_Limits.MaxOVERL = 10;
  Run_Flags.Nph = 1;
  Phase_Reflection_Count(1, 1) = 9;
  for (int j = 1; j <= 9; ++j) {
    Reflection_Arrays.IREFS(j, 1) = pack(1, j, 0, 0);
    Reflection_Arrays.REFS(j, 1, 1) = 0.5f;
    // The nine reflections lie at 20.04 to 20.36 degrees, well inside the 18.00 to 21.98 covered
    // by 200 points.
    Reflection_Arrays.REFS(j, 2, 1) = 20.0f + 0.04f * static_cast<float>(j);
    Reflection_Arrays.REFS(j, 3, 1) = 1.0f;
    Reflection_Arrays.CORR(j, 1) = 1.0f;
    Reflection_Arrays.FF(j, 1) = 100.0f;
  }
  // Reflections 1 to 9 are set as reaching every point: 1 + 1000 x 9 = 9001. The product is formed
  // in 64 bits because the packed value can outgrow an int when the limits are large.
  for (int i = 1; i <= 200; ++i) Pattern_Points.KR(i, 1) = 1 + static_cast<std::int64_t>(Dimension_Limits.MaxREFLX) * 9;
  Global_Parameters.Global_Value(1, 1) = 0.0f;
  Global_Parameters.Global_Value(2, 1) = 0.0f;
  Global_Parameters.Global_Value(3, 1) = 0.0f;
  at1(Spr_File_Names, 1) = "nine";
  Write_Spr_File(1, 200);
  const std::vector<std::string> lines = file_lines("nine.spr");
  // Four heading lines, then three lines for each point: nine contributions fill one block of
  // eight and leave one for a second line. That is 4 + 9 x 3 = 31.
  ASSERT_EQ(lines.size(), 4u + 9u * 3u);  // nine points of a point line and two block lines
  const std::vector<double> point = numbers(lines[4]);
  ASSERT_EQ(point.size(), 11u);
  EXPECT_EQ(point[2], 1.0);
  EXPECT_EQ(point[3], 9.0);
  EXPECT_EQ(numbers(lines[5]).size(), 8u);
  EXPECT_EQ(numbers(lines[6]).size(), 1u);
  // A continuation line of contributions is set in by 24 blanks, which keeps it apart from a point
  // line.
  EXPECT_EQ(lines[6].substr(0, 24), std::string(24, ' '));
}

// ---------------------------------------------------------------- .calc

TEST_F(PatternFiles, CalculatedPatternFileOverThePlotRange) {
  small_plot_pattern(1);
  at1(Data_Codes, 1) = "series_001";
  Pcr_Title = "COMM title";
  at1(Measured_Patterns, 1).Tsamp = 300.0f;
  Pattern_Slot(1).Plot_Range = {10.5f, 20.0f};  // beyond the data: cut at the last point
  Write_Calc_File(1, 100000.0f);
  const std::vector<std::string> a = file_lines("series_001.calc");
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0], "! Calculated Pattern for series_001");
  EXPECT_EQ(a[1], "! TITLE: COMM title");
  EXPECT_EQ(a[2], "      10.500000       0.500000      11.500000   TSAMP    300.000");
  // The values are YC at 10.5, 11.0 and 11.5. The point at 11.0 is in the excluded region and is
  // written all the same, since this file holds the calculated pattern and not the comparison with
  // the data.
  EXPECT_EQ(a[3], "      94.       96.       98.");

  at1(Measured_Patterns, 1).Constant_Step = 0;
  Pattern_Slot(1).Plot_Range = {10.6f, 20.0f};  // from the interval 10.5 .. 11
  Write_Calc_File(1, 99.0f);
  const std::vector<std::string> b = file_lines("series_001.calc");
  // Six heading lines and three points. The range starts at 10.6, between two points, and the
  // lower one, 10.5, is taken as the first.
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(b[0], "XYDATA");
  EXPECT_EQ(b[1], "! Calculated pattern for data  file: series_001");
  EXPECT_EQ(b[2], "! Calculated pattern using PCR file: mno");
  EXPECT_EQ(b[5], "TEMP     300.000");
  EXPECT_EQ(b[6], "       10.5000       94.0000");
}

// ---------------------------------------------------------------- point listing

TEST_F(PatternFiles, PointListingInPagesOfFourColumns) {
  // A full page is a heading, 60 rows and a blank line, 62 lines for 240 points. A partial page
  // also takes 62: a blank line, a heading and 60 rows, even when many rows stay empty. With 370
  // points 130 remain, giving three groups on its first row and two on its last.
  struct Case {
    int npts;
    std::size_t lines;
    std::size_t groups_first_partial;  // groups on the first line of the partial page
  };
  const Case cases[] = {{240, 62, 0}, {300, 62 + 62, 1}, {250, 62 + 62, 1}, {370, 62 + 62, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npts);
    // The arrays of the case before must be released first, because each case allocates again with
    // its own contents.
    Deallocate_Engine_Arrays();
    Dimension_Limits = {1, 400, 10, 10, 10};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    at1(Measured_Patterns, 1).NPTS = c.npts;
    // Each point's x is its own number, so the numbers on a line say directly which points were
    // put there.
    for (int i = 1; i <= c.npts; ++i) Pattern_Points.TXV(i, 1) = static_cast<float>(i);
    fio::Unit_Redirect out(listing_file_unit);
    List_Profile_Points(1);
    const std::vector<std::string> lines = text_lines(out.output());
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], "1 " + std::string("2THETA   YOBS    YCALC VARIANCE ") + "2THETA   YOBS    YCALC VARIANCE " +
                            "2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE ");
    // Line m of a page holds points m, 60 + m, 120 + m, 180 + m.
    EXPECT_EQ(numbers(lines[1]), (std::vector<double>{1, 0, 0, 0, 61, 0, 0, 0, 121, 0, 0, 0, 181, 0, 0, 0}));
    EXPECT_EQ(lines[60].size(), 128u);
    EXPECT_TRUE(lines[61].empty());
    // A count that is a multiple of 240 ends with a full page, and there is no partial page to
    // check.
    if (c.lines == 62) continue;
    EXPECT_TRUE(lines[62].empty());
    EXPECT_EQ(lines[63].substr(0, 8), "1 2THETA");
    EXPECT_EQ(numbers(lines[64]).size(), 4 * c.groups_first_partial);
    EXPECT_EQ(numbers(lines[64])[0], 241.0);
    // The last line of the partial page.
    const std::size_t last_groups = c.groups_first_partial - (c.npts % 60 == 0 ? 0 : 1);
    EXPECT_EQ(numbers(lines.back()).size(), 4 * last_groups);
  }
}

// ---------------------------------------------------------------- .pgf

TEST_F(PatternFiles, GraphicsFileLayout) {
  Pcr_Title = "";
  // The limits and curves are made up by hand, so this test covers the layout alone. The value
  // 1.0e7 is chosen to overflow: with six decimals it needs 15 characters and the field has 14, so
  // asterisks are expected in its place.
  Pgf_Graphics g;
  g.legends = {""};
  g.x_legend = "2Theta (degrees)";
  g.xmin = 10.0f;
  g.xmax = 100.0f;
  g.ymin = -5.0f;
  g.ymax = 1.0e7f;
  g.file_names = "res.dat minus ref.dat";
  g.x = {10.0f, 100.0f};
  for (int k = 1; k <= 4; ++k)
    g.curves.push_back({" Observed: ", " t" + std::to_string(k) + " ", "#              SIZE : 1.0",
                        "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", {1.5f, 1.0e7f}});
  ASSERT_TRUE(Write_Pgf_Graphics("g.pgf", g));
  const std::vector<std::string> lines = file_lines("g.pgf");
  // 25 heading lines with one legend, then 11 heading lines and two data lines for each of four
  // curves, then the end line. A second legend line moves everything after it down by one, which
  // the simulated-difference test below relies on.
  ASSERT_EQ(lines.size(), 25u + 4u * 13u + 1u);
  EXPECT_EQ(lines[0], "");
  // The exact stamp can be expected only because the tests run on a fixed clock.
  EXPECT_EQ(lines[2], "# 05-03-2024  at 09:07:03");
  EXPECT_EQ(lines[5], "# MAIN LEGEND TEXT:  ");
  EXPECT_EQ(lines[8], "# XMIN XMAX:      10.000000    100.000000     10.000000    100.000000   1   1");
  EXPECT_EQ(lines[9], "# YMIN YMAX:      -5.000000**************     -5.000000**************   1   1");
  EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            4          ");
  for (int k = 1; k <= 4; ++k) {
    const std::size_t b = 25u + static_cast<std::size_t>(k - 1) * 13u;
    EXPECT_EQ(lines[b], "#" + std::string(128, '-'));
    EXPECT_EQ(lines[b + 1], "# >>>>>>>> PATTERN #:      " + std::to_string(k));
    EXPECT_EQ(lines[b + 2], "#        FILE NAME  :  Observed: res.dat minus ref.dat");
    EXPECT_EQ(lines[b + 4], "#  NUMBER OF POINTS :          2");
    EXPECT_EQ(lines[b + 10], "#        DATA: X Y  ");
    EXPECT_EQ(lines[b + 11], " 10.000000      1.500000");
    EXPECT_EQ(lines[b + 12], "100.000000**************");
  }
  EXPECT_EQ(lines.back(), "# END OF FILE ");
  // A file that cannot be created is reported.
  EXPECT_FALSE(Write_Pgf_Graphics("no_such_directory/g.pgf", g));
  // The writer returns false on failure and also leaves a message; the last one recorded has to
  // name the path that could not be created.
  ASSERT_FALSE(Recorded_Messages.screen.empty());
  EXPECT_NE(Recorded_Messages.screen.back().find("no_such_directory/g.pgf"), std::string::npos);
}

// The Lorentz-polarisation corrected curve of pattern n, in double.
struct Lp_Curve {
  // s is 2 sin(theta) / lambda, the scale on which patterns of different wavelengths can be
  // compared. obs and cal are the corrected curves at those s values, and sum is the total of cal,
  // used to scale one pattern to the other.
  std::vector<double> s, obs, cal;
  double sum = 0.0;
};
Lp_Curve lp_curve(int n, int npts, double zero, double R, double lambda) {
  Lp_Curve c;
  for (int k = 1; k <= npts; ++k) {
    // The zero is taken off before halving. For the first point of pattern 1, (15 - 0.02) / 2 =
    // 7.49 degrees, and with lambda 1.54 s becomes about 0.1693. Theta must stay above zero, as
    // the correction divides by its sine squared.
    const double th = (Pattern_Points.TXV(k, n) - zero) / 2.0 * M_PI / 180.0;
    const double lp = 0.5 * (1.0 - R + R * std::cos(2.0 * th) * std::cos(2.0 * th)) /
                      (std::cos(th) * std::sin(th) * std::sin(th));
    c.s.push_back(2.0 * std::sin(th) / lambda);
    // The background is removed from the observed values only, because YC does not contain it.
    c.obs.push_back((Pattern_Points.Y(k, n) - Pattern_Points.BK(k, n)) / lp);
    c.cal.push_back(Pattern_Points.YC(k, n) / lp);
    c.sum += c.cal.back();
  }
  return c;
}
// Interpolates linearly in the first interval that holds v: for x = {1, 2} and y = {10, 20}, v =
// 1.25 gives 12.5. Outside the range it returns the value at the nearer end, which absorbs
// rounding at the ends of the grid. x must be ascending and not empty.
double at_x(const std::vector<double>& x, const std::vector<double>& y, double v) {
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    if (x[i] <= v && v <= x[i + 1]) return y[i] + (v - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
  return std::fabs(v - x.front()) < std::fabs(v - x.back()) ? y.front() : y.back();
}

// Pattern 2 (resonant, 40 points from 20 degrees) against pattern 1 (60
// points from 15 degrees), both of smooth made-up curves.
void anomalous_pair() {
  Dimension_Limits = {2, 100, 10, 10, 10};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Profile_Parameters = Profile_Parameters_Type(2);
  Control_Code = "mno";
  Pcr_Title = "COMM pair";
  at1(Data_Codes, 1) = "ref";
  at1(Data_Extensions, 1) = ".dat";
  at1(Data_Codes, 2) = "res";
  at1(Data_Extensions, 2) = ".dat";
  const int points[2] = {60, 40};
  const float start[2] = {15.0f, 20.0f};
  for (int n = 1; n <= 2; ++n) {
    Pattern_Slot(n).Uni = 0;
    Pattern_Slot(n).Lambda = {n == 1 ? 1.54f : 1.50f, 1.54f};
    Pattern_Slot(n).Rpolarz = n == 1 ? 0.0f : 0.5f;
    Pattern_Slot(n).Thmin = start[n - 1];
    Pattern_Slot(n).Step = 0.5f;
    Pattern_Slot(n).Thmax = start[n - 1] + 0.5f * static_cast<float>(points[n - 1] - 1);
    // These zeros, the wavelengths and the polarisation values are repeated by hand as arguments
    // of lp_curve in the next test and have to be changed in both places.
    Global_Parameters.Global_Value(1, n) = n == 1 ? 0.02f : -0.01f;
    at1(Measured_Patterns, n).NPTS = points[n - 1];
    for (int i = 1; i <= points[n - 1]; ++i) {
      const float x = start[n - 1] + 0.5f * static_cast<float>(i - 1);
      Pattern_Points.TXV(i, n) = x;
      Pattern_Points.BK(i, n) = 10.0f;
      Pattern_Points.YC(i, n) = 50.0f + 20.0f * std::sin(0.2f * x) + static_cast<float>(n);
      // Once the background is off, Y differs from YC by cos(x), so the observed and calculated
      // differences cannot be mistaken for each other.
      Pattern_Points.Y(i, n) = Pattern_Points.YC(i, n) + 10.0f + std::cos(x);
    }
  }
}

TEST_F(PatternFiles, AnomalousDifferencesOnTheCommonGridOfTwoPatterns) {
  anomalous_pair();
  Write_Pgf_File(2, 1, 40, 60);
  const std::vector<std::string> lines = file_lines("mno_21.pgf");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[6], "# X LEGEND TEXT   : 2SinTheta/Lambda (1/Angtr.)");
  EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(lines[27], "#        FILE NAME  :  Observed: res.dat minus ref.dat");
  EXPECT_EQ(lines[29], "#  NUMBER OF POINTS :         60");

  // Independently: both curves corrected, a scaled to t's sum, resampled.
  Lp_Curve a = lp_curve(2, 40, -0.01, 0.5, 1.50), t = lp_curve(1, 60, 0.02, 0.0, 1.54);
  const double r = t.sum / a.sum;
  // The common range runs from the larger start to the smaller end: pattern 2 begins at about
  // 0.2316 and ends at about 0.4507, both inside pattern 1, so no value has to be extrapolated.
  const double x0 = std::max(a.s.front(), t.s.front()), x1 = std::min(a.s.back(), t.s.back());
  for (int k = 0; k < 60; k += 7) {
    // 60 points span 59 steps, so the last point falls on x1. The count is that of the longer
    // pattern.
    const double x = x0 + k * (x1 - x0) / 59.0;
    // The first data line has index 36: 25 heading lines of the file and 11 of the first curve.
    const std::vector<double> v = numbers(lines[36 + static_cast<std::size_t>(k)]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], x, 2e-6);
    EXPECT_NEAR(v[1], r * at_x(a.s, a.obs, x) - at_x(t.s, t.obs, x), 2e-4) << k;
  }
  EXPECT_NEAR(numbers(lines[8].substr(13))[0], x0, 2e-6);
  EXPECT_NEAR(numbers(lines[8].substr(13))[1], x1, 2e-6);
}

TEST_F(PatternFiles, AnomalousDifferencesRefuseTimeOfFlightAndUnusablePairs) {
  anomalous_pair();
  Pattern_Slot(2).Uni = 1;
  Write_Pgf_File(2, 1, 40, 60);
  Write_Anomalous_Difference(2, 1, 40);
  EXPECT_FALSE(fs::exists("mno_21.pgf"));
  EXPECT_FALSE(fs::exists("mno_21.prf"));
  // One message from each of the two writers. The count holds because no message has been recorded
  // earlier in this test.
  ASSERT_EQ(Recorded_Messages.screen.size(), 2u);
  EXPECT_NE(Recorded_Messages.screen[0].find("2theta"), std::string::npos);
  Pattern_Slot(2).Uni = 0;
  // The pattern is scaled by the ratio of the calculated sums; with YC zero throughout, that ratio
  // would divide by zero, so the pair has to be refused with a message.
  for (int i = 1; i <= 40; ++i) Pattern_Points.YC(i, 2) = 0.0f;
  Write_Pgf_File(2, 1, 40, 60);
  EXPECT_FALSE(fs::exists("mno_21.pgf"));
  EXPECT_NE(Recorded_Messages.screen.back().find("sum is zero"), std::string::npos);
}

TEST_F(PatternFiles, SimulatedAnomalousDifferenceWithAFixedSeed) {
  Two_Phase_Pattern f(300, 12);
  // Pattern 12, the reference, holds the same reflections with other
  // structure factors in another order.
  Pattern_Slot(12) = Pattern_Slot(1);
  Phase_Reflection_Count(1, 12) = 3;
  Phase_Reflection_Count(2, 12) = 2;
  // The reference holds the reflections in reverse, with doubled FF. A lookup by position instead
  // of by partner would pick the wrong intensity.
  const int order[5] = {5, 4, 3, 2, 1};
  for (int j = 1; j <= 5; ++j) {
    Reflection_Arrays.IREFS(j, 12) = Reflection_Arrays.IREFS(order[j - 1], 1);
    Reflection_Arrays.FF(j, 12) = 2.0f * Reflection_Arrays.FF(order[j - 1], 1);
  }
  std::vector<int> partner(20, 0);
  // partner is indexed from 0 but holds reflection numbers from 1: slot 0 holds 5, slot 4 holds 1.
  // The remaining slots stay 0.
  for (int j = 1; j <= 5; ++j) partner[static_cast<std::size_t>(j - 1)] = 6 - j;
  std::vector<float> out(300);
  // The profile uses the positions and shapes of pattern 1 with the intensities of pattern 12. As
  // the profile is linear in FF, doubled intensities must give twice YC at each point.
  Profile_From_Reference(1, 12, partner, out);
  for (int i = 1; i <= 300; i += 11)
    EXPECT_NEAR(out[static_cast<std::size_t>(i - 1)], 2.0f * Pattern_Points.YC(i, 1), 2e-4f * Pattern_Points.YC(i, 1) + 1e-5f);

  Simulation_Seed = {7, 11};
  Write_Anomalous_Difference(1, 12, 300);
  const std::vector<std::string> prf = file_lines("mno_1_12.prf"), pgf = file_lines("mno_1_12.pgf");
  ASSERT_FALSE(prf.empty());
  EXPECT_EQ(prf[0], "Anomalous-Difference patterns for : ");
  EXPECT_EQ(prf[1], "3111   1.0000   0.0100");
  EXPECT_EQ(pgf[6], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : ");
  EXPECT_EQ(pgf[25], "# NUMBER OF PATTERNS:            4          ");
  // The same seed draws the same noise.
  Write_Anomalous_Difference(1, 12, 300);
  EXPECT_EQ(file_lines("mno_1_12.prf"), prf);
}

// ---------------------------------------------------------------- IGOR

TEST_F(PatternFiles, IgorFileHasAWavePerColumnAndATickWavePerPhase) {
  Dimension_Limits = {1, 20, 20, 10, 10};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Control_Code = "mno";
  Run_Flags.Nph = 12;
  Pattern_Slot(1).Job = 0;
  Pattern_Slot(1).Thmin = 10.0f;
  Pattern_Slot(1).Thmax = 20.0f;
  // Twelve phases and eleven excluded regions bring two-digit numbers into the wave names, where a
  // one-character field would fail.
  Pattern_Slot(1).Nex = 11;
  at1(Measured_Patterns, 1).NPTS = 5;
  for (int i = 1; i <= 5; ++i) {
    Pattern_Points.TXV(i, 1) = 10.0f + static_cast<float>(i);
    Pattern_Points.Y(i, 1) = 300.0f;
    Pattern_Points.YC(i, 1) = 240.0f;
  }
  for (int ph = 1; ph <= 12; ++ph) {
    at1(Phase_Commands, ph).Phase_Name = "Phase name " + std::to_string(ph);
    if (ph == 5) continue;  // no reflections
    Phase_Reflection_Count(ph, 1) = 1;
  }
  int j = 0;
  for (int ph = 1; ph <= 12; ++ph)
    if (ph != 5) {
      // j numbers the reflections without a gap although phase 5 has none, and ends at 11, the
      // reflection count passed to the writer.
      ++j;
      Reflection_Arrays.IREFS(j, 1) = pack(ph, 1, 0, 0);
      Reflection_Arrays.REFS(j, 2, 1) = 11.0f + 0.1f * static_cast<float>(ph);
    }
  {
    ASSERT_EQ(fio::open_unit(profile_file_unit, "mno.prf", fio::Open_Mode::write, fio::File_Status::replace), 0);
    Write_Igor_File(1, j, 12, 5);
    // Unlike Write_Prf_File in the column test above, which leaves the closing to its caller, this
    // writer closes the profile unit itself.
    EXPECT_FALSE(fio::is_unit_open(profile_file_unit));
    const std::vector<std::string> lines = file_lines("mno.prf");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "IGOR");
    EXPECT_EQ(lines[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    EXPECT_EQ(lines[3], "      11.000      300.00      240.00       60.00");
    for (int ph = 1; ph <= 12; ++ph) {
      const std::string k = std::to_string(ph);
      EXPECT_TRUE(has_line(lines, "WAVES     Phase" + k + ", tik" + k)) << ph;
      EXPECT_TRUE(has_line(lines, "X Append tik" + k + " vs Phase" + k)) << ph;
    }
    // G = int(300 / 30) = 10, G4 = 2.
    EXPECT_TRUE(has_line(lines, "      11.100        -10"));
    EXPECT_TRUE(has_line(lines, "X Modify offset(tik12)={0,  -132}"));
    EXPECT_TRUE(has_line(lines, "WAVES Excrg11, excl11"));
    EXPECT_TRUE(has_line(lines, "X Modify offset(Diff)={0,   -204}"));
    const std::size_t five = static_cast<std::size_t>(
        std::find(lines.begin(), lines.end(), "WAVES     Phase5, tik5") - lines.begin());
    // If the heading is missing, find returns the end and the index equals the number of lines, so
    // this stops the test before the lines after it are read.
    ASSERT_LT(five + 3, lines.size());
    // Phase 5 has no reflections but still gets its waves, with a blank line as their contents.
    // The append commands checked above name the waves of every phase, so they must exist.
    EXPECT_EQ(lines[five + 2], "");
    EXPECT_EQ(lines[five + 3], "END");
    EXPECT_EQ(lines.back(), "X Beep");
  }
}

// ---------------------------------------------------------------- Grace

TEST_F(PatternFiles, GraceProjectReadsAsAGraphOfFourSets) {
  small_plot_pattern(3);
  Pcr_Title = "COMM Silicon";
  Write_Agr_File(3, 0, 100.0f, 4);  // an empty pattern slot: four points of zeros
  Write_Agr_File(1, 2, 104.0f, 4);
  ASSERT_TRUE(fs::exists("mno_3.agr"));
  const std::vector<std::string> lines = file_lines("mno_1.agr");
  // A reader of the format: "#" comments, "@" commands, data lines of two
  // numbers after each "@target" and "@type xy".
  std::vector<std::size_t> counts;
  std::size_t commands = 0;
  bool data = false;
  // A small state machine: a target line opens a new set, the type line after it switches to data,
  // and from then on each line must be two numbers until the next target. Target and type lines
  // are not counted as commands.
  for (const std::string& line : lines) {
    if (line.rfind("@target G0.S", 0) == 0) {
      counts.push_back(0);
      data = false;
      continue;
    }
    if (line == "@type xy" && !counts.empty()) {
      data = true;
      continue;
    }
    if (data) {
      ASSERT_EQ(numbers(line).size(), 2u) << line;
      ++counts.back();
    } else {
      ASSERT_TRUE(line[0] == '@' || line[0] == '#') << line;
      ++commands;
    }
  }
  EXPECT_EQ(commands, 448u);
  // Each curve has the four points less the excluded one, and the tick set keeps the phase 1
  // reflection alone.
  EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 3, 1}));  // the excluded point and phase-9 tick left out
  EXPECT_TRUE(has_line(lines, "@    title \"  Silicon \" "));
  EXPECT_TRUE(has_line(lines, "@    xaxis  tick major      10"));
  // The same lowering as in the plot files: -104 / 4 = -26, which leaves room below zero for the
  // difference curve.
  EXPECT_TRUE(has_line(lines, "@    world ymin         -26.00"));
  EXPECT_TRUE(has_line(lines, "@    s3 legend  \"Bragg Pos.\""));
  EXPECT_TRUE(has_line(lines, "@timestamp def  \"" + std::string("    Date: 05/03/2024  Time: 09:07:03.123") + "\" "));
  EXPECT_TRUE(has_line(lines, "    10.25000         0"));
}

// ---------------------------------------------------------------- <code>_tof.irf

TEST_F(PatternFiles, ResolutionTableRowsRiseByMoreThanAThousandth) {
  Dimension_Limits = {1, 10, 10, 10, 10};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Final_Output_Results.Tof_Irf_Unit = 55;
  at1(Final_Output_Results.Tof_Irf_Export, 1) = true;
  fio::Unit_Redirect out(55);
  Phase_Pattern(1, 1).Npr = 9;
  // The second value exceeds the first by only 0.0005, less than the 0.001 needed for a new row,
  // so it is dropped and two of the three rows remain.
  const float d[3] = {1.2f, 1.2005f, 1.3f};
  Write_Tof_Irf_Header();
  Write_Tof_Irf_Bank_Header(1);
  for (int j = 1; j <= 3; ++j) {
    Reflection_Arrays.REFS(j, 4, 1) = d[j - 1];
    Reflection_Arrays.HALFG(j, 1) = 10.0f;
    Analysed_Reflection r;
    r.Number = j;
    r.Phase = 1;
    r.Pattern = 1;
    Write_Tof_Irf_Row(r);
  }
  Write_Tof_Irf_Bank_End(1);
  Write_Tof_Irf_Bank_Header(1);  // a bank without rows
  Write_Tof_Irf_Bank_End(1);
  const std::vector<std::string> lines = text_lines(out.output());
  ASSERT_EQ(lines.size(), 2u + 11u + 2u + 2u + 11u + 2u);
  EXPECT_EQ(lines[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(lines[13], "     1.20000      10.00000       0.00000       0.00000       0.00000       0.00000");
  EXPECT_EQ(lines[14], "     1.30000      10.00000       0.00000       0.00000       0.00000       0.00000");
  EXPECT_EQ(lines[15], "NPOINTS     2   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  EXPECT_EQ(lines[16], "END");
  // The row count starts again with each bank heading; carried over, it would show 2 here.
  EXPECT_EQ(lines[28], "NPOINTS     0   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  Final_Output_Results = {};
}

}  // namespace
}  // namespace tlvr::engine
