// The profile file read back as the plotting programs read it: TAB-separated
// columns parsed to numbers and compared with the scale, offsets and
// reflection positions computed here independently in double precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

// Keeps empty fields, so a leading, trailing or doubled separator still counts and column numbers
// stay aligned with the heading. An empty line gives one empty string, not an empty list.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = line.find(sep, start);
    parts.push_back(line.substr(start, at == std::string::npos ? at : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Leading blanks are skipped. A field that holds no number reads as 0 without any error, so a test
// that expects a value near 0 cannot tell the two apart.
double number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

// Decimals written in a fixed-point field ("250000." has 0).
int decimals(const std::string& field) {
  // "12.3400" has size 7 and its dot at 2, giving 7 - 2 - 1 = 4. A field without a dot gives -1,
  // which no expected count matches; trailing blanks would be counted as decimals.
  const std::size_t dot = field.find('.');
  return dot == std::string::npos ? -1 : static_cast<int>(field.size() - dot - 1);
}

// One pattern of npts points and one reflection per phase, the arrays sized
// for `reflections`.
struct Prf_Pattern {
  // Declared first, so it is constructed before the constructor body touches the global engine
  // arrays and destroyed after that body's work is no longer needed.
  Engine_Test_State state;
  int npts;

  Prf_Pattern(int points, int phases, int reflections = 20) : npts(points) {
    // The order matters: old arrays are released, then the limits are set, then the new arrays are
    // allocated under those limits. The per-pattern values can only be filled in after that.
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, points, reflections, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = phases;
    at1(Measured_Patterns, 1).NPTS = points;
    Pattern_Flags_Type& pat = Pattern_Slot(1);
    pat.Prf = 3;
    pat.Uni = 0;
    pat.Lambda = {1.54056f, 1.54439f};
    // Half-degree steps from 10.0 are exact in float, so point 2 lies at exactly 10.5 and can be
    // compared with a region limit.
    for (int i = 1; i <= points; ++i) Pattern_Points.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i - 1);
  }

  // Phase ph gets one more reflection (h, k, l) at position r2, spacing r4.
  int add_reflection(int ph, std::array<int, 3> hkl, float r2, float r4 = 1.0f, int ihkl = 0) {
    int j = 0;
    for (int q = 1; q <= Max_Phases; ++q) j += Phase_Reflection_Count(q, 1);
    ++j;
    ++Phase_Reflection_Count(ph, 1);
    const std::optional<int> code = Pack_Reflection_Code(ph, 1, hkl);
    // value() throws if the indices could not be packed, so a bad hkl ends the test here instead
    // of storing a meaningless code.
    Reflection_Arrays.IREFS(j, 1) = code.value();
    Reflection_Arrays.REFS(j, 2, 1) = r2;
    Reflection_Arrays.REFS(j, 4, 1) = r4;
    Reflection_Arrays.IHKL(j, 1) = ihkl;
    return j;
  }

  int nref() const {
    int n = 0;
    for (int q = 1; q <= Max_Phases; ++q) n += Phase_Reflection_Count(q, 1);
    return n;
  }

  // The redirect must be in place before the writer runs, and its text is taken while it is still
  // alive. The reflection total is counted afresh on each call, so reflections may be added
  // between writes.
  std::vector<std::string> write(float bmin, float ymax, int nvk_total = 0) {
    fio::Unit_Redirect out(profile_file_unit);
    Write_Prf_File(1, nref(), nvk_total, bmin, ymax);
    return text_lines(out.output());
  }
};

// The index of the column heading line.
std::size_t heading_index(const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find("\tYobs\tYcal\t") != std::string::npos) return k;
  // With no heading the result is one past the last line, so callers must check it before using it
  // as an index.
  return lines.size();
}

// The expected values are built from m = s * ymax: differences drop by m/4, ticks are spaced by
// m/16 truncated to an integer, and decimals shrink as m grows. For 2.5e6, m is 250000 and the
// tick 15625; 99 and 100 sit on either side of a change from 4 to 3 decimals.
TEST(ProfileFile, ScaleDecimalsTicksAndOffsetsFollowTheLargestIntensity) {
  struct Case {
    double ymax;
    double s;
    int decimals;
    int tick;
  };
  const Case cases[] = {
      {2.5e6, 0.1, 0, 15625},   // one round
      {5.0e7, 0.01, 0, 31250},  // two rounds: m = 5e5, not compounded to 5e4
      {5.0e9, 1.0e-4, 0, 31250},
      {99.0, 1.0, 4, 6},
      {100.0, 1.0, 3, 6},
      {2000.0, 1.0, 2, 125},
      {50000.0, 1.0, 1, 3125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ymax);
    Prf_Pattern f(4, 2);
    const float ymax = static_cast<float>(c.ymax);
    const float bmin = 0.2f * ymax;
    // Observed at Ymax, calculated below it, an even larger difference the
    // other way, a background at bmin.
    const std::array<float, 4> y = {ymax, 0.5f * ymax, 0.1f * ymax, 0.25f * ymax};
    // The differences are +0.1, -0.5, -0.2 and 0 times ymax, so both signs and an exact zero pass
    // through the offset.
    const std::array<float, 4> yc = {0.9f * ymax, ymax, 0.3f * ymax, 0.25f * ymax};
    for (int i = 1; i <= 4; ++i) {
      Pattern_Points.Y(i, 1) = at1(y, i);
      Pattern_Points.YC(i, 1) = at1(yc, i);
      Pattern_Points.BK(i, 1) = bmin * (1.0f + 0.1f * static_cast<float>(i - 1));
    }
    f.add_reflection(1, {1, 0, 0}, 11.0f);
    f.add_reflection(2, {1, 1, 0}, 12.0f);
    const std::vector<std::string> lines = f.write(bmin, ymax);
    const std::size_t h = heading_index(lines);
    ASSERT_LT(h + 6, lines.size() + 1);
    const double m = c.s * c.ymax;
    for (int i = 1; i <= 4; ++i) {
      const std::string& line = lines[h + static_cast<std::size_t>(i)];
      // Fortran output fills a field with asterisks when the number does not fit, and number()
      // would read that as 0.
      EXPECT_EQ(line.find('*'), std::string::npos) << line;
      const std::vector<std::string> col = split(line, '\t');
      ASSERT_EQ(col.size(), 5u) << line;
      // Half a unit in the last written place, plus a relative allowance for float arithmetic.
      // With m = 250000 and no decimals this is 0.5 + 0.25 = 0.75.
      const double half_unit = 0.5 * std::pow(10.0, -c.decimals) + 1e-6 * m;
      EXPECT_NEAR(number(col[0]), 10.0 + 0.5 * (i - 1), 1e-4);
      EXPECT_NEAR(number(col[1]), c.s * at1(y, i), half_unit);
      EXPECT_NEAR(number(col[2]), c.s * at1(yc, i), half_unit);
      // For ymax 2.5e6 the first point gives 0.1 * 250000 - 62500 = -37500. The tolerance is
      // doubled because several rounded terms are combined.
      EXPECT_NEAR(number(col[3]), c.s * (at1(y, i) - at1(yc, i)) - m / 4.0, 2 * half_unit);
      // The background drops by a quarter of the scaled bmin, not of m. For ymax 2.5e6 the first
      // point gives 50000 - 12500 = 37500.
      EXPECT_NEAR(number(col[4]), c.s * Pattern_Points.BK(i, 1) - c.s * bmin / 4.0, 2 * half_unit);
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(decimals(col[static_cast<std::size_t>(k)]), c.decimals) << line;
    }
    // In layout 3 the reflection rows follow directly after the four point rows. They fill the
    // intensity columns with blanks, so position, tick, indices and K land in fields 0, 5, 6 and
    // 7.
    const std::vector<std::string> r1 = split(lines[h + 5], '\t');
    const std::vector<std::string> r2 = split(lines[h + 6], '\t');
    ASSERT_EQ(r1.size(), 8u);
    ASSERT_EQ(r2.size(), 8u);
    EXPECT_EQ(std::atoi(r1[5].c_str()), 0);
    // The tick depends on the phase: phase 1 sits at 0 and phase 2 one step below.
    EXPECT_EQ(std::atoi(r2[5].c_str()), -c.tick);
    EXPECT_EQ(r2[6], "(  1  1  0)");
    EXPECT_EQ(r2[7], "  0  1");
    EXPECT_EQ(r1[1], "        ");
  }
}

TEST(ProfileFile, ReflectionPositionsCarryTheZeroAndDisplacementTermsOfEachUnit) {
  struct Case {
    const char* name;
    int uni;
    int npr;
    bool perpendicular;
    int prf;
  };
  const Case cases[] = {
      {"2theta", 0, 7, false, 3},        {"2theta cos 2theta", 0, 7, true, -3}, {"time of flight", 1, 9, false, 3},
      {"time of flight Npr 10", 1, 10, false, -3}, {"energy, layout 3", 2, 7, false, 3},
      {"energy, layout -3", 2, 7, false, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prf_Pattern f(6, 2);
    Pattern_Flags_Type& pat = Pattern_Slot(1);
    pat.Uni = c.uni;
    pat.Npr = c.npr;
    pat.Prf = c.prf;
    pat.Perp_Displacement = c.perpendicular;
    Global_Parameters.Global_Value(1, 1) = 0.03f;
    Global_Parameters.Global_Value(2, 1) = -0.02f;
    Global_Parameters.Global_Value(3, 1) = 0.015f;
    at1(Resolution_Table.Zero_i, 1) = 1.5f;
    // This coefficient enters none of the expected positions; the writer must add just the
    // quadratic or inverse-square term that goes with Effective_Dtt2.
    at1(Global_Parameters.Effective_Dtt1, 1) = 6000.0f;
    at1(Global_Parameters.Effective_Dtt2, 1) = -2.5f;
    // Corrections belonging to phase 2 alone, added to the global zero, cosine and sine terms.
    // Reflection 1 is in phase 1 and must not receive them.
    Profile_Parameters.Profile_Value(2, 95, 1) = 0.01f;
    Profile_Parameters.Profile_Value(2, 96, 1) = 0.004f;
    Profile_Parameters.Profile_Value(2, 97, 1) = -0.006f;
    const std::array<float, 3> r2 = {35.0f, 80.0f, 140.0f};
    const std::array<float, 3> r4 = {2.1f, 1.3f, 0.8f};
    const std::array<int, 3> phase = {1, 2, 2};
    for (int j = 1; j <= 3; ++j) f.add_reflection(at1(phase, j), {j, 0, 0}, at1(r2, j), at1(r4, j));
    const std::vector<std::string> lines = f.write(0.0f, 1000.0f);
    const std::size_t h = heading_index(lines);
    ASSERT_LT(h, lines.size());
    const char* label = c.uni == 0 ? " 2Theta" : c.uni == 1 ? " T.O.F." : " Energy";
    EXPECT_EQ(lines[h].substr(0, 7), label);
    for (int j = 1; j <= 3; ++j) {
      const double x = at1(r2, j), d = at1(r4, j);
      double expected = x;
      if (c.uni == 0) {
        const bool own = at1(phase, j) == 2;
        const double th = 0.5 * x * std::acos(-1.0) / 180.0;
        // The flag swaps cos(theta) for cos(2theta) in the displacement term; the sine term is
        // unaffected. For the first reflection at 35, theta is 17.5 degrees and the plain case
        // gives 35 + 0.03 - 0.01907 + 0.00860 = 35.0195.
        const double cs = c.perpendicular ? std::cos(2 * th) : std::cos(th);
        expected = x + 0.03 + (own ? 0.01 : 0.0) + (-0.02 + (own ? 0.004 : 0.0)) * cs +
                   (0.015 + (own ? -0.006 : 0.0)) * std::sin(2 * th);
      } else if (c.uni == 1) {
        // With Npr 10 the stored position is written unchanged. Otherwise, for the first
        // reflection, 35 + 0.03 + 1.5 - 2.5 * 4.41 = 25.505.
        expected = c.npr == 10 ? x : x + 0.03 + 1.5 - 2.5 * d * d;
      } else {
        expected = x + 0.03 - 2.5 / (d * d);  // both layouts add the zero
      }
      // Layout 3 puts reflections after the six points with the position in field 0. Layout -3
      // puts reflection j on the row of point j, after the five point columns. Six points for
      // three reflections keep the second layout from falling back.
      const std::vector<std::string> col = split(lines[h + (c.prf == 3 ? 6 : 0) + static_cast<std::size_t>(j)], '\t');
      const std::string& field = c.prf == 3 ? col[0] : col[5];
      EXPECT_NEAR(number(field), expected, 1e-3) << j;
      EXPECT_EQ(decimals(field), 4);
    }
  }
}

TEST(ProfileFile, HeaderHoldsTitleCellCountsVectorsAndExcludedRegions) {
  Prf_Pattern f(5, 9);
  // The leading "COMM" is dropped but the blank after it stays, which is why the expected first
  // line starts with a space.
  Pcr_Title = "COMM Quartz at room temperature";
  Phase_Symmetry[0].Space_Group_Symbol = "P 32 2 1";
  const std::array<float, 6> cell = {4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f};
  for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = at1(cell, k);
  Pattern_Slot(1).Nex = 1;
  Background_Points.Excluded_Low(1, 1) = 10.5f;
  Background_Points.Excluded_High(1, 1) = 11.0f;
  at1(Phase_Flags, 3).Nvk = 1;
  at1(Phase_Blocks, 3).K_Vector = {{0.5f, 0.0f, 0.25f}};
  for (int i = 1; i <= 5; ++i) {
    Pattern_Points.Y(i, 1) = 400.0f;
    Pattern_Points.YC(i, 1) = 300.0f;
  }
  f.add_reflection(1, {1, 0, 0}, 11.0f);
  f.add_reflection(9, {2, -1, 3}, 12.0f);  // stored with a negative code
  // Guards the premise of the test: if the code were positive, the check of the indices at the end
  // would not exercise unpacking of a negative code.
  ASSERT_LT(Reflection_Arrays.IREFS(2, 1), 0);
  const std::vector<std::string> lines = f.write(0.0f, 400.0f, 1);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0],
            " Quartz at room temperature    CELL:    4.91340   4.91340   5.40520   90.0000   90.0000  120.0000   "
            "SPGR: P 32 2 1");
  EXPECT_EQ(lines[1], fio::fmt("(I3,I7,5F12.5,I5)", 9, 5, 1.54056f, 1.54439f, 0.0f, 0.0f, 0.0f, 0));
  // Nine phases: counts and vectors of phases 1..8, then of phase 9 with Nex.
  EXPECT_EQ(lines[2], fio::fmt("(16I6)", std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  // One reflection and no vector for phase 9, then one excluded region. The vector of phase 3 is
  // the eleventh number of the preceding line, after eight reflection counts and two zeros.
  EXPECT_EQ(lines[3], fio::fmt("(17I6)", std::vector<int>{1, 0, 1}));
  EXPECT_EQ(lines[4], "   0.50000   0.00000   0.25000");
  EXPECT_EQ(lines[5], "      10.50000      11.00000");
  EXPECT_EQ(lines[6], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // The point at 10.5 lies on the limit of the region: difference -D.
  const double m = 400.0;
  // Observed minus calculated is 100 and m/4 is also 100. The excluded point therefore shows -100,
  // while the point at 10.0, outside the region, shows 0.
  EXPECT_NEAR(number(split(lines[8], '\t')[3]), -m / 4, 1e-3);
  EXPECT_NEAR(number(split(lines[7], '\t')[3]), 100.0 - m / 4, 1e-3);
  // Phase 9 ticks at -8T.
  const std::vector<std::string> r9 = split(lines.back(), '\t');
  // The step is 400 * 0.0625 = 25, so the tick is at -200.
  EXPECT_EQ(std::atoi(r9[5].c_str()), -8 * static_cast<int>(m * 0.0625));
  EXPECT_EQ(r9[6], "(  2 -1  3)");

  // Eight phases: one phase line; no title prefix to drop.
  Prf_Pattern g(3, 8);
  // Constructing g released and reallocated the global arrays that f had filled, so f must not be
  // written again from here on.
  Pcr_Title = "Plain title";
  g.add_reflection(8, {1, 1, 1}, 11.0f);
  const std::vector<std::string> eight = g.write(0.0f, 10.0f);
  EXPECT_EQ(eight[0].substr(0, 13), "Plain title  ");
  // Eight reflection counts, eight vector counts and Nex fill exactly 17 fields. With no vectors
  // or regions to list, the heading comes next.
  EXPECT_EQ(eight[2], fio::fmt("(17I6)", std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(eight[3].substr(0, 7), " 2Theta");
}

TEST(ProfileFile, BesideLayoutPairsPointsWithReflectionsOrFallsBackWhenTheyOutnumberThem) {
  {
    Prf_Pattern f(4, 1);
    Pattern_Slot(1).Prf = -3;
    f.add_reflection(1, {1, 0, 0}, 11.0f, 1.0f, 2);
    f.add_reflection(1, {1, 1, 0}, 12.0f);
    const std::vector<std::string> lines = f.write(0.0f, 10.0f);
    const std::size_t h = heading_index(lines);
    EXPECT_EQ(lines[h], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
    // One phase: its reflection count, its vector count and Nex. This layout writes them five
    // characters wide, where layout 3 uses six.
    EXPECT_EQ(lines[2], fio::fmt("(17I5)", std::vector<int>{2, 0, 0}));
    // Four rows follow the heading, one per point; the two reflections share the first two rows
    // and add none.
    ASSERT_EQ(lines.size(), h + 5);
    const std::vector<std::string> first = split(lines[h + 1], '\t');
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[7], "(  1  0  0)");
    EXPECT_EQ(first[8], "  2  1");
    EXPECT_EQ(split(lines[h + 3], '\t').size(), 5u);  // points after the reflections
    EXPECT_EQ(Pattern_Slot(1).Prf, -3);
  }
  {
    Prf_Pattern f(2, 1);
    Pattern_Slot(1).Prf = -3;
    for (int j = 1; j <= 3; ++j) f.add_reflection(1, {j, 0, 0}, 10.0f + static_cast<float>(j));
    const std::vector<std::string> lines = f.write(0.0f, 10.0f);
    const std::size_t h = heading_index(lines);
    EXPECT_EQ(lines[h], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    // Three reflections cannot sit beside two points, so they get rows of their own below:
    // heading, two points, three reflections.
    EXPECT_EQ(lines.size(), h + 1 + 2 + 3);
    // The writer changes the shared flag itself, so later writes for this pattern also use layout
    // 3.
    EXPECT_EQ(Pattern_Slot(1).Prf, 3);  // for the rest of the run
  }
  {
    Prf_Pattern f(2, 1);
    Pattern_Slot(1).Prf = -3;
    const std::vector<std::string> lines = f.write(0.0f, 10.0f);
    const std::size_t h = heading_index(lines);
    ASSERT_EQ(lines.size(), h + 3);
    EXPECT_EQ(split(lines[h + 1], '\t').size(), 5u);
  }
  {
    Prf_Pattern f(2, 1);
    Pattern_Slot(1).Uni = 3;  // no heading
    Pattern_Slot(1).Prf = 1;  // not the column layout: nothing written
    EXPECT_TRUE(f.write(0.0f, 10.0f).empty());
    Pattern_Slot(1).Prf = 3;
    // A missing heading shows as an index equal to the line count. The pattern is written twice,
    // which holds only if both writes give the same number of lines.
    EXPECT_EQ(heading_index(f.write(0.0f, 10.0f)), f.write(0.0f, 10.0f).size());
  }
}

TEST(ProfileFile, BlockLayoutWritesTheBlocksWithFormatReversion) {
  Prf_Pattern f(10, 1);
  Pattern_Flags_Type& pat = Pattern_Slot(1);
  pat.Thmin = 10.0f;
  pat.Step = 0.5f;
  pat.Thmax = 14.5f;
  for (int i = 1; i <= 10; ++i) {
    Pattern_Points.Y(i, 1) = 10.0f * static_cast<float>(i);
    Pattern_Points.YC(i, 1) = 9.0f * static_cast<float>(i);
  }
  // Write_Prf_Short takes the vector total before the reflection total, the reverse of
  // Write_Prf_File; both are integers, so a swap would compile. Capturing f by reference lets the
  // second call see reflections added after the first.
  const auto write = [&](int nvk_total) {
    fio::Unit_Redirect out(profile_file_unit);
    Write_Prf_Short(1, nvk_total, f.nref(), 0.05f, 100.0f);
    return text_lines(out.output());
  };
  std::vector<std::string> lines = write(0);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "3111   1.0000   0.0500");
  EXPECT_EQ(lines[2], "  14.500  10.000 0.50000       8       0");
  EXPECT_EQ(lines[4], "    0    0");
  // Values run eight to a line, so ten points split into eight and two, for the observed and again
  // for the calculated block. With five header lines, two lines for codes and positions and the
  // Nex line, that makes 12.
  EXPECT_EQ(lines[5], " 10.000  20.000  30.000  40.000  50.000  60.000  70.000  80.000");
  EXPECT_EQ(lines[6], " 90.000 100.000");
  EXPECT_EQ(lines[9], "");  // no reflections: an empty code line
  EXPECT_EQ(lines[10], "");  // and an empty position line
  EXPECT_EQ(lines[11], "       0");  // Nex, and no vector block

  for (int j = 1; j <= 9; ++j) f.add_reflection(1, {j, 0, 0}, 10.0f + static_cast<float>(j) * 0.4f, 1.0f, j % 2);
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
  lines = write(1);
  // Three more lines than before: the ninth code wraps onto its own line, the vector takes one,
  // and the closing list of the ihkl values takes one.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[4], "    9    1");
  EXPECT_EQ(lines[9], fio::fmt("(8I10)", std::vector<int>(Reflection_Arrays.IREFS.slice(1).begin(),
                                                           Reflection_Arrays.IREFS.slice(1).begin() + 8)));
  EXPECT_EQ(lines[10].size(), 10u);  // the ninth code
  EXPECT_EQ(lines[11].substr(0, 16), "  10.400  10.800");
  // Unlike the codes, positions do not wrap at eight: 9 fields of 8 characters make 72.
  EXPECT_EQ(lines[11].size(), 72u);  // nine positions on one line
  EXPECT_EQ(lines[12], "       0");
  EXPECT_EQ(lines[13], "   0.00000   0.00000   0.50000");
  EXPECT_EQ(lines[14], "  1  0  1  0  1  0  1  0  1");
}

}  // namespace
