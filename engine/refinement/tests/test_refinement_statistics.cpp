// The fit statistics of a pattern against a computation of our own over a
// small fixture (excluded points, points without reflections, a zero
// observation and a zero calculation), the expected values for given counts,
// Scor for runs of residuals, and the zero-denominator rule; the sums over a
// long pattern the same, bit for bit, at every number of threads.
#include <gtest/gtest.h>

#include <algorithm>  // find, max
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// The pattern that every test fills and reads. It indexes from 1, as at1 and the engine arrays do,
// so results come from at1(Pattern_Statistics, p).
constexpr int p = 1;

// One measured point: observed count y with variance var, and a calculated value split into peak
// part yc and background bk. The value compared with y is yc + bk, so the first fixture point
// gives 120 - (100 + 15) = 5. var must be above 0, since the weight is 1 / var; the point observed
// as 0 therefore has variance 1.
struct Point {
  float y, var, yc, bk;
  bool bragg;
};

// Points at x = 1, 2, ...; the excluded region [4.6, 6.4] covers points 5
// and 6 (index trunc(x - 1 + 1.5)).
const std::vector<Point> fixture = {
    {120, 120, 100, 15, true}, {90, 90, 70, 15, true},  {40, 40, 20, 14, false}, {0, 1, 5, 14, false},
    {300, 300, 10, 14, true},  {310, 310, 5, 14, true}, {55, 55, 36, 14, true},  {16, 16, 0, 14, false},
    {20, 20, 0, 0, false},     {80, 80, 70, 13, true},
};

// Builds the engine state from nothing around one constant-step pattern. Because it replaces the
// whole of Dimension_Limits and resets the engine data, anything a test sets itself (NPATT, NCY,
// further excluded regions) has to be set after this call. An empty list is allowed and gives NPTS
// = 0.
void load(const std::vector<Point>& points, int region_count = 1) {
  Dimension_Limits = {2, std::max(1100, static_cast<int>(points.size())), 10, 10, 4};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Thmin = 1.0f;
  s.Step = 1.0f;
  s.Nba = 0;
  s.Nba_Sign = 1;
  // The bounds of region 1 are written below in any case; a count of 0 is what keeps points 5 and
  // 6 in the sums for tests that want every point.
  s.Nex = region_count;
  Background_Points.Excluded_Low(1, p) = 4.6f;
  Background_Points.Excluded_High(1, p) = 6.4f;
  at1(Measured_Patterns, p).NPTS = static_cast<int>(points.size());
  at1(Measured_Patterns, p).Constant_Step = 1;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    const Point& q = points[k];
    Pattern_Points.TXV(i, p) = static_cast<float>(i);
    Pattern_Points.Y(i, p) = q.y;
    Pattern_Points.VAR(i, p) = q.var;
    Pattern_Points.YC(i, p) = q.yc;
    Pattern_Points.BK(i, p) = q.bk;
    // Points without reflections get two different KR values, 0 at even and 10 at odd positions,
    // so both must count as non-Bragg; a Bragg point gets 21.
    Pattern_Points.KR(i, p) = q.bragg ? 1 + 10 * 2 : (i % 2 == 0 ? 0 : 10);
  }
}

// The sums of our own, straight from the definitions.
struct Expected {
  // Raw sums in double. The caller adds what the engine's record includes: the factor 2 on dev,
  // the division of inv by 6, the division of dw by res, and the ratios of the R-factors.
  // expected_sums adds to what is already here, so each sum needs a fresh object.
  double ydif = 0, res = 0, ycal = 0, yobs = 0, wy2 = 0, ynet = 0, wynet2 = 0, inv = 0, dev = 0, dw = 0;
};
// `excluded`: whether the point at 0-based k is excluded (by default the
// fixture's region).
void expected_sums(const std::vector<Point>& pts, bool bragg_only, Expected& e,
                   const std::function<bool(std::size_t)>& excluded = [](std::size_t k) { return k == 4 || k == 5; }) {
  double r_prev = 0;
  bool first = true;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    if (excluded(k)) continue;
    const Point& q = pts[k];
    const double yc = q.yc + q.bk, D = q.y - yc, w = 1.0 / q.var, r = D / std::sqrt(q.var), yn = q.y - q.bk;
    // The Durbin-Watson step runs from the previous non-excluded point, so it bridges a gap: in
    // the fixture point 7 steps from point 4. The first point has no predecessor and adds 0.
    const double step = first ? 0.0 : (r - r_prev) * (r - r_prev);
    r_prev = r;
    first = false;
    // This test must follow the update of r_prev. A Bragg point then steps from its real neighbour
    // even when that one bears no reflections: point 10 steps from point 9, (-0.335 - 4.472)^2 =
    // 23.1, and not from point 7.
    if (bragg_only && !q.bragg) continue;
    e.ydif += std::fabs(D);
    e.res += w * D * D;
    e.ycal += yc;
    e.yobs += q.y;
    e.wy2 += w * q.y * q.y;
    e.ynet += yn;
    e.wynet2 += w * yn * yn;
    // Point 9 has yc + bk = 0 and would divide by zero, so it adds nothing here while still
    // counting in the other sums.
    if (yc != 0) e.inv += 1 / yc;
    // A term with a zero observation or zero calculation is dropped whole, its -D included. In the
    // fixture that removes points 4 and 9 from the deviance.
    if (std::fabs(yc) > 1e-10 && std::fabs(q.y) > 1e-10) e.dev += q.y * std::log(std::fabs(q.y / yc)) - D;
    e.dw += step;
  }
}

// A new object is built for each test, so engine state and scratch directory are not shared
// between tests. dir is declared last and is therefore destroyed before state.
class Statistics : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(Statistics, SumsAndFactorsOfAllAndOfBraggPoints) {
  load(fixture);
  Refinement_Control.NCY = 5;
  Correlated_Residuals_Scor(p, 1, 0);
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  Expected a, b;
  expected_sums(fixture, false, a);
  expected_sums(fixture, true, b);
  struct Case {
    const char* name;
    float got;
    double want;
  };
  // Worked by hand, the eight counted points give Sum_Ydif 65 and Sum_Yobs 421, so Rp = 15.44;
  // over the net sum 322 Rp_Conv is 20.19. The excluded points 5 and 6 miss by 276 and 291, so
  // letting either one in would show at once.
  const std::vector<Case> cases = {
      {"Sum_Ydif", S.Sum_Ydif, a.ydif},
      {"Residual", S.Residual, a.res},
      {"Sum_Ycal", S.Sum_Ycal, a.ycal},
      {"Sum_Yobs", S.Sum_Yobs, a.yobs},
      {"Sum_wYobs2", S.Sum_wYobs2, a.wy2},
      {"Sum_Ynet", S.Sum_Ynet, a.ynet},
      {"Sum_wYnet2", S.Sum_wYnet2, a.wynet2},
      {"Inv_Ycal", S.Inv_Ycal, a.inv / 6},
      {"Deviance", S.Deviance, 2 * a.dev},
      {"DW", S.DW, a.dw / a.res},
      {"Rp", S.Rp, 100 * a.ydif / a.yobs},
      {"Rp_Conv", S.Rp_Conv, 100 * a.ydif / a.ynet},
      {"Rwp", S.Rwp, 100 * std::sqrt(a.res / a.wy2)},
      {"Rwp_Conv", S.Rwp_Conv, 100 * std::sqrt(a.res / a.wynet2)},
      {"Sum_Ydif_B", S.Sum_Ydif_B, b.ydif},
      {"Residual_B", S.Residual_B, b.res},
      {"Sum_Yobs_B", S.Sum_Yobs_B, b.yobs},
      {"Sum_wYnet2_B", S.Sum_wYnet2_B, b.wynet2},
      {"Inv_Ycal_B", S.Inv_Ycal_B, b.inv / 6},
      {"Deviance_B", S.Deviance_B, 2 * b.dev},
      {"DW_B", S.DW_B, b.dw / b.res},
      {"Rp_B", S.Rp_B, 100 * b.ydif / b.yobs},
      {"Rwp_B", S.Rwp_B, 100 * std::sqrt(b.res / b.wy2)},
      {"Rwp_Conv_B", S.Rwp_Conv_B, 100 * std::sqrt(b.res / b.wynet2)},
  };
  // The engine's results are floats and the expected values doubles, hence a relative tolerance;
  // the small absolute part keeps the check usable for a value near 0.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4 * std::fabs(c.want) + 1e-6) << c.name;
  EXPECT_EQ(S.Scor, 0.0f);  // not the last cycle

  // With every point bearing reflections the Bragg values are the all-point
  // values.
  std::vector<Point> all_bragg = fixture;
  for (Point& q : all_bragg) q.bragg = true;
  load(all_bragg);
  // S is a reference to the pattern's record, so the comparisons below read the results of this
  // second calculation.
  Correlated_Residuals_Scor(p, 1, 0);
  EXPECT_FLOAT_EQ(S.Residual_B, S.Residual);
  EXPECT_FLOAT_EQ(S.Rwp_B, S.Rwp);
  EXPECT_FLOAT_EQ(S.DW_B, S.DW);
  EXPECT_FLOAT_EQ(S.Deviance_B, S.Deviance);
}

TEST_F(Statistics, ExpectedValuesFromTheCounts) {
  load(fixture);
  // Has to come after load, which overwrites Dimension_Limits as a whole.
  Dimension_Limits.NPATT = 2;
  Run_Flags.Refined_Parameter_Count = 7;  // q = 7 div 2 = 3
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  S.N = 1000;
  S.N_B = 2;
  S.Sum_wYobs2 = 4000.0f;
  S.Sum_wYobs2_B = 50.0f;
  S.Rwp = 10.0f;
  S.Rwp_B = 12.0f;
  S.Deviance = 30.0f;
  S.Inv_Ycal = 3.0f;
  // The inputs are set by hand, so each result can be followed: Dof = 1000 - 3 = 997, Rexp = 49.92
  // and Chi2 = (10 / 49.92)^2 = 0.040. With Chi2 below 1 Gof_Nsigma is negative, about -21.4, and
  // Deviance_Star = 30 / (3 + 997) = 0.03.
  Pattern_Agreement_Stats(p);
  EXPECT_FLOAT_EQ(S.Dof, 997.0f);
  EXPECT_FLOAT_EQ(S.Dof_B, 1.0f);  // |2 - 3|
  EXPECT_NEAR(S.DW_Exp, 2.0 * (999.0 / 997.0 - 3.0902 / std::sqrt(1002.0)), 1e-5);
  EXPECT_NEAR(S.Rexp, 100.0 * std::sqrt(997.0 / 4000.0), 1e-3);
  EXPECT_NEAR(S.Rexp_B, 100.0 * std::sqrt(1.0 / 50.0), 1e-3);
  const double chi2 = std::pow(10.0 / (100.0 * std::sqrt(997.0 / 4000.0)), 2);
  EXPECT_NEAR(S.Chi2, chi2, 1e-5);
  EXPECT_NEAR(S.Gof_Nsigma, (chi2 - 1) * std::sqrt(997.0 / 2), 1e-3);
  EXPECT_NEAR(S.Deviance_Star, 30.0 / (3.0 + 997.0), 1e-6);

  // Sums of nothing give factors of 0, never infinities.
  S = {};
  // The parameter count is still 7, so q stays 3 while N and all sums are 0. The degrees of
  // freedom do not vanish with the sums, and an unguarded quotient would be infinite.
  Pattern_Agreement_Stats(p);
  for (float v : {S.Rexp, S.Rexp_B, S.Chi2, S.Chi2_B, S.Deviance_Star}) EXPECT_TRUE(std::isfinite(v));
  load({});
  // Status 123 is cycle_converged, so Scor is asked for as well and must also come out as 0 when
  // there are no points.
  Correlated_Residuals_Scor(p, 5, 123);
  for (float v : {S.Rp, S.Rwp, S.Rp_Conv, S.Rwp_Conv, S.DW, S.Scor}) EXPECT_EQ(v, 0.0f);
}

TEST_F(Statistics, ScorOfRunsOfResiduals) {
  struct Case {
    const char* name;
    int points;
    bool alternating;
  };
  const std::vector<Case> cases = {{"alternating", 1000, true}, {"one run", 1000, false}, {"single point", 1, true}};
  for (const Case& c : cases) {
    std::vector<Point> pts;
    // With variance 100 and a misfit of 10 every weighted residual is +1 or -1. The residual sum
    // then equals the number of points, and only the pattern of signs tells the cases apart.
    for (int i = 0; i < c.points; ++i) pts.push_back({100.0f + ((c.alternating && i % 2) ? -10.0f : 10.0f), 100.0f, 100.0f, 0.0f, true});
    load(pts, 0);
    Refinement_Control.NCY = 3;
    // The last cycle of a run that does not converge leaves Scor to the
    // final calculation of the model the run ends with.
    at1(Pattern_Statistics, p).Scor = 0.0f;
    // Cycle 3 equals NCY, yet status 0 marks an ordinary cycle; being the last one is not enough
    // to produce Scor.
    Correlated_Residuals_Scor(p, 3, 0);
    EXPECT_EQ(at1(Pattern_Statistics, p).Scor, 0.0f) << c.name;
    Correlated_Residuals_Scor(p, 4, cycle_final_calculation);
    const float scor = at1(Pattern_Statistics, p).Scor;
    if (c.points < 2)
      EXPECT_EQ(scor, 0.0f) << c.name;
    else if (c.alternating)
      EXPECT_NEAR(scor, std::sqrt(998.0 / 1000.0), 1e-5) << c.name;  // points 2 .. 999 each close a run
    else
      EXPECT_GT(scor, 2.0f) << c.name;  // one long run of correlated residuals
  }
  // Convergence asks for Scor in any cycle.
  load({{110, 100, 100, 0, true}, {90, 100, 100, 0, true}, {110, 100, 100, 0, true}}, 0);
  Correlated_Residuals_Scor(p, 1, 123);
  EXPECT_GT(at1(Pattern_Statistics, p).Scor, 0.0f);
}

TEST_F(Statistics, ReliabilityListingAndKeyedRecords) {
  load(fixture);
  // The writers of the keyed file test Rpa > 0 themselves; without this unit 2 would stay empty.
  // Unit 7 is the listing and unit 8 the summary.
  Run_Flags.Rpa = 1;
  Refinement_Control.NCY = 1;
  for (int unit : {2, 7, 8})
    ASSERT_EQ(fio::open_unit(unit, "u" + std::to_string(unit), fio::Open_Mode::write, fio::File_Status::replace), 0);
  Correlated_Residuals_Scor(p, 1, cycle_final_calculation);
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  // Pattern_Agreement_Stats takes the point counts from the record, so they are supplied before it
  // runs. With nothing refined, N = 8 is also the value on the N-P+C line checked below.
  S.N = 8;
  S.N_B = 5;
  Pattern_Agreement_Stats(p);
  std::array<std::string, Max_Patterns> tags;
  tags.fill("L.S.");
  Write_Reliability_Factors(p, true, true, 1, tags);
  // Closed before reading back, so that everything written is in the files.
  for (int unit : {2, 7, 8}) fio::close_unit(unit);
  const std::vector<std::string> rpa = file_lines("u2");
  // An ASSERT, because the records are indexed directly afterwards and a short file would be read
  // out of bounds.
  ASSERT_EQ(rpa.size(), 6u);
  EXPECT_EQ(rpa[0], fio::fmt("(A,4G11.4)", "RFAR ", S.Rp, S.Rwp, S.Rexp, S.Chi2));
  EXPECT_EQ(rpa[3].substr(0, 5), "RFBR ");
  const std::vector<std::string> out = file_lines("u7");
  EXPECT_NE(std::find(out.begin(), out.end(), " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1"),
            out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " => N-P+C:     8"), out.end());
  const std::vector<std::string>& screen = Recorded_Messages.screen;
  EXPECT_NE(std::find(screen.begin(), screen.end(),
                      fio::fmt("(' => R-Factors: ',2G10.3,' Chi2:',G10.3,' DW-Stat.:',F8.4,'   Patt#:',I3)", S.Rp,
                               S.Rwp, S.Chi2, S.DW, 1)),
            screen.end());
  const std::vector<std::string> sum = file_lines("u8");
  // The Scor line is expected because the statistics were calculated with cycle_final_calculation.
  EXPECT_NE(std::find(sum.begin(), sum.end(), fio::fmt("(A,F7.4)", " => Scor:", S.Scor)), sum.end());
}

TEST_F(Statistics, TheSumsOfALongPatternAreTheSameBitForBitAtEveryThreadCount) {
  // The points are summed in fixed blocks on any thread and the blocks joined
  // in order, the Durbin-Watson step across each boundary included: excluded
  // regions across a boundary, ending at one, and over a whole block.
  std::vector<Point> pts;
  for (int i = 1; i <= 5000; ++i) {
    const float yc = 50.0f + 40.0f * static_cast<float>(std::sin(0.05 * i));
    const float y = yc + 12.0f + 8.0f * static_cast<float>(std::cos(0.37 * i));
    // y stays above yc + 3, with yc at least about 10, so variances are positive and no logarithm
    // is skipped. Points without reflections come in stretches of up to seven, which makes Bragg
    // and other points alternate many times within the pattern.
    pts.push_back({y, y, yc, 10.0f + 0.001f * static_cast<float>(i), (i / 7) % 3 != 0});
  }
  load(pts, 4);
  // By the index rule trunc(x + 0.5) these cover points 5-6, 1021-1030, 2041-2048 and 3072-4097.
  // They meet the three boundary cases for blocks of 1024 points; with another block size they
  // would have to move.
  const float regions[][2] = {{4.6f, 6.4f}, {1020.6f, 1030.4f}, {2040.6f, 2048.4f}, {3071.6f, 4097.4f}};
  for (int r = 1; r <= 4; ++r) {
    Background_Points.Excluded_Low(r, p) = regions[r - 1][0];
    Background_Points.Excluded_High(r, p) = regions[r - 1][1];
  }
  Refinement_Control.NCY = 5;
  // The thread pool lives for one call, and the record is returned by value, so a later run cannot
  // overwrite the single-thread result kept for comparison.
  const auto sums_at = [&](int threads) {
    const Run_Threads pool(threads);
    Correlated_Residuals_Scor(p, 1, 0);
    return at1(Pattern_Statistics, p);
  };
  const Pattern_Statistics_Type one = sums_at(1);
  for (const int threads : {2, 3, 8}) {
    const Pattern_Statistics_Type other = sums_at(threads);
    SCOPED_TRACE(testing::Message() << threads << " threads");
    EXPECT_EQ(other.Residual, one.Residual);
    EXPECT_EQ(other.DW, one.DW);
    EXPECT_EQ(other.DW_B, one.DW_B);
    // Compares the whole record; the single comparisons before it name the likeliest sums when
    // something differs.
    EXPECT_TRUE(other == one);
  }

  // And they are the sums of the definitions, point after point.
  const auto excluded = [&](std::size_t k) {
    // The same four regions as 1-based point numbers. They must be kept in step with the bounds
    // given to the engine above.
    const int i = static_cast<int>(k) + 1;
    return (i >= 5 && i <= 6) || (i >= 1021 && i <= 1030) || (i >= 2041 && i <= 2048) || (i >= 3072 && i <= 4097);
  };
  Expected a, b;
  expected_sums(pts, false, a, excluded);
  expected_sums(pts, true, b, excluded);
  EXPECT_NEAR(one.Residual, a.res, 1e-5 * a.res);
  EXPECT_NEAR(one.DW, a.dw / a.res, 1e-5 * a.dw / a.res);
  EXPECT_NEAR(one.Residual_B, b.res, 1e-5 * b.res);
  EXPECT_NEAR(one.DW_B, b.dw / b.res, 1e-5 * b.dw / b.res);
  // The tolerance is taken from the undoubled sum, so relative to the deviance itself it is 5e-6.
  EXPECT_NEAR(one.Deviance, 2 * a.dev, 1e-5 * std::fabs(a.dev));
}

}  // namespace
