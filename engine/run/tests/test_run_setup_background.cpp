// The initial background of each kind against an independent evaluation in
// double precision, the background file in both layouts, the additional
// profiles, and the size check of a Fourier-filtered background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr double pi = 3.14159265358979323846;

// One pattern of npts points from 10 by 0.1 (2theta), its background values
// b(1..24) set to `b`, the listing open.
struct Background_Run {
  // The order matters here: NPATT is set before the arrays are allocated, and both codes are in
  // place before the run files open. The tests later find the listing as x.out and the background
  // file as d.bac, from the codes "x" and "d".
  Background_Run(int npts, int nba, int sign, const std::vector<float>& b = {}) {
    Dimension_Limits.NPATT = 1;
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    at1(Data_Codes, 1) = "d";
    Open_Run_File(2, 0, 0);
    Pattern_Flags_Type& p = Pattern_Slot(1);
    p.Nba = nba;
    p.Nba_Sign = sign;
    p.Bkpos = 40.0f;
    p.Lambda = {1.5406f, 1.5406f};
    p.Thmin = 10.0f;
    p.Step = 0.1f;
    at1(Measured_Patterns, 1).NPTS = npts;
    at1(Measured_Patterns, 1).Constant_Step = 1;
    // The abscissa starts at 10 and grows by 0.1, so 201 points end at 30 and 300 points at 39.9.
    // Thmax is then taken from the stored last point, not computed again, so both hold the same
    // float.
    for (int i = 1; i <= npts; ++i) Pattern_Points.TXV(i, 1) = 10.0f + 0.1f * static_cast<float>(i - 1);
    p.Thmax = Pattern_Points.TXV(npts, 1);
    // The first value lands in global slot 14 and the 24th in slot 37. With the default empty
    // vector nothing is written, and a test fills the slots itself.
    for (std::size_t k = 0; k < b.size(); ++k) Global_Parameters.Global_Value(14 + static_cast<int>(k), 1) = b[k];
  }
  // Each test declares the run after its scratch directory, so this destructor goes first and the
  // files are closed before the directory object is destroyed. A test may have closed unit 7
  // already to read the listing; closing it again here must do no harm.
  ~Background_Run() {
    fio::close_unit(7);
    fio::close_unit(8);
  }
  static float x(int i) { return Pattern_Points.TXV(i, 1); }
  static float bk(int i) { return Pattern_Points.BK(i, 1); }
};

// The tolerance is relative above 1 and absolute below it: 0.0012 for an expected 120, but 1e-5
// for an expected 0.3. A background near zero therefore does not demand more than single precision
// gives.
void expect_relative(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1.0e-5 * std::max(1.0, std::fabs(want))) << what;
}


TEST(InitialBackground, AnalyticKindsAgreeWithAnIndependentEvaluation) {
  // One vector serves all kinds, read differently by each: for the Debye-like kind b[12..17] are
  // amplitudes and b[18..23] the matching distances. The zero at b[20] is deliberate input: it
  // drives the third Debye-like term into its limit, where it adds its whole amplitude 3 at every
  // point.
  const std::vector<float> b = {120.0f, -3.0f, 2.0f, 0.5f, -0.25f, 0.1f, 0.05f, -0.02f, 0.01f,
                                50.0f,  -30.0f, 10.0f, 20.0f, -5.0f, 3.0f, 2.0f, 1.0f,  0.5f,
                                1.5f,   2.5f,   0.0f,  4.0f,  5.5f,  6.0f};
  struct Case {
    std::string name;
    int nba, sign;
    std::function<double(double x, double xmin, double xmax)> truth;
  };
  // Horner's scheme over nine coefficients around Bkpos = 40, then three inverse powers. Over the
  // pattern t runs from 10/40 - 1 = -0.75 to 30/40 - 1 = -0.25. The floor of 0.1 on p keeps the
  // inverse powers finite at and below zero.
  const auto polynomial = [&](double x) {
    const double p = std::max(x, 0.1), t = p / 40.0 - 1.0;
    double s = 0.0;
    for (int k = 8; k >= 0; --k) s = s * t + b[static_cast<std::size_t>(k)];
    return s + b[9] / p + b[10] / (p * p) + b[11] / (p * p * p);
  };
  // Nba alone does not choose the kind; its sign flag does so too. Nba 1 with -1 is the Debye-like
  // sum, while the same 1 with a positive flag reads a file. Kinds 0 and 3 share one reference
  // function, so both must use all 12 terms.
  const std::vector<Case> cases = {
      {"polynomial", 0, 1, [&](double x, double, double) { return polynomial(x); }},
      {"12-term polynomial", 3, -1, [&](double x, double, double) { return polynomial(x); }},
      {"Debye-like", 1, -1,
       [&](double x, double, double) {
         // x is 2theta in degrees, so it is halved and turned into radians before the sine: Q = 4
         // pi sin(theta) / lambda, about 2.11 at x = 30. The wavelength must stay the one the
         // fixture puts into Lambda.
         const double q = 4.0 * pi * std::sin(x / 2.0 * pi / 180.0) / 1.5406;
         double s = polynomial(x);
         for (int k = 0; k < 6; ++k) {
           const double a = b[static_cast<std::size_t>(12 + k)], qr = q * b[static_cast<std::size_t>(18 + k)];
           // sin(qr)/qr tends to 1 as qr goes to 0, so a tiny argument returns the amplitude
           // itself instead of dividing zero by zero.
           s += std::fabs(qr) < 1.0e-4 ? a : a * std::sin(qr) / qr;
         }
         return s;
       }},
      {"cosine series", 4, -1,
       [&](double x, double, double) {
         double s = b[0];
         // The series stops at b[17]. The values b[18..23] are mostly not zero, so an engine that
         // ran on past 18 terms would miss the expected value.
         for (int k = 1; k <= 17; ++k) s += b[static_cast<std::size_t>(k)] * std::cos(k * x * pi / 180.0);
         return s;
       }},
      {"Chebyshev", 5, -1,
       [&](double x, double xmin, double xmax) {
         // The pattern range is mapped onto -1..1: x = 10 gives -1, 20 gives 0 and 30 gives 1. The
         // clamp takes off what rounding in the single-precision end points could add beyond the
         // interval.
         const double u = std::clamp(2.0 * (x - (xmin + xmax) / 2.0) / (xmax - xmin), -1.0, 1.0);
         // T_k by the recurrence, not by the cosine.
         double t0 = 1.0, t1 = u, s = b[0] + b[1] * u;
         for (int k = 2; k <= 23; ++k) {
           const double t2 = 2.0 * u * t1 - t0;
           s += b[static_cast<std::size_t>(k)] * t2;
           t0 = t1;
           t1 = t2;
         }
         return s;
       }},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(201, c.nba, c.sign, b);
    Set_Initial_Background();
    // The step of 25 takes nine points, from 1 to 201, so both ends of the range are compared as
    // well as the inside.
    for (int i = 1; i <= 201; i += 25)
      expect_relative(Background_Run::bk(i), c.truth(Background_Run::x(i), 10.0, Background_Run::x(201)),
                      c.name + " at point " + std::to_string(i));
  }
}

// Two limits must be told apart: a zero distance at a real Q adds the amplitude, but Q = 0 adds
// nothing. Here all abscissas are zero, so the amplitudes 3 and 4 must stay out and the result is
// 1 + 20 = 21, not 24, 25 or 28.
TEST(InitialBackground, PolynomialAndDebyeTermsAtZeroAsTheCycleHasThem) {
  Engine_Test_State state;
  Scratch_Directory dir;
  std::vector<float> b(24, 0.0f);
  b[0] = 1.0f;
  b[9] = 2.0f;   // b10 / p
  b[12] = 3.0f;  // Debye-like amplitudes
  b[13] = 4.0f;
  b[19] = 1.0f;
  Background_Run run(3, 1, -1, b);
  for (int i = 1; i <= 3; ++i) Pattern_Points.TXV(i, 1) = 0.0f;
  Set_Initial_Background();
  // p = max(x, 0.1): the polynomial divides by 0.1; at Q = 0 the Debye-like
  // terms add nothing, so the start is the first cycle's background.
  EXPECT_NEAR(Background_Run::bk(1), 1.0 + 2.0 / 0.1, 1.0e-4);
}

// With a positive flag Nba is the number of points to join by lines; the spline below has a
// negative flag. Two points 5e-5 apart must act as a step from 10 to 70, without trouble from the
// tiny interval. The compared points nearest to it are x = 14.9 (i = 50) and x = 15.6 (i = 57).
TEST(InitialBackground, PointsJoinedByLinesAndBySpline) {
  struct Case {
    std::string name;
    std::vector<float> p, h;
    int sign;
    std::function<double(double)> truth;
  };
  // Background points inside the pattern (10 .. 30): flat before the first
  // and after the last.
  const std::vector<Case> cases = {
      {"lines inside", {15.0f, 20.0f, 25.0f}, {100.0f, 50.0f, 80.0f}, 1,
       [](double x) {
         if (x <= 15.0) return 100.0;
         if (x <= 20.0) return 100.0 - 10.0 * (x - 15.0);
         if (x <= 25.0) return 50.0 + 6.0 * (x - 20.0);
         return 80.0;
       }},
      {"lines beyond both ends", {5.0f, 35.0f}, {10.0f, 40.0f}, 1, [](double x) { return 10.0 + (x - 5.0); }},
      {"two points closer than 1e-4", {15.0f, 15.00005f, 25.0f}, {10.0f, 70.0f, 70.0f}, 1,
       [](double x) { return x <= 15.0 ? 10.0 : 70.0; }},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(201, static_cast<int>(c.p.size()), c.sign);
    for (std::size_t k = 0; k < c.p.size(); ++k) {
      Background_Points.Background_Position(static_cast<int>(k) + 1, 1) = c.p[k];
      Global_Parameters.Global_Value(14 + static_cast<int>(k), 1) = c.h[k];
    }
    Set_Initial_Background();
    // The last point is left out of the comparison because it does not follow the lines. In the
    // case with points at 5 and 35 the line gives 35 at x = 30, but the stored value is that of x
    // = 29.9, about 34.9.
    for (int i = 1; i < 201; i += 7)
      expect_relative(Background_Run::bk(i), c.truth(Background_Run::x(i)), c.name + " at " + std::to_string(i));
    // The last point repeats the one before it, and the stored points are
    // the control file's.
    EXPECT_EQ(Background_Run::bk(201), Background_Run::bk(200)) << c.name;
    EXPECT_EQ(Background_Points.Background_Position(static_cast<int>(c.p.size()) + 1, 1), 0.0f) << c.name;
  }

  // A natural spline through six points of a straight line is that line.
  Engine_Test_State state;
  Scratch_Directory dir;
  Background_Run run(201, 6, -1);
  for (int k = 1; k <= 6; ++k) {
    // The six positions run from 9 to 31 and enclose the pattern, so no flat end comes into play.
    // The heights rise from 5 to 49 with slope 2. Unlike the lines above, point 201 is compared
    // too: a repeated neighbour would be off by 0.2, far outside the tolerance.
    const float p = 9.0f + 4.4f * static_cast<float>(k - 1);
    Background_Points.Background_Position(k, 1) = p;
    Global_Parameters.Global_Value(13 + k, 1) = 5.0f + 2.0f * (p - 9.0f);
  }
  Set_Initial_Background();
  for (int i = 1; i <= 201; i += 10)
    expect_relative(Background_Run::bk(i), 5.0 + 2.0 * (Background_Run::x(i) - 9.0),
                    "spline at " + std::to_string(Background_Run::x(i)));
}

// Slot 291 carries the scale of the first additional profile, in the same array as the background
// heights from slot 14 on. With the table full, nothing the interpolation adds may spill into it,
// hence the exact comparison with 0.75. All heights are 1, so the last point is 1 whether it lies
// between two positions or beyond them.
TEST(InitialBackground, FullTableOfPointsLeavesTheProfileScalesAlone) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Background_Run run(300, Max_Background_Points, 1);
  for (int k = 1; k <= Max_Background_Points; ++k) {
    Background_Points.Background_Position(k, 1) = 9.0f + 0.05f * static_cast<float>(k);
    Global_Parameters.Global_Value(13 + k, 1) = 1.0f;
  }
  Global_Parameters.Global_Value(291, 1) = 0.75f;
  Set_Initial_Background();
  EXPECT_EQ(Global_Parameters.Global_Value(291, 1), 0.75f);
  EXPECT_EQ(Background_Run::bk(300), 1.0f);
}

TEST(InitialBackground, BackgroundFileInBothLayouts) {
  {
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(4, 1, 1);
    // With equal steps the values are a plain stream after the title: line ends do not matter, and
    // the surplus 5 and 6 are ignored once four points are filled.
    write_file("d.bac", {"title", " 1 2", " 3 4 5 6"});
    Set_Initial_Background();
    EXPECT_EQ(std::vector<float>(Pattern_Points.BK.slice(1).begin(), Pattern_Points.BK.slice(1).begin() + 4),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(fio::is_unit_open(12));
  }
  {
    // Unequal steps: comment lines are skipped, the x column dropped.
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(3, 1, 1);
    at1(Measured_Patterns, 1).Constant_Step = 0;
    write_file("d.bac", {"title", "  ! a comment", "10.0 7.5", "!", "10.1 8.5", "10.2 9.5"});
    Set_Initial_Background();
    EXPECT_EQ(std::vector<float>(Pattern_Points.BK.slice(1).begin(), Pattern_Points.BK.slice(1).begin() + 3),
              (std::vector<float>{7.5f, 8.5f, 9.5f}));
  }
  // Three values for four points and a file without even a title end in the same message. A short
  // file is an error in this layout, while the layout with an x column accepts it.
  for (const std::vector<std::string>& lines : {std::vector<std::string>{"title", "1 2 3"}, std::vector<std::string>{}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(4, 1, 1);
    write_file("d.bac", lines);
    EXPECT_NE(Run_Until_Stop([] { Set_Initial_Background(); }), 0);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " End of file *.BAC");
    EXPECT_FALSE(fio::is_unit_open(12));
  }
}

// A damaged background file stops at its line, naming the point and the
// value, and leaves the background as it was; values read whole.
TEST(InitialBackground, DamagedBackgroundFileStopsAtItsLine) {
  struct Case {
    std::string name;
    bool equal_steps;
    std::vector<std::string> lines;
    std::string location;  // empty: the file reads, to `bk`
    std::vector<float> bk;
  };
  // Points count through the whole file, values within a line. After " 1 2", the line " 3 x 5 6"
  // gives point 3, and x is point 4 but value 2 of its line. In "1 2 1/2 4" both counts are 3.
  // 1e39 is a valid number but exceeds the largest float, about 3.4e38, so it gets a message of
  // its own.
  const std::vector<Case> cases = {
      {"a letter among the values", true, {"title", " 1 2", " 3 x 5 6"},
       "background file d.bac, line 3, point 4: its value 2 does not read as a number: 3 x 5 6", {}},
      {"a fraction is no value", true, {"title", "1 2 1/2 4"}, "line 2, point 3: its value 3 does not read as a number", {}},
      {"a value beyond the reals", true, {"title", "1 2", "3 1e39"}, "line 3, point 4: its value 2 is not a finite number",
       {}},
      {"values read whole, commas separate them", true, {"title", "3e1, 2.5E1", "", "1 2 7 8"}, "", {30, 25, 1, 2}},
      {"a point cut short", false, {"title", "10.0 7.5", "10.1"}, "line 3, it holds 1 value, a point needs 2", {}},
      {"a background that does not read", false, {"title", "10.0 7.5", "10.1 8x5"},
       "line 3, its value 2 does not read as a number: 10.1 8x5", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(4, 1, 1);
    at1(Measured_Patterns, 1).Constant_Step = c.equal_steps ? 1 : 0;
    // The value -7 marks the background as untouched. Some files fail at point 4 after three good
    // values, and still all four points must read -7 afterwards, so values read before the damage
    // may not reach BK.
    for (int i = 1; i <= 4; ++i) Pattern_Points.BK(i, 1) = -7.0f;
    write_file("d.bac", c.lines);
    if (c.location.empty()) {
      Set_Initial_Background();
      EXPECT_EQ(std::vector<float>(Pattern_Points.BK.slice(1).begin(), Pattern_Points.BK.slice(1).begin() + 4), c.bk);
      continue;
    }
    EXPECT_NE(Run_Until_Stop([] { Set_Initial_Background(); }), 0);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error reading the background file *.BAC");
    EXPECT_TRUE(std::any_of(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                            [&](const std::string& l) { return l.find(c.location) != std::string::npos; }))
        << c.location;
    EXPECT_FALSE(fio::is_unit_open(12));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Pattern_Points.BK(i, 1), -7.0f) << i;
  }
  {
    // Unequal steps, fewer points than the pattern's: the others keep their
    // background, and the screen says so.
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(4, 1, 1);
    at1(Measured_Patterns, 1).Constant_Step = 0;
    for (int i = 1; i <= 4; ++i) Pattern_Points.BK(i, 1) = -7.0f;
    write_file("d.bac", {"title", "10.0 7.5", "10.1 8.5"});
    Set_Initial_Background();
    EXPECT_EQ(std::vector<float>(Pattern_Points.BK.slice(1).begin(), Pattern_Points.BK.slice(1).begin() + 4),
              (std::vector<float>{7.5f, 8.5f, -7.0f, -7.0f}));
    EXPECT_NE(std::find(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                        " => Background file d.bac: 2 of the 4 points read, the others keep their background"),
              Recorded_Messages.screen.end());
  }
}

TEST(InitialBackground, AdditionalProfilesAreReadAddedAndCounted) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Background_Run run(3, 0, 1, {10.0f});
  Pattern_Slot(1).MORE = 2;
  at1(Global_Parameters.Background_Profile_Count, 1) = 10;
  for (int j = 1; j <= 10; ++j) {
    Global_Parameters.Global_Value(290 + j, 1) = static_cast<float>(j);
    write_file("d_" + std::to_string(j) + ".bac", {"title", "1 1", "1"});
  }
  at1(at1(Global_Parameters.Background_Profile_Code, 1), 2) = "second";
  write_file("second.bac", {"title", "0 2 0"});
  // Taken after the fixture has allocated its arrays, so the difference below counts what
  // Set_Initial_Background adds: 3 points x 10 profiles x 1 pattern x 4 bytes = 120.
  const std::int64_t before = Allocated_Memory;
  Set_Initial_Background();
  // 10 + sum of j for every profile but the second, whose middle point is 2.
  EXPECT_FLOAT_EQ(Background_Run::bk(1), 10.0f + 55.0f - 2.0f);
  // Nine profiles of ones add 55 - 2 = 53, and the second adds 2 x 2 = 4 at its middle point: 10 +
  // 53 + 4 = 67. The file d_2.bac exists too, with ones, so a code that failed to replace the
  // default name would give 65.
  EXPECT_FLOAT_EQ(Background_Run::bk(2), 10.0f + 55.0f + 2.0f);
  EXPECT_EQ(Allocated_Memory - before, 3 * 10 * 1 * 4);
  fio::close_unit(7);
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_NE(std::find(out.begin(), out.end(), "    Background profile #10 read from file: d_10.bac"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "    Background profile #2 read from file: second.bac"), out.end());
}

TEST(InitialBackground, MissingOrDamagedProfileStops) {
  struct Case {
    std::vector<std::string> lines;  // empty: no file
    std::string box;
  };
  for (const Case& c : std::vector<Case>{{{}, " Error opening additional background file: d_1.bac"},
                                         {{"title", "1 x 3"}, " Error reading background profile in the file: d_1.bac"}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Background_Run run(3, 0, 1);
    Pattern_Slot(1).MORE = 3;
    at1(Global_Parameters.Background_Profile_Count, 1) = 1;
    // Without lines no file is written, which tests the failure to open; the other case opens and
    // then fails at the x. Unit 99 must be closed after both.
    if (!c.lines.empty()) write_file("d_1.bac", c.lines);
    EXPECT_NE(Run_Until_Stop([] { Set_Initial_Background(); }), 0);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, c.box);
    EXPECT_FALSE(fio::is_unit_open(99));
  }
}

// The length is not simply the smallest power of two that holds the points: 2048 points without a
// window already take 4096, and 3000 points with a window of 100 take 8192. The smallest length is
// 2, even without points.
TEST(FourierFilterSize, PowerOfTwoAgainstThePointLimit) {
  EXPECT_EQ(Fourier_Transform_Length(3000, 100.0f), 8192);
  EXPECT_EQ(Fourier_Transform_Length(0, 0.0f), 2);
  EXPECT_EQ(Fourier_Transform_Length(1, 0.4f), 2);
  EXPECT_EQ(Fourier_Transform_Length(2048, 0.0f), 4096);
  // A MaxPOINT the dimension file gives bounds the transform; a standard one
  // does not (the transform has a store of its own).
  for (const bool from_file : {true, false})
    for (const int max_point : {8192, 8191}) {
      SCOPED_TRACE(std::to_string(max_point) + (from_file ? " from the dimension file" : " standard"));
      Engine_Test_State state;
      Scratch_Directory dir;
      // The limit is set before the fixture is built, because the fixture allocates the engine
      // arrays.
      Dimension_Limits.MaxPOINT = max_point;
      Background_Run run(3000, 2, -1);
      Dimension_Source = from_file ? Dimension_Source_Type{"pradex.dim", {1, 2, 3, 4}} : Dimension_Source_Type{};
      at1(Global_Parameters.Fourier_Window, 1) = 100.0f;
      const int status = Run_Until_Stop([] { Check_Fourier_Filter_Size(1); });
      // Of the four combinations one is refused: 8191 given by the file. At 8192 the transform
      // just fits.
      const bool refused = from_file && max_point < 8192;
      EXPECT_EQ(status != 0, refused);
      if (refused) {
        ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
        EXPECT_EQ(Recorded_Messages.boxes[0].text, " You should diminish your maximum 2Theta/TOF/En !");
        // The 8192 points of the transform, with the quarter more of every advice.
        EXPECT_TRUE(has_line(Recorded_Messages.screen, " => Write that line as:  MaxPOINT = 10240  ! points of one pattern"));
      }
    }
}

}  // namespace
