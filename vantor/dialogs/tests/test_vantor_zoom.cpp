// The typed plot window: the zoom dialog's validation in its order (each
// step stored before the next, the messages of each failure, the counts of
// major and minor intervals, the log), and the focus dialog's x window with
// the y window following the data inside it.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "start_up.h"
#include "screen_drawing.h"
#include "plot_window_dialog.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Captions are matched whole, the trailing blank of MESSAGE included: answers are filed under
// them, and message_shown() compares titles with ==.
const std::string ZOOM = "Select plot extrema and graduations:";
const std::string FOCUS = "Select X plot extrema:";
const std::string MESSAGE = "Vantor message: ";

// The zoom dialog's rows: the field of row r is item 3r, its box 3r + 1.
int field(int row) { return 3 * row; }
// Rows 1 and 2 hold Xmin and Xmax, rows 3 to 5 the count, first and last X graduation, rows 6 to
// 10 the same for Y, rows 11 and 12 the minor counts. Row 4, for example, has its field at item 12
// and its box at 13. A ticked box means automatic in rows 3 to 5 and 8 to 10; in rows 11 and 12 it
// asks for extra minor tics.
int box(int row) { return 3 * row + 1; }

// Fixture for both dialogs. An answer has to be filed before the dialog is called, because the
// call returns only once the dialog has closed; the stored values, log and prompts are looked at
// afterwards.
class VantorZoom : public Started_Test {
 protected:
  // Has to come first in a test: log is null until here, and logged() goes through it. The plotted
  // pattern has 71 points, point i at x = 9 + i and y = 80 + 20i, so x runs from 10 to 80 and y
  // from 100 to 1500; the expected windows below rest on this.
  void start() {
    start_in("zoom", "[OPTIONS]\nwrite_log_file = Y\n");
    open_main_window();
    plot_rising_pattern();
    log = std::make_unique<Log_Lines>();
  }
  // Goes through the dispatcher instead of calling the dialog directly. The result is true even
  // when the dispatcher only warns that nothing is loaded.
  static bool command(int id) { return run_command(id); }
  std::vector<std::string> logged() { return log->since(); }
  // The zoom dialog answered: texts typed by row, boxes toggled by row, and
  // the closing button; the texts the fields were opened with are kept.
  void answer_zoom(std::map<int, std::string> typed, std::set<int> toggled = {}, int button = rw::IDOK) {
    opened.clear();
    // The texts and boxes are captured by value because this runs later, when the dialog opens,
    // after the caller's temporaries have gone.
    drv::answer(ZOOM, [this, typed, toggled, button](const drv::Prompt_Info& p) {
      // Read before anything is typed, otherwise the map would hold the test's own input.
      for (int r = 1; r <= 12; ++r) opened[r] = drv::field_text(p.dialog, field(r));
      for (const auto& [row, text] : typed) drv::type_into(p.dialog, field(row), text);
      // A click toggles, so the resulting state depends on the flag the dialog opened with: row 4
      // in the set turns the automatic first graduation off only if it was on.
      for (int row : toggled) drv::click_check(p.dialog, box(row));
      return drv::Prompt_Reply{button};
    });
  }
  static void answer_focus(const std::string& xmin, const std::string& xmax, int button = rw::IDOK) {
    drv::answer(FOCUS, [xmin, xmax, button](const drv::Prompt_Info& p) {
      // This dialog has its own numbering, Xmin at item 2 and Xmax at item 4; field() does not
      // apply here.
      drv::type_into(p.dialog, 2, xmin);
      drv::type_into(p.dialog, 4, xmax);
      return drv::Prompt_Reply{button};
    });
  }
  // The message the last box showed, "" when none was shown since.
  std::string message_shown() {
    const auto& p = drv::prompts();
    std::string m;
    for (std::size_t k = prompts_seen; k < p.size(); ++k)
      if (p[k].title == MESSAGE) m = p[k].message;
    // Moves the mark past what has been read, so that a second call reports only newer boxes and
    // one case's message cannot pass for the next one's.
    prompts_seen = p.size();
    return m;
  }
  std::map<int, std::string> opened;
  std::unique_ptr<Log_Lines> log;
  std::size_t prompts_seen = 0;
};

}  // namespace

TEST_F(VantorZoom, ShowsTheStoredValuesAndTakesThemInItsOrder) {
  start();
  // Filed once ahead of the loop, for the message boxes of all the failing cases.
  drv::answer_button(MESSAGE, 1, true);
  vp.user_zoom_xmin = 12.5f, vp.user_zoom_xmax = 70.0f, vp.user_zoom_ymin = 150.0f, vp.user_zoom_ymax = 1200.0f;
  vp.grad_X.nb = 0;
  vp.grad_auto_X = vp.auto_first_grad_X = vp.auto_last_grad_X = true;
  vp.grad_auto_Y = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
  // An empty message means that no box may appear, which covers success, Cancel and the one silent
  // failure; check then tells these apart.
  struct Case {
    const char* what;
    std::map<int, std::string> typed;
    std::set<int> toggled;
    int button;
    std::string message;
    std::function<void()> check;
  };
  // The order matters: limits stored by one case are what the next one opens with. The second case
  // finds 12.5 and 1200 still there because the Cancel before it stored nothing.
  const std::vector<Case> cases = {
      {"Cancel changes only zoom", {{1, "11"}}, {}, rw::IDCANCEL, "",
       [] {
         EXPECT_FALSE(vp.zoom);
         EXPECT_FLOAT_EQ(vp.user_zoom_xmin, 12.5f);
         EXPECT_FALSE(redrawn());
       }},
      {"emptied limits keep the values shown", {{1, ""}, {7, " "}}, {}, rw::IDOK, "",
       [] {
         EXPECT_FLOAT_EQ(vp.zoom_Xmin, 12.5f);
         EXPECT_FLOAT_EQ(vp.user_zoom_xmin, 12.5f);
         EXPECT_FLOAT_EQ(vp.zoom_Ymax, 1200.0f);
         EXPECT_TRUE(vp.zoom);
         EXPECT_TRUE(redrawn());
       }},
      {"a first graduation below Xmin widens the window", {{1, "10"}, {2, "20"}, {3, "0"}, {4, "5"}}, {3, 4},
       rw::IDOK, "",
       [] {
         // The first graduation, 5, lies left of the typed Xmin, 10, so the window starts at 5,
         // while the user's own limit stays 10 for the next opening.
         EXPECT_FLOAT_EQ(vp.zoom_Xmin, 5.0f);
         EXPECT_FLOAT_EQ(vp.user_zoom_xmin, 10.0f);
         EXPECT_FLOAT_EQ(vp.zoom_Xmax, 20.0f);
         EXPECT_FLOAT_EQ(vp.first_grad_X, 5.0f);
         EXPECT_FALSE(vp.auto_first_grad_X);
         EXPECT_TRUE(vp.auto_last_grad_X);
         EXPECT_EQ(vp.grad_X.nb, 5) << "field 3 read again, 0 becomes 5";
         EXPECT_FALSE(vp.grad_auto_X);
         EXPECT_TRUE(vp.zoom);
       }},
      {"a box ticked with no graduation: automatic count", {{3, "7"}, {4, "3"}}, {}, rw::IDOK, "",
       [this] {
         // The redraw's automatic graduations count the intervals again: the
         // log tells the count taken.
         std::string count;
         // Keeps the last match, since earlier cases may have logged the same line. The count is
         // printed four characters wide, hence "   0". The typed 7 and 3 are ignored because boxes
         // 3 and 4 stay ticked.
         for (const std::string& l : logged())
           if (l.find(". Number of X major intervals:") != std::string::npos) count = l.substr(l.size() - 4);
         EXPECT_EQ(count, "   0");
         EXPECT_TRUE(vp.grad_auto_X);
         EXPECT_FLOAT_EQ(vp.first_grad_X, 0.0f);
         EXPECT_TRUE(vp.auto_first_grad_X);
       }},
      {"identical X graduations", {{1, "10"}, {2, "20"}, {4, "12"}, {5, "12"}}, {4, 5}, rw::IDOK,
       " ! Warning: First and last X graduations are identical !", [] {}},
      {"X graduations in the wrong order", {{1, "10"}, {2, "20"}, {4, "15"}, {5, "12"}}, {4, 5}, rw::IDOK,
       " ! Warning: last X graduation < first X graduation !", [] {}},
      {"a spacing of 0.005 of the range fails on X", {{1, "0"}, {2, "100"}, {4, "10"}, {5, "10.5"}}, {4, 5},
       rw::IDOK,
       " ! Warning: First and last X graduations are identical !", [] {}},
      {"and passes on Y", {{1, "10"}, {2, "20"}, {6, "0"}, {7, "1000"}, {8, "4"}, {9, "100"}, {10, "105"}},
       {8, 9, 10}, rw::IDOK, "",
       [] {
         // The limit itself passes here: 105 - 100 = 5 is 0.005 of the range 1000. On X, 10.5 - 10
         // = 0.5 is 0.005 of 100 and is refused as identical.
         EXPECT_TRUE(vp.zoom);
         EXPECT_EQ(vp.grad_Y.nb, 4);
         EXPECT_FALSE(vp.grad_auto_Y);
         EXPECT_FLOAT_EQ(vp.first_grad_Y, 100.0f);
         EXPECT_FLOAT_EQ(vp.last_grad_Y, 105.0f);
       }},
      {"identical Y graduations", {{9, "100"}, {10, "100"}}, {9, 10}, rw::IDOK,
       " ! First and last Y graduations are identical !", [] {}},
      {"both Y graduations and a count that does not read", {{8, "abc"}, {9, "100"}, {10, "500"}}, {9, 10},
       rw::IDOK,
       " ! Erroneous value for the number of Y intervals !", [] {
         EXPECT_EQ(vp.grad_Y.nb, 0) << "box 8 ticked: 0 at step 3";
       }},
      {"both X graduations and a count that does not read: silent", {{3, "abc"}, {4, "11"}, {5, "19"}}, {4, 5},
       rw::IDOK, "",
       [] {
         // The loop checks zoom and the redraw only for cases with a message, so this silent
         // failure has to check them itself. The first graduation, 11, was already stored when the
         // count failed.
         EXPECT_FALSE(vp.zoom);
         EXPECT_FALSE(redrawn());
         EXPECT_FLOAT_EQ(vp.first_grad_X, 11.0f);
       }},
      {"Xmin that does not read", {{1, "abc"}}, {}, rw::IDOK, " ! Erroneous value for Xmin !", [] {}},
      {"a count that does not read", {{1, "10"}, {3, "abc"}}, {3}, rw::IDOK,
       " ! Erroneous value for the number of X intervals", [] {}},
      {"one graduation and a count that does not read", {{3, "abc"}, {5, "21"}}, {5}, rw::IDOK,
       " ! Erroneous value for the number of X intervals !", [] {}},
      {"the first X graduation does not read", {{4, "x"}}, {4}, rw::IDOK,
       " ! Erroneous value for the first X graduation !", [] {}},
      {"Ymax after valid X values", {{1, "11"}, {2, "33"}, {7, "abc"}}, {3}, rw::IDOK,
       " ! Erroneous value for Ymax !",
       [] {
         // The X values are taken before Ymax is read, so they remain stored although the dialog
         // then fails.
         EXPECT_FLOAT_EQ(vp.zoom_Xmin, 11.0f);
         EXPECT_FLOAT_EQ(vp.user_zoom_xmax, 33.0f);
         EXPECT_TRUE(vp.grad_auto_X);
         EXPECT_FALSE(vp.zoom);
         EXPECT_FALSE(redrawn());
       }},
  };
  for (const Case& c : cases) {
    // Every case starts from the automatic graduations.
    vp.auto_first_grad_X = vp.auto_last_grad_X = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
    vp.grad_auto_X = vp.grad_auto_Y = true;
    vp.grad_X.nb = vp.grad_Y.nb = 0;
    // Starts true, so a false afterwards can only come from the dialog.
    vp.zoom = true;
    forget_redraw();
    answer_zoom(c.typed, c.toggled, c.button);
    new_dialog_box_zoom();
    EXPECT_EQ(message_shown(), c.message) << c.what;
    if (!c.message.empty()) {
      EXPECT_FALSE(vp.zoom) << c.what;
      EXPECT_FALSE(redrawn()) << c.what;
    }
    c.check();
    if (testing::Test::HasFailure()) ADD_FAILURE() << "in: " << c.what;
    // HasFailure() stays true for the rest of the test, and later cases build on values stored by
    // earlier ones, so going on would only blame cases that are not at fault.
    if (testing::Test::HasFailure()) break;
  }
}

TEST_F(VantorZoom, LabelsShowTheExtremaAndTheMinorCountsAreTruncatedToOneAtLeast) {
  start();
  vp.Xmini = 10.0f, vp.Xmaxi = 80.25f;
  vp.user_zoom_xmin = 12.5f;
  vp.X_tics_number = 3;
  vp.minor_Y_tics.extra = true;
  drv::answer(ZOOM, [](const drv::Prompt_Info& p) {
    // The labels, items 2 and 5, show the extrema of the data, while the field beside them shows
    // the user's limit: 10 against 12.5 for Xmin.
    EXPECT_EQ(drv::field_text(p.dialog, 2), "Xmin (" + transf_variable_text_formate(10.0f) + ") :");
    EXPECT_EQ(drv::field_text(p.dialog, 5), "Xmax (" + transf_variable_text_formate(80.25f) + ") :");
    EXPECT_EQ(drv::field_text(p.dialog, field(1)), transf_variable_text_formate(12.5f));
    EXPECT_EQ(drv::field_text(p.dialog, field(11)), transf_variable_text_formate(3.0f));
    EXPECT_EQ(drv::field_text(p.dialog, 1), "Auto");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  new_dialog_box_zoom();
  struct Case {
    const char* text;
    int count;
  };
  // Decimals are cut, not rounded, and whatever gives less than 1 or does not read becomes 1:
  // "2.9" gives 2, "-3" and "abc" give 1.
  for (const Case& c : std::vector<Case>{{"2.9", 2}, {"0", 1}, {"-3", 1}, {"abc", 1}, {"", 1}, {"12", 12}}) {
    answer_zoom({{11, c.text}, {12, "4"}}, {12});
    new_dialog_box_zoom();
    EXPECT_EQ(vp.X_tics_number, c.count) << c.text;
    EXPECT_EQ(vp.Y_tics_number, 4);
    EXPECT_FALSE(vp.minor_Y_tics.extra) << "box 12 toggled off";
    EXPECT_TRUE(vp.zoom);
    EXPECT_EQ(message_shown(), "") << "no message for a minor count";
    // Set again for the next pass, where the click on box 12 would otherwise turn it on.
    vp.minor_Y_tics.extra = true;
  }
}

TEST_F(VantorZoom, ASuccessfulZoomLogsEightLines) {
  start();
  vp.log_file = true;
  vp.grad_auto_X = vp.auto_first_grad_X = vp.auto_last_grad_X = true;
  vp.grad_auto_Y = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
  vp.minor_X_tics.extra = vp.minor_Y_tics.extra = false;
  // Graduations 12 and 18 lie inside 10 to 20, so the window is not widened. Box 8 is left ticked,
  // which is why the Y major count is logged as 0.
  answer_zoom({{1, "10"}, {2, "20"}, {3, "4"}, {4, "12"}, {5, "18"}, {6, "100"}, {7, "900"}, {11, "2"}, {12, "3"}},
              {3, 4, 5, 11});
  forget_redraw();
  ASSERT_TRUE(command(202));
  EXPECT_TRUE(vp.zoom);
  EXPECT_TRUE(redrawn());
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Ymax, 900.0f);
  const std::vector<std::string> lines = logged();
  // The file starts each line with a blank.
  const std::string ten(11, ' ');
  // The string called ten has eleven blanks, ten of indentation and the one the file adds. Eight
  // lines of values follow the blank line and the heading.
  EXPECT_EQ(lines, (std::vector<std::string>{" ", " > Zoom on plot:", ten + "X:   10.0000   20.0000",
                                             ten + "Y:  100.0000  900.0000", ten + ". Number of X major intervals:   4",
                                             ten + ". Number of Y major intervals:   0",
                                             ten + ". Number of X minor intervals:   2",
                                             ten + ". Number of Y minor intervals:   3",
                                             ten + ". Extra X minor tics         : 1",
                                             ten + ". Extra Y minor tics         : 0"}));
  // Nothing loaded: the dispatcher warns instead.
  vp.Npat = 0;
  drv::answer_button("VANTOR WARNING !", 1);
  ASSERT_TRUE(command(202));
  // Still the one opening from the first command: with no pattern the dialog is not reached.
  EXPECT_EQ(prompts_titled(ZOOM), 1);
}

TEST_F(VantorZoom, FocusSetsTheXWindowAndTheYWindowFollows) {
  start();
  struct Case {
    const char* xmin;
    const char* xmax;
    float want_min, want_max;
  };
  // The window falls back to the data extrema, 10 and 80, only when both limits lie on the same
  // side of the data. With "20" and an emptied field the limits are 20 and 0, on either side of
  // 10, and are kept although reversed; 5 and 0 are both below 10 and are replaced.
  const std::vector<Case> cases = {
      {"20", "30", 20.0f, 30.0f},
      {"20", "", 20.0f, 0.0f},  // an emptied limit reads 0, one limit on each side of the data minimum
      {"5", "", 10.0f, 80.0f},  // both below the data: the data extrema
      {"90", "95", 10.0f, 80.0f},
      {"-5", "85", -5.0f, 85.0f},
  };
  vp.log_file = true;
  for (const Case& c : cases) {
    answer_focus(c.xmin, c.xmax);
    forget_redraw();
    ASSERT_TRUE(command(201));
    EXPECT_TRUE(vp.focus) << c.xmin;
    EXPECT_FLOAT_EQ(vp.zoom_Xmin, c.want_min) << c.xmin << " " << c.xmax;
    EXPECT_FLOAT_EQ(vp.zoom_Xmax, c.want_max) << c.xmin << " " << c.xmax;
    EXPECT_TRUE(redrawn());
  }
  // The y window of the points strictly inside 20..30 (21 to 29).
  answer_focus("20", "30");
  ASSERT_TRUE(command(201));
  // x = 21 is point 12, y = 320, and x = 29 is point 20, y = 480. Counting the end points 20 and
  // 30 would give 300 and 500.
  EXPECT_FLOAT_EQ(vp.zoom_Ymin, 80.0f + 20.0f * 12.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Ymax, 80.0f + 20.0f * 20.0f);
  const std::vector<std::string> lines = logged();
  ASSERT_FALSE(lines.empty());
  // The log holds every focus made so far, so the last line belongs to the latest one.
  EXPECT_EQ(lines.back(), " " + std::string(18, ' ') + "X:   20.0000   30.0000") << "the file adds a blank";
  EXPECT_EQ(lines[1], " > Focus on plot:");
  // A text that is no number: no message, no redraw, focus set, Xmin kept.
  answer_focus("31", "abc");
  forget_redraw();
  const std::size_t shown = drv::prompts().size();
  dialog_box_focus();
  EXPECT_EQ(drv::prompts().size(), shown + 1) << "the dialog alone";
  EXPECT_TRUE(vp.focus);
  // Xmin is stored before Xmax is read, so 31 stays although "abc" ends the dialog.
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 31.0f);
  EXPECT_FALSE(redrawn());
  // Cancel clears the focus and redraws nothing.
  answer_focus("40", "50", rw::IDCANCEL);
  dialog_box_focus();
  EXPECT_FALSE(vp.focus);
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 31.0f);
  EXPECT_FALSE(redrawn());
}

TEST_F(VantorZoom, FocusOnAProfilePlacesItsDifferenceCurveForTheNewWindow) {
  start();
  // Observed and calculated as patterns 1 and 2 of an engine profile.
  vp.Npat = 4;
  for (int j = 2; j <= 3; ++j) {
    vp.nombre_de_points(j) = 71;
    for (int i = 1; i <= 71; ++i) {
      vp.X(i, j) = vp.X(i, 1);
      // The calculated curve lies 5 below the observed one throughout. Pattern 3 starts at zero,
      // so a 5 found in it later must have been computed from the other two.
      vp.Y(i, j) = j == 2 ? vp.Y(i, 1) - 5.0f : 0.0f;
    }
    vp.trace_pattern(j) = true;
  }
  vp.nombre_de_points(4) = 0;
  vp.NPHASE = 1;
  vp.prof_fit_type.Pradex = true;
  vp.nb_pattern_to_plot = 3;
  dessin();
  answer_focus("40", "60");
  dialog_box_focus();
  // Inside 40..60: observed 720 to 1080, calculated 5 less.
  const double ymin = 80.0 + 20.0 * 32 - 5.0, ymax = 80.0 + 20.0 * 50;
  // The range is 1080 - 715 = 365 and a fifth of it 73, so a prf_diff_shift of 0 would give 715 -
  // 73 = 642. The whole pattern, 95 to 1500, would give |95 - 281| = 186, which tells a shift left
  // from the first drawing apart from one made for this window.
  const double shift = std::fabs(ymin - 0.2 * (ymax - ymin) * (vp.prf_diff_shift * 1.0 + 1.0));
  EXPECT_NEAR(vp.PRF_decalage_difference, shift, 1.0e-3);
  // Point 10 is at x = 19, outside 40 to 60: the difference curve is moved over its whole length,
  // not just where it shows.
  EXPECT_NEAR(vp.Y(10, 3), 5.0 - shift, 1.0e-3);
  // The y window follows the plotted patterns inside the range, the
  // difference curve among them.
  EXPECT_NEAR(vp.zoom_Ymin, 5.0 - shift, 1.0e-3);
  // The top still comes from the observed curve, point 50 at x = 59, which gives 1080.
  EXPECT_FLOAT_EQ(vp.zoom_Ymax, 80.0f + 20.0f * 50.0f);
}
