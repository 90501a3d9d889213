// The console engine on GSAS banks shorter than their BANK line, as a file
// cut in transfer or written by hand is: a silicon pattern of our own
// (Cu K-alpha doublet, Chebyshev background, the low angles cut by an
// excluded region from 0) calculated by the engine, written as a GSAS STD
// bank of counter numbers and counts, then cut four ways. px2k says on the
// screen and in the listing how many points the BANK line declares and how
// many it read; only the points read are fitted and written to the profile
// file, and the refinement from poor starting values converges to the
// values the pattern was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Values = std::map<std::string, std::string>;

// Silicon under the Cu K-alpha doublet, 20 to 119.95 degrees by 0.05, the
// region 0 .. 22 degrees excluded, three Chebyshev terms.
const std::string silicon_pcr = R"(Silicon, Cu Ka doublet, a GSAS bank
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   {pcr}   0   0   0   0   {prf}  {ins}   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544330  0.50000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    22.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
   {bck0}     40.000    -25.000      0.000      0.000      0.000
     {c_bck0}       0.00       0.00       0.00       0.00       0.00
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
!-------------------------------------------------------------------------------
)" + silicon_atoms + R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u}  -0.008000   {w}   0.000000   0.000000   0.000000   0.000000    0
     {c_u}     0.000     {c_w}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {a}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_a}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

const Values truth = {{"job", "2"}, {"pcr", "0"},         {"prf", "0"},         {"ins", "10"},       {"ncy", " 1"},
                      {"refined", " 0"},    {"zero", "0.02000"},  {"c_zero", "  0.0"}, {"bck0", "150.000"},
                      {"c_bck0", " 0.00"},  {"scale", "0.0050"},  {"c_scale", " 0.00000"}, {"u", "0.010000"},
                      {"c_u", " 0.000"},    {"w", "0.006000"},    {"c_w", " 0.000"},   {"a", "5.431000"},
                      {"c_a", "  0.00000"}};

// The start: the scale 20 % low, the cell 0.07 % short, the zero 0.02
// degrees off, the background 20 % low, U and W 50 % wide.
Values start() {
  Values v = truth;
  for (const auto& [key, value] : Values{{"job", "0"}, {"pcr", "0"},           {"prf", "3"},         {"ins", "12"},
                                         {"ncy", "30"},          {"refined", " 6"},    {"zero", "0.00000"},
                                         {"c_zero", " 21.0"},    {"bck0", "120.000"},  {"c_bck0", "31.00"},
                                         {"scale", "0.0040"},    {"c_scale", "11.00000"}, {"u", "0.015000"},
                                         {"c_u", "41.000"},      {"w", "0.009000"},    {"c_w", "51.000"},
                                         {"a", "5.427000"},      {"c_a", "61.00000"}})
    v[key] = value;
  return v;
}

// A GSAS STD bank of the points 1 .. `written` of the counts (counter number
// 1, the count rounded), ten pairs a record, under a BANK line declaring all
// of them; a heading of a title and three "#" lines.
std::string gsas_bank(const std::vector<std::array<double, 2>>& points, std::size_t written,
                      const std::string& last_record_tail = "") {
  const std::size_t declared = points.size();
  std::string text = "Silicon, Cu Ka, calculated\n# instrument: laboratory diffractometer\n# sample: Si standard\n"
                     "# counts per step of 0.05 degrees\n";
  char line[128];
  std::snprintf(line, sizeof line, "BANK 1 %zu %zu CONST 2000.00 5.00 0 0 STD\n", declared, (declared + 9) / 10);
  text += line;
  for (std::size_t i = 0; i < written; ++i) {
    std::snprintf(line, sizeof line, "%2d%6.0f", 1, std::round(points[i][1]));
    text += line;
    if (i + 1 == written) text += last_record_tail;
    if ((i + 1) % 10 == 0 || i + 1 == written) text += "\n";
  }
  return text;
}

TEST(ConsoleEndToEndShortGsas, AShortBankFitsTheReadPointsAloneAndRefinesBackToItsValues) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc", filled(silicon_pcr, truth), "si_calc.dat", "61");
  const std::vector<std::array<double, 2>> points = calculated_points(dir.run() / "si_calc.dat");
  ASSERT_EQ(points.size(), 2000u);

  struct Case {
    std::string name;
    std::size_t written;  // points written whole
    std::string tail;     // text after the last point, on its record
    std::string after;    // text after the last record
    std::string ended;    // where the reading ended
  };
  // The heading takes four lines and the BANK line one: records start at 6.
  const std::vector<Case> cases = {
      {"its last full record missing", 1990, "", "", "the file ends after line 204"},
      {"a last record of 5 of its 10 pairs", 1985, "", "", "line 204 is cut short"},
      {"a last record of 5 pairs and a trailing blank line", 1985, "", "\n", "line 204 is cut short"},
      // The record was cut inside the intensity of its sixth pair: "  1" of
      // a count written "  1234" is no point of value 1.
      {"a last record cut inside a field", 1985, " 1   1", "", "line 204 is cut short"},
  };
  dir.write("si.pcr", filled(silicon_pcr, start()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("si.gss", gsas_bank(points, c.written, c.tail) + c.after);
    Program_Result run;
    const Listing out = converged_run(dir, {"si", "si.gss"}, "si", run);
    const std::string declared = " => data file si.gss, GSAS bank 1: the BANK line declares 2000 points, only " +
                                 std::to_string(c.written) + " were read (" + c.ended + ")";
    EXPECT_TRUE(screen_has_prefix(run, declared)) << run.output;
    EXPECT_TRUE(out.has(" => The BANK line declares 2000 points; " + std::to_string(c.written) + " were read (" +
                        c.ended + ")"));

    // The profile file holds the points read and no other; the last one is
    // the last point of the file, at its count.
    const std::vector<std::array<double, 5>> profile = profile_points(dir.run() / "si.prf");
    ASSERT_EQ(profile.size(), c.written);
    EXPECT_NEAR(profile.back()[0], 20.0 + 0.05 * static_cast<double>(c.written - 1), 1.0e-3);
    EXPECT_NEAR(profile.back()[1], std::round(points[c.written - 1][1]), 0.5);
    for (const auto& p : profile) ASSERT_GT(p[1], 50.0) << "a point at " << p[0] << " that is not in the file";

    expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale");
    expect_within_three_sigma(out.final_value("Zero_pat1"), 0.02, "the zero");
    expect_within_three_sigma(out.final_value("Bck_0_pat1"), 150.0, "the background");
    expect_within_three_sigma(out.final_value("U-Cagl_ph1_pat1"), 0.010, "U");
    expect_within_three_sigma(out.final_value("W-Cagl_ph1_pat1"), 0.006, "W");
    expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.431, "a");
  }
}

// A series over four banks (px2k seq, the PRF files kept): the second cut
// short, the third damaged in its middle. Each of those two runs is marked
// with the reason the log gives, keeps no output under its data file's name
// and leaves the control file as it was, so that the fourth run starts from
// the first run's results and ends normally; both are listed without a
// Chi2, as every run that did not end normally (it gives no result).
TEST(ConsoleEndToEndShortGsas, ASeriesMarksTheRunsOnACutAndOnADamagedBank) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc", filled(silicon_pcr, truth), "si_calc.dat", "62");
  const std::vector<std::array<double, 2>> points = calculated_points(dir.run() / "si_calc.dat");
  ASSERT_EQ(points.size(), 2000u);
  Values v = start();
  v["ins"] = "12";
  dir.write("si.pcr", filled(silicon_pcr, v));
  const std::string whole = gsas_bank(points, points.size());
  Lines damaged = lines_of(whole);
  damaged.at(99) = " 1  1234 1  abcd 1  1234";  // line 100 of the file
  std::string damaged_text;
  for (const std::string& line : damaged) damaged_text += line + "\n";
  dir.write("si1.dat", whole);
  dir.write("si2.dat", gsas_bank(points, 1990));
  dir.write("si3.dat", damaged_text);
  dir.write("si4.dat", whole);
  const Program_Result run = dir.start(px2k, {"seq", "si", "si", "1", "4", "ynnnnn"});
  EXPECT_EQ(run.status, 1) << run.output;
  const Lines screen = run.lines();
  const auto line_of = [&](const std::string& name) {
    return std::find_if(screen.begin(), screen.end(), [&](const std::string& l) {
      return l.find("## Pradex processing " + name) != std::string::npos;
    });
  };
  const std::string mark = "      => The run did not end normally: ";
  const std::string cut =
      "data file si2.dat, GSAS bank 1: the BANK line declares 2000 points, only 1990 were read (the file ends after "
      "line 204)";
  for (const char* name : {"si1.dat", "si2.dat", "si3.dat", "si4.dat"}) {
    SCOPED_TRACE(name);
    const auto line = line_of(name);
    ASSERT_NE(line, screen.end()) << run.output;
    const bool failed = std::string(name) == "si2.dat" || std::string(name) == "si3.dat";
    const bool marked = line + 1 != screen.end() && (line + 1)->starts_with(mark);
    EXPECT_EQ(marked, failed) << run.output;
    EXPECT_EQ(line->ends_with(": no Chi2"), failed) << *line;
    const std::string kept = std::string(name).substr(0, 3) + ".prf";
    EXPECT_EQ(fs::exists(dir.run() / kept), !failed) << kept;
  }
  EXPECT_EQ(*(line_of("si2.dat") + 1), mark + cut);
  EXPECT_TRUE((line_of("si3.dat") + 1)->starts_with(mark + "the run stopped: data file si3.dat, line 100"))
      << *(line_of("si3.dat") + 1);
  EXPECT_EQ(screen.back(),
            " => Abnormal end: 2 of the 4 runs did not end normally (si2.dat, si3.dat)...Details in si.log file");
  // The last run started from the first run's control file: its fit is as
  // good as the first's.
  const auto chi2 = [&](const std::string& name) { return numbers_in(line_of(name)->substr(68)).at(0); };
  EXPECT_NEAR(chi2("si4.dat"), chi2("si1.dat"), 0.05 * chi2("si1.dat"));
}

// A bank of no record stops, naming the file, and writes no profile file.
TEST(ConsoleEndToEndShortGsas, ABankWithoutARecordStopsNamingTheFile) {
  const Program_Directory dir;
  dir.write("si.pcr", filled(silicon_pcr, start()));
  dir.write("si.gss", "Silicon\nBANK 1 2000 200 CONST 2000.00 5.00 0 0 STD\n\n");
  const Program_Result run = dir.start(px2k, {"si", "si.gss"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(screen_has_prefix(run, " => data file si.gss, line 3: the bank holds no data record that reads"))
      << run.output;
  EXPECT_FALSE(fs::exists(dir.run() / "si.prf"));
}

}  // namespace
