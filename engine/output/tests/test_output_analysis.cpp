// The analysis of the refinement on a small pattern of our own: the order of
// its blocks, the keyed records, the four regions, the effective numbers of
// reflections, the expected Rp against the exact mean absolute deviation of
// Poisson counts, the advice table and the guards for empty or degenerate
// cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// The one pattern that the tests load and analyse, as a one-based index into the engine's tables.
constexpr int p = 1;
// Serves both as a limit in Dimension_Limits and as the multiplier that packs two reflection
// numbers into KR, so load must use the same value in both places.
constexpr int max_reflx = 50;

// The defaults put all ten reflections inside the pattern, which runs from 10 to 10 + 0.025 x 404
// = 20.1. The pair at 13.0 and 13.02 lies closer than one width and so overlaps. Positions inside
// the pattern are to be given in rising order, because KR keeps just the first and last reflection
// of a point.
struct Fixture_Options {
  // 405 is 4 x 101 + 1, so a split into four regions leaves one point over, which the regions test
  // relies on.
  int npts = 405;
  std::vector<float> positions = {12.0f, 13.0f, 13.02f, 14.5f, 15.0f, 16.0f, 17.25f, 18.0f, 19.0f, 19.6f};
  float fwhm = 0.1f;
  float counts = 100.0f;
};

// One phase, 2theta from 10 by 0.025, every observation `counts` with its
// variance, YC one below it (so every residual is 1), the reflections of
// phase 1 at the given positions, KR listing the reflections within two
// widths of each point.
void load(const Fixture_Options& o = {}) {
  // The limits come before the allocation because they size the arrays. Reset_Engine_Data comes
  // before the assignments below, which it would otherwise wipe out. Tests that change a flag, a
  // statistic or the seed must therefore do so after load.
  Dimension_Limits = {1, 600, max_reflx, 20, 8};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Run_Flags.Rpa = 1;
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Job = 0;
  s.Thmin = 10.0f;
  s.Step = 0.025f;
  s.Thmax = 10.0f + 0.025f * (o.npts - 1);
  s.Lambda = {1.5406f, 1.5406f};
  s.Bkg_Refined = true;
  at1(Measured_Patterns, p).NPTS = o.npts;
  at1(Measured_Patterns, p).Constant_Step = 1;
  Phase_Pattern(1, p).Contribution = 1;
  Phase_Pattern(1, p).Irf = 0;
  Profile_Parameters.Phase_Volume_Terms(1, 1, p) = 160.0f;
  at1(Phase_Symmetry, 1).Nsym = 4;
  const int n = static_cast<int>(o.positions.size());
  Phase_Reflection_Count(1, p) = n;
  for (int r = 1; r <= n; ++r) {
    // Each reflection gets the indices (r, 0, 0), so no two of them share the same indices.
    Reflection_Arrays.IREFS(r, p) = *Pack_Reflection_Code(1, 1, {r, 0, 0});
    Reflection_Arrays.REFS(r, 1, p) = o.fwhm;
    Reflection_Arrays.REFS(r, 2, p) = o.positions[static_cast<std::size_t>(r - 1)];
    // The d-spacing by Bragg's law, lambda / (2 sin theta): the position is 2theta in degrees, so
    // it is halved and divided by 57.29578 to give radians. A position of 12.0 gives 1.5406 / (2
    // sin 6°), about 7.37.
    Reflection_Arrays.REFS(r, 4, p) = 1.5406f / (2.0f * std::sin(o.positions[static_cast<std::size_t>(r - 1)] / 2.0f / 57.29578f));
  }
  double sum = 0.0;
  for (int i = 1; i <= o.npts; ++i) {
    const float x = s.Thmin + s.Step * (i - 1);
    Pattern_Points.TXV(i, p) = x;
    Pattern_Points.Y(i, p) = o.counts;
    Pattern_Points.VAR(i, p) = o.counts;
    Pattern_Points.YC(i, p) = o.counts - 1.0f;
    // Reflections count from 1, so 0 can mean that none has been found yet.
    int first = 0, last = 0;
    for (int r = 1; r <= n; ++r)
      if (std::fabs(x - o.positions[static_cast<std::size_t>(r - 1)]) <= 2 * o.fwhm) {
        if (first == 0) first = r;
        last = r;
      }
    // Packs the pair as first + 50 x last, and 0 when no reflection reaches the point. At x = 13.0
    // with the default width, reflections 2 and 3 are in reach, which gives 2 + 50 x 3 = 152. The
    // cast widens the product before it is formed.
    Pattern_Points.KR(i, p) = first == 0 ? 0 : first + static_cast<std::int64_t>(max_reflx) * last;
    sum += o.counts;
  }
  // The statistics are put in by hand, as no refinement cycle runs here. With the default options
  // the sums are 405 x 100 = 40500 and half of that. Chi2_B is the value that the advice and
  // degenerate cases replace.
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  S.Sum_Yobs = static_cast<float>(sum);
  S.Sum_Ynet = static_cast<float>(sum / 2);
  S.Rp = 1.0f;
  S.Rp_Conv = 2.0f;
  S.Chi2_B = 2.5f;
  S.N_B = 300;
  S.Residual_B = 600.0f;
  S.Scor = 1.75f;
  // A fixed seed makes the simulated noise, and with it the expected Rp, the same after every
  // load.
  Simulation_Seed = {20261220, 7};
}

// What one analysis leaves behind: the lines of the two units, and the intensity sums as the call
// left them, which by then hold the fractions of the phases.
struct Output {
  std::vector<std::string> summary, rpa;
  std::array<float, Max_Phases> fractions{};
};

// Runs the analysis on whatever load and the test have set up. Only phase 1 gets a chi-square and
// R-factors. The entries of the other phases stay 0, apart from the intensity sum of phase 2,
// which a test may give.
Output analyse(int n_refined = 0, float r_bragg = 4.0f, float sum_iobs = 500.0f, float second_iobs = 0.0f) {
  std::array<float, Max_Phases> chi2{}, rb{}, rf{}, iobs{};
  chi2[0] = 30.0f;
  rb[0] = r_bragg;
  rf[0] = r_bragg / 2;
  iobs[0] = sum_iobs;
  iobs[1] = second_iobs;
  // The redirects live until the function returns, so both units are captured throughout the call
  // and their text is taken before they end.
  fio::Unit_Redirect summary(8), rpa(rpa_unit);
  Analyse_Refinement(p, Run_Flags.Nph, n_refined, chi2, rb, rf, iobs);
  return {text_lines(summary.output()), text_lines(rpa.output()), iobs};
}

// The position of the first line from `from` on that begins with `prefix`.
std::size_t find_line(const std::vector<std::string>& lines, const std::string& prefix, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k].starts_with(prefix)) return k;
  // The number of lines stands for no match, which is what has_prefix tests for.
  return lines.size();
}

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return find_line(lines, prefix) < lines.size();
}

TEST(AnalyseRefinement, BlocksComeInTheirOrder) {
  Engine_Test_State state;
  load();
  const Output out = analyse();
  const std::vector<std::string>& s = out.summary;
  ASSERT_GE(s.size(), 6u);
  EXPECT_EQ(s[0], "");
  EXPECT_EQ(s[1], "");
  EXPECT_EQ(s[2], "       ----------------------------------------------------");
  EXPECT_EQ(s[3], "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN #  1   -");
  EXPECT_EQ(s[4], "       ----------------------------------------------------");
  // Each search starts one line after the previous match, so a block that is present but comes too
  // early fails the test just as a missing one does.
  std::size_t at = 0;
  for (const char* prefix : {" => GLOBAL INDICATORS:", "    The first and last reflections appears at:",
                             "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", "    The average FWHM is: ",
                             " => Sum(Yiobs-Yical): ", "  Expected Rp (background uncorrected): ",
                             " => Total number of \"independent\" reflections: ",
                             " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                             " => PHASE DEPENDENT INDICATORS:", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)",
                             " => ANALYSIS OF STANDARD DEVIATIONS", " -> SCOR = ", " => ANALYSIS OF CORRELATED PARAMETERS ",
                             "  -> The number of correlated parameters is :"}) {
    const std::size_t next = find_line(s, prefix, at);
    ASSERT_LT(next, s.size()) << prefix;
    at = next + 1;
  }
  std::vector<std::string> keys;
  // The key of a record fills its first five columns, blanks included. Comparing the whole list
  // also catches an extra or repeated record.
  for (const std::string& line : out.rpa) keys.push_back(line.substr(0, 5));
  EXPECT_EQ(keys, (std::vector<std::string>{"EXRP ", "REFL ", "REFP ", "SOLV ", "SCOR ", "SCOR1"}));
  // The sum of 500 passed in for the only phase comes back as its share of the total, 500 / 500 =
  // 1.
  EXPECT_FLOAT_EQ(out.fractions[0], 1.0f);
  EXPECT_EQ(s[find_line(s, "    The average FWHM is: ")], "    The average FWHM is:   0.1000  Fwhm(av)/step =   4.0000");
}

TEST(AnalyseRefinement, RegionsSplitThePointsByFourWithTheRestInTheLast) {
  Engine_Test_State state;
  load();
  const Output out = analyse();
  const std::size_t k = find_line(out.summary, " => Sum(Yiobs-Yical): ");
  ASSERT_LT(k + 1, out.summary.size());
  // Every residual is 1, so each sum equals the number of points in its region: 405 / 4 gives 101,
  // and the last region takes 101 + 1 = 102.
  EXPECT_EQ(out.summary[k], " => Sum(Yiobs-Yical):      101.00     101.00     101.00     102.00 <- Four regions");
  EXPECT_EQ(out.summary[k + 1], "            Total ->       405.00");
}

TEST(AnalyseRefinement, EffectiveNumbersGrowAsTheWindowNarrows) {
  Engine_Test_State state;
  // The widths run from peaks that are mostly apart to 1.2, which is wider than seven of the nine
  // gaps between the positions, so the order of the three numbers is tested with little and with
  // heavy overlap.
  for (const float fwhm : {0.05f, 0.4f, 1.2f}) {
    Fixture_Options o;
    o.fwhm = fwhm;
    load(o);
    const Output out = analyse();
    ASSERT_GE(out.rpa.size(), 2u);
    int n = 0;
    std::vector<float> e(3);
    // The format skips the five columns of the key, then reads the count of reflections and the
    // three effective numbers, which must not fall from one to the next nor exceed the count. The
    // 1e-4 leaves room for equal values.
    ASSERT_EQ(fio::read_formatted(out.rpa[1], "(5X,I5,3F8.2)", n, e), 0);
    EXPECT_EQ(n, 10);
    EXPECT_LE(e[0], e[1] + 1e-4f) << fwhm;
    EXPECT_LE(e[1], e[2] + 1e-4f) << fwhm;
    EXPECT_LE(e[2], n + 1e-4f) << fwhm;
    EXPECT_GE(e[0], 1.0f);
  }
}

// E|k - mu| of a Poisson count k of mean mu, summed over its distribution.
double mean_absolute_deviation(double mu) {
  double sum = 0.0;
  // The terms are formed from logarithms, with lgamma(k + 1) as log k!, because k! itself
  // overflows a double beyond k = 170 and a mean of 64 takes k up to 689. The mean must be
  // positive for its logarithm. What lies beyond the upper bound is negligible.
  for (int k = 0; k < 10 * static_cast<int>(mu) + 50; ++k)
    sum += std::fabs(k - mu) * std::exp(k * std::log(mu) - mu - std::lgamma(k + 1.0));
  return sum;
}

TEST(AnalyseRefinement, ExpectedRpHasTheMeanOfPoissonDeviations) {
  Engine_Test_State state;
  for (const float counts : {9.0f, 64.0f}) {
    Fixture_Options o;
    o.counts = counts;
    o.npts = 200;
    double total = 0.0;
    const int seeds = 40;
    for (int seed = 1; seed <= seeds; ++seed) {
      load(o);
      // Set after load, which puts its own fixed seed in place. Both numbers change with each
      // pass, so the 40 analyses draw different noise.
      Simulation_Seed = {seed * 7919, seed};
      const Output out = analyse();
      float rp = 0, ratio = 0;
      ASSERT_EQ(fio::read_formatted(out.rpa[0], "(5X,2F8.3)", rp, ratio), 0);
      total += rp;
    }
    // 100 S / sum(y) with S a sum over the points of |y - k|: its mean is
    // 100 E|k - mu| / mu, and the mean of 40 x 200 points is within 3%.
    const double expected = 100.0 * mean_absolute_deviation(counts) / counts;
    // For a mean of 9 the mean deviation is about 2.37, so the expected Rp is near 26.3; for 64 it
    // is about 6.37, which gives near 10.0.
    EXPECT_NEAR(total / seeds, expected, 0.03 * expected) << counts;
  }
}

TEST(AnalyseRefinement, TheSameSeedGivesTheSameExpectedRp) {
  Engine_Test_State state;
  load();
  const Output first = analyse();
  // Loading again restores the counts and the seed, so the second analysis starts from the same
  // state as the first.
  load();
  const Output second = analyse();
  EXPECT_EQ(first.rpa[0], second.rpa[0]);
}

// Without a seed of a caller (a run's), the noise is drawn from the
// pattern's own counts: two analyses of one pattern give the same expected
// Rp, however far apart in time, and a pattern of other counts its own.
TEST(AnalyseRefinement, WithoutASeedTheExpectedRpIsThatOfThePatternsOwnCounts) {
  Engine_Test_State state;
  std::vector<std::string> firsts;
  for (const float counts : {9.0f, 9.0f, 64.0f}) {
    Fixture_Options o;
    o.counts = counts;
    o.npts = 200;
    load(o);
    // A pair of zeros stands for no seed given, and it has to follow load, which sets one.
    Simulation_Seed = {0, 0};
    firsts.push_back(analyse().rpa[0]);
  }
  EXPECT_EQ(firsts[0], firsts[1]);
  EXPECT_NE(firsts[0], firsts[2]);
  // The analysis must leave the zeros as they were. A seed left behind would count as a caller's
  // in the next analysis.
  EXPECT_EQ(Simulation_Seed, (std::array<int, 2>{0, 0}));
}

TEST(AnalyseRefinement, RpaOfZeroWritesNothingToTheKeyedFile) {
  Engine_Test_State state;
  load();
  // load sets this flag to 1, so it is cleared afterwards. The keyed unit is still redirected in
  // analyse, so its emptiness comes from the flag and not from a closed unit.
  Run_Flags.Rpa = 0;
  const Output out = analyse();
  EXPECT_TRUE(out.rpa.empty());
  EXPECT_FALSE(out.summary.empty());
}

// The verdict lines of the analysis, those of the advice that may close it.
std::vector<std::string> advice(const std::vector<std::string>& s) {
  // Skips the line found and the one after it. When the line is missing, k is already the number
  // of lines, and the bound keeps the start at the end, so the result is empty.
  const std::size_t k = find_line(s, "  -> The number of correlated parameters is :");
  return {s.begin() + static_cast<std::ptrdiff_t>(std::min(k + 2, s.size())), s.end()};
}

TEST(AnalyseRefinement, AdviceFollowsChiSquareAndRBragg) {
  Engine_Test_State state;
  // The rows vary both values: at a chi-square of 12, an R-Bragg of 6 points to the profile while
  // 9 points to the model, and at an R-Bragg of 10 the text changes between chi-squares of 4 and
  // 2. The lines are compared whole, trailing blanks included.
  struct Case {
    float chi2, r_bragg;
    std::vector<std::string> lines;
  } cases[] = {
      {2.5f, 4.0f, {" => Your refinement seems to be very good!"}},
      {4.0f, 4.0f, {" => Your refinement seems to be rather good!"}},
      {0.8f, 4.0f,
       {" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
        "  of the data are not correct and/or you are using an excessive", "  number of parameters"}},
      {12.0f, 6.0f,
       {" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
        "  the residuals are dominated by systematic errors in profile.", "  Try to improve the peak shape model!"}},
      {12.0f, 9.0f,
       {" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH", "  the model should be improved  "}},
      {4.0f, 10.0f,
       {" => Your Chi-square is NOT HIGH but the model could be improved", "    if the statistic is good enough!"}},
      {2.0f, 10.0f,
       {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
        "    a bad structural model and/or a rather poor statistic"}},
      {4.0f, 6.0f, {" => Your refinement could still be improved!"}},
  };
  for (const Case& c : cases) {
    load();
    at1(Pattern_Statistics, p).Chi2_B = c.chi2;
    const Output out = analyse(0, c.r_bragg);
    // After a TOO LOW or TOO HIGH warning no verdict line follows.
    EXPECT_EQ(advice(out.summary), c.lines) << c.chi2 << " " << c.r_bragg;
  }
}

TEST(AnalyseRefinement, PreferredOrientationIsQuestionedOnNeutronDataOnly) {
  Engine_Test_State state;
  for (const int job : {1, 0}) {
    load();
    Pattern_Slot(p).Job = job;
    // Gives one profile parameter of phase 1 the refined number 1, matching the count of one
    // passed to analyse. The question depends on Job, but the count of intensity-affecting
    // parameters must be 1 for both.
    Profile_Parameters.Profile_Number(1, 12, p) = 1;
    const Output out = analyse(1);
    EXPECT_EQ(has_prefix(out.summary, "  Are you really dealing with a preferred orientation problem?"), job == 1);
    const std::size_t k = find_line(out.summary, "    Number of intensity-affecting refined parameters: ");
    ASSERT_LT(k, out.summary.size());
    EXPECT_EQ(out.summary[k], "    Number of intensity-affecting refined parameters:      1");
  }
}

TEST(AnalyseRefinement, AParameterSharedByKindsEndsInTheCheckVerdict) {
  Engine_Test_State state;
  load();
  Run_Flags.Nph = 1;
  at1(Phase_Flags, 1).Nat = 1;
  // Number 2 is shared by parameters of two kinds, while number 1 below has a single use. Only the
  // shared one may be reported, and the two numbers make up the count of 2 given to analyse.
  Profile_Parameters.Profile_Number(1, 1, p) = 2;  // the scale
  Atom_Parameters.Atom_Number(1, 1) = 2;           // x of the atom, the same number
  Global_Parameters.Global_Number(1, p) = 1;
  const Output out = analyse(2);
  EXPECT_TRUE(has_prefix(out.summary, "  -> The parameter:    2 appears   2 times"));
  EXPECT_TRUE(has_prefix(out.summary, " => WARNING!!!  Parameter:    2 -> correlation of distinct kind"));
  EXPECT_EQ(out.summary.back(), " => Please, check carefully what are you doing!");
  EXPECT_FALSE(has_prefix(out.summary, "  -> The parameter:    1"));
}

TEST(AnalyseRefinement, DegenerateCasesPrintNeitherInfinityNorGarbage) {
  Engine_Test_State state;
  // No counted reflection, and a reduced chi-square of 0.
  Fixture_Options o;
  // With no positions, the reflection count and every KR are 0, so averages over reflections have
  // nothing to divide by.
  o.positions.clear();
  load(o);
  at1(Pattern_Statistics, p).Chi2_B = 0.0f;
  const Output out = analyse();
  for (const std::string& line : out.summary) {
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
    EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  }
  EXPECT_EQ(out.summary[find_line(out.summary, "    2theta(degrees)")],
            "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) =>           none          none");
  // Asterisks are Fortran's way of filling a field whose value cannot be shown in it.
  EXPECT_TRUE(has_prefix(out.summary, "    SCOR(p=1,1/2,1/4) = ********"));
}

TEST(AnalyseRefinement, AReflectionOutsideThePatternIsCountedSafely) {
  Engine_Test_State state;
  Fixture_Options o;
  // The pattern covers 10 to 20.1, so no point lists the reflections at 40 and -5 in its KR. All
  // three must still appear in the count of the REFL record.
  o.positions = {12.0f, 40.0f, -5.0f};
  load(o);
  const Output out = analyse();
  int n = 0;
  std::vector<float> e(3);
  ASSERT_EQ(fio::read_formatted(out.rpa[1], "(5X,I5,3F8.2)", n, e), 0);
  EXPECT_EQ(n, 3);
}

TEST(AnalyseRefinement, APhaseOfIntegratedIntensitiesStaysOutOfTheFractionsAndTables) {
  Engine_Test_State state;
  load();
  Run_Flags.Nph = 2;
  // Phase 2 contributes to the pattern just as phase 1 does, so it is Irf that sets it apart.
  Phase_Pattern(2, p).Contribution = 1;
  Phase_Pattern(2, p).Irf = 4;
  const Output out = analyse(0, 4.0f, 500.0f, 0.3f);
  // Were phase 2 part of the total, phase 1 would get 500 / 500.3, about 0.9994. Its own entry
  // must come back as the 0.3 passed in, not as a share.
  EXPECT_FLOAT_EQ(out.fractions[0], 1.0f);
  EXPECT_FLOAT_EQ(out.fractions[1], 0.3f);
  EXPECT_EQ(out.summary[find_line(out.summary, "  Weighted Average Bragg R-factor: ")], "  Weighted Average Bragg R-factor:     4.00");
  std::vector<std::string> keys;
  for (const std::string& line : out.rpa) keys.push_back(line.substr(0, 5));
  EXPECT_EQ(keys.back(), "SCOR1");
  EXPECT_FALSE(has_prefix(out.summary, "       2  "));
  EXPECT_FALSE(has_prefix(out.summary, "    Phase:  2"));
}

}  // namespace
