// Backgrounds: points files joined by straight lines or read as polynomial
// coefficients, and the estimate from the pattern itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

// A pattern on first..last at the step, y = f(x), background all 7.
template <class F>
Powder_Pattern_Type grid_pattern(float first, float last, float step, F f, bool constant_step = true) {
  // The x values, limits and step come from sampled_pattern, which leaves the background alone;
  // the fill covers whatever length the array has.
  Powder_Pattern_Type p = powder_patterns_test::sampled_pattern(first, last, step, f);
  // 7 is a marker: the failure tests look for it afterwards to see that a refused call wrote
  // nothing.
  std::fill(p.background.begin(), p.background.end(), 7.0f);
  // sampled_pattern has set the flag to true, so it is overwritten here. The points stay equally
  // spaced either way; only the flag differs.
  p.constant_step = constant_step;
  return p;
}

// For tests that need no intensities. A fourth argument of type bool selects this overload,
// because a non-template wins over an equally good template; an int there would be taken as f.
Powder_Pattern_Type grid_pattern(float first, float last, float step, bool constant_step = true) {
  return grid_pattern(first, last, step, [](float) { return 0.0f; }, constant_step);
}

// The straight lines through (10, 100), (50, 80), (90, 60), flat beyond them.
float three_point_line(float x) {
  // Both segments fall by 20 over 40, a slope of -0.5, and meet at (50, 80); x = 30 gives 90.
  if (x <= 10.0f) return 100.0f;
  if (x <= 50.0f) return 100.0f - 0.5f * (x - 10.0f);
  if (x <= 90.0f) return 80.0f - 0.5f * (x - 50.0f);
  return 60.0f;
}

using BackgroundFile = powder_patterns_test::Pattern_Files;

TEST_F(BackgroundFile, PointsJoinedByStraightLinesWithCommentsAndCommas) {
  // If the 30.0 line were read, the background at x = 30 would be 1.0e6 instead of 90, so the
  // comparison below also proves the skipping.
  const std::string file = write_file("bg.pts",
                                      "! background of the test\n"
                                      "10.0  100.0\n"
                                      "\n"
                                      "# a comment\n"
                                      "30.0 1.0e6 ! a line with a comment is skipped whole\n"
                                      "50.0, 80.0\n"
                                      "   90.0   60.0\n");
  // The same grid is run with the flag set and cleared, since the start of the interpolation
  // differs at one point between the two.
  for (const bool constant : {true, false}) {
    SCOPED_TRACE(constant ? "constant step" : "located");
    Powder_Pattern_Type p = grid_pattern(5.0f, 100.0f, 1.0f, constant);
    Load_Background_Points(file, "INTERPOLATION", p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    // (100 - 5) / 1 + 1 = 96 points; the assertion ends the test before the loop could index a
    // shorter array.
    ASSERT_EQ(p.background.size(), 96u);
    // Bisection starts at the last point before the first background point
    // (x = 9), which lies on the first segment continued.
    for (int i = 0; i < p.npoints; ++i) {
      // On the first segment continued back, x = 9 gives 100 - 0.5 * (9 - 10) = 100.5, while the
      // constant-step run holds 100 there.
      const float expected = !constant && p.x[i] == 9.0f ? 100.5f : three_point_line(p.x[i]);
      EXPECT_NEAR(p.background[i], expected, 1e-4f) << p.x[i];
    }
  }
}

TEST_F(BackgroundFile, PolynomialCoefficientsAboutFifty) {
  struct Case {
    const char* text;
    const char* mode;
    float (*expected)(float);
  };
  // Line k of a file gives the coefficient of t^(k-1) with t = x/50 - 1, and the second column has
  // no effect. In the third case the coefficients 1, 0, 2 give 1 + 2t^2, which is 3 at x = 100.
  // The modes also vary in case and length.
  const Case cases[] = {
      {"200 0\n", "POL", [](float) { return 200.0f; }},
      {"200 0\n100 0\n", "polynomial", [](float x) { return 200.0f + 100.0f * (x / 50.0f - 1.0f); }},
      {"1 9\n0 9\n2 9\n", "Pol", [](float x) { return 1.0f + 2.0f * (x / 50.0f - 1.0f) * (x / 50.0f - 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Powder_Pattern_Type p = grid_pattern(5.0f, 100.0f, 1.0f);
    // Each case overwrites the same file, as the output stream truncates it on opening.
    Load_Background_Points(write_file("pol.pts", c.text), c.mode, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.background.size(), 96u);
    for (int i = 0; i < p.npoints; ++i) EXPECT_NEAR(p.background[i], c.expected(p.x[i]), 1e-3f) << p.x[i];
  }
  Powder_Pattern_Type p = grid_pattern(5.0f, 100.0f, 1.0f);
  Load_Background_Points(write_file("pol.pts", "200 0\n100 0\n"), "POL", p);
  // Index 45 is x = 5 + 45 = 50, where t = 0 and only the constant coefficient is left.
  EXPECT_FLOAT_EQ(p.background[45], 200.0f);  // x = 50
}

TEST_F(BackgroundFile, FailuresAndDamagedFilesLeaveTheBackgroundAndCloseTheFile) {
  struct Case {
    std::string name;
    std::string text;  // "missing.pts" is not written
    std::string mode;
    std::string message;  // "<file>" stands for the path
  };
  // The binary text is given its length of 15 because it holds a zero byte, at which a plain C
  // string would end.
  const std::vector<Case> cases = {
      {"missing.pts", "", "INT", " The file <file> doesn't exist"},
      {"one.pts", "10 100\n20\n", "INT", " Error reading background file!"},
      {"word.pts", "10 100\nten 100\n", "POL", " Error reading background file!"},
      {"empty.pts", "! nothing but comments\n\n", "INT", " No background points in the file: <file>"},
      {"xyz.pts", "10 100\n20 90\n", "XYZ", " Not a valid mode"},
      {"short.pts", "10 100\n20 90\n", "IN", " Not a valid mode"},
      {"binary.pts", std::string("10 100\n\x01\xff\xfe\0\x02 7\n", 15), "INT", " Error reading background file!"},
      {"cut.pts", "10 100\n20 9", "POL", ""},  // a last line without its end is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the missing file only the path is built; SetUp has emptied the folder, so nothing can be
    // there.
    const std::string file = c.name == "missing.pts" ? path(c.name) : write_file(c.name, c.text);
    Powder_Pattern_Type p = grid_pattern(5.0f, 100.0f, 1.0f);
    Load_Background_Points(file, c.mode, p);
    if (c.message.empty()) {
      EXPECT_FALSE(Err_Patterns) << Err_Patterns_Message;
      // The first columns 10 and 20 give 10 + 20 * (0.1 - 1) = -8 at x = 5; without the
      // unterminated second line the result would be 10.
      EXPECT_NEAR(p.background[0], 10.0f + 20.0f * (5.0f / 50.0f - 1.0f), 1e-4f);
      continue;
    }
    EXPECT_TRUE(Err_Patterns);
    std::string message = c.message;
    if (const auto at = message.find("<file>"); at != std::string::npos) message.replace(at, 6, file);
    EXPECT_EQ(Err_Patterns_Message, message);
    // -1 means that no unit is still connected to the file, also after an error in the middle of
    // reading.
    EXPECT_EQ(tlvr::fortran_io::unit_of_file(file), -1);
    EXPECT_TRUE(std::all_of(p.background.begin(), p.background.end(), [](float b) { return b == 7.0f; }));
  }
}

TEST(BackgroundByInterpolation, CloseFirstPointsAndPointsBeforeThePattern) {
  // The first point lies below x_min: nothing is held, the first points lie
  // on the segment of the first two background points, here shorter than
  // 1.0e-4 and so flat at the first value.
  Powder_Pattern_Type p = grid_pattern(5.0f, 20.0f, 1.0f);
  // The first two positions are about 0.00009 apart, with x = 5 between them.
  const std::vector<float> positions{4.99995f, 5.00004f, 50.0f};
  const std::vector<float> values{100.0f, 10.0f, 80.0f};
  // The values come before the positions; both are float vectors, so the compiler would accept
  // them swapped.
  Background_By_Interpolation(p, values, positions, 3);
  // A true interpolation between 100 and 10 would give about 50 here.
  EXPECT_FLOAT_EQ(p.background[0], 100.0f);  // x = 5 on the flat segment
  for (int i = 1; i < p.npoints; ++i)
    EXPECT_NEAR(p.background[i], 10.0f + (p.x[i] - 5.00004f) * 70.0f / (50.0f - 5.00004f), 1e-3f);

  // Below x_min with a longer first segment: the line is continued back.
  Powder_Pattern_Type q = grid_pattern(5.0f, 20.0f, 1.0f);
  const std::vector<float> pos2{0.0f, 10.0f};
  const std::vector<float> val2{0.0f, 100.0f};
  Background_By_Interpolation(q, val2, pos2, 2);
  // The line has slope 10, so x = 5 gives 50, and from x = 10 on the value stays at 100.
  for (int i = 0; i < q.npoints; ++i) EXPECT_NEAR(q.background[i], std::min(q.x[i], 10.0) * 10.0, 1e-3);

  // A single point beyond the pattern's end: its value everywhere.
  Powder_Pattern_Type r = grid_pattern(5.0f, 20.0f, 1.0f);
  Background_By_Interpolation(r, std::vector<float>{42.0f}, std::vector<float>{30.0f}, 1);
  for (const float b : r.background) EXPECT_EQ(b, 42.0f);
}

TEST(BackgroundByInterpolation, AShortOrMissingBackgroundArrayIsLengthened) {
  Powder_Pattern_Type p = grid_pattern(5.0f, 100.0f, 1.0f);
  p.background.clear();
  const std::vector<float> positions{10.0f, 50.0f, 90.0f};
  const std::vector<float> values{100.0f, 80.0f, 60.0f};
  // The count 5 exceeds the three entries of each list, so it must be cut to 3 to keep the reads
  // inside them.
  Background_By_Interpolation(p, values, positions, 5);  // n held to the lists
  ASSERT_EQ(p.background.size(), 96u);
  for (int i = 0; i < p.npoints; ++i) EXPECT_NEAR(p.background[i], three_point_line(p.x[i]), 1e-4f);
}

class BackgroundEstimate : public ::testing::Test {
 protected:
  // The error flag and message are shared by the whole module, so they are cleared before and
  // after each test.
  void SetUp() override { Init_Err_Patterns(); }
  void TearDown() override { Init_Err_Patterns(); }
};

TEST_F(BackgroundEstimate, FlatDataIsItsOwnBackground) {
  Powder_Pattern_Type p = grid_pattern(1.0f, 50.0f, 1.0f, [](float) { return 250.0f; });
  Background_Estimate(p, 30, 3);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  // The background is in single and y in double precision, hence the widened copy; 250 is exact in
  // both, so equality can be asked for.
  EXPECT_EQ(std::vector<double>(p.background.begin(), p.background.end()), p.y);
}

TEST_F(BackgroundEstimate, APeakOnAFlatBaseComesBackToTheBase) {
  // A Gaussian of standard deviation 2 that reaches 2100 at x = 50; the window's half-width of 4
  // points spans 2 in x.
  const auto peak = [](float x) { return 100.0f + 2000.0f * std::exp(-0.5f * (x - 50.0f) * (x - 50.0f) / 4.0f); };
  Powder_Pattern_Type p = grid_pattern(0.0f, 100.0f, 0.5f, peak);
  Background_Estimate(p, 200, 4);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  for (int i = 0; i < p.npoints; ++i) {
    EXPECT_LE(p.background[i], p.y[i]) << p.x[i];
    EXPECT_NEAR(p.background[i], 100.0f, 2.0f) << p.x[i];
  }
}

TEST_F(BackgroundEstimate, NoIterationsCutsTheDataAndLimitsTheRange) {
  // y = 10 except 100 at x = 5: mean of 1..10 is 19, the cut 19 + 2 * 9 = 37.
  Powder_Pattern_Type p = grid_pattern(1.0f, 10.0f, 1.0f, [](float x) { return x == 5.0f ? 100.0f : 10.0f; });
  Background_Estimate(p, 0, 2);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  // Index 4 is x = 5, the only value above the cut; without iterations no averaging spreads it to
  // its neighbours.
  for (int i = 0; i < p.npoints; ++i) EXPECT_FLOAT_EQ(p.background[i], i == 4 ? 37.0f : 10.0f);

  // A lower limit between points starts at the next point; points outside
  // the range get 0.
  Powder_Pattern_Type q = grid_pattern(1.0f, 10.0f, 1.0f, [](float x) { return x; });
  // By the same rule the points 4 to 8, with mean 6 and minimum 4, have their cut at 6 + 2 * 2 =
  // 10, so y comes back unchanged.
  Background_Estimate(q, 0, 1, 3.5f, 8.0f);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  for (int i = 0; i < q.npoints; ++i) EXPECT_EQ(q.background[i], q.x[i] >= 4.0f && q.x[i] <= 8.0f ? q.x[i] : 0.0f);
}

TEST_F(BackgroundEstimate, FailuresLeaveTheBackground) {
  struct Case {
    const char* what;
    Powder_Pattern_Type pattern;
    int half_width;
    std::optional<float> low, high;
    std::string message;
  };
  Powder_Pattern_Type decreasing = grid_pattern(1.0f, 10.0f, 1.0f);
  // The swap puts 8 at index 2 and 3 at index 7, so the points within 2.5 to 6.5 stand at indices
  // 3, 4, 5 and 7, not in one run.
  std::swap(decreasing.x[2], decreasing.x[7]);
  std::vector<Case> cases;
  cases.push_back({"no points", Powder_Pattern_Type{}, 2, {}, {}, "No Pattern points are defined"});
  cases.push_back({"half-width 0", grid_pattern(1.0f, 10.0f, 1.0f), 0, {}, {},
                   "The half-width of the averaging window must be at least 1"});
  cases.push_back({"range between points", grid_pattern(1.0f, 10.0f, 1.0f), 2, 4.2f, 4.8f,
                   "No background points was determined into the range"});
  // Only x = 4 lies between 3.5 and 4.5, whereas the range of the case before holds no point.
  cases.push_back({"one point", grid_pattern(1.0f, 10.0f, 1.0f), 2, 3.5f, 4.5f,
                   "Lower and Upper index for Xmin and Xmax are the same"});
  cases.push_back({"x not increasing", decreasing, 2, 2.5f, 6.5f,
                   "Error in total numbers of points into the defined range"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied before the call, which works on the pattern in place; for the pattern without points
    // the copy is whatever a new pattern holds.
    const std::vector<float> before = c.pattern.background;
    Background_Estimate(c.pattern, 5, c.half_width, c.low, c.high);
    EXPECT_TRUE(Err_Patterns);
    // The messages differ from case to case, which tells this call's failure from one left by the
    // case before.
    EXPECT_EQ(Err_Patterns_Message, c.message);
    EXPECT_EQ(c.pattern.background, before);
  }
}

}  // namespace
