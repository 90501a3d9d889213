// Patterns combined and filtered through the Calculations menu: the sum, the
// average and the difference of the plotted patterns, the multiplication by
// typed coefficients, the prompt for one integer, the smoothing, the
// low-pass filter with its transforms checked against the closed form, and
// the derivative kept as the computed pattern.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <filesystem>
#include <vector>

#include "pattern_arithmetic.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "smoothing_and_filters.h"
#include "start_up.h"
#include "program_services.h"
#include "wavelength_and_scaling.h"
#include "peak_measures.h"
#include "linear_fit_points.h"
#include "mouse_point_collection.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Runs the calculations as a user would, by menu command, and reads the outcome from the shared
// state vp, the log, the recorded prompts and the recorded drawing. Most tests write small
// patterns straight into vp, register the answers to the coming dialogs, send the command and
// compare the computed slot with values worked out by hand. Answers have to be registered before
// the command, since the dialogs open while it runs. The last tests call the centroid,
// integration, mouse and fit routines directly, and two tests need no window because they check
// the transforms alone.
constexpr double PI = 3.141592653589793;
const std::string SUMMED = "Vantor message: Summed curve";
const std::string AVERAGED = "Vantor message: Averaged curve";
const std::string DIFFERENCE = "- Difference curve -";
const std::string DIFFERENCE_MESSAGE = "Vantor message: Difference curve";

class VantorArith : public Started_Test {
 protected:
  // The base set-up runs first, then the options are read and the window opened. The log reader
  // comes last. Tests write vp.sigY directly, so a start without sigma arrays stops here instead
  // of failing later in each test.
  void SetUp() override {
    Started_Test::SetUp();
    start_in("arith", "[OPTIONS]\nwrite_log_file = Y\nsigma_arrays = Y\n");
    open_main_window();
    log = std::make_unique<Log_Lines>();
    ASSERT_TRUE(vp.sigma_arrays);
  }

 public:
  // Pattern j of n points from x0 in steps of dx, y = f(i), plotted unless
  // told otherwise.
  void pattern(int j, int n, float x0, float dx, const std::function<float(int)>& f, bool plotted = true) {
    // Npat only grows here. A test that starts a new case sets it to 0 first; otherwise the
    // computed slot, Npat + 1, would stay behind the patterns of the case before.
    vp.Npat = std::max(vp.Npat, j);
    vp.nombre_de_points(j) = n;
    for (int i = 1; i <= n; ++i) {
      vp.X(i, j) = x0 + dx * static_cast<float>(i - 1);
      vp.Y(i, j) = f(i);
      // Sigmas and their flag are cleared on each call, so a test that wants sigmas sets them
      // after pattern, not before.
      vp.sigY(i, j) = 0.0f;
    }
    vp.sigma(j) = false;
    vp.trace_pattern(j) = plotted;
    vp.data_file(j).name = "p" + std::to_string(j) + ".xy";
    vp.data_file(j).path = dir->file(vp.data_file(j).name);
    // The plotted set is counted afresh over all patterns, and the lowest plotted one becomes the
    // one on screen. With 2 and 4 plotted out of four, the count is 2 and the pattern on screen is
    // 2.
    vp.nb_pattern_to_plot = 0;
    vp.num_file_on_screen = 0;
    for (int k = 1; k <= vp.Npat; ++k)
      if (vp.trace_pattern(k)) {
        ++vp.nb_pattern_to_plot;
        if (vp.num_file_on_screen == 0) vp.num_file_on_screen = k;
      }
    // No computed curve counts as present after this, so a later sup of 1 comes from the command
    // under test. sup_file tells whether a slot is left behind the loaded patterns.
    vp.sup = 0;
    vp.sup_file = vp.Npat < vp.MaxCourbes;
  }
  // Follows Npat at the moment of the call, so it names the result only while the command adds no
  // loaded pattern.
  int computed() const { return vp.Npat + 1; }
  // Tests call this once and drop the result just before a command, so that the lines read
  // afterwards belong to that command.
  std::vector<std::string> logged() { return log->since(); }
  // The ids used below are 601 sum, 602 difference, 603 average, 604 multiplication, 605
  // derivative, 606 smoothing, 607 Fourier filter, 608 normalisation and 512 the change of
  // wavelength.
  static bool command(int id) { return run_command(id); }
  std::unique_ptr<Log_Lines> log;
};

std::string fio_line(float x, float y) { return tlvr::fortran_io::fmt("(2F15.5)", x, y); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Accepts the wanted text with or without one leading blank, and nothing looser: other blanks in
// front or behind make the line differ.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
  for (const std::string& l : lines)
    if (l == want || l == " " + want) return true;
  return false;
}

}  // namespace

TEST_F(VantorArith, SumAsATable) {
  // make lays out the patterns, made tells whether a sum is expected, and check looks at slot Npat
  // + 1, which is 4 for the case with three patterns and 3 for those with two.
  struct Case {
    const char* what;
    std::function<void(VantorArith&)> make;
    bool made;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"three patterns on one grid, sigmas 3, 4 and 0 give 5",
       [](VantorArith& t) {
         // Pattern j holds i times j, so the sum at point i is i + 2i + 3i = 6i. The sigmas add in
         // squares: the root of 9 + 16 + 0 is 5. The third pattern keeps its zeros although its
         // flag is set.
         for (int j = 1; j <= 3; ++j) t.pattern(j, 1000, 10.0f, 0.02f, [j](int i) { return float(i * j); });
         for (int j = 1; j <= 3; ++j) vp.sigma(j) = true;
         for (int i = 1; i <= 1000; ++i) vp.sigY(i, 1) = 3.0f, vp.sigY(i, 2) = 4.0f;
       },
       true,
       [] {
         EXPECT_EQ(vp.nombre_de_points(4), 1000);
         EXPECT_EQ(vp.data_file(4).name, "summed_curve");
         EXPECT_TRUE(vp.sigma(4));
         for (int i : {1, 500, 1000}) {
           EXPECT_FLOAT_EQ(vp.Y(i, 4), 6.0f * i);
           EXPECT_FLOAT_EQ(vp.sigY(i, 4), 5.0f);
           EXPECT_EQ(vp.X(i, 4), vp.X(i, 1));
         }
       }},
      // A pattern without sigmas counts with its counting statistics.
      {"1000 and 1001 points: the 1000 of the reference, each with its pair",
       [](VantorArith& t) {
         // The variances are the counts themselves, 1 and 2, which gives the root of 3. The
         // reference is the first plotted pattern and each of its 1000 points finds a partner, so
         // the extra point of the second causes no message.
         t.pattern(1, 1000, 10.0f, 0.02f, [](int) { return 1.0f; });
         t.pattern(2, 1001, 10.0f, 0.02f, [](int) { return 2.0f; });
       },
       true,
       [] {
         EXPECT_EQ(vp.nombre_de_points(3), 1000);
         for (int i : {1, 1000}) {
           EXPECT_FLOAT_EQ(vp.Y(i, 3), 3.0f);
           EXPECT_FLOAT_EQ(vp.sigY(i, 3), std::sqrt(3.0f));
         }
         EXPECT_TRUE(vp.sigma(3));
       }},
      // The second pattern 0.5 degrees on: the sum holds the overlap, each
      // point of it the sum of the two at its x.
      {"grids 0.5 apart: the overlap",
       [](VantorArith& t) {
         t.pattern(1, 2501, 10.0f, 0.02f, [](int i) { return float(i); });
         t.pattern(2, 2501, 10.5f, 0.02f, [](int i) { return 1000.0f * i; });
       },
       true,
       [] {
         // 0.5 is 25 steps of 0.02, so point 26 of the first pattern meets point 1 of the second:
         // 26 + 1000. The last sum pairs point 2501 with point 2476.
         ASSERT_EQ(vp.nombre_de_points(3), 2501 - 25);
         EXPECT_NEAR(vp.X(1, 3), 10.5f, 1e-4);
         EXPECT_FLOAT_EQ(vp.Y(1, 3), 26.0f + 1000.0f);
         EXPECT_FLOAT_EQ(vp.Y(2476, 3), 2501.0f + 1000.0f * 2476);
       }},
      // Each point of the reference with the second pattern at its x: the
      // line between the two points about it; the first point, before the
      // second pattern begins, is left out.
      {"grids offset by half a step",
       [](VantorArith& t) {
         t.pattern(1, 1000, 10.0f, 0.02f, [](int) { return 1.0f; });
         t.pattern(2, 1000, 10.01f, 0.02f, [](int i) { return 2.0f * i; });
       },
       true,
       [] {
         // Point 2 of the reference, at 10.02, lies midway between 10.01 and 10.03 of the second
         // pattern. The last, at 29.98, lies between the values 1998 and 2000, hence 1999.
         ASSERT_EQ(vp.nombre_de_points(3), 999);
         EXPECT_NEAR(vp.X(1, 3), 10.02f, 1e-5);
         EXPECT_FLOAT_EQ(vp.Y(1, 3), 1.0f + 3.0f);  // (2 + 4) / 2
         EXPECT_FLOAT_EQ(vp.Y(999, 3), 1.0f + 1999.0f);
       }},
      // A second grid 25 times finer: every point of the reference with
      // the point of the second at its x, not the first one within a
      // quarter of the reference's step.
      {"a second grid 25 times finer",
       [](VantorArith& t) {
         t.pattern(1, 5, 10.0f, 0.5f, [](int) { return 1000.0f; });
         // The value is ten times x, so a wrong partner shows at once. At 10.5 the right one gives
         // 105, while the first point within a quarter step, 10.38, would give 103.8, far outside
         // the tolerance of 0.002.
         t.pattern(2, 101, 10.0f, 0.02f, [](int i) { return 10.0f * (10.0f + 0.02f * (i - 1)); });
       },
       true,
       [] {
         ASSERT_EQ(vp.nombre_de_points(3), 5);
         for (int k = 1; k <= 5; ++k) {
           EXPECT_FLOAT_EQ(vp.X(k, 3), 10.0f + 0.5f * (k - 1));
           EXPECT_NEAR(vp.Y(k, 3), 1000.0f + 10.0f * (10.0f + 0.5f * (k - 1)), 2e-3) << k;
         }
       }},
      // x that do not run one way: each point of the reference with the
      // first point of the second at its x, none between two.
      {"a second pattern of x in no order, one x twice",
       [](VantorArith& t) {
         t.pattern(1, 4, 10.0f, 1.0f, [](int i) { return float(i); });
         t.pattern(2, 5, 10.0f, 1.0f, [](int i) { return 100.0f * i; });
         // The reference has x 10, 11, 12 and 13. 10 occurs at places 2 and 4 and the first
         // counts, giving 200; 12 takes 300 and 13 takes 100. Nothing stands at 11, and no line is
         // drawn between neighbours here, so three points remain.
         const float xs[] = {13.0f, 10.0f, 12.0f, 10.0f, 12.5f};
         for (int i = 1; i <= 5; ++i) vp.X(i, 2) = xs[i - 1];
       },
       true,
       [] {
         ASSERT_EQ(vp.nombre_de_points(3), 3);
         EXPECT_FLOAT_EQ(vp.X(1, 3), 10.0f);
         EXPECT_FLOAT_EQ(vp.Y(1, 3), 1.0f + 200.0f);
         EXPECT_FLOAT_EQ(vp.X(2, 3), 12.0f);
         EXPECT_FLOAT_EQ(vp.Y(2, 3), 3.0f + 300.0f);
         EXPECT_FLOAT_EQ(vp.Y(3, 3), 4.0f + 100.0f);
       }},
      {"one plotted pattern",
       [](VantorArith& t) {
         t.pattern(1, 1000, 10.0f, 0.02f, [](int) { return 1.0f; });
         // Loaded but not plotted, so a single pattern is left to add and the command has to
         // refuse.
         t.pattern(2, 1000, 10.0f, 0.02f, [](int) { return 2.0f; }, false);
       },
       false, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the slots before make runs; pattern could not lower the count by itself.
    vp.Npat = 0;
    c.make(*this);
    logged();
    // Registered for each case, though the box appears only when points are left out or no sum can
    // be made.
    drv::answer_button(SUMMED, 1);
    const std::size_t shown = drv::prompts().size();
    EXPECT_TRUE(command(601));
    EXPECT_EQ(vp.sup, c.made ? 1 : 0);
    const std::vector<std::string> lines = logged();
    EXPECT_TRUE(has_line(lines, "> Add Y data"));
    if (c.made) {
      // Compares the result with the reference alone. In the 1000 and 1001 case it is whole, in
      // the overlap case 25 of 2501 points are missing and the message has to give these counts.
      const bool whole = vp.nombre_de_points(computed()) == vp.nombre_de_points(1);
      EXPECT_EQ(drv::prompts().size(), shown + (whole ? 0 : 1)) << "a message only when points were left out";
      if (!whole) {
        const int n = vp.nombre_de_points(1), k = vp.nombre_de_points(computed());
        EXPECT_EQ(drv::prompts().back().message,
                  "! " + std::to_string(n - k) + " of the " + std::to_string(n) +
                      " points of p1.xy have no point at the same x in every pattern: the sum holds the " +
                      std::to_string(k) + " points that have !");
      }
      c.check();
    } else {
      ASSERT_GT(drv::prompts().size(), shown);
      EXPECT_EQ(drv::prompts().back().title, SUMMED);
      EXPECT_EQ(drv::prompts().back().message, "! X values are not identical !");
      ASSERT_GE(lines.size(), 2u);
      EXPECT_TRUE(has_line(lines, " => WARNING: X values are not identical !"));
      // The warning is followed by a blank line, so the last line may hold nothing but blanks.
      EXPECT_EQ(lines.back().find_first_not_of(' '), std::string::npos) << "a line holding one blank";
    }
  }
}

TEST_F(VantorArith, AverageKeepsSigmasWhenAPatternIsNotPlotted) {
  // Pattern 3 is loaded and carries sigmas but is not plotted. It must not enter the mean, yet it
  // still pushes the result to slot 4.
  for (int j = 1; j <= 3; ++j) pattern(j, 100, 5.0f, 0.1f, [j](int i) { return float(i + 10 * j); }, j != 3);
  for (int j = 1; j <= 3; ++j) {
    vp.sigma(j) = true;
    for (int i = 1; i <= 100; ++i) vp.sigY(i, j) = 2.0f;
  }
  EXPECT_TRUE(command(603));
  ASSERT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.data_file(4).name, "averaged_curve");
  // The two plotted patterns hold 17 and 27 at point 7, whose mean is 22. Had the third, with 37,
  // been counted, the mean would be 27.
  EXPECT_FLOAT_EQ(vp.Y(7, 4), 7.0f + 15.0f);
  EXPECT_TRUE(vp.sigma(4)) << "both averaged patterns carry sigmas";
  // The root of 4 + 4, divided by the two patterns averaged, is about 1.414.
  EXPECT_NEAR(vp.sigY(7, 4), std::sqrt(8.0f) / 2.0f, 1e-6);
  EXPECT_EQ(vp.sup_comment, "Average curve: p1.xy \\ p2.xy \\ ");
  // The comment ends in a blank after the last backslash, but the line in the log has lost it.
  EXPECT_TRUE(has_line(logged(), blanks(10) + "Average curve: p1.xy \\ p2.xy \\"));
}

// The points of the sum, the average and the difference are those at the
// same x, whatever the patterns' indices; their sigmas sqrt(sum sigma^2),
// over n for the average: a second pattern shifted by 10 steps, sigmas 3
// and 4.
TEST_F(VantorArith, EveryCombinationPairsThePointsAtTheSameXWithTheirSigmas) {
  struct Case {
    int command;
    float y, sigma;  // at a point of the overlap: 1 + 2, (1 + 2) / 2 or 1 - 2
  };
  // The sum and the difference share the sigma 5, since errors add in squares whichever sign the
  // values have. The average halves it to 2.5.
  for (const Case& c : {Case{601, 3.0f, 5.0f}, Case{603, 1.5f, 2.5f}, Case{602, -1.0f, 5.0f}}) {
    SCOPED_TRACE(c.command);
    vp.Npat = 0;
    pattern(1, 100, 10.0f, 0.1f, [](int) { return 1.0f; });
    pattern(2, 100, 11.0f, 0.1f, [](int) { return 2.0f; });
    for (int j = 1; j <= 2; ++j) vp.sigma(j) = true;
    for (int i = 1; i <= 100; ++i) vp.sigY(i, 1) = 3.0f, vp.sigY(i, 2) = 4.0f;
    // Only the difference asks which pattern is the second; for the other two commands this answer
    // stays unused.
    answer_choice(DIFFERENCE, 1);
    drv::answer_button(c.command == 603 ? AVERAGED : c.command == 602 ? DIFFERENCE_MESSAGE : SUMMED, 1);
    EXPECT_TRUE(command(c.command));
    ASSERT_EQ(vp.sup, 1);
    const int s = computed();
    // The shift of 1.0 is 10 steps, so points 11 to 100 of the first pattern meet points 1 to 90
    // of the second.
    ASSERT_EQ(vp.nombre_de_points(s), 90) << "the 90 points of the overlap, from 11.0";
    for (int k : {1, 45, 90}) {
      EXPECT_NEAR(vp.X(k, s), 11.0f + 0.1f * (k - 1), 1e-4) << k;
      EXPECT_FLOAT_EQ(vp.Y(k, s), c.y) << k;
      EXPECT_FLOAT_EQ(vp.sigY(k, s), c.sigma) << k;
    }
    EXPECT_TRUE(vp.sigma(s));
  }
}

// Every combination works on the patterns plotted, the ones the user named
// in "&Select files", whatever else is loaded before, between or after
// them, and leaves every loaded pattern as it was: four patterns of 100,
// 1000, 300 and 10 at every point, the second and the fourth plotted.
TEST_F(VantorArith, EveryCombinationTakesThePlottedPatternsAndLeavesTheLoadedOnesAsTheyWere) {
  struct Case {
    int command;
    float y;  // of the computed pattern: 1000 + 10, (1000 + 10) / 2, 1000 - 10
  };
  // The levels are far enough apart that a wrong choice shows in the result: all four would add up
  // to 1410, and the two unplotted ones to 400, not 1010.
  const float level[4] = {100.0f, 1000.0f, 300.0f, 10.0f};
  for (const Case& c : {Case{601, 1010.0f}, Case{603, 505.0f}, Case{602, 990.0f}}) {
    SCOPED_TRACE(c.command);
    vp.Npat = 0;
    for (int j = 1; j <= 4; ++j) pattern(j, 50, 10.0f, 0.1f, [&, j](int) { return level[j - 1]; }, j % 2 == 0);
    answer_choice(DIFFERENCE, 1);
    EXPECT_TRUE(command(c.command));
    ASSERT_EQ(vp.sup, 1);
    ASSERT_EQ(vp.Npat, 4) << "no pattern added to the loaded ones";
    ASSERT_EQ(vp.nombre_de_points(computed()), 50);
    for (int k : {1, 50}) EXPECT_FLOAT_EQ(vp.Y(k, computed()), c.y) << k;
    for (int j = 1; j <= 4; ++j) {
      ASSERT_EQ(vp.nombre_de_points(j), 50) << j;
      // Compared exactly, without a tolerance, because a loaded pattern must not be touched at
      // all, not even by a scaling and its reverse.
      for (int i = 1; i <= 50; ++i) ASSERT_EQ(vp.Y(i, j), level[j - 1]) << j << " " << i;
      EXPECT_EQ(vp.data_file(j).name, "p" + std::to_string(j) + ".xy");
    }
  }
}

// The difference at every x of its first pattern, the second paired at that
// x: its point there, or the line between its two points about it; points
// of the first the second does not reach are left out, with a box.
TEST_F(VantorArith, DifferencePairsAtTheFirstPatternsX) {
  struct Case {
    const char* what;
    float start_b;  // the second pattern's first x
    int nb;
    int second;  // the radio button chosen
    int points;  // of the result, 0 none
    int first;   // the first pattern's point of the result's first
    float index_shift;  // the second's point (from 1, fractional between two) at the first's point i: i + shift
  };
  // index_shift turns a point number of the first pattern into one of the second. Starting at 9.8,
  // the second has its point 11 at 10.0, a shift of 10. Starting at 20.0, its point 1 meets point
  // 501, a shift of -500. With half a step the shift of -0.5 puts point 2 at 1.5, between two
  // points.
  const std::vector<Case> cases = {{"same grid", 10.0f, 900, 1, 900, 1, 0.0f},
                                   {"second starting 10 steps earlier", 9.8f, 1020, 1, 1000, 1, 10.0f},
                                   {"grids offset by half a step", 10.01f, 1000, 1, 999, 2, -0.5f},
                                   {"roles swapped", 10.0f, 1000, 2, 1000, 1, 0.0f},
                                   {"the second covering the last half of the first", 20.0f, 500, 1, 500, 501, -500.0f},
                                   {"disjoint patterns", 40.0f, 500, 1, 0, 0, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vp.Npat = 0;
    pattern(1, 1000, 10.0f, 0.02f, [](int i) { return 100.0f + i; });
    // Linear in the point number, so the interpolated value at a fractional place is simply twice
    // that place: 3 at 1.5.
    pattern(2, c.nb, c.start_b, 0.02f, [](int i) { return 2.0f * i; });
    answer_choice(DIFFERENCE, c.second);
    drv::answer_button(DIFFERENCE_MESSAGE, 1);
    const std::size_t shown = drv::prompts().size();
    EXPECT_TRUE(command(602));
    if (c.points == 0) {
      EXPECT_EQ(vp.sup, 0);
      EXPECT_EQ(drv::prompts().back().title, DIFFERENCE_MESSAGE);
      EXPECT_EQ(drv::prompts().back().message, "! X values are not identical !");
      continue;
    }
    ASSERT_EQ(vp.sup, 1);
    EXPECT_EQ(vp.nombre_de_points(3), c.points);
    EXPECT_EQ(vp.data_file(3).name, "difference_curve");
    for (int k : {1, c.points / 2, c.points}) {
      // k counts points of the result, i points of pattern 1. For the last-half case k = 1 gives i
      // = 501, so a is 601 and b is 2, a difference of 599.
      const int i = k + c.first - 1;
      const float a = 100.0f + i, b = 2.0f * (i + c.index_shift);
      // With radio button 2 the second pattern comes first, so the sign turns and x follows its
      // grid. The tolerance grows with b, as the interpolation error does.
      EXPECT_NEAR(vp.Y(k, 3), c.second == 2 ? b - a : a - b, 2e-3f * std::fabs(b)) << k;
      EXPECT_NEAR(vp.X(k, 3), c.second == 2 ? c.start_b + 0.02f * (k - 1) : 10.0f + 0.02f * (i - 1), 1e-4) << k;
    }
    EXPECT_EQ(vp.sup_comment, c.second == 2 ? "p2.xy - p1.xy" : "p1.xy - p2.xy");
    // The points left out are counted against whichever pattern comes first in the difference.
    const int first_points = c.second == 2 ? c.nb : 1000;
    std::size_t boxes = 0;
    // Counts only the boxes with the message title. The choice dialog is also a prompt and would
    // otherwise be taken for one.
    for (std::size_t k = shown; k < drv::prompts().size(); ++k) boxes += drv::prompts()[k].title == DIFFERENCE_MESSAGE;
    EXPECT_EQ(boxes, c.points < first_points ? 1u : 0u) << "a box when points are left out";
    if (c.points < first_points) {
      EXPECT_EQ(drv::prompts().back().message,
                "! " + std::to_string(first_points - c.points) + " of the " + std::to_string(first_points) +
                    " points of p1.xy have no point of p2.xy at the same x: the difference holds the " +
                    std::to_string(c.points) + " points that have !");
    }
  }
  // Cancel: no computed pattern remains.
  vp.Npat = 0;
  pattern(1, 10, 10.0f, 0.02f, [](int) { return 1.0f; });
  pattern(2, 10, 10.0f, 0.02f, [](int) { return 1.0f; });
  // Set after pattern, which clears it. Only then does the 0 checked below show that Cancel itself
  // took the computed curve away.
  vp.sup = 1;
  drv::answer_button(DIFFERENCE, 2);
  EXPECT_TRUE(command(602));
  EXPECT_EQ(vp.sup, 0);
}

TEST_F(VantorArith, MultiplyTakesCoefficientsAndCancelChangesNothing) {
  pattern(1, 10, 10.0f, 1.0f, [](int i) { return float(i); });
  pattern(2, 10, 10.0f, 1.0f, [](int i) { return float(i); });
  vp.sigma(1) = true;
  for (int i = 1; i <= 10; ++i) vp.sigY(i, 1) = 1.0f;
  const std::string t1 = "  1- p1.xy", t2 = "  2- p2.xy";
  // Field 2 holds the x coefficient and field 4 the y coefficient. Across the two dialogs 0, a
  // negative number and an emptied field are tried, and each has to come back as 1.
  drv::answer(t1, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "0");
    drv::type_into(p.dialog, 4, "3");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer(t2, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "-2");
    drv::type_into(p.dialog, 4, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  logged();
  EXPECT_TRUE(command(604));
  EXPECT_EQ(vp.coef_mult_X(1), 1.0f);
  EXPECT_EQ(vp.coef_mult_Y(1), 3.0f);
  EXPECT_EQ(vp.coef_mult_X(2), 1.0f);
  EXPECT_EQ(vp.coef_mult_Y(2), 1.0f);
  // Point 4 goes from 4 to 12 and its sigma from 1 to 3: the y coefficient scales both. The total
  // keeps the product of what has been applied so far.
  EXPECT_FLOAT_EQ(vp.Y(4, 1), 12.0f);
  EXPECT_FLOAT_EQ(vp.sigY(4, 1), 3.0f);
  EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(1), 3.0f);
  EXPECT_TRUE(has_line(logged(), blanks(10) + "  1  1.0000  3.0000"));
  // Cancel on the second dialog: nothing changes for either pattern.
  drv::answer(t1, [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 4, "5");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button(t2, 2);
  // The first dialog is accepted with 5 and the second cancelled, so nothing may be applied until
  // all dialogs are closed. Otherwise point 4 would stand at 60 and the total at 15.
  EXPECT_TRUE(command(604));
  EXPECT_EQ(vp.coef_mult_Y(1), 3.0f);
  EXPECT_FLOAT_EQ(vp.Y(4, 1), 12.0f);
  EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(1), 3.0f);
  EXPECT_FLOAT_EQ(vp.Y(4, 2), 4.0f);
}

TEST_F(VantorArith, IntegerPromptLimitsItsValue) {
  struct Case {
    const char* word;
    int start;
    const char* typed;  // nullptr: Cancel
    int value;
    bool ok;
  };
  // 150 and 12 lie above their rows' maxima and come back as 100 and 10, still as accepted. The
  // last two cases fail: a cancelled 250 is lowered all the same, and a letter leaves the 4 alone.
  const std::vector<Case> cases = {{"iterations", 1, "150", 100, true},
                                   {"excluded regions", 0, "12", 10, true},
                                   {"points in window", 5, "7", 7, true},
                                   {"iterations", 250, nullptr, 100, false},
                                   {"iterations", 4, "x", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + (c.typed ? c.typed : "cancel"));
    // Field 2, counted from 1, is the edit field of the prompt. Button 2 is Cancel.
    if (c.typed) answer_typed("", 2, c.typed);
    else drv::answer_button("", 2);
    int value = c.start;
    dialog_box_enter_integer(c.word, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(vp.click_on_ok, c.ok);
  }
}

TEST_F(VantorArith, SmoothingMakesTheComputedPattern) {
  // A single spike: one pass gives (10, 5, 1)/32 on its neighbours, 0 on it.
  pattern(1, 41, 1.0f, 1.0f, [](int i) { return i == 20 ? 32.0f : 0.0f; });
  answer_typed("", 2, "1");
  logged();
  EXPECT_TRUE(command(606));
  ASSERT_EQ(vp.sup, 1);
  EXPECT_TRUE(vp.trace_pattern(2));
  EXPECT_EQ(vp.data_file(2).name, "smoothed_curve");
  EXPECT_FALSE(vp.sigma(2));
  // The spike vanishes at its own place because a point has no weight in its own new value. The
  // neighbours' weights make up for it: 10, 5 and 1 on each side add up to 32, so the total is
  // kept.
  EXPECT_FLOAT_EQ(vp.Y(20, 2), 0.0f);
  for (int d : {1, 2, 3}) {
    const float w = d == 1 ? 10.0f : d == 2 ? 5.0f : 1.0f;
    EXPECT_FLOAT_EQ(vp.Y(20 - d, 2), w);
    EXPECT_FLOAT_EQ(vp.Y(20 + d, 2), w);
  }
  EXPECT_EQ(vp.sup_comment, "p1.xy smoothed_curve with  1 iterations:");
  EXPECT_TRUE(has_line(logged(), blanks(10) + vp.sup_comment));
  EXPECT_FLOAT_EQ(vp.Y(20, 1), 32.0f) << "the pattern itself is unchanged";
  // A constant keeps its value inside; 0 passes make nothing.
  vp.Npat = 0;
  pattern(1, 50, 1.0f, 1.0f, [](int) { return 7.0f; });
  answer_typed("", 2, "3");
  EXPECT_TRUE(command(606));
  // One pass reaches 3 points to each side, as the spike shows, so the ends are felt 9 points in
  // after three passes. Points 10 to 40 lie beyond that.
  for (int i = 10; i <= 40; ++i) EXPECT_FLOAT_EQ(vp.Y(i, 2), 7.0f);
  // Cleared by hand because the run before left it at 1; the refused run has to leave it at 0.
  vp.sup = 0;
  answer_typed("", 2, "0");
  EXPECT_TRUE(command(606));
  EXPECT_EQ(vp.sup, 0);
  // 100 passes show as two asterisks.
  answer_typed("", 2, "100");
  EXPECT_TRUE(command(606));
  // The count is written two digits wide, so 100 does not fit and is shown as asterisks.
  EXPECT_EQ(vp.sup_comment, "p1.xy smoothed_curve with ** iterations:");
}

// The filter's weight of frequency j of a padded signal of 1024 values with
// a window of 10 points: 1 - (10 j / 2048)^2, none from 205 on.
TEST(VantorFourier, FilterWeightsMatchTheClosedForm) {
  // 204 and 205 stand on either side of the cut-off: 2040/2048 leaves a weight of about 0.008,
  // while 2050/2048 is past 1 and leaves none.
  for (int j : {1, 100, 204, 205, 300}) {
    SCOPED_TRACE(j);
    std::vector<float> y(4096, 0.0f);
    // A whole number j of periods fits in the 1024 values, so the signal sits on a single
    // frequency and meets a single weight.
    for (int i = 0; i < 1024; ++i) y[i] = static_cast<float>(std::cos(2.0 * PI * j * i / 1024.0));
    // 1024 + 2 times 10 is 1044, and the next power of two is 2048; that is the divisor in the
    // weight below.
    ASSERT_TRUE(smooft(y, 1024, 10.0f, 4096));
    const double w = std::max(0.0, 1.0 - std::pow(10.0 * j / 2048.0, 2));
    // The half is the scale smooft returns, not part of the weight.
    const double want = j >= 205 ? 0.0 : 0.5 * w;
    // The signal of length 1024 is padded to 2048: compare its amplitude
    // at frequency j / 1024 on the first 1024 values by projection.
    double c = 0.0;
    for (int i = 0; i < 1024; ++i) c += y[i] * std::cos(2.0 * PI * j * i / 1024.0);
    // The squared cosine adds up to 512 over the block, so after this division c is the amplitude
    // of the component.
    c /= 512.0;
    EXPECT_NEAR(c, want, 2e-3);
  }
}

TEST(VantorFourier, RealTransformRoundTripAndComplexKernel) {
  std::vector<float> x(256), y;
  // A sine that does not fit the block plus a ramp has no symmetry, so no part of the transform is
  // zero by accident and a swapped sign or place would show.
  for (int i = 0; i < 256; ++i) x[i] = static_cast<float>(std::sin(0.37 * i) + 0.01 * i);
  y = x;
  realft(y, 256, 1);
  // F(0) is the sum, F(n/2) the alternating sum.
  double s = 0, alt = 0;
  for (int i = 0; i < 256; ++i) s += x[i], alt += (i % 2 ? -1.0 : 1.0) * x[i];
  EXPECT_NEAR(y[0], s, 1e-3);
  EXPECT_NEAR(y[1], alt, 1e-3);
  // F(3) with the kernel exp(+2 pi i jk/n).
  double re = 0, im = 0;
  for (int i = 0; i < 256; ++i) re += x[i] * std::cos(2 * PI * 3 * i / 256), im += x[i] * std::sin(2 * PI * 3 * i / 256);
  // Frequency k has its real part at 2k and its imaginary part at 2k + 1, so 3 is found at 6 and
  // 7. The sign of the imaginary part fixes the sign in the kernel.
  EXPECT_NEAR(y[6], re, 1e-3);
  EXPECT_NEAR(y[7], im, 1e-3);
  realft(y, 256, -1);
  // Forward and back gives n/2 times the signal, 128 for 256 values, since neither direction
  // normalises.
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(y[i], 128.0f * x[i], 2e-3) << i;
}

TEST_F(VantorArith, FourierFilteringWindowsAndRefusal) {
  // w = 1: the highest-frequency weight is 0.75 (an alternating signal).
  std::vector<float> y(64, 0.0f);
  for (int i = 0; i < 16; ++i) y[i] = i % 2 ? -1.0f : 1.0f;
  ASSERT_TRUE(smooft(y, 16, 1.0f, 64));
  // m = 32, L = 16: the block of 16 alternating values is the highest
  // frequency of the padded signal; half of it scaled by 0.75 comes back.
  EXPECT_NEAR(y[5], -0.5f * 0.75f, 1e-5);
  // Places 5 and 6 carry opposite signs, so both the size 0.375 and the alternation are checked.
  EXPECT_NEAR(y[6], 0.5f * 0.75f, 1e-5);
  // A constant pattern of 1000 points, w = 10: its value inside.
  pattern(1, 1000, 10.0f, 0.02f, [](int) { return 50.0f; });
  answer_typed("", 2, "10");
  logged();
  EXPECT_TRUE(command(607));
  ASSERT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.data_file(2).name, "Fourier_smoothed_curve");
  EXPECT_NEAR(vp.Y(500, 2), 50.0f, 0.5f);
  // The zeros behind the pattern are next to its first point too, because the transform treats its
  // block as periodic.
  EXPECT_LT(vp.Y(1, 2), 45.0f) << "the zeros of the padding pull the ends down";
  EXPECT_EQ(vp.sup_comment, "p1.xy smoothed_curve with a window of 10 points");
  EXPECT_TRUE(has_line(logged(), blanks(10) + vp.sup_comment));
  // w = 100 on 1000 points: m = 4096 above the capacity 4000.
  vp.sup = 0;
  answer_typed("", 2, "100");
  drv::answer_button("Vantor message: ", 1);
  EXPECT_TRUE(command(607));
  // The refused filter must not store anything: 2000 + 200 needs 4096 values and the buffer for
  // 1000 points has 4000.
  EXPECT_EQ(vp.sup, 0);
  EXPECT_EQ(drv::prompts().back().message, " M is too big! ....m =   4096  Maximun:   4000");
}

TEST_F(VantorArith, DerivativeIsKeptAsTheComputedPattern) {
  // The sine of x itself, with x from 0 in steps of 0.02, so the derivative is the cosine of x
  // without a further factor.
  pattern(1, 400, 0.0f, 0.02f, [](int i) { return static_cast<float>(std::sin(0.02 * (i - 1))); });
  EXPECT_TRUE(command(605));
  ASSERT_EQ(vp.sup, 1);
  EXPECT_TRUE(vp.trace_pattern(2));
  EXPECT_EQ(vp.data_file(2).name, "derivative_curve");
  EXPECT_EQ(vp.nombre_de_points(2), 400);
  EXPECT_FALSE(vp.sigma(2));
  EXPECT_EQ(vp.sup_comment, "p1.xy derivative_curve");
  // Runs from point 20 to 380, so the ends of the spline are not held to this tolerance.
  for (int i = 20; i <= 380; i += 40) EXPECT_NEAR(vp.Y(i, 2), std::cos(vp.X(i, 1)), 1e-3) << i;
}

TEST_F(VantorArith, WavelengthChangeWritesTheNewPatternAndItsFile) {
  // The prompt's title carries the sign for angstrom as a Unicode character, whereas the file
  // checked below holds it as the single byte C5.
  const std::string NEW_WL = " Enter new wavelength (\u00c5):";
  pattern(1, 101, 10.0f, 0.5f, [](int i) { return float(i); });
  vp.longueur_d_onde(1) = 1.5406f;
  answer_typed(NEW_WL, 2, "0.7093");
  drv::answer_button("Vantor message: ", 1);
  EXPECT_TRUE(command(512));
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nombre_de_points(2), 101) << "every point remains";
  EXPECT_EQ(vp.data_file(2).name, "new_wave_length");
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  // The lattice spacing stays the same, so the sine of half the angle scales with the wavelength.
  // For 30 degrees: sin 15 is 0.2588, times 0.7093/1.5406 gives 0.1192, an angle of 6.84 and twice
  // that, 13.687.
  const double want = 2.0 * std::asin(std::sin(15.0 * PI / 180.0) * 0.7093 / 1.5406) * 180.0 / PI;
  EXPECT_NEAR(want, 13.687, 1e-3);
  // Point 41 lies at 10 + 40 times 0.5 = 30 degrees. Its intensity has to move along unchanged.
  EXPECT_NEAR(vp.X(41, 2), want, 1e-4) << "the point at 30 degrees";
  EXPECT_EQ(vp.Y(41, 2), 41.0f);
  const std::string file = dir->file("p1.NWL");
  EXPECT_EQ(drv::prompts().back().message, file + " has been created");
  std::istringstream in(read_file(file));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! Powder Diffraction Pattern calculated from : " + dir->file("p1.xy"));
  std::getline(in, line);
  EXPECT_EQ(line, "! Old wavelength:    1.54060 \xC5");
  std::getline(in, line);
  EXPECT_EQ(line, "! New wavelength:    0.70930 \xC5");
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // Two numbers of 15 characters each fill the line.
    EXPECT_EQ(line.size(), 30u) << line;
    if (lines == 41) {
      EXPECT_EQ(line, fio_line(static_cast<float>(want), 41.0f));
    }
  }
  EXPECT_EQ(lines, 101);
  // To a longer wavelength the points beyond the new limit are dropped.
  vp.Npat = 1;
  answer_typed(NEW_WL, 2, "3.5");
  drv::answer_button("Vantor message: ", 1);
  EXPECT_TRUE(command(512));
  const int kept = vp.nombre_de_points(2);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 101);
  // At 3.5 the sine would pass 1 beyond twice the arcsine of 1.5406/3.5, about 52.2 degrees. The
  // last point kept is the one at 52.0 and the first one dropped that at 52.5. Both are read from
  // pattern 1, which still has its old x.
  EXPECT_LT(vp.X(kept, 1), 2.0 * std::asin(1.5406 / 3.5) * 180.0 / PI);
  EXPECT_GE(vp.X(kept + 1, 1), 2.0 * std::asin(1.5406 / 3.5) * 180.0 / PI);
  // Cancel writes nothing and adds no pattern.
  std::filesystem::remove(file);
  // The file was removed just before, so finding none afterwards shows that Cancel did not write
  // it again.
  vp.Npat = 1;
  drv::answer_button(NEW_WL, 2);
  EXPECT_TRUE(command(512));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VantorArith, NormalisationScalesThePlottedPatterns) {
  // The maximum is 150.1, for which the quotient 100/150.1 is not exact in binary. The check below
  // still asks for exactly 100 at the maximum.
  pattern(1, 50, 1.0f, 1.0f, [](int i) { return 3.0f * i + 0.1f; });
  pattern(2, 50, 1.0f, 1.0f, [](int i) { return 7.0f * i; }, false);
  // The largest value is -1 here. Dividing by it would turn the pattern over, so it has to stay as
  // it is.
  pattern(3, 50, 1.0f, 1.0f, [](int i) { return -1.0f * i; });
  vp.sigma(1) = true;
  for (int i = 1; i <= 50; ++i) vp.sigY(i, 1) = 1.5f;
  logged();
  // Accepts the rate offered, which the log line below shows as 100.
  drv::answer_button("", 1);
  EXPECT_TRUE(command(608));
  EXPECT_EQ(vp.Y(50, 1), 100.0f) << "the maximum exactly the rate";
  EXPECT_NEAR(vp.sigY(1, 1), 1.5f * 100.0f / 150.1f, 1e-5);
  EXPECT_EQ(vp.Y(50, 2), 350.0f) << "not plotted";
  EXPECT_EQ(vp.Y(50, 3), -50.0f) << "a largest intensity below zero leaves the pattern as it is";
  EXPECT_TRUE(has_line(logged(), blanks(10) + " ===> normalization_rate:   100.0000"));
  answer_typed("", 2, "");
  // The second run works on values already scaled, so the maximum goes from 100 to 1. The letter
  // tried next leaves it there.
  EXPECT_TRUE(command(608));
  EXPECT_FLOAT_EQ(vp.Y(50, 1), 1.0f) << "an emptied field is the rate 1";
  answer_typed("", 2, "x");
  EXPECT_TRUE(command(608));
  EXPECT_FLOAT_EQ(vp.Y(50, 1), 1.0f);
}

TEST_F(VantorArith, CrystallinityRateFromBackgroundPoints) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> points;  // as clicked
    float rate;
  };
  // Data on the line y = 2 x + 5, x from 1 to 50.
  const std::vector<Case> cases = {
      {"background on the data line", {{2.5f, 10.0f}, {20.5f, 46.0f}, {40.5f, 86.0f}}, 0.0f},
      {"background of zero", {{2.5f, 0.0f}, {40.5f, 0.0f}}, 1.0f},
      {"half the data, clicked right to left", {{40.5f, 43.0f}, {2.5f, 5.0f}}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vp.Npat = 0;
    pattern(1, 50, 1.0f, 1.0f, [](int i) { return 2.0f * i + 5.0f; });
    const int n = static_cast<int>(c.points.size());
    // The clicked points are kept as pattern 2 behind the data, first with plain x and then with
    // the clicked ones.
    pattern(2, n, 0.0f, 1.0f, [&](int i) { return c.points[i - 1].second; });
    for (int i = 1; i <= n; ++i) vp.X(i, 2) = c.points[i - 1].first;
    vp.calcul_crystallinity_rate = true;
    drv::answer_button("Vantor message: ", 1);
    ASSERT_TRUE(crystallinity_rate());
    // The run clears the request itself, so the next case has to set it again.
    EXPECT_FALSE(vp.calcul_crystallinity_rate);
    const std::string text = drv::prompts().back().message;
    ASSERT_EQ(text.rfind(" > Estimated crystallinity rate of polymer: ", 0), 0u) << text;
    // The number starts at character 44, right behind the text checked above.
    EXPECT_NEAR(std::stof(text.substr(44)), c.rate, 0.006);
  }
  // No data point inside the background points: no rate.
  vp.X(1, 2) = 100.0f, vp.X(2, 2) = 101.0f;
  // Both points now lie beyond the data, which ends at 50, so there is nothing between them to
  // measure.
  EXPECT_FALSE(crystallinity_rate());
}

namespace {

// The texts of a window's recorded drawing, with their colours.
std::vector<std::pair<std::string, int>> texts_of(int window) {
  // Keeps the order of drawing, which matters because the tests pick lines out by their place.
  std::vector<std::pair<std::string, int>> out;
  for (const drv::Drawn_Item& d : drv::drawn_items(rw::kit_window(window)))
    if (d.shape == 7) out.emplace_back(d.text, d.colour);
  return out;
}

float value_after(const std::string& line) {
  const std::size_t k = line.find('=');
  // A line without an equals sign gives NaN, which fails both a near comparison and a test for a
  // finite value.
  return k == std::string::npos ? std::nanf("") : std::stof(line.substr(k + 1));
}

}  // namespace

TEST_F(VantorArith, CentroidOfAGaussianPeak) {
  // Gives a full width at half maximum of 0.2, the width the centroid window is expected to show.
  const double sigma = 0.2 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  auto gauss = [&](double x) { return 100.0 * std::exp(-0.5 * std::pow((x - 30.0) / sigma, 2)); };
  struct Case {
    const char* what;
    bool sloping, d_space;
  };
  for (const Case& c : std::vector<Case>{{"flat background", false, false},
                                         {"sloping background", true, false},
                                         {"d-spacing plot", false, true}}) {
    SCOPED_TRACE(c.what);
    vp.Npat = 0;
    // Point 101 lies exactly on the top at 30, so the maximum found needs no interpolation: 100
    // above a background of 10.
    pattern(1, 201, 29.0f, 0.01f, [&](int i) {
      const double x = 29.0 + 0.01 * (i - 1);
      return static_cast<float>(gauss(x) + (c.sloping ? 10.0 + 10.0 * (x - 29.0) : 10.0));
    });
    if (c.d_space) {
      // x falling along the pattern.
      for (int i = 1; i <= 101; ++i) {
        const int j = 202 - i;
        std::swap(vp.X(i, 1), vp.X(j, 1));
        std::swap(vp.Y(i, 1), vp.Y(j, 1));
      }
      vp.X_space = 3;
    } else {
      vp.X_space = 1;
    }
    // The range covers the whole pattern in each case, whichever way x runs.
    vp.first_X = 29.0f, vp.last_X = 31.0f, vp.first_y = 0.0f;
    vp.coef_gr_X = 0.35f, vp.coef_gr_Y = 0.005f;
    const int main = menu_module().fenetre_principale;
    logged();
    {
      // calcul_centroide draws on this paint, so it has to be open during the call. It is closed
      // before the recorded drawing is read.
      rw::Paint s;
      rw::start_autopaint(main, s);
      calcul_centroide(s);
      rw::end_autopaint(s);
    }
    const auto texts = texts_of(vp.centroide_window);
    // Checked with an assertion because the lines are picked by place below, and a shorter list
    // would be read past its end.
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[1], std::make_pair(std::string("=> CENTROID:"), 255));
    EXPECT_EQ(texts[7], std::make_pair(std::string("=> MAX. INTENSITY:"), 32768));
    EXPECT_EQ(texts[2].second, 0);
    // The end means sit half a step inside the range, so a sloping line is
    // tilted a little: the centroid moves by a few thousandths.
    EXPECT_NEAR(value_after(texts[2].first), 30.0f, c.sloping ? 5e-3 : 2e-3);
    if (!c.sloping) {
      EXPECT_NEAR(value_after(texts[3].first), 100.0f, 1.0f);
      EXPECT_NEAR(value_after(texts[5].first), 0.2f, 0.004f);
    }
    EXPECT_NEAR(value_after(texts[8].first), 30.0f, 1e-4);
    // With the sloping background the level at 30 is 20 and not 10, so the fixed texts hold for
    // the flat cases only.
    if (!c.sloping) {
      EXPECT_EQ(texts[9].first, "   . intensity  =       110.");
      EXPECT_EQ(texts[11].first, "   . Int. - BG  =       100.");
    }
    const std::vector<std::string> lines = logged();
    EXPECT_TRUE(has_line(lines, "=> CENTROID:"));
    // The drawing: the green line at the maximum starts on the red
    // background line.
    std::vector<drv::Drawn_Item> green, red;
    for (const drv::Drawn_Item& d : drv::drawn_items(rw::kit_window(main))) {
      if (d.colour == 65280 && d.points.size() == 2) green.push_back(d);
      if (d.colour == 255 && d.points.size() == 2) red.push_back(d);
    }
    ASSERT_EQ(green.size(), 1u);
    ASSERT_GE(red.size(), 3u);
    // The background line is the third red line from the end, which is why at least three are
    // required above.
    const auto& base = red[red.size() - 3].points;  // the background line
    const auto& g = green.back().points;
    // The share of the way along the background line at which the green one stands. The height of
    // the red line there must be the height at which the green one starts.
    const float t = (g[0][0] - base[0][0]) / (base[1][0] - base[0][0]);
    EXPECT_NEAR(g[0][1], base[0][1] + t * (base[1][1] - base[0][1]), 1e-3);
  }
  // A second command replaces the window.
  const int first = vp.centroide_window;
  {
    rw::Paint s;
    rw::start_autopaint(menu_module().fenetre_principale, s);
    calcul_centroide(s);
    rw::end_autopaint(s);
  }
  EXPECT_NE(vp.centroide_window, first);
  EXPECT_FALSE(rw::window_exists(first));
  // Two points in the range, and a net sum of zero: nothing at all.
  for (float last : {29.011f, 31.0f}) {
    // The first pass keeps the peak but its range ends at 29.011 and holds only 29.00 and 29.01.
    // The second takes the full range of a constant pattern, where nothing is left above the
    // background.
    if (last > 30.0f)
      for (int i = 1; i <= 201; ++i) vp.Y(i, 1) = 5.0f;
    vp.last_X = last;
    rw::destroy_window(vp.centroide_window);
    const int before = vp.centroide_window;
    rw::Paint s;
    rw::start_autopaint(menu_module().fenetre_principale, s);
    calcul_centroide(s);
    rw::end_autopaint(s);
    // The old window is closed first, so an unchanged number together with a missing window shows
    // that no new one was opened.
    EXPECT_EQ(vp.centroide_window, before);
    EXPECT_FALSE(rw::window_exists(vp.centroide_window));
  }
}

TEST_F(VantorArith, CentroidEdgeRangesGiveFiniteResultsOrNothing) {
  // Ranges at the limits of what the centroid takes: every value it shows
  // is a number, and ranges it cannot measure show nothing.
  struct Case {
    const char* what;
    std::vector<float> x, y;
    bool shown;
  };
  // Three points give the same mean, 27.33, at both ends, and the differences -17.33, 32.67 and
  // -15.33 cancel out, so nothing is shown. A fourth point makes the two means differ and leaves a
  // net sum. With one abscissa the range has no width to divide by.
  const std::vector<Case> cases{
      {"three points: both ends the mean of all three", {29.9f, 30.0f, 30.1f}, {10.0f, 60.0f, 12.0f}, false},
      {"four points", {29.9f, 30.0f, 30.1f, 30.2f}, {10.0f, 60.0f, 12.0f, 11.0f}, true},
      {"one abscissa", {30.0f, 30.0f, 30.0f, 30.0f, 30.0f}, {10.0f, 20.0f, 90.0f, 20.0f, 14.0f}, true},
      {"the intensity at the first point", {29.0f, 29.5f, 30.0f, 30.5f, 31.0f, 31.5f, 32.0f},
       {500.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, true},
      {"no intensity above zero", {29.5f, 30.0f, 30.5f, 31.0f}, {-5.0f, -1.0f, -8.0f, -2.0f}, true},
      {"two points", {30.0f, 30.1f}, {10.0f, 50.0f}, false},
      {"a flat line", {29.5f, 30.0f, 30.5f, 31.0f}, {7.0f, 7.0f, 7.0f, 7.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vp.Npat = 0;
    const int n = static_cast<int>(c.x.size());
    pattern(1, n, 0.0f, 0.0f, [&](int i) { return c.y[static_cast<std::size_t>(i - 1)]; });
    for (int i = 1; i <= n; ++i) vp.X(i, 1) = c.x[static_cast<std::size_t>(i - 1)];
    vp.X_space = 1;
    // The limits take in every x and every intensity of the table, down to -8, so a case shows
    // nothing only because of its points.
    vp.first_X = 28.0f, vp.last_X = 33.0f, vp.first_y = -10.0f;
    vp.coef_gr_X = 0.14f, vp.coef_gr_Y = 0.001f;
    if (vp.centroide_window != 0) rw::destroy_window(vp.centroide_window);
    // Closing the window does not reset its number here, so the 0 is set by hand and a new window
    // can be told from an old one.
    vp.centroide_window = 0;
    const int main = menu_module().fenetre_principale;
    {
      rw::Paint s;
      rw::start_autopaint(main, s);
      calcul_centroide(s);
      rw::end_autopaint(s);
    }
    ASSERT_EQ(vp.centroide_window != 0 && rw::window_exists(vp.centroide_window), c.shown);
    if (!c.shown) continue;
    const auto texts = texts_of(vp.centroide_window);
    ASSERT_EQ(texts.size(), 12u);
    for (int k : {2, 3, 4, 5}) {
      // Asterisks would mean a number too wide for its field, and a NaN would fail the test after
      // it.
      EXPECT_EQ(texts[static_cast<std::size_t>(k)].first.find('*'), std::string::npos) << texts[static_cast<std::size_t>(k)].first;
      EXPECT_TRUE(std::isfinite(value_after(texts[static_cast<std::size_t>(k)].first))) << texts[static_cast<std::size_t>(k)].first;
    }
    // The drawing in the main window is checked as well, since a division by zero could spoil
    // coordinates while the texts still look right.
    for (const drv::Drawn_Item& d : drv::drawn_items(rw::kit_window(main)))
      for (const auto& point : d.points)
        for (float v : point) EXPECT_TRUE(std::isfinite(v));
    if (std::string(c.what) == "one abscissa") {
      EXPECT_NEAR(value_after(texts[2].first), 30.0f, 1e-4);
    }
    if (std::string(c.what) == "no intensity above zero") {
      // Without a maximum above zero these lines keep their labels and leave the values empty.
      EXPECT_EQ(texts[8].first, "   . position   = ");
      EXPECT_EQ(texts[11].first, "   . Int. - BG  = ");
    }
  }
}

TEST_F(VantorArith, IntegrationAboveTheClickedLine) {
  const double sigma = 0.1, area = 50.0;
  // The background is this exact line, and the clicked levels are put on it, so the area found
  // should be that of the net curve alone.
  auto line = [](double x) { return 5.0 + 2.0 * x; };
  auto make = [&](std::function<double(double)> net) {
    vp.Npat = 0;
    pattern(1, 601, 27.0f, 0.01f, [&](int i) {
      const double x = 27.0 + 0.01 * (i - 1);
      return static_cast<float>(line(x) + net(x));
    });
  };
  auto gauss = [&](double x) {
    return area / (sigma * std::sqrt(2.0 * PI)) * std::exp(-0.5 * std::pow((x - 30.0) / sigma, 2));
  };
  const std::string results = dir->file("r.int");
  set_integration_results_file(results);
  // Limits three widths (FWHM 0.2355) each side of 30, levels on the line.
  auto integrate = [&](int first, int second) {
    // The two limits are passed as a small pattern of two points in the slot behind the data,
    // which is where calcul_integration finds the levels.
    const int s = vp.Npat + 1;
    vp.X(1, s) = vp.X(first, 1), vp.Y(1, s) = static_cast<float>(line(vp.X(first, 1)));
    vp.X(2, s) = vp.X(second, 1), vp.Y(2, s) = static_cast<float>(line(vp.X(second, 1)));
    vp.nombre_de_points(s) = 2;
    // Copies, because the routine takes them by reference and has to return them in rising order
    // even if the right limit was given first.
    int i1 = first, i2 = second;
    calcul_integration(i1, i2);
    EXPECT_LE(i1, i2);
    std::istringstream in(read_file(results));
    // Several calls in this test use the same file, so the last line is taken as the result of the
    // call just made.
    std::string l, last;
    while (std::getline(in, l)) last = l;
    std::vector<float> v;
    std::istringstream f(last);
    for (float x; f >> x;) v.push_back(x);
    return v;
  };
  make(gauss);
  vp.file_type.RAW = false;
  logged();
  const std::vector<float> r = integrate(230, 370);
  ASSERT_EQ(r.size(), 8u);
  // Field 5 is the whole area, 6 the part above the line and 7 the part below. A peak standing on
  // its line has no negative part, so 5 and 6 agree.
  EXPECT_NEAR(r[5], area, 0.005 * area);
  EXPECT_FLOAT_EQ(r[6], r[5]);
  EXPECT_FLOAT_EQ(r[7], 0.0f);
  EXPECT_NEAR(r[2], 30.0f, 0.01f);
  EXPECT_EQ(read_file(results).find("+/-"), std::string::npos);
  bool plus_minus = false;
  for (const auto& t : texts_of(vp.integration_window)) plus_minus |= t.first.find("+/-") != std::string::npos;
  EXPECT_FALSE(plus_minus) << "no raw-data flag";
  for (const std::string& l : logged()) EXPECT_EQ(l.find("+/-"), std::string::npos);
  // Compares all eight numbers exactly, so swapped limits have to lead to the same computation and
  // not merely a close one.
  EXPECT_EQ(integrate(370, 230), r) << "the right limit first";
  // With the raw-data flag the uncertainty line appears.
  vp.file_type.RAW = true;
  vp.sigma(1) = true;
  // Sigmas are set together with the flag, as the uncertainty needs both to be there.
  for (int i = 1; i <= 601; ++i) vp.sigY(i, 1) = 1.0f;
  integrate(230, 370);
  plus_minus = false;
  for (const auto& t : texts_of(vp.integration_window)) plus_minus |= t.first.find("+/-") != std::string::npos;
  EXPECT_TRUE(plus_minus);
  vp.file_type.RAW = false;
  // The pattern on its line: 0, 0, 0 and the centroid midway.
  make([](double) { return 0.0; });
  std::vector<float> z = integrate(100, 200);
  ASSERT_EQ(z.size(), 8u);
  EXPECT_EQ(z[5], 0.0f);
  EXPECT_EQ(z[6], 0.0f);
  EXPECT_EQ(z[7], 0.0f);
  // With no net area the weighted mean would be zero over zero; the middle of the range is given
  // in its place.
  EXPECT_NEAR(z[2], 0.5f * (vp.X(100, 1) + vp.X(200, 1)), 0.01f);
  // Points below the line go into the negative part.
  make([](double x) { return x < 28.5 ? -3.0 : 3.0; });
  z = integrate(100, 200);
  EXPECT_LT(z[7], 0.0f);
  EXPECT_NEAR(z[5], z[6] + z[7], 0.02f);
  // Limits at one abscissa: a flat background at the mean of the levels.
  make([](double) { return 0.0; });
  const int s = vp.Npat + 1;
  vp.X(1, s) = vp.X(2, s) = 28.0f;
  vp.Y(1, s) = 10.0f, vp.Y(2, s) = 20.0f;
  // Points 101 and 102 lie at 28.00 and 28.01, while both levels are given at 28. The background
  // is the mean 15, and the trapezoid over one step gives 0.005 times (46 + 46.02), about 0.46.
  int i1 = 101, i2 = 102;
  calcul_integration(i1, i2);
  std::istringstream in(read_file(results));
  std::string l, last;
  while (std::getline(in, l)) last = l;
  const double want = 0.5 * 0.01 * ((vp.Y(101, 1) - 15.0) + (vp.Y(102, 1) - 15.0));
  EXPECT_NEAR(std::stof(last.substr(50, 15)), want, 0.01);
  set_integration_results_file("");
}

TEST_F(VantorArith, MouseCollectsBackgroundPointsAndIntegrationLimits) {
  const int main = menu_module().fenetre_principale;
  pattern(1, 601, 27.0f, 0.01f, [](int i) {
    const double x = 27.0 + 0.01 * (i - 1);
    return static_cast<float>(100.0 * std::exp(-0.5 * std::pow((x - 30.0) / 0.1, 2)) + 10.0);
  });
  vp.Lecture_ok = true;
  // The extrema, the scales and the drawing have to be in place before any position can be
  // converted between data and pixels.
  calcul_extrema();
  init_grad();
  dessin();
  const rw::Rect r = rw::get_rect(main);
  auto pixel = [&](float x, float y) {
    float px = 0.0f;
    get_coord_pixel("X", x, px);
    return rw::Point{static_cast<int>(std::lround(px * (r.right - r.left))),
                     static_cast<int>(std::lround(window_y(y) * (r.bottom - r.top)))};
  };
  // The way back from a pixel. Rounding to whole pixels moves a click a little, so expected limits
  // are derived from this x and not from the one asked for.
  auto data_x = [&](rw::Point at) {
    float px = 0, py = 0, x = 0;
    rw::point_to_portion(main, at, px, py);
    get_position_curseur("X", px, x);
    return x;
  };
  using Routine = int (*)(int&, rw::Point&, rw::Point&, int&, rw::Rect&, int&);
  // Calls a mouse routine as if the click had started and ended at the same point, with no key
  // held.
  auto send = [&](Routine routine, int code, rw::Point at) {
    rw::Point start = at;
    rw::Rect rect{};
    int keys = 0, w = main;
    return routine(code, start, at, w, rect, keys);
  };
  // Background points: a new pattern and its list window.
  vp.create_Background = true;
  vp.BG_num = 0;
  send(mouse_background, rw::MOUSE_LEFT_CLICK, pixel(28.0f, 12.0f));
  send(mouse_background, rw::MOUSE_LEFT_CLICK, pixel(32.0f, 11.0f));
  send(mouse_background, rw::MOUSE_LEFT_CLICK, pixel(50.0f, 11.0f));  // outside the axes
  ASSERT_EQ(vp.Npat, 2) << vp.first_X << " " << vp.last_X << " " << vp.first_y << " " << vp.last_y << " "
                        << data_x(pixel(28.0f, 12.0f)) << " " << r.right << " " << r.bottom;
  // Three clicks were sent but two count: the one at 50 lies outside the axes and adds no point.
  EXPECT_EQ(vp.BG_num, 2);
  EXPECT_EQ(vp.data_file(2).name, "background_points");
  EXPECT_EQ(vp.nombre_de_points(2), 2);
  EXPECT_NEAR(vp.X(1, 2), 28.0f, 0.02f);
  EXPECT_EQ(vp.set_pattern(2).color, 32768);
  const int list = vp.background_points_window;
  ASSERT_TRUE(rw::window_exists(list));
  send(mouse_background, rw::MOUSE_RIGHT_CLICK, pixel(30.0f, 50.0f));
  // The right click ends the collection and copies the points to background_X. That array counts
  // from 0, so its element 1 is point 2 of the pattern.
  EXPECT_FALSE(vp.create_Background);
  ASSERT_EQ(vp.background_X.size(), 2u);
  EXPECT_EQ(vp.background_X[1], vp.X(2, 2));
  EXPECT_EQ(drv::menu_state(417, tlvr::gui_kit::ItemEnabled), 1);
  // A crystallinity run: a first click clears the open list, the right click
  // shows the rate.
  vp.create_Background = vp.calcul_crystallinity_rate = true;
  vp.BG_num = 0;
  // Clicked from right to left this time. The first click of a new run, with BG_num back at 0,
  // opens a fresh pattern as well as a fresh list, hence Npat 3.
  send(mouse_background, rw::MOUSE_LEFT_CLICK, pixel(32.5f, 10.0f));
  send(mouse_background, rw::MOUSE_LEFT_CLICK, pixel(27.5f, 10.0f));
  EXPECT_FALSE(rw::window_exists(list)) << "a new list";
  EXPECT_EQ(vp.Npat, 3);
  drv::answer_button("Vantor message: ", 1);
  send(mouse_background, rw::MOUSE_RIGHT_CLICK, pixel(30.0f, 50.0f));
  EXPECT_FALSE(vp.calcul_crystallinity_rate);
  EXPECT_EQ(drv::prompts().back().message.rfind(" > Estimated crystallinity rate of polymer: ", 0), 0u);

  // Integration limits: from the last point at or before the first click to
  // the first point after the second.
  vp.Npat = 1;
  vp.sup_file = true;
  vp.integration = true;
  vp.selected_points_number = 0;
  const std::string results = dir->file("m.int");
  set_integration_results_file(results);
  // Both positions lie between grid points. Were the pixels exact, the limits would be 29.70 and
  // 30.30, one point outwards on either side.
  const rw::Point a = pixel(29.703f, 50.0f), b = pixel(30.297f, 50.0f);
  const float xa = data_x(a), xb = data_x(b);
  send(integration_proc, rw::MOUSE_LEFT_CLICK, a);
  EXPECT_EQ(vp.selected_points_number, 1);
  send(integration_proc, rw::MOUSE_LEFT_CLICK, b);
  EXPECT_EQ(vp.selected_points_number, 0) << "two more clicks start again";
  int lo = 0, hi = 0;
  for (int i = 1; i <= 601; ++i) {
    // lo is overwritten up to the last point at or before the first click, while hi is set once,
    // at the first point beyond the second click.
    if (vp.X(i, 1) <= xa) lo = i;
    if (hi == 0 && vp.X(i, 1) > xb) hi = i;
  }
  std::istringstream in(read_file(results));
  std::vector<float> v;
  for (float t; in >> t;) v.push_back(t);
  ASSERT_EQ(v.size(), 8u);
  // The tolerance is half a step of the grid, so a limit one point off would fail.
  EXPECT_NEAR(v[0], vp.X(lo, 1), 0.005f);
  EXPECT_NEAR(v[1], vp.X(hi, 1), 0.005f);
  EXPECT_EQ(vp.data_file(2).name, "integration_limits");
  send(integration_proc, rw::MOUSE_LEFT_CLICK, a);
  EXPECT_EQ(vp.selected_points_number, 1);
  // A right click with one limit set gives up the integration and leaves no computed curve behind.
  send(integration_proc, rw::MOUSE_RIGHT_CLICK, a);
  EXPECT_FALSE(vp.integration);
  EXPECT_EQ(vp.sup, 0);
}

TEST_F(VantorArith, FitRangeQuestions) {
  drv::answer_button("Fit all points ?", rw::IDYES);
  bool all = false;
  fit_all_points_dialog_box(all);
  EXPECT_TRUE(all);
  drv::answer_button("Fit all points ?", rw::IDNO);
  // all is still true from the first question, so the false read afterwards was written by the
  // answer No.
  fit_all_points_dialog_box(all);
  EXPECT_FALSE(all);
  // 45 points are spread over three columns in a window of 450, while 20 points fit in one.
  EXPECT_EQ(fit_points_layout(45).columns, 3);
  EXPECT_EQ(fit_points_layout(45).width, 450);
  EXPECT_EQ(fit_points_layout(20).columns, 1);
  // Every box unticked: no point left in the fit.
  pattern(1, 45, 1.0f, 1.0f, [](int i) { return float(i); });
  drv::answer("Select points for the linear fit", [](const drv::Prompt_Info& p) {
    // The boxes start ticked, so one click on each takes its point out.
    for (int f = 1; f <= 45; ++f) drv::click_check(p.dialog, f);
    return drv::Prompt_Reply{rw::IDOK};
  });
  fit_points_dialog_box();
  for (int i = 1; i <= 45; ++i) EXPECT_FALSE(vp.fit_point(i)) << i;
  // Cancel keeps every point in the fit.
  drv::answer("Select points for the linear fit", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 3);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  fit_points_dialog_box();
  // The call before left every point out. Cancel therefore has to put all of them back, not just
  // undo the click on box 3.
  for (int i = 1; i <= 45; ++i) EXPECT_TRUE(vp.fit_point(i)) << i;
}
