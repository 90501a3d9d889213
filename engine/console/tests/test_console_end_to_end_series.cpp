// The console engine's sequential mode on a series of two patterns of our
// own, as a temperature series is refined: silicon with a minor aluminium
// phase under the Cu K-alpha doublet, a Chebyshev background and the low
// angles excluded. The first pattern is refined from a far-off start; the
// second, whose aluminium peaks have sharpened (W from 0.15 to 0.08) and
// whose aluminium cell has grown, from the values of the first. The
// narrower peaks leave fewer points with a Bragg contribution, so the
// global chi2 over those points rises in a cycle whose shifts make the fit
// better: no cycle is said to have made the fit worse, the runs (Dum 2)
// are not stopped as diverging, and each pattern converges, as the engine
// declares it, to the values it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Values = std::map<std::string, std::string>;

// Silicon and aluminium (the shared phase texts); {job}, {ncy}, {refined},
// the background, the zero, and the scale, widths and cell of each phase
// with their codewords.
const std::string series_pcr = R"(Silicon with a minor aluminium phase, Cu Ka1 and Ka2
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   2  -5   1   0   0   2   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    22.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{background}
{c_background}
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
!-------------------------------------------------------------------------------
)" + silicon_atoms + R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale1}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale1}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u1}  {v1}   {w1}   0.000000   0.000000   0.000000   0.000000    0
     {c_u1}     {c_v1}     {c_w1}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a1}   {a1}   {a1}  90.000000  90.000000  90.000000
   {c_a1}   {c_a1}   {c_a1}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
)" + aluminium_atoms + R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale2}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale2}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.080000  -0.030000   {w2}   0.000000   0.000000   0.000000   0.000000    0
     0.000     0.000     {c_w2}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a2}   {a2}   {a2}  90.000000  90.000000  90.000000
   {c_a2}   {c_a2}   {c_a2}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// The values both patterns are made from; each pattern sets its own
// aluminium width and cells.
const Values made_from = {{"job", "2"},
                          {"ncy", " 1"},
                          {"refined", " 0"},
                          {"background", "  1500.000    400.000   -250.000      0.000      0.000      0.000"},
                          {"c_background", "      0.00       0.00       0.00       0.00       0.00       0.00"},
                          {"zero", "0.02000"},
                          {"c_zero", "  0.0"},
                          {"scale1", "0.0500"},
                          {"c_scale1", " 0.000"},
                          {"u1", "0.010000"},
                          {"v1", "-0.008000"},
                          {"w1", "0.006000"},
                          {"c_u1", " 0.000"},
                          {"c_v1", " 0.000"},
                          {"c_w1", " 0.000"},
                          {"c_a1", "  0.00000"},
                          {"scale2", "0.0060"},
                          {"c_scale2", " 0.000"},
                          {"c_w2", "0.000"},
                          {"c_a2", "  0.00000"}};

// The start of the series: every refined value off, the aluminium width
// twice that of the first pattern.
const Values far_off_start = {{"job", "0"},
                              {"ncy", "40"},
                              {"refined", "12"},
                              {"background", "  1200.000      0.000      0.000      0.000      0.000      0.000"},
                              {"c_background", "     21.00      31.00      41.00       0.00       0.00       0.00"},
                              {"zero", "0.00000"},
                              {"c_zero", " 11.0"},
                              {"scale1", "0.0400"},
                              {"c_scale1", "51.000"},
                              {"u1", "0.012000"},
                              {"v1", "-0.009000"},
                              {"w1", "0.007000"},
                              {"c_u1", "61.000"},
                              {"c_v1", "71.000"},
                              {"c_w1", "81.000"},
                              {"a1", "5.427000"},
                              {"c_a1", "91.00000"},
                              {"scale2", "0.0100"},
                              {"c_scale2", "101.00"},
                              {"w2", "0.300000"},
                              {"c_w2", "111.00"},
                              {"a2", "4.046000"},
                              {"c_a2", "121.0000"}};

Values with(Values values, const Values& more) {
  for (const auto& [key, value] : more) values[key] = value;
  return values;
}

// What each pattern is made from: the aluminium width and the cells.
struct Pattern {
  std::string code, seed, w2, a1, a2;
};
const Pattern series[] = {{"mix1", "43", "0.150000", "5.431000", "4.049500"},
                          {"mix2", "44", "0.080000", "5.431000", "4.050000"}};

// The refined values of each pattern from the series file (name, value,
// standard deviation lines after the NEW_REFINEMENT line of its data code).
std::map<std::string, Refined> refined_values(const Lines& seq, const std::string& code) {
  static const std::regex value_line(R"(^\s*\d+(\S+)\s+(\S+)\s+(\S+)\s*$)");
  std::map<std::string, Refined> values;
  bool in_block = false;
  for (const std::string& line : seq) {
    if (starts_with(line, "NEW_REFINEMENT")) {
      std::istringstream words(line);
      std::string key, name;
      words >> key >> name;
      in_block = name == code;
    }
    std::smatch m;
    if (in_block && std::regex_match(line, m, value_line))
      values[m[1].str()] = {std::stod(m[2].str()), std::stod(m[3].str())};
  }
  return values;
}

// The first number after `marker` on each line that holds it.
std::vector<double> values_after(const Lines& lines, const std::string& prefix, const std::string& marker) {
  std::vector<double> values;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(marker);
    if (!starts_with(line, prefix) || at == std::string::npos) continue;
    const std::vector<double> v = numbers_in(line.substr(at + marker.size()));
    if (!v.empty()) values.push_back(v[0]);
  }
  return values;
}

TEST(ConsoleSeries, AMinorPhaseThatSharpensConvergesWithoutAFitSaidToGetWorse) {
  const Program_Directory dir;
  for (const Pattern& p : series) {
    const Values truth = with(made_from, {{"w2", p.w2}, {"a1", p.a1}, {"a2", p.a2}});
    calculate_pattern(dir, "calc", filled(series_pcr, truth), p.code + ".dat", p.seed);
  }
  dir.write("mix.pcr", filled(series_pcr, far_off_start));
  const Program_Result run = dir.start(px2k, {"seq", "mix", "mix", "1", "2", "nnnnnn"});
  ASSERT_EQ(run.status, 0) << run.output;

  // The screen of each run of the series, from the reading of its data.
  const Lines log = lines_of(file_text(dir.run() / "mix.log"));
  std::vector<Lines> runs;
  for (const std::string& line : log) {
    if (starts_with(line, " => Reading intensity file of pattern")) runs.emplace_back();
    if (!runs.empty()) runs.back().push_back(line);
  }
  ASSERT_EQ(runs.size(), 2u) << file_text(dir.run() / "mix.log");

  const Lines seq = lines_of(file_text(dir.run() / "mix.seq"));
  for (std::size_t n = 0; n < 2; ++n) {
    const Pattern& p = series[n];
    SCOPED_TRACE(p.code);
    const Lines& screen = runs[n];
    const auto has = [&](const std::string& prefix) {
      return std::any_of(screen.begin(), screen.end(), [&](const std::string& l) { return starts_with(l, prefix); });
    };
    EXPECT_FALSE(has(" => WARNING: the global Chi2 of all non-excluded points rose from "));
    EXPECT_FALSE(has(" =>  Conv. not yet reached -> global Chi2 of all non-excluded points "));
    EXPECT_FALSE(has(" => STOP at cycle"));
    EXPECT_TRUE(has(" => Convergence reached at this CYCLE !!!!: CYCLE No."));
    EXPECT_TRUE(has(" =>  Normal end, final calculations and writing..."));

    // The chi2 of all points, which the cycles minimise, never rises (as
    // the screen writes it, to three digits).
    const std::vector<double> fit = values_after(screen, " => R-Factors:", "Chi2:");
    ASSERT_GE(fit.size(), 2u);
    for (std::size_t c = 1; c < fit.size(); ++c) EXPECT_LE(fit[c], fit[c - 1]) << "cycle " << c + 1;
    // In the second pattern the global chi2 of the Bragg points rises all
    // the same, as the aluminium peaks sharpen.
    const std::vector<double> bragg = values_after(screen, " => Global user-weigthed Chi2 (Bragg contrib.):", ":");
    ASSERT_GE(bragg.size(), 2u);
    bool rose = false;
    for (std::size_t c = 1; c < bragg.size(); ++c) rose = rose || bragg[c] > 1.01 * bragg[c - 1];
    if (n == 1) {
      EXPECT_TRUE(rose) << "the global chi2 of the Bragg points never rose: the case does not test the rule";
    }

    const std::map<std::string, Refined> values = refined_values(seq, p.code);
    const std::map<std::string, double> truth = {{"Zero_pat1", 0.02},
                                                 {"Bck_0_pat1", 1500.0},
                                                 {"Bck_1_pat1", 400.0},
                                                 {"Bck_2_pat1", -250.0},
                                                 {"Scale_ph1_pat1", 0.05},
                                                 {"U-Cagl_ph1_pat1", 0.010},
                                                 {"V-Cagl_ph1_pat1", -0.008},
                                                 {"W-Cagl_ph1_pat1", 0.006},
                                                 {"Cell_A_ph1_pat1", std::stod(p.a1)},
                                                 {"Scale_ph2_pat1", 0.006},
                                                 {"W-Cagl_ph2_pat1", std::stod(p.w2)},
                                                 {"Cell_A_ph2_pat1", std::stod(p.a2)}};
    for (const auto& [name, value] : truth) {
      const auto it = values.find(name);
      expect_within_three_sigma(it == values.end() ? std::nullopt : std::optional<Refined>(it->second), value, name);
    }
  }
}

}  // namespace
