// The reflection files of the final output read back: the rows of each kind
// parsed to numbers and compared with values derived here from the row's
// structure factor and profile sums, and the choice of rows by code, phase
// kind and plot range.
#include <gtest/gtest.h>

#include <algorithm>  // count_if
#include <array>
#include <cmath>
#include <cstdlib>  // abs
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

namespace {

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Pattern 1 with phase 1 ("Corundum", R -3 c) in it.
struct Reflection_Files {
  Engine_Test_State state;
  Reflection_Files() {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, 10, 10, 10};
    Allocate_Engine_Arrays();
    Reflection_Arrays_Type& R = Reflection_Arrays;
    R.FF(1, 1) = 156.25f;
    R.ASFA(1, 1) = 9.0f;
    R.BSFA(1, 1) = -3.5f;
    R.FHASEN(1, 1) = -0.3707f;
    R.CORR(1, 1) = 2.0f;
    R.ICOD(1, 1) = 3;
    Profile_Parameters.Profile_Value(1, 1, 1) = 0.5f;
    Run_Flags.Nph = 1;
    at1(Phase_Commands, 1).Phase_Name = "Corundum";
    at1(Phase_Symmetry, 1).Space_Group_Symbol = "R -3 c";
    const float cell[] = {4.759f, 4.759f, 12.992f, 90.0f, 90.0f, 120.0f};
    for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = cell[k - 1];
    Phase_Reflection_Count(1, 1) = 2;
    at1(Measured_Patterns, 1).Numor = 12;
    at1(Measured_Patterns, 1).Tsamp = 295.5f;
  }
};

Analysed_Reflection row() {
  Analysed_Reflection r;
  r.Number = 1;
  r.Phase = 1;
  r.Pattern = 1;
  r.Code = 1;
  r.hkl = {1, 0, 4};
  r.Mult = 6;
  r.x0 = 35.15f;
  r.Hw = 0.081f;
  r.d = 2.5508f;
  r.Icalc = 1200.0f;
  r.Iobs = 1250.0f;
  r.Sigma = 40.0f;
  r.Fcalc = 12.5f;
  r.Fobs = 12.8f;
  r.Sigma_F = 0.2f;
  r.Sigma_F_Rel = 0.02f;
  r.q = 0.98f;
  // The observed F^2 as the analysis gives it: FF / q^2, and its deviation
  // sigma FF / Icalc.
  r.F2_Meas = 156.25f / (0.98f * 0.98f);
  r.Sigma_F2_Meas = 40.0f * 156.25f / 1200.0f;
  r.Phase_File_Value = 1300.0f;
  r.Phase_File_Deviation = 0.001f;
  return r;
}

std::vector<std::string> fou(int fou_kind, int jbt, const Analysed_Reflection& r) {
  Pattern_Slot(1).Fou = fou_kind;
  at1(Phase_Flags, 1).Jbt = jbt;
  fio::Unit_Redirect out(fourier_file_unit);
  Write_Reflection_File_Headings(1, 1, 1);
  Write_Reflection_File_Rows(r);
  return text_lines(out.output());
}

// Every kind gives the observed amplitude F' = sqrt(F^2meas), the root of
// the powder CIF's observed F^2, with its deviation from the listing's sigma
// of the reflection (sigma(F^2) = sigma FF / Icalc), beside the calculated
// amplitude F (|A + iB|, or sqrt(FF) for a phase of given intensities).
TEST(FinalReflectionFiles, FourierRowsCarryTheAmplitudesOfEachKind) {
  Reflection_Files f;
  const Analysed_Reflection r = row();
  const double F = std::hypot(9.0, -3.5), Fo = std::sqrt(156.25) / 0.98;
  const double s2 = 40.0 * 156.25 / 1200.0, so = s2 / (std::sqrt(Fo * Fo + s2) + Fo);
  struct Case {
    int fou;
    int jbt;
    std::vector<double> values;
  };
  const Case cases[] = {
      {1, 0, {1, 0, 4, F, -0.3707, Fo, so}},
      {-1, 0, {1, 0, 4, F, -0.3707, Fo, so}},
      {2, 0, {1, 0, 4, Fo, so}},
      {-2, 0, {1, 0, 4, Fo, so}},
      {-2, 2, {1, 0, 4, Fo, so}},  // profile matching: the observed amplitude of its intensities
      // The columns the Fourier program's input names: h k l A B fo.
      {3, 0, {1, 0, 4, 9.0, -3.5, Fo}},
      {-4, 0, {1, 0, 4, Fo, F, -0.3707 * 57.29578}},
      {4, 2, {1, 0, 4, Fo, 12.5, -0.3707 * 57.29578}},  // F from FF
      {6, 0, {1, 0, 4, Fo * std::cos(-0.3707), Fo * std::sin(-0.3707), so}},
      {-6, 3, {1, 0, 4, 9.0, -3.5, so}},
      {7, 0, {1, 0, 4, Fo, so}},
      // Values whose input names no columns: the program's own, h k l fo fc
      // phase.
      {5, 0, {1, 0, 4, Fo, F, -0.3707 * 57.29578}},
      {-8, 0, {1, 0, 4, Fo, F, -0.3707 * 57.29578}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fou);
    const std::vector<std::string> lines = fou(c.fou, c.jbt, r);
    // Fou 7, and Fou 2 and -2, the reflection list of the SHELX file (HKLF
    // 3): rows alone, as SHELX readers take them.
    const bool heading = c.fou != 7 && std::abs(c.fou) != 2;
    ASSERT_EQ(lines.size(), heading ? 2u : 1u);
    if (heading) {
      EXPECT_EQ(lines[0], " Phase no.:   1 Corundum" + std::string(22, ' '));
    }
    const std::vector<double> v = numbers(lines.back());
    const std::vector<double>& expected = c.values;
    ASSERT_EQ(v.size(), expected.size()) << lines.back();
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], expected[k], 6e-3) << k << " " << lines.back();
  }
  // A reflection the partition gives no share: Fobs 0, and a deviation that
  // vanishes with it is written 1; other codes and kinds no row.
  Analysed_Reflection unobserved = r;
  unobserved.F2_Meas = 0.0f;
  unobserved.Sigma_F2_Meas = 0.0f;
  EXPECT_EQ(numbers(fou(2, 0, unobserved).back()), (std::vector<double>{1, 0, 4, 0.0, 1.0}));
  Analysed_Reflection outside = r;
  outside.Code = 2;
  EXPECT_EQ(fou(1, 0, outside).size(), 1u);
  EXPECT_EQ(fou(5, 0, r).size(), 2u);  // heading and the row of the program's columns
  EXPECT_EQ(fou(-7, 0, r).size(), 1u);  // heading only
  EXPECT_TRUE(fou(0, 0, r).empty());   // no Fourier file
  EXPECT_EQ(fou(1, 0, r)[1], "    1    0    4    9.6566   -0.3707   12.7551    0.2026");
}

std::vector<std::string> hkl(int kind, const std::vector<Analysed_Reflection>& rows) {
  Pattern_Slot(1).Hkl = kind;
  fio::Unit_Redirect out(reflection_file_unit);
  const auto listed = std::count_if(rows.begin(), rows.end(), Reflection_File_Lists);
  Write_Reflection_File_Headings(1, 1, static_cast<int>(listed));
  for (const auto& r : rows) Write_Reflection_File_Rows(r);
  Write_Reflection_File_Endings(1, 1);
  return text_lines(out.output());
}

TEST(FinalReflectionFiles, ReflectionFileHeadingsAndRowsByKind) {
  Reflection_Files f;
  Pattern_Slot(1).Job = 0;
  Analysed_Reflection r = row();
  Analysed_Reflection weak = row();
  weak.Code = 2;

  // Kind 1 of a measured pattern takes every analysed reflection with its code.
  std::vector<std::string> lines = hkl(1, {r, weak});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], ">Phase no.:   1 Corundum             2 reflections, N&T:       12  295.50    (The # of eff. "
                      "reflections may be lower)");
  EXPECT_EQ(lines[1], "!  SPGR: R -3 c;  CELL:      4.75900     4.75900    12.99200    90.00000    90.00000   120.00000");
  EXPECT_EQ(lines[2], " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic");
  EXPECT_EQ(lines[3], "  1   1   0   4     6  2.550800    35.150  0.081000   1250.0   1200.0     50.0");
  EXPECT_EQ(numbers(lines[4])[0], 2.0);
  EXPECT_EQ(lines[5], "        ");

  // A satellite: vector number and real indices.
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
  Analysed_Reflection sat = r;
  sat.Ivk = 1;
  sat.Real_Hkl = {1.0f, 0.0f, 4.5f};
  lines = hkl(1, {sat});
  EXPECT_EQ(lines[3], "  1  1.0000  0.0000  4.5000       6  2.55080    35.150  0.081000  1250.00  1200.00");
  Pattern_Slot(1).Uni = 1;
  lines = hkl(1, {sat});
  EXPECT_EQ(lines[3], "  1  1.0000  0.0000  4.5000       6  2.55080    35.150     0.081  1250.00  1200.00");
  Pattern_Slot(1).Uni = 0;
  at1(Phase_Flags, 1).Nvk = 0;

  // A calculated pattern: reflections of code 1 only, with S.Factor and Q.
  Pattern_Slot(1).Job = 2;
  lines = hkl(1, {r, weak});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
  const std::vector<double> calc = numbers(lines[3]);
  ASSERT_EQ(calc.size(), 9u);
  EXPECT_NEAR(calc[5], 12.5, 1e-4);
  EXPECT_NEAR(calc[8], 2.0 * std::acos(-1.0) / 2.5508, 1e-5);
  Pattern_Slot(1).Job = 0;

  // Kind 2: F^2 and its deviation on the structure-factor scale, the
  // listing's sigma times FF / Icalc.
  lines = hkl(2, {r, weak});
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<double> two = numbers(lines[3]);
  ASSERT_EQ(two.size(), 9u);
  EXPECT_NEAR(two[4], 0.5 / 2.5508, 1e-5);
  EXPECT_NEAR(two[8], 40.0 * 156.25 / 1200.0, 1e-4);

  // Kind -2: the short heading only.
  lines = hkl(-2, {r});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], ">  h   k   l          Fwhm         F2 ");
  EXPECT_EQ(numbers(lines[1]).size(), 5u);

  // No reflection file: nothing at all.
  EXPECT_TRUE(hkl(0, {r}).empty());
  EXPECT_TRUE(hkl(10, {r}).empty());

  // Kinds 4 and 5 with and without vectors.
  lines = hkl(4, {r});
  EXPECT_EQ(lines[2], "(3i4,2f14.4,i4)");
  EXPECT_EQ(lines[3], "  1.5406   0   0");
  EXPECT_EQ(lines[4], "   1   0   4      156.2500        5.2083   1");
  {
    // The row reads back by the format the file declares.
    std::array<int, 3> read_hkl{};
    float f2 = 0.0f, sigma = 0.0f;
    int code = 0;
    ASSERT_EQ(fio::read_formatted(lines[4], lines[2], read_hkl, f2, sigma, code), 0);
    EXPECT_EQ(read_hkl, (std::array<int, 3>{1, 0, 4}));
    EXPECT_FLOAT_EQ(f2, 156.25f);
    EXPECT_FLOAT_EQ(sigma, 5.2083f);
    EXPECT_EQ(code, 1);
  }
  at1(Phase_Flags, 1).ATZ = 611.77f;
  lines = hkl(5, {r});
  EXPECT_EQ(lines[2].substr(lines[2].size() - 19), "ATZ:       611.7700");
  at1(Phase_Flags, 1).Nvk = 1;
  lines = hkl(5, {sat});
  EXPECT_EQ(lines[3], " Number of propagation vectors:  1");
  EXPECT_EQ(lines[4], "  1     0.00000   0.00000   0.50000");
  EXPECT_EQ(numbers(lines[5]).size(), 10u);
}

TEST(FinalReflectionFiles, PhaseFileAndSummaryOfSuccessiveRuns) {
  Reflection_Files f;
  Pcr_Title = "COMM Corundum standard";
  Pattern_Slot(1).Plot_Range = {20.0f, 40.0f};
  at1(Phase_Flags, 1).Jbt = 2;
  Run_Flags.Rpa = 2;
  Analysed_Reflection r = row();
  {
    fio::Unit_Redirect out(phase_reflection_file_unit);
    Write_Phase_Hkl_Heading(1, 1);
    Write_Phase_Reflection_Rows(r);
    const std::vector<std::string> lines = text_lines(out.output());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " Pattern#  1 Phase No:   1 Corundum             Lambda:  1.540560 CELL:     4.7590    4.7590   "
                        "12.9920   90.0000   90.0000  120.0000");
    EXPECT_EQ(lines[1], "       2      12  295.50  SPGr: R -3 c  <-- The number of effective reflections may be lower");
    EXPECT_EQ(lines[2], "   1   0   4    6       1300.000          0.002      35.1500       0.0810");
  }
  {
    fio::Unit_Redirect phase_file(phase_reflection_file_unit);
    fio::Unit_Redirect out(summary_reflection_file_unit);
    Write_Sav_Pattern_Header(1);
    Analysed_Reflection beyond = r;
    beyond.x0 = 40.5f;
    Analysed_Reflection nothing = r;
    nothing.Iobs = -3.0f;
    nothing.x0 = 40.0f;  // the limit is inside
    Analysed_Reflection weak = r;
    weak.Code = 2;
    for (const auto& x : {r, beyond, nothing, weak}) Write_Phase_Reflection_Rows(x);
    at1(Phase_Flags, 1).Jbt = 0;
    Write_Phase_Reflection_Rows(r);  // not a profile-matching phase
    Write_Sav_Pattern_End(1);
    EXPECT_EQ(text_lines(phase_file.output()).size(), 3u);
    const std::vector<std::string> lines = text_lines(out.output());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], " Corundum standard" + std::string(title_width - 4 - 18, ' '));
    EXPECT_EQ(lines[1], "       1      12  295.50");
    EXPECT_EQ(lines[2], "   1   0   4   6      1250.000     35.1500    2.550800");
    EXPECT_EQ(numbers(lines[3])[4], 0.001);
    EXPECT_EQ(lines[4], "-100");
  }
}

}  // namespace
