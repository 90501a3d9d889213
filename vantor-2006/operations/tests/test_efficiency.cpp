// Multiply Y / Shift X with its accumulated factors saved as an efficiency
// file, and the efficiency correction from such a file, damaged ones
// included, driven headless.
#include <cmath>

#include "efficiency.h"
#include "profile_operations.h"
#include "smoothing.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// n profiles of `points` points: x = 10 + i, y = k (i + 1), variances 2 y.
void profiles(int n, int points = 5) {
  nperfiles = n;
  for (int k = 1; k <= n; ++k) {
    auto& p = Profile_Pattern(k);
    // The vectors are emptied first because one test calls this helper again and again on the same
    // slots, and push_back would otherwise lengthen the old profile.
    p.x.clear();
    p.y.clear();
    p.sigma.clear();
    for (int i = 0; i < points; ++i) {
      p.x.push_back(10.0f + static_cast<float>(i));
      p.y.push_back(static_cast<float>(k * (i + 1)));
      p.sigma.push_back(2.0f * p.y.back());
    }
    p.npoints = points;
    // A profile without points is a real case here (profiles(2, 0) below), and front() or back()
    // on an empty vector is undefined. Since y rises with i, its first and last values are also
    // its range.
    p.x_min = points > 0 ? p.x.front() : 0.0f;
    p.x_max = points > 0 ? p.x.back() : 0.0f;
    p.y_min = points > 0 ? p.y.front() : 0.0f;
    p.y_max = points > 0 ? p.y.back() : 0.0f;
    Profile_Record(k).file_name = "p" + std::to_string(k) + ".dat";
    Profile_Record(k).kind = "DATA";
  }
}

// Starts each test from neutral factors, shift 0 and multiplier 1. The accumulated arrays live
// outside the fixture and outlast a dialog, while the tests compare them with absolute values such
// as 4 and 200.
class Efficiency : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    std::fill(Accumulated_Shift.begin(), Accumulated_Shift.end(), 0.0f);
    std::fill(Accumulated_Multiplier.begin(), Accumulated_Multiplier.end(), 1.0f);
  }
  // Apply_Efficiency on the file the user picks.
  bool apply(const std::string& file, std::string& message) {
    // The answer has to be queued before the call, because the picker opens inside
    // Apply_Efficiency.
    drv::answer_file("Select Eff files to open", (work / file).string());
    bool error = false;
    Apply_Efficiency(error, message);
    return !error;
  }
};

TEST_F(Efficiency, OneLineCorrectsOnePointOfEveryProfile) {
  profiles(2);
  // The three numbers are point, shift and divisor. Point 3 of both profiles moves from 12 to 12 +
  // 0.5 = 12.5, and its intensity 3k becomes 3k / 2 = 1.5k.
  write_lines(work / "one.eff", {"    3       0.50000       2.00000"});
  std::string message;
  ASSERT_TRUE(apply("one.eff", message)) << message;
  for (int k = 1; k <= 2; ++k) {
    const auto& p = Profile_Pattern(k);
    EXPECT_EQ(p.x, (std::vector<double>{10, 11, 12.5, 13, 14}));
    const float f = static_cast<float>(k);
    EXPECT_EQ(p.y, (std::vector<double>{f, 2 * f, 1.5f * f, 4 * f, 5 * f}));
    EXPECT_EQ(p.sigma[2], 6.0f * f);  // variances and ranges stay
    EXPECT_EQ(p.y_max, 5 * f);
  }
}

TEST_F(Efficiency, FreeFormatReadingAndDamagedTables) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<double> x, y;  // of profile 1 (y = 1..5 before)
  };
  // Reading stops at the first entry that does not parse, and what was read before it stays: in
  // "bad second", point 1 becomes 11 and 1 / 2 = 0.5 while point 2 keeps 2. An index outside the
  // profile is skipped and reading goes on, and a divisor of 0 or below leaves the intensity
  // alone. An entry may spread over lines, and the rest of its last line is dropped: "2", "0.25",
  // "4 99 99" give shift 0.25 and divisor 4 for point 2. The shifts and divisors are exact in
  // binary, so plain equality works.
  const std::vector<Case> cases{
      {"empty", {}, {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}},
      {"bad first", {"1 abc 2", "2 0 2"}, {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}},
      {"real index", {"1.5 0 2"}, {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}},
      {"bad second", {"1 1 2", "2 0 x"}, {11, 11, 12, 13, 14}, {0.5f, 2, 3, 4, 5}},
      {"fewer points", {"1,0.5,4", "2 0 0", "3 0 -1"}, {10.5f, 11, 12, 13, 14}, {0.25f, 2, 3, 4, 5}},
      {"split and long lines", {"2", "0.25", "4 99 99", "", "5 1d0 5.0"}, {10, 11.25f, 12, 13, 15}, {1, 0.5f, 3, 4, 1}},
      {"index outside", {"0 5 5", "9 5 5", "-2 5 5", "4 1 2"}, {10, 11, 12, 14, 14}, {1, 2, 3, 2, 5}},
      {"not finite", {"1 nan 2", "2 0 2"}, {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}},
      {"short last", {"1 0 2", "2 0"}, {10, 11, 12, 13, 14}, {0.5f, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    // The correction works in place, so each case needs a newly built profile.
    profiles(1);
    write_lines(work / "t.eff", c.lines);
    std::string message;
    // A damaged table still counts as a success; the entries that could be read are applied.
    EXPECT_TRUE(apply("t.eff", message)) << c.name << ": " << message;
    EXPECT_EQ(Profile_Pattern(1).x, c.x) << c.name;
    EXPECT_EQ(Profile_Pattern(1).y, c.y) << c.name;
  }
}

TEST_F(Efficiency, RefusalsChangeNothing) {
  profiles(2);
  // A copy, not a reference, so that it still holds the old intensities after the refused calls.
  const auto before = Profile_Pattern(2).y;
  std::string message;
  EXPECT_FALSE(apply("missing.eff", message));
  EXPECT_EQ(message, "ERROR opening the file " + (work / "missing.eff").string());
  drv::answer_button("Select Eff files to open", gk::CommonCancel);
  bool error = false;
  Apply_Efficiency(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(Profile_Pattern(2).y, before);
  // No point in any profile: no picker at all.
  profiles(2, 0);
  // Counting the prompts before and after shows that the check for points comes ahead of the
  // picker.
  const auto shown = drv::prompts().size();
  Apply_Efficiency(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR zero points in profiles!");
  EXPECT_EQ(drv::prompts().size(), shown);
  // An empty list is offered the picker all the same.
  nperfiles = 0;
  write_lines(work / "one.eff", {"1 0.5 2"});
  EXPECT_TRUE(apply("one.eff", message)) << message;
  EXPECT_EQ(drv::prompts().back().title, "Select Eff files to open");
  EXPECT_TRUE(drv::failures().empty());
}

// The user's steps in dialog 159, then a last press (Close by default).
void dialog_steps(std::vector<std::function<void()>> steps, int last = button_multiply_close) {
  // Nothing runs here: the steps are queued for the dialog that Multiply_Shift_Normalize opens
  // later. The last press has to be one that ends that dialog.
  for (auto& s : steps) drv::user_step(s);
  drv::user_step([last] { drv::push_button(dialog_multiply, last); });
}
// The button number is captured by value, because the step runs long after this function has
// returned.
auto press(int button) {
  return [button] { drv::push_button(dialog_multiply, button); };
}
auto tick(int row) {
  return [row] { drv::click_cell_check(dialog_multiply, grid_multiply, 2, row); };
}

TEST_F(Efficiency, MultiplyTwiceAndTheSavedFactorsReadBack) {
  profiles(2);
  // Types 2 into the multiplier column (4) of row 1 and applies it twice: y goes 1, 2, 4, and the
  // variance, which takes the square of the factor, goes 2, 8, 32.
  dialog_steps({tick(1), [] { drv::edit_cell(dialog_multiply, grid_multiply, 4, 1, "2"); }, press(button_multiply_apply),
                press(button_multiply_apply), press(button_multiply_save)});
  bool error = false;
  std::string message;
  Multiply_Shift_Normalize(error, message);
  // Leaving with Close is reported as "Cancelled" even though both Apply presses have already
  // changed profile 1.
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_FALSE(drv::dialog_shown(dialog_multiply));
  const auto& p = Profile_Pattern(1);
  EXPECT_EQ(p.y, (std::vector<double>{4, 8, 12, 16, 20}));
  EXPECT_EQ(p.sigma, (std::vector<double>{32, 64, 96, 128, 160}));
  EXPECT_EQ(p.y_max, 20.0f);
  EXPECT_EQ(p.y_min, 4.0f);
  EXPECT_EQ(Profile_Pattern(2).y, (std::vector<double>{2, 4, 6, 8, 10}));
  EXPECT_EQ(Accumulated_Multiplier[1], 4.0f);
  // The file holds divisors, so the accumulated multiplier 4 is written as 1 / 4 = 0.25. Profile 2
  // was not ticked and keeps 1.
  EXPECT_EQ(file_text(work / efficiency_file_name),
            "    1       0.00000       0.25000\n"
            "    2       0.00000       1.00000\n");
  Efficiency_Table t;
  ASSERT_TRUE(Read_Efficiency_File((work / efficiency_file_name).string(), 2, t));
  EXPECT_EQ(t.divisors, (std::vector<float>{0.25f, 1.0f}));
  EXPECT_EQ(t.shifts, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(Efficiency, ShiftSetForAllNormaliseAndSave) {
  profiles(3);
  // Intensities and stored range are cleared together. This profile has a highest intensity of 0,
  // for which no finite multiplier could reach 1000.
  Profile_Pattern(3).y.assign(5, 0.0f);
  Profile_Pattern(3).y_min = Profile_Pattern(3).y_max = 0.0f;
  // One shift of 0.1 on the first: the file's two lines as the layout says.
  dialog_steps({[] { drv::type_into(dialog_multiply, field_set_shift, "0.1"); }, press(button_set_shift), tick(1),
                press(button_multiply_apply), press(button_multiply_save)});
  bool error = false;
  std::string message;
  Multiply_Shift_Normalize(error, message);
  // The comparison is with the double 10.1. A shift that had passed through a float would give
  // about 10.1000000015 and fail.
  EXPECT_EQ(Profile_Pattern(1).x[0], 10.1) << "the shift as typed";
  // The shift was set for all rows, but Apply acts on ticked rows and row 2 had no tick.
  EXPECT_EQ(Profile_Pattern(2).x[0], 10.0f);
  EXPECT_EQ(file_text(work / efficiency_file_name),
            "    1       0.10000       1.00000\n"
            "    2       0.00000       1.00000\n"
            "    3       0.00000       1.00000\n");
  // Normalised to 1000: every ticked profile's highest intensity is 1000;
  // the one of highest intensity 0 keeps multiplier 1.
  float multiplier3 = 0.0f;
  // The highest intensities 5, 10 and 0 give the multipliers 200, 100 and 1.
  dialog_steps({[] { drv::type_into(dialog_multiply, field_normalize_to, "1000"); }, press(button_normalize),
                press(button_multiply_all), press(button_multiply_apply), [&] {
                  // The grid call takes no dialog number, so the dialog is selected first. The
                  // cell is read in a step of its own after Apply, while the dialog is still open.
                  gk::WDialogSelect(dialog_multiply);
                  gk::WGridGetCellReal(grid_multiply, 4, 3, multiplier3);
                }});
  Multiply_Shift_Normalize(error, message);
  EXPECT_FLOAT_EQ(Profile_Pattern(1).y_max, 1000.0f);
  EXPECT_FLOAT_EQ(Profile_Pattern(2).y_max, 1000.0f);
  EXPECT_FLOAT_EQ(*std::max_element(Profile_Pattern(2).y.begin(), Profile_Pattern(2).y.end()), 1000.0f);
  EXPECT_EQ(multiplier3, 1.0f);
  // The product 1 x 200 carries on from the first dialog, and the shift of 0.1 accumulated there
  // outlasts the second one.
  EXPECT_FLOAT_EQ(Accumulated_Multiplier[1], 200.0f);
  EXPECT_FLOAT_EQ(Accumulated_Shift[1], 0.1f);
}

TEST_F(Efficiency, NoTickCloseAndAFileThatCannotBeWritten) {
  profiles(2);
  const auto y = Profile_Pattern(1).y, x = Profile_Pattern(1).x;
  // Apply without a tick ends the dialog with an error, so this press takes the place of Close as
  // the last step.
  dialog_steps({[] { drv::edit_cell(dialog_multiply, grid_multiply, 4, 1, "3"); }}, button_multiply_apply);
  bool error = false;
  std::string message;
  Multiply_Shift_Normalize(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
  EXPECT_FALSE(drv::dialog_shown(dialog_multiply));
  // Values typed and closed without Apply change nothing.
  dialog_steps({tick(1), [] { drv::edit_cell(dialog_multiply, grid_multiply, 3, 1, "5"); }});
  Multiply_Shift_Normalize(error, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(Profile_Pattern(1).y, y);
  EXPECT_EQ(Profile_Pattern(1).x, x);
  // A folder in the way of the file: the error box, the dialog stays.
  fs::create_directory(work / efficiency_file_name);
  bool still_shown = false;
  // The second step runs after the failed save and notes whether the dialog survived it; the Close
  // that dialog_steps adds then ends it.
  dialog_steps({press(button_multiply_save), [&] { still_shown = drv::dialog_shown(dialog_multiply); }});
  Multiply_Shift_Normalize(error, message);
  EXPECT_TRUE(still_shown);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{efficiency_write_error}));
}

TEST_F(Efficiency, TheRatioFileOfTheSmoothingCorrectsTheRawProfileToTheSmoothedOne) {
  profiles(1, 30);
  auto& raw = Profile_Pattern(1);
  // The dip of 400 at point 25 makes the raw value negative there, so that the loop below also has
  // a place to meet smoothed values that are not positive.
  for (int i = 0; i < 30; ++i) raw.y[i] = 100.0f + 20.0f * std::sin(1.3f * i) + (i == 25 ? -400.0f : 0.0f);
  Plot_State.PlotMode = "multi";
  drv::user_step([] {
    drv::click_check(dialog_smoothing, check_smooth_new);
    drv::click_check(dialog_smoothing, check_smooth_efficiency);
    // By the rule in smoothing.h, 30 points and a window of 4 need m of at least 68, so m = 128,
    // and the weight 1 - (4i / 128)^2 reaches 0 at frequency 32.
    drv::type_into(dialog_smoothing, field_smoothing_points, "4");
  });
  drv::user_step([] { drv::push_button(dialog_smoothing, gk::IdOk); });
  Smoothing_Fourier();
  ASSERT_EQ(nperfiles, 2);
  // Both are copies, since the correction below overwrites profile 1 in place.
  const auto before = Profile_Pattern(1).y, smoothed = Profile_Pattern(2).y;
  // Shortening the list keeps the smoothed profile out of the correction. Its data stay in slot 2,
  // where its abscissae are still compared at the end.
  nperfiles = 1;  // the raw profile alone
  std::string message;
  ASSERT_TRUE(apply(efficiency_file_name, message)) << message;
  for (int i = 0; i < 30; ++i) {
    // Dividing raw by raw / smoothed gives smoothed back, within a tolerance for a ratio that has
    // passed through text. Where the smoothed value is not positive, the raw one is expected to
    // stay exactly as it was.
    if (smoothed[i] > 0) {
      EXPECT_NEAR(Profile_Pattern(1).y[i], smoothed[i], 1e-4 * std::fabs(smoothed[i]) + 1e-3) << i;
    } else {
      EXPECT_EQ(Profile_Pattern(1).y[i], before[i]) << i;
    }
  }
  EXPECT_EQ(Profile_Pattern(1).x, Profile_Pattern(2).x);
}

}  // namespace
