// Several patterns averaged onto one grid. Straight-line intensities are
// reproduced by the splines within a pattern's range, so the merged values
// there have a closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

// y = scale (100 + 10 x) on first..last at the step, every variance `variance`.
Powder_Pattern_Type line_pattern(float first, float last, float step, float scale, float variance) {
  Powder_Pattern_Type p = powder_patterns_test::sampled_pattern(
      first, last, step, [scale](float x) { return scale * (100.0f + 10.0f * x); });
  std::fill(p.sigma.begin(), p.sigma.end(), variance);
  p.constant_step = false;
  p.y_min = p.y.front();
  p.y_max = p.y.back();
  return p;
}

class Merge : public ::testing::Test {
 protected:
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

TEST_F(Merge, TwoStepsGiveTheFinerGridAndTheMeanOfTheScaledValues) {
  // The second pattern is half the first: without a level it is doubled.
  const std::vector<Powder_Pattern_Type> in{line_pattern(10.0f, 20.0f, 0.02f, 1.0f, 4.0f),
                                            line_pattern(10.0f, 20.0f, 0.05f, 0.5f, 9.0f)};
  Powder_Pattern_Type m;
  Merge_Powder_Patterns(in, 2, {true, true}, m);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(m.npoints, 501);
  EXPECT_FLOAT_EQ(m.x_min, 10.0f);
  EXPECT_FLOAT_EQ(m.x_max, 20.0f);
  EXPECT_FLOAT_EQ(m.step, 0.02f);
  EXPECT_FLOAT_EQ(m.monitor, 300.0f);
  for (int k = 0; k < m.npoints; ++k) {
    EXPECT_NEAR(m.x[k], 10.0f + 0.02f * static_cast<float>(k), 1e-4f);
    EXPECT_NEAR(m.y[k], 100.0f + 10.0f * m.x[k], 0.02f) << m.x[k];
    EXPECT_FLOAT_EQ(m.sigma[k], (4.0f + 9.0f) / 4.0f);
    EXPECT_EQ(m.merged_count[k], 2);
  }
  EXPECT_NEAR(m.y_min, 200.0f, 0.02f);
  EXPECT_NEAR(m.y_max, 300.0f, 0.02f);
  EXPECT_TRUE(m.title.empty() && m.kind.empty() && !m.constant_step);
}

TEST_F(Merge, ALevelScalesEveryMaximumToIt) {
  const std::vector<Powder_Pattern_Type> in{line_pattern(10.0f, 20.0f, 0.05f, 1.0f, 1.0f),
                                            line_pattern(10.0f, 20.0f, 0.05f, 0.25f, 1.0f)};
  Powder_Pattern_Type m;
  Merge_Powder_Patterns(in, 2, {true, true}, m, 1000.0f);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_FLOAT_EQ(m.monitor, 1000.0f);
  EXPECT_NEAR(m.y_max, 1000.0f, 0.1f);
  for (int k = 0; k < m.npoints; ++k) EXPECT_NEAR(m.y[k], 1000.0f * (100.0f + 10.0f * m.x[k]) / 300.0f, 0.1f);
}

TEST_F(Merge, RangesAreJoinedAndEveryActivePatternCountsEverywhere) {
  // The third pattern is not active: its finer step and wider range and its
  // own intensities do not show.
  std::vector<Powder_Pattern_Type> in{line_pattern(10.0f, 20.0f, 0.1f, 1.0f, 2.0f),
                                      line_pattern(15.0f, 30.0f, 0.1f, 1.0f, 6.0f),
                                      line_pattern(0.0f, 100.0f, 0.01f, 50.0f, 1.0f)};
  Powder_Pattern_Type m;
  Merge_Powder_Patterns(in, 3, {true, true, false}, m);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(m.npoints, 201);
  EXPECT_FLOAT_EQ(m.x_min, 10.0f);
  EXPECT_FLOAT_EQ(m.x_max, 30.0f);
  EXPECT_FLOAT_EQ(m.step, 0.1f);
  for (int k = 0; k < m.npoints; ++k) {
    EXPECT_EQ(m.merged_count[k], 2);
    EXPECT_FLOAT_EQ(m.sigma[k], 2.0f);
    // Scaled to the larger maximum, 400: the first pattern by 400/300.
    // Where both patterns have points their splines give the lines exactly
    // (far beyond a pattern's end its continued cubic magnifies rounding).
    const float line = 100.0f + 10.0f * m.x[k];
    if (m.x[k] >= 15.0f && m.x[k] <= 20.0f) {
      EXPECT_NEAR(m.y[k], 0.5f * (line * 400.0f / 300.0f + line), 0.05f) << m.x[k];
    }
  }
}

TEST_F(Merge, EmptyChoicesAndDegenerateGrids) {
  Powder_Pattern_Type m = line_pattern(1.0f, 2.0f, 0.5f, 1.0f, 1.0f);
  const std::vector<Powder_Pattern_Type> in{line_pattern(10.0f, 20.0f, 0.1f, 1.0f, 1.0f)};
  Merge_Powder_Patterns(in, 1, {false}, m);
  EXPECT_FALSE(Err_Patterns);
  EXPECT_EQ(m.npoints, 0);
  EXPECT_TRUE(m.x.empty() && m.y.empty());
  Merge_Powder_Patterns(in, 0, {true}, m);
  EXPECT_FALSE(Err_Patterns);
  EXPECT_EQ(m.npoints, 0);

  struct Case {
    int npoints;
    float step;
    const char* message;
  };
  const Case cases[] = {
      {0, 0.0f, "Number of Points in the new Pattern was zero! "},
      {0, 0.1f, "Number of Points in the new Pattern was zero! "},
      {11, 0.0f, "Step size in the new Pattern was close to zero! "},
      {11, 1.0e-6f, "Step size in the new Pattern was close to zero! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<Powder_Pattern_Type> bad(2);
    for (Powder_Pattern_Type& p : bad) {
      p.npoints = c.npoints;
      p.step = c.step;
      p.x_max = 1.0f;
    }
    Merge_Powder_Patterns(bad, 2, {true, true}, m);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(m.npoints, 0);
    EXPECT_TRUE(m.x.empty());
  }
}

}  // namespace
