// Moving patterns: the staggering shifts and offsets and their axes, the
// 2theta zero shift, the shift and offset dialogs answered through the
// driver (their log lines, flags, totals and redraws), a plot file saved
// with its totals and read back, the SHIFT_ and OFFSET_ batch keywords, and
// the place of the difference curve and of the reflection rows of a profile.
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "plot_file.h"
#include "start_up.h"
#include "screen_drawing.h"
#include "pattern_shifts.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

constexpr double PI = 3.141592653589793;
// The titles are the keys by which the driver pairs a scripted answer with a dialog, so they have
// to match the program's titles letter for letter, the closing colon included.
const std::string ZERO_SHIFT = "Enter 2theta zero shift values:";
const std::string SHIFTS = "Enter X and Y shift values:";
const std::string ALL_OFFSETS = "Same offset values for all curves:";
const std::string SAME_FOR_ALL = "Select offset value";

// Fixture for moves along X and Y. The tests fill the global store vp by hand, take column()
// snapshots, queue the dialog answers, run a command or routine, and compare the columns with the
// snapshots through minus() and expect_all().
class VantorShifts : public Started_Test {
 protected:
  // The log has to be switched on in the settings, since logged() reads it. Log_Lines is made
  // last, after the window is open, so the first logged() of a test holds the lines of the command
  // and not those of the start-up.
  void start() {
    start_in("shifts", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
    log = std::make_unique<Log_Lines>();
  }
  // Pattern j: n points from a to b (ordinates 100 + 10 i), plotted.
  void pattern(int j, int n = 5, float a = 10.0f, float b = 50.0f, bool plotted = true) {
    // The count is raised but not lowered here, so pattern(1) called after pattern(3) leaves Npat
    // at 3. A test that wants fewer patterns sets Npat itself.
    vp.Npat = std::max(vp.Npat, j);
    vp.nombre_de_points(j) = n;
    for (int i = 1; i <= n; ++i) {
      // Evenly spaced abscissae: the defaults give 10, 20, 30, 40, 50. The max() keeps a one-point
      // pattern from dividing by zero; its single point lies at a.
      vp.X(i, j) = a + (b - a) * static_cast<float>(i - 1) / static_cast<float>(std::max(1, n - 1));
      // The pattern number is added too, so no two patterns share their ordinates: point 3 of
      // pattern 2 is 100 + 30 + 2 = 132.
      vp.Y(i, j) = 100.0f + 10.0f * static_cast<float>(i) + static_cast<float>(j);
    }
    vp.trace_pattern(j) = plotted;
    vp.data_file(j).name = "p" + std::to_string(j) + ".xy";
    count_plotted();
    vp.Lecture_ok = true;
  }
  // Rebuilds the two values derived from the trace flags. It has to be called again after a test
  // sets trace_pattern directly. With pattern 1 hidden and patterns 2 and 3 plotted it gives a
  // count of 2 and pattern 2 on screen; with none plotted both values are 0.
  void count_plotted() {
    vp.nb_pattern_to_plot = 0;
    vp.num_file_on_screen = 0;
    for (int k = 1; k <= vp.Npat; ++k)
      if (vp.trace_pattern(k)) {
        ++vp.nb_pattern_to_plot;
        if (vp.num_file_on_screen == 0) vp.num_file_on_screen = k;
      }
  }
  // Returns a copy in single precision, so a snapshot taken before a move is not touched by it.
  // Two snapshots can be compared with EXPECT_EQ when nothing may have moved, not even by a
  // rounding.
  std::vector<float> column(const Array2<double>& a, int j) {
    std::vector<float> v;
    for (int i = 1; i <= vp.nombre_de_points(j); ++i) v.push_back(static_cast<float>(a(i, j)));
    return v;
  }
  // Every value of b minus the matching value of a.
  static std::vector<float> minus(const std::vector<float>& b, const std::vector<float>& a) {
    std::vector<float> d;
    // Stops at the end of the shorter column, so columns of different lengths are compared over
    // the points they share.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d.push_back(b[i] - a[i]);
    return d;
  }
  static void expect_all(const std::vector<float>& d, float want, const std::string& what) {
    // Without this check an empty difference would pass, because the loop below would test
    // nothing. The assertion leaves this helper alone; the calling test goes on.
    ASSERT_FALSE(d.empty()) << what;
    // The tolerance is absolute up to 1 and relative above: 2e-5 for a wanted move of 0.1, but
    // 0.004 for one of 200, where the rounding of the ordinates is larger.
    for (float v : d) EXPECT_NEAR(v, want, 2.0e-5f * std::max(1.0f, std::fabs(want))) << what;
  }
  static bool command(int id) { return run_command(id); }
  // Each call takes up where the last one ended, so a test sees the lines of one command at a time
  // and an empty result means nothing was written since.
  std::vector<std::string> logged() { return log->since(); }
  // A dialog answered with texts typed into its fields (1-based item
  // numbers), closed with the button.
  static void answer_fields(const std::string& title, std::map<int, std::string> typed, int button = rw::IDOK) {
    // The texts and the button are captured by value because the answer runs later, when the
    // dialog opens, after the caller's arguments are gone. Fields missing from the map keep what
    // the program put there, and the typing is done before a Cancel as well.
    drv::answer(title, [typed, button](const drv::Prompt_Info& p) {
      for (const auto& [field, text] : typed) drv::type_into(p.dialog, field, text);
      return drv::Prompt_Reply{button};
    });
  }
  std::unique_ptr<Log_Lines> log;
};

// Value lines in the log are indented by 18 blanks, which makes 19 in the file with the one that
// filed() puts in front.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// A line as the log file holds it: the file starts each line with a blank.
std::string filed(const std::string& line) { return " " + line; }

}  // namespace

// Each row builds the same four patterns, lets before() change them, takes the snapshots, runs
// act() and compares both axes of all four patterns with the expected moves.
TEST_F(VantorShifts, MovesAsATable) {
  start();
  struct Case {
    const char* what;
    std::function<void()> before, act;
    std::vector<float> dx, dy;  // the move of patterns 1 to 4
  };
  // A stagger moves pattern j by (j - 1) steps, counted by its number and not by its place among
  // the plotted ones: step 0.5 gives 0, 0.5, 1.0, 1.5. Hidden patterns stay put in a stagger,
  // while offset_calc moves the pattern it is given even if hidden. Axis names count in capitals,
  // and a pattern number past the store is ignored.
  const std::vector<Case> cases = {
      {"four plotted patterns staggered in X", [] {}, [] { shift_calc("X", 0.5f); }, {0, 0.5f, 1.0f, 1.5f},
       {0, 0, 0, 0}},
      {"pattern 3 hidden: pattern 4 moves by 3 steps all the same", [] { vp.trace_pattern(3) = false; },
       [] { shift_calc("X", 0.5f); }, {0, 0.5f, 0, 1.5f}, {0, 0, 0, 0}},
      {"staggered in Y", [] {}, [] { shift_calc("Y", -2.0f); }, {0, 0, 0, 0}, {0, -2.0f, -4.0f, -6.0f}},
      {"axis Z", [] {}, [] { shift_calc("Z", 1.0f); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"axis y in lower case", [] {}, [] { shift_calc("y", 1.0f); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"offset on x in lower case", [] {}, [] { offset_calc("x", 1.0f, 2); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"offset of a hidden pattern", [] { vp.trace_pattern(2) = false; }, [] { offset_calc("Y", 5.0f, 2); },
       {0, 0, 0, 0}, {0, 5.0f, 0, 0}},
      {"offset of X", [] {}, [] { offset_calc("X", -0.25f, 4); }, {0, 0, 0, -0.25f}, {0, 0, 0, 0}},
      {"offset of a pattern beyond the store", [] {}, [] { offset_calc("X", 1.0f, 100000); }, {0, 0, 0, 0},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // pattern() can only raise the count, so it starts again from 0 for each row. The rebuild also
    // sets back the trace flags that an earlier row cleared.
    vp.Npat = 0;
    for (int j = 1; j <= 4; ++j) pattern(j);
    c.before();
    std::vector<std::vector<float>> x0, y0;
    for (int j = 1; j <= 4; ++j) x0.push_back(column(vp.X, j)), y0.push_back(column(vp.Y, j));
    c.act();
    for (int j = 1; j <= 4; ++j) {
      const auto k = static_cast<std::size_t>(j - 1);
      // Both axes are compared in each row, so a move that lands on the wrong axis shows up as
      // well as a missing one.
      expect_all(minus(column(vp.X, j), x0[k]), c.dx[k], std::string(c.what) + ", X of " + std::to_string(j));
      expect_all(minus(column(vp.Y, j), y0[k]), c.dy[k], std::string(c.what) + ", Y of " + std::to_string(j));
    }
  }
  // The zero shift of one abscissa: z1 + z2 cos(theta) + z3 sin(2 theta).
  vp.GLB1 = 0.1f, vp.GLB8 = 0.02f, vp.GLB9 = -0.03f;
  // The cosine takes theta, half of the abscissa, and the sine the full 2theta. At 40 degrees this
  // is 0.1 + 0.02 * 0.93969 - 0.03 * 0.64279 = 0.09951.
  const double want = 0.1 + 0.02 * std::cos(20.0 * PI / 180.0) - 0.03 * std::sin(40.0 * PI / 180.0);
  EXPECT_NEAR(decalage_angulaire(40.0f), want, 1.0e-7);
}

TEST_F(VantorShifts, ZeroShiftMovesEveryTwoThetaAbscissaAndOnlyStoresOtherCalibrations) {
  start();
  pattern(1);
  // Hidden on purpose: the zero shift belongs to the measurement and moves hidden patterns too,
  // unlike the staggering shifts.
  pattern(2, 4, 20.0f, 80.0f, false);
  vp.nombre_de_regions_exclues = 1;
  vp.ALOW(1) = 30.0f, vp.AHIGH(1) = 35.0f;
  vp.zoom = true;
  vp.zoom_Xmin = 12.0f, vp.zoom_Xmax = 48.0f;
  const std::vector<float> x1 = column(vp.X, 1), x2 = column(vp.X, 2);
  answer_fields(ZERO_SHIFT, {{2, "0.1"}, {4, ""}, {6, "0"}});
  // Clears the record of redraws, so that redrawn() speaks for the next command alone. The pattern
  // drawing or dialogs run before would otherwise count.
  forget_redraw();
  ASSERT_TRUE(command(203));
  EXPECT_FLOAT_EQ(vp.GLB1, 0.1f);
  EXPECT_FLOAT_EQ(vp.GLB8, 0.0f) << "an empty field reads 0.0";
  // The zero shift is subtracted from the abscissae: with the cosine and sine terms at 0 each
  // point moves by -0.1, the first from 10 to 9.9.
  expect_all(minus(column(vp.X, 1), x1), -0.1f, "plotted");
  expect_all(minus(column(vp.X, 2), x2), -0.1f, "not plotted");
  EXPECT_FLOAT_EQ(vp.ALOW(1), 30.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 35.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 12.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 48.0f);
  EXPECT_TRUE(redrawn());
  // The blank line and the title line are written by the menu command. The value lines come from
  // the dialog itself, which is why they stand alone further down, where dialog_box_zero_shifts()
  // is called directly.
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Zero shift on 2theta: constant, COS, SIN",
                                                filed(blanks(18) + "Constant 2theta zero shift:    0.1000"),
                                                filed(blanks(18) + "Cos(Theta) zero shift:    0.0000"),
                                                filed(blanks(18) + "Sin(Theta) zero shift:    0.0000")}));
  // The dialog shows the values stored.
  ASSERT_FALSE(drv::prompts().empty());

  // Time-of-flight data: the three values are the calibration, only stored.
  vp.data_2theta = false, vp.data_tof = true;
  const std::vector<float> t1 = column(vp.X, 1);
  answer_fields(ZERO_SHIFT, {{2, "-5"}, {4, "1000.5"}, {6, "-0.25"}});
  forget_redraw();
  dialog_box_zero_shifts();
  EXPECT_FLOAT_EQ(vp.GLB1, -5.0f);
  EXPECT_FLOAT_EQ(vp.GLB8, 1000.5f);
  EXPECT_FLOAT_EQ(vp.GLB9, -0.25f);
  // Compared exactly and against a snapshot taken after the first shift: with time-of-flight data
  // the abscissae must not change at all, although the view is redrawn and the values are logged.
  EXPECT_EQ(column(vp.X, 1), t1);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(logged(), (std::vector<std::string>{filed(blanks(18) + "Constant 2theta zero shift:   -5.0000"),
                                                filed(blanks(18) + "Cos(Theta) zero shift: 1000.5000"),
                                                filed(blanks(18) + "Sin(Theta) zero shift:   -0.2500")}));

  // A field that does not read ends there: what was read before stays.
  vp.data_2theta = true, vp.data_tof = false;
  answer_fields(ZERO_SHIFT, {{2, "0.2"}, {4, "abc"}, {6, "0.3"}});
  forget_redraw();
  dialog_box_zero_shifts();
  EXPECT_FLOAT_EQ(vp.GLB1, 0.2f);
  EXPECT_FLOAT_EQ(vp.GLB8, 1000.5f);
  // The third field holds a readable 0.3, yet the old -0.25 stays. The fields are read in the
  // order 2, 4, 6 and the reading stops at the second.
  EXPECT_FLOAT_EQ(vp.GLB9, -0.25f);
  EXPECT_EQ(column(vp.X, 1), t1) << "nothing moves";
  EXPECT_FALSE(redrawn());
  EXPECT_TRUE(logged().empty());
  // Cancel changes nothing.
  answer_fields(ZERO_SHIFT, {{2, "7"}}, rw::IDCANCEL);
  dialog_box_zero_shifts();
  EXPECT_FLOAT_EQ(vp.GLB1, 0.2f);
  EXPECT_FALSE(redrawn());
}

TEST_F(VantorShifts, ShiftDialogStaggersThePlottedPatternsAndCancelClearsTheInputFlags) {
  start();
  for (int j = 1; j <= 3; ++j) pattern(j);
  std::vector<std::vector<float>> x0, y0;
  for (int j = 1; j <= 3; ++j) x0.push_back(column(vp.X, j)), y0.push_back(column(vp.Y, j));
  // A total that is already 50 shows that the dialog adds to it: two passes of 100 must end at
  // 250, not at 100 or 200.
  vp.total_shift_y = 50.0f;
  for (bool x_input : {true, false}) {
    vp.shift_X_input = x_input;
    // Set back in each pass, so that the true expected below comes from this pass's Y step of 100
    // and not from the one before.
    vp.shift_Y_input = false;
    answer_fields(SHIFTS, {{2, "0"}, {4, "100"}});
    forget_redraw();
    ASSERT_TRUE(command(204));
    EXPECT_EQ(vp.shift_X_input, x_input) << "no X step: the flag keeps its value";
    EXPECT_TRUE(vp.shift_Y_input);
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Shifts X and Y values with respect to the first pattern",
                                                  filed(blanks(18) + "X:    0.0000"), filed(blanks(18) + "Y:  100.0000")}));
  }
  EXPECT_FLOAT_EQ(vp.total_shift_y, 250.0f);
  EXPECT_FLOAT_EQ(vp.total_shift_x, 0.0f);
  for (int j = 1; j <= 3; ++j) {
    const auto k = static_cast<std::size_t>(j - 1);
    // The loop ran the dialog twice with a Y step of 100, so pattern j has moved by 2 * 100 * (j -
    // 1): 0, 200 and 400.
    expect_all(minus(column(vp.Y, j), y0[k]), 200.0f * static_cast<float>(j - 1), "Y of " + std::to_string(j));
    EXPECT_EQ(column(vp.X, j), x0[k]);
  }
  // The field shows the last step; Cancel clears both flags and redraws
  // nothing.
  vp.shift_X_input = true;
  drv::answer(SHIFTS, [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 4), "100");
    drv::type_into(p.dialog, 4, "7");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  forget_redraw();
  dialog_box_shifts();
  EXPECT_FALSE(vp.shift_X_input);
  EXPECT_FALSE(vp.shift_Y_input);
  // The 7 typed before Cancel is dropped: the stored step is still the 100 of the last confirmed
  // dialog.
  EXPECT_FLOAT_EQ(vp.shift_y, 100.0f);
  EXPECT_FLOAT_EQ(vp.total_shift_y, 250.0f);
  EXPECT_FALSE(redrawn());
  // A step that does not read ends the dialog: no total, no move.
  answer_fields(SHIFTS, {{2, "1"}, {4, "x"}});
  dialog_box_shifts();
  EXPECT_FLOAT_EQ(vp.total_shift_x, 0.0f);
  // Pattern 2 is the one to look at, since pattern 1 has a stagger of 0 steps. It would have moved
  // by 1 if the readable X field had been applied before the Y field was read.
  EXPECT_EQ(column(vp.X, 2), x0[1]);
  EXPECT_FALSE(redrawn());
}

TEST_F(VantorShifts, OffsetsOfOnePatternOfAllAndOfASeries) {
  start();
  // One pattern plotted: its own dialog, titled with its number and name.
  pattern(1);
  // With patterns 2 and 3 hidden just one is plotted, and the command then goes straight to that
  // pattern's own dialog without asking whether one offset serves for all.
  pattern(2, 5, 10.0f, 50.0f, false);
  pattern(3, 5, 10.0f, 50.0f, false);
  const std::vector<float> x1 = column(vp.X, 1), y1 = column(vp.Y, 1);
  // The title is built from the pattern number in a width of three, a dash and the file name,
  // hence the two leading blanks.
  answer_fields("  1- p1.xy", {{2, "0"}, {4, "5"}});
  forget_redraw();
  ASSERT_TRUE(command(205));
  EXPECT_EQ(column(vp.X, 1), x1);
  expect_all(minus(column(vp.Y, 1), y1), 5.0f, "one pattern");
  EXPECT_FLOAT_EQ(vp.total_offset_Y(1), 5.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_X(1), 0.0f);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Offset X and Y values for all the patterns",
                                                filed("     .   1- p1.xy"), filed(blanks(18) + "X:    0.0000"),
                                                filed(blanks(18) + "Y:    5.0000")}));

  // All patterns at once: every one takes the offset, the plotted ones move
  // and their totals record it.
  vp.trace_pattern(3) = true;
  // The flag was set by hand, so the count has to be renewed: with two patterns plotted the
  // command asks first whether the offset is the same for all.
  count_plotted();
  std::vector<std::vector<float>> x0;
  for (int j = 1; j <= 3; ++j) x0.push_back(column(vp.X, j));
  // A total that is not 0 shows that it accumulates: 1 + 2 = 3 for pattern 3, against 0 + 2 = 2
  // for pattern 1.
  vp.total_offset_X(3) = 1.0f;
  answer_choice(SAME_FOR_ALL, 1);
  answer_fields(ALL_OFFSETS, {{2, "2"}, {4, ""}});
  forget_redraw();
  ASSERT_TRUE(command(205));
  // The offset is stored for hidden pattern 2 as well, but its abscissae and its total stay as
  // they were.
  for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(vp.offset_X(j), 2.0f) << j;
  expect_all(minus(column(vp.X, 1), x0[0]), 2.0f, "all: 1");
  EXPECT_EQ(column(vp.X, 2), x0[1]) << "not plotted";
  expect_all(minus(column(vp.X, 3), x0[2]), 2.0f, "all: 3");
  EXPECT_FLOAT_EQ(vp.total_offset_X(1), 2.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_X(2), 0.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_X(3), 3.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_Y(1), 5.0f) << "no Y offset";
  EXPECT_FLOAT_EQ(vp.common_offset_Y, 0.0f);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(logged(), (std::vector<std::string>{" ", " > Offset X and Y values for all the patterns",
                                                filed(blanks(18) + "X:    2.0000"), filed(blanks(18) + "Y:    0.0000")}));
  EXPECT_EQ(vp.Npat, 3) << "the pattern count is the caller's";

  // One dialog a plotted pattern, the second cancelled: the first moves,
  // the others do not (whatever offsets they hold), no redraw.
  vp.trace_pattern(2) = true;
  count_plotted();
  for (int j = 1; j <= 3; ++j) x0[static_cast<std::size_t>(j - 1)] = column(vp.X, j);
  // Patterns 2 and 3 are given offsets beforehand, so that a move applied to them after the cancel
  // would show in their columns.
  vp.offset_X(2) = 4.0f, vp.offset_X(3) = 7.0f;
  answer_choice(SAME_FOR_ALL, 2);
  answer_fields("  1- p1.xy", {{2, "1.5"}, {4, "0"}});
  answer_fields("  2- p2.xy", {{2, "9"}}, rw::IDCANCEL);
  forget_redraw();
  ASSERT_TRUE(command(205));
  EXPECT_EQ(prompts_titled("  3- p3.xy"), 0) << "the series stops";
  expect_all(minus(column(vp.X, 1), x0[0]), 1.5f, "series: 1");
  EXPECT_EQ(column(vp.X, 2), x0[1]);
  EXPECT_EQ(column(vp.X, 3), x0[2]);
  // The first pattern was confirmed before the series stopped, so its move stands and its total
  // grows from 2 to 3.5.
  EXPECT_FLOAT_EQ(vp.total_offset_X(1), 3.5f);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FALSE(redrawn());

  // In the one-pattern dialog an emptied field ends it unconfirmed.
  vp.same_for_all = false;
  answer_fields("  1- p1.xy", {{2, "3"}, {4, ""}});
  // A positive argument opens the dialog of that pattern, -1 the common one. The common dialog
  // reads an emptied field as 0, as seen above; this one does not accept it.
  dialog_box_offsets(1);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(vp.total_offset_X(1), 3.5f);
}

TEST_F(VantorShifts, APlotFileSavedWithShiftsAndOffsetsIsRebuiltTheSame) {
  start();
  for (const char* name : {"a.xy", "b.xy", "c.xy"}) {
    write_file(dir->file(name), gaussian_pattern(false, 60));
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    vp.run_Vantor_by_command_line = true;
    lecture_fichier();
    vp.run_Vantor_by_command_line = false;
    ASSERT_TRUE(vp.Lecture_ok) << name;
  }
  ASSERT_EQ(vp.nb_pattern_to_plot, 3);
  answer_fields(SHIFTS, {{2, "0.5"}, {4, "100"}});
  dialog_box_shifts();
  vp.same_for_all = true;
  answer_fields(ALL_OFFSETS, {{2, "-1.25"}, {4, "20"}});
  // The common dialog moves the patterns itself. The one-pattern dialog below only confirms and
  // stores the offsets, which is why the test then calls offset_calc for pattern 3 on both axes.
  dialog_box_offsets(-1);
  vp.same_for_all = false;
  answer_fields("  3- c.xy", {{2, "0.75"}, {4, "-3"}});
  dialog_box_offsets(3);
  ASSERT_TRUE(vp.click_on_ok);
  offset_calc("X", vp.offset_X(3), 3);
  offset_calc("Y", vp.offset_Y(3), 3);
  // These are the moved columns the plot file must give back. The first point of pattern 3 is by
  // now at 10 + 2 * 0.5 - 1.25 + 0.75 = 10.5.
  std::vector<std::vector<float>> xs, ys;
  for (int j = 1; j <= 3; ++j) xs.push_back(column(vp.X, j)), ys.push_back(column(vp.Y, j));
  ASSERT_TRUE(write_jzx_file(dir->file("moved.jzx")));

  drv::answer_file("Select a template file:", dir->file("moved.jzx"));
  ASSERT_TRUE(command(111));
  ASSERT_TRUE(vp.Lecture_ok);
  ASSERT_EQ(vp.Npat, 3);
  for (int j = 1; j <= 3; ++j) {
    const auto k = static_cast<std::size_t>(j - 1);
    expect_all(minus(column(vp.X, j), xs[k]), 0.0f, "X of " + std::to_string(j));
    expect_all(minus(column(vp.Y, j), ys[k]), 0.0f, "Y of " + std::to_string(j));
  }
  // Against the raw file: pattern 3 is 2 steps, the common and its own
  // offsets away.
  EXPECT_NEAR(vp.X(1, 3), 10.0f + 2 * 0.5f - 1.25f + 0.75f, 1.0e-4f);
}

TEST_F(VantorShifts, BatchKeywordsMoveWithoutTotalsOrFlags) {
  start();
  for (const char* name : {"a.dat", "b.dat"}) write_file(dir->file(name), gaussian_pattern(false, 30));
  write_file(dir->file("load.cmd"), "FILE a.dat 1\nFILE b.dat 1\n");
  vp.run_Vantor_by_command_line = true;
  ASSERT_TRUE(run_command_file(dir->file("load.cmd")));
  ASSERT_EQ(vp.Npat, 2);
  // The trace flags are set by hand, so the moves below do not depend on what the batch load left
  // in them.
  for (int j = 1; j <= 2; ++j) vp.trace_pattern(j) = true;
  const std::vector<float> x1 = column(vp.X, 1), y1 = column(vp.Y, 1), x2 = column(vp.X, 2), y2 = column(vp.Y, 2);
  // SHIFT_Y moves pattern 2 by one step of 50 and pattern 1 by none. The SHIFT_X step of 1e-7 is
  // far below the 4e-5 tolerance used for a move of 2, so the X check sees the offset alone, while
  // the stored step proves that the keyword was read.
  write_file(dir->file("move.cmd"), "SHIFT_Y 50\nOFFSET_X 2\nSHIFT_X 0.0000001\n");
  ASSERT_TRUE(run_command_file(dir->file("move.cmd")));
  EXPECT_EQ(column(vp.X, 1), x1);
  EXPECT_EQ(column(vp.Y, 1), y1);
  expect_all(minus(column(vp.Y, 2), y2), 50.0f, "SHIFT_Y moves pattern 2 one step");
  expect_all(minus(column(vp.X, 2), x2), 2.0f, "OFFSET_X moves the last pattern");
  EXPECT_FLOAT_EQ(vp.shift_y, 50.0f);
  EXPECT_FLOAT_EQ(vp.shift_x, 1.0e-7f);
  EXPECT_FLOAT_EQ(vp.common_offset_X, 2.0f);
  EXPECT_FLOAT_EQ(vp.common_offset_Y, 0.0f);
  // The batch keywords store their steps and move the data, but unlike the dialogs they leave the
  // totals at 0 and the input flags unset.
  EXPECT_FLOAT_EQ(vp.total_shift_y, 0.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_X(2), 0.0f);
  EXPECT_FALSE(vp.shift_Y_input);
}

TEST_F(VantorShifts, DifferenceCurveAndReflectionRowsOfAProfile) {
  start();
  // Observed, calculated, difference and marks, two phases.
  const std::vector<float> x = {10, 20, 30, 40, 50, 60};
  const std::vector<float> yobs = {100, 400, 900, 250, 120, 5000};
  const std::vector<float> ycalc = {110, 380, 950, 240, 125, 4000};
  vp.Npat = 4;
  for (int j = 1; j <= 3; ++j) {
    vp.nombre_de_points(j) = 6;
    for (int i = 1; i <= 6; ++i) {
      vp.X(i, j) = x[static_cast<std::size_t>(i - 1)];
      vp.Y(i, j) = j == 1 ? yobs[static_cast<std::size_t>(i - 1)] : j == 2 ? ycalc[static_cast<std::size_t>(i - 1)] : 0;
    }
  }
  vp.nombre_de_points(4) = 3;
  const std::vector<int> phases = {1, 2, 1};
  for (int r = 1; r <= 3; ++r) {
    // The marks lie at 15, 30 and 45. The second is inside the region excluded below and still
    // gets its row.
    vp.X(r, 4) = 15.0f * static_cast<float>(r);
    vp.Y(r, 4) = -1.0f;
    vp.H_ref(r).i_phase = phases[static_cast<std::size_t>(r - 1)];
  }
  vp.NPHASE = 2;
  vp.prf_diff_shift = 0.25f;
  vp.tics_space = {20.0f, 1.5f};
  // The window leaves out the point at 60 (strictly), 10 lies on its edge.
  vp.zoom_Xmin = 10.0f, vp.zoom_Xmax = 60.0f;
  // An excluded region hides the 950 of the calculated pattern.
  vp.nombre_de_regions_exclues = 1;
  // The region takes the points at 30 out of the search for the extrema, both the observed 900 and
  // the calculated 950.
  vp.ALOW(1) = 29.0f, vp.AHIGH(1) = 31.0f;
  position_y3y4();
  // Points on the edge of the window are left out too, which drops the 100 and 110 at abscissa 10.
  // From 20, 40 and 50 there remain 400, 250, 120 and 380, 240, 125, hence 120 and 400.
  const double ymin = 120.0, ymax = 400.0, range = ymax - ymin;
  // The 2 is the number of phases and 0.25 the user's shift: |120 - 0.2 * 280 * 1.5| = |120 - 84|
  // = 36.
  const double shift = std::fabs(ymin - 0.2 * range * (0.25 * 2 + 1.0));
  EXPECT_NEAR(vp.PRF_decalage_difference, shift, 1.0e-4);
  // The difference is placed for all six points, also those outside the window or in the region:
  // point 1 gives 100 - 110 - 36 = -46 and point 6 gives 5000 - 4000 - 36 = 964.
  for (int i = 1; i <= 6; ++i)
    EXPECT_NEAR(vp.Y(i, 3), vp.Y(i, 1) - vp.Y(i, 2) - shift, 1.0e-3) << i;
  // The row of a mark follows its phase: phase 1 lies at 120 - 280 / 20 = 106, phase 2 at 120 -
  // 280 * 2 * 1.5 / 20 = 78.
  EXPECT_NEAR(vp.Y(1, 4), ymin - range / 20.0, 1.0e-3);
  EXPECT_NEAR(vp.Y(2, 4), ymin - range * 2.0 * 1.5 / 20.0, 1.0e-3);
  EXPECT_NEAR(vp.Y(3, 4), ymin - range / 20.0, 1.0e-3);
  // One row for all phases when asked.
  vp.PRF_Gr = true;
  position_y3y4();
  EXPECT_NEAR(vp.Y(2, 4), ymin - range / 20.0, 1.0e-3);
  vp.PRF_Gr = false;
  // A single-crystal profile keeps its marks.
  for (int r = 1; r <= 3; ++r) vp.Y(r, 4) = -1.0f;
  vp.PX_Xtal = true;
  position_y3y4();
  for (int r = 1; r <= 3; ++r) EXPECT_FLOAT_EQ(vp.Y(r, 4), -1.0f) << r;
  EXPECT_NEAR(vp.Y(1, 3), -10.0 - shift, 1.0e-3) << "the difference is placed all the same";
  // ... unless its reflections are known to the profile kind that has them.
  vp.prof_fit_type.XND = vp.XND_hkl_exist = true;
  position_y3y4();
  EXPECT_NEAR(vp.Y(1, 4), ymin - range / 20.0, 1.0e-3);
  vp.PX_Xtal = vp.prof_fit_type.XND = vp.XND_hkl_exist = false;
  // No point inside the window: the extrema keep their start values.
  vp.zoom_Xmin = 100.0f, vp.zoom_Xmax = 200.0f;
  position_y3y4();
  // The search starts from a minimum of 1e9 and a maximum of -1e9. With no point found the range
  // is -2e9, and the shift becomes 1e9 + 0.2 * 2e9 * 1.5 = 1.6e9.
  EXPECT_FLOAT_EQ(vp.PRF_decalage_difference, static_cast<float>(std::fabs(1.0e9 + 0.2 * 2.0e9 * 1.5)));
}
