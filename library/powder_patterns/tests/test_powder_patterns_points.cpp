// Isolated spikes replaced (and the analysis file), and the width of a peak.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "structure_files_test_lines.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

// Checks two operations on patterns built in memory: Correct_Noisy_Points, which replaces isolated
// spikes in place and can list them in NoisyPoints.inf, and Peak_FWHM_Estimate, which measures a
// peak's width at half height above the background. The spike tests put short lists of counts at x
// = 1, 2, 3 and so on, and work in a folder of their own because the listing goes to the current
// directory. The width tests sample functions whose width is known beforehand. Both operations
// report failures through Err_Patterns and Err_Patterns_Message.
Powder_Pattern_Type with_counts(const std::vector<float>& y) {
  Powder_Pattern_Type p;
  New_Powder_Pattern(p, static_cast<int>(y.size()));
  for (std::size_t i = 0; i < y.size(); ++i) {
    p.x[i] = static_cast<float>(i + 1);
    p.y[i] = y[i];
  }
  return p;
}

// The analysis file lands in the current directory: each test works in its
// own folder.
class NoisyPoints : public powder_patterns_test::Pattern_Files {
 protected:
  void SetUp() override {
    Pattern_Files::SetUp();
    // The current directory belongs to the whole process, so it is remembered here and put back in
    // TearDown; otherwise later tests would run in this test's folder.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so that the process has left dir_ before the base
    // class tears down.
    std::filesystem::current_path(previous_);
    Pattern_Files::TearDown();
  }
  std::filesystem::path previous_;
};

TEST_F(NoisyPoints, ASpikeIsReplacedAndListed) {
  Powder_Pattern_Type p = with_counts({100, 100, 100, 100, 500, 100, 100, 100, 100});
  p.title = "Spiky scan   ";
  // A start value that cannot be a result shows that the call sets the count.
  int count = -1;
  Correct_Noisy_Points(p, count, true);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(p.y, std::vector<double>(9, 100.0));
  const std::vector<std::string> lines = structure_files_test::split_lines(file_text("NoisyPoints.inf"));
  // The listing has 23 fixed lines and one for the spike. That line gives the old count, 500, with
  // its replacement, 100, in brackets between the two neighbours on either side; the title in the
  // first line has lost its trailing blanks.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], " => Analysis of Noisy points of Pattern Spiky scan");
  EXPECT_EQ(lines[3], " => A Noisy point means the following:");
  EXPECT_EQ(lines[13], "     cd2 : counts at              right position");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "   Counts-left:    100   100 Counts:    500 (   100) Counts-right:    100   100");
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], " => Only one noisy point was found for this Pattern!");
}

TEST_F(NoisyPoints, WhichPointsAreNoisy) {
  struct Case {
    const char* what;
    std::vector<float> y;
    int count;
    std::vector<float> after;  // empty: unchanged
    const char* summary;
  };
  // A point needs two neighbours on either side to be judged, so spikes at point 2 and at the last
  // but one stay, and four points are too few. The spikes beside a zero or a negative count stay
  // as well. In the last case 10000 becomes 100 first, and 300 is then compared with neighbours
  // that are all 100.
  const std::vector<Case> cases = {
      {"steep rise", {1, 10, 1000, 100000, 1.0e7f, 1.0e9f, 1.0e11f}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"steep fall", {1.0e9f, 1.0e7f, 100000, 1000, 10, 1}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"a zero count", {100, 0, 500, 100, 100, 100}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"a negative count", {100, 100, 500, 100, -1, 100}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"spike at point 2", {100, 500, 100, 100, 100, 100}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"spike at the last but one", {100, 100, 100, 100, 500, 100}, 0, {}, " => No noisy points were found for this Pattern!"},
      {"too few points", {100, 100, 500, 100}, 0, {}, " => No noisy points were found for this Pattern!"},
      // Judged on the original values the second spike (300) would stand:
      // the first one (10000) raises its threshold beyond 200.
      {"replacements feed the next judgement", {100, 100, 10000, 100, 300, 100, 100}, 2,
       {100, 100, 100, 100, 100, 100, 100}, " => A   2 noisy points were found for this Pattern!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Powder_Pattern_Type p = with_counts(c.y);
    int count = -1;
    Correct_Noisy_Points(p, count, true);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(count, c.count);
    const std::vector<float>& after = c.after.empty() ? c.y : c.after;
    EXPECT_EQ(p.y, std::vector<double>(after.begin(), after.end()));
    const std::vector<std::string> lines = structure_files_test::split_lines(file_text("NoisyPoints.inf"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.summary);
    // One line is added for each point replaced.
    EXPECT_EQ(lines.size(), 23u + static_cast<std::size_t>(c.count));
  }
}

TEST_F(NoisyPoints, NoFileWithoutTheAnalysisAndNoPointsIsAnError) {
  Powder_Pattern_Type p = with_counts({100, 100, 100, 500, 100, 100, 100});
  int count = 0;
  Correct_Noisy_Points(p, count);
  EXPECT_EQ(count, 1);
  // Run again on the corrected pattern, the search finds nothing more: the first call has changed
  // p itself.
  Correct_Noisy_Points(p, count, false);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists("NoisyPoints.inf"));

  Powder_Pattern_Type empty;
  // The count must come back as 0 even when the call fails.
  count = 5;
  Correct_Noisy_Points(empty, count, true);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, "No Pattern points are defined");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists("NoisyPoints.inf"));
}

TEST_F(NoisyPoints, AnAnalysisThatCannotBeWrittenIsReported) {
  std::filesystem::create_directory("NoisyPoints.inf");  // a folder where the file should go
  Powder_Pattern_Type p = with_counts({100, 100, 100, 500, 100, 100, 100});
  int count = 0;
  Correct_Noisy_Points(p, count, true);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " Error writing the file: NoisyPoints.inf");
  // The correction stands although its listing could not be written: the spike is counted and
  // replaced, and the error concerns the file alone.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(p.y[3], 100.0f);
}

using powder_patterns_test::sampled_pattern;

// A triangle of height 100 at 10 whose sides reach 0 at 10 -+ half_base.
auto triangle(float half_base) {
  // The sides pass half height at half_base / 2 from the apex, so the full width at half maximum
  // equals half_base: 0.1 gives crossings at 9.95 and 10.05. The value is captured by copy because
  // the function returned outlives the parameter.
  return [half_base](float x) { return std::max(0.0f, 100.0f * (1.0f - std::fabs(x - 10.0f) / half_base)); };
}

// The error state is shared by the whole module, so it is reset before and after each test.
class PeakWidth : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

TEST_F(PeakWidth, TrianglesAndAGaussian) {
  const Powder_Pattern_Type tri = sampled_pattern(9.5f, 10.5f, 0.01f, triangle(0.1f));
  EXPECT_NEAR(Peak_FWHM_Estimate(tri, 10.0f, 100.0f, 0.0f), 0.1f, 1e-4f);
  EXPECT_FALSE(Err_Patterns);

  const float sigma = 0.05f;
  const Powder_Pattern_Type gauss = sampled_pattern(19.0f, 21.0f, 0.01f, [sigma](float x) {
    return 10.0f + 500.0f * std::exp(-0.5f * (x - 20.0f) * (x - 20.0f) / (sigma * sigma));
  });
  // A Gaussian is 2 * sqrt(2 ln 2) = 2.3548 sigma wide at half height, here about 0.118. The half
  // level lies midway between background and top, (10 + 510) / 2 = 260, not at half of 510. The
  // tolerance is one step of x, wider than for the straight sides of the triangle.
  EXPECT_NEAR(Peak_FWHM_Estimate(gauss, 20.0f, 510.0f, 10.0f), 2.3548f * sigma, 0.01f);
}

TEST_F(PeakWidth, TheDefaultWindowIsHalfAUnitEachSide) {
  // At step 0.02 the default window is 25 points: crossings 24 points from
  // the apex are found, crossings 28 points away are not (and a wider window
  // finds them).
  const Powder_Pattern_Type near = sampled_pattern(8.0f, 12.0f, 0.02f, triangle(0.95f));
  EXPECT_NEAR(Peak_FWHM_Estimate(near, 10.0f, 100.0f, 0.0f), 0.95f, 1e-3f);
  const Powder_Pattern_Type far = sampled_pattern(8.0f, 12.0f, 0.02f, triangle(1.1f));
  EXPECT_GT(std::fabs(Peak_FWHM_Estimate(far, 10.0f, 100.0f, 0.0f) - 1.1f), 0.5f);
  // The last argument is the window on each side in units of x: 0.6 / 0.02 = 30 points reach the
  // crossings at 0.55 from the apex, which the default 0.5 does not.
  EXPECT_NEAR(Peak_FWHM_Estimate(far, 10.0f, 100.0f, 0.0f, 0.6f), 1.1f, 1e-3f);
}

TEST_F(PeakWidth, EndsPlateausAndFailures) {
  // A plateau reaching an end of the pattern: the crossing pairs stay inside
  // it and equal intensities give the x where the search stopped.
  const Powder_Pattern_Type flat = sampled_pattern(1.0f, 2.0f, 0.1f, [](float) { return 100.0f; });
  // Positions before the first x and after the last are accepted too.
  for (const float position : {0.0f, 1.0f, 1.5f, 2.0f, 3.0f}) {
    SCOPED_TRACE(position);
    EXPECT_FLOAT_EQ(Peak_FWHM_Estimate(flat, position, 100.0f, 0.0f), 0.0f);
    EXPECT_FALSE(Err_Patterns);
  }
  // A ramp rising to the last point without a crossing in the window: both
  // sides take the last interval.
  const Powder_Pattern_Type ramp = sampled_pattern(0.0f, 1.0f, 0.1f, [](float x) { return 100.0f * x; });
  const float w = Peak_FWHM_Estimate(ramp, 1.0f, 100.0f, 0.0f);
  EXPECT_FALSE(Err_Patterns);
  // With the same interval on both sides, the half level falls at the same x twice, and the
  // difference is 0.
  EXPECT_NEAR(w, 0.0f, 1e-5f);

  struct Case {
    const char* what;
    Powder_Pattern_Type pattern;
    std::string message;
  };
  Powder_Pattern_Type equal_x = sampled_pattern(1.0f, 2.0f, 0.1f, triangle(0.3f));
  // The spacing of the first two x turns the window into a number of points, so it must not be
  // zero.
  equal_x.x[1] = equal_x.x[0];
  std::vector<Case> cases;
  cases.push_back({"no points", Powder_Pattern_Type{}, "The index for X(i1) <= x < X(i1+1) was zero!"});
  cases.push_back({"one point", sampled_pattern(1.0f, 1.0f, 0.1f, triangle(0.3f)), "The peak width needs at least two points"});
  cases.push_back({"equal first x", equal_x, "The first two x values are equal: the search window has no width"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Failure returns -1 because 0 is a valid answer, as the flat pattern above shows.
    EXPECT_EQ(Peak_FWHM_Estimate(c.pattern, 1.5f, 100.0f, 0.0f), -1.0f);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

}  // namespace
