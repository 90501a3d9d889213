// The sum, average and difference of profiles, and the dialogs that delete,
// sort and show the profiles of the list, driven headless.
#include <limits>

#include "plot_fixtures.h"
#include "profile_operations.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// Profile `slot` with the abscissae 1, 2, ... and the intensities given;
// variances 100 + i.
void put(int slot, const std::string& name, const std::vector<float>& y, const std::string& kind = "DATA",
         float temperature = 0.0f) {
  auto& p = Profile_Pattern(slot);
  auto& r = Profile_Record(slot);
  // Both halves of the slot are reset first, since the tests fill the same slots repeatedly and a
  // result may have been there before.
  Reset_Pattern(p);
  Reset_Profile(r);
  p.npoints = static_cast<int>(y.size());
  p.x.clear();
  p.sigma.clear();
  for (std::size_t i = 0; i < y.size(); ++i) {
    p.x.push_back(static_cast<float>(i + 1));
    p.sigma.push_back(100.0f + static_cast<float>(i));
  }
  p.y.assign(y.begin(), y.end());
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  p.scattering_variable = "2theta";
  p.title = "title of " + name;
  p.t_sample = temperature;
  r.file_name = name;
  r.kind = kind;
  // The count grows to cover the slot but does not shrink. Tests therefore set nperfiles to 0
  // before their first put, and refilling a low slot keeps the later ones in the list.
  nperfiles = std::max(nperfiles, slot);
}

// Ticks the rows given in dialog 141 and presses OK.
void tick_and_ok(std::vector<int> rows) {
  // The rows are captured by value, because the step runs once the operation has opened its
  // dialog.
  drv::user_step([rows] {
    for (int row : rows) drv::click_cell_check(dialog_sum_average, grid_sum, 4, row);
    drv::push_button(dialog_sum_average, gk::IdOk);
  });
}

class Arithmetic : public Vantor2006_Test {};

TEST_F(Arithmetic, AverageAndSumOfTickedProfiles) {
  nperfiles = 0;
  put(1, "other.dat", {1.0f, 2.0f, 3.0f, 4.0f});
  // Profile 1 differs in length and in its first abscissa, yet does no harm: the profiles are
  // compared among the ticked rows alone.
  Profile_Pattern(1).x[0] = 0.5f;  // another grid: not ticked
  put(2, "a.dat", {10.0f, 4.0f, 0.0f});
  put(3, "b.dat", {20.0f, 5.0f, 1.0f});
  put(4, "c.dat", {60.0f, 6.0f, 2.0f});
  tick_and_ok({2, 3, 4});
  int status = 1;
  std::string message;
  // The first argument chooses the operation: 1 averages, 0 adds.
  Sum_Average_Profiles(1, status, message);
  ASSERT_EQ(status, 0) << message;
  ASSERT_EQ(nperfiles, 5);
  const auto& avg = Profile_Pattern(5);
  // Point by point: (10 + 20 + 60) / 3 = 30, (4 + 5 + 6) / 3 = 5 and (0 + 1 + 2) / 3 = 1. The
  // result is appended after the last profile, here in slot 5.
  EXPECT_EQ(avg.y, (std::vector<double>{30.0, 5.0, 1.0}));
  EXPECT_FLOAT_EQ(avg.y_min, 1.0f);
  EXPECT_FLOAT_EQ(avg.y_max, 30.0f);
  EXPECT_EQ(Profile_Record(5).kind, "AVER");
  EXPECT_EQ(Profile_Record(5).file_name, "<Average>");
  EXPECT_EQ(avg.title, "Average of profiles");
  // sigma of an average: sqrt(sum of sigma^2) / n; the variances put are
  // 100 + i at point i + 1 of every profile.
  ASSERT_EQ(avg.sigma.size(), 3u);
  // The sigma array holds variances, so three times 100 divided by 3 squared gives 33.33 at the
  // first point.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(avg.sigma[i], 3.0f * (100.0f + static_cast<float>(i)) / 9.0f) << i;
  EXPECT_TRUE(avg.alloc_sigma);
  // sigma of a sum: sqrt(sum of sigma^2), not the first profile's.
  tick_and_ok({2, 3});
  Sum_Average_Profiles(0, status, message);
  ASSERT_EQ(status, 0) << message;
  const auto& sum = Profile_Pattern(6);
  // 10 + 20, 4 + 5 and 0 + 1. The average in slot 5 is part of the list by now but was not ticked,
  // so it does not enter.
  EXPECT_EQ(sum.y, (std::vector<double>{30.0, 9.0, 1.0}));
  // The variances add: 100 + 100, 101 + 101 and 102 + 102.
  EXPECT_EQ(sum.sigma, (std::vector<double>{200.0, 202.0, 204.0}));
  EXPECT_EQ(Profile_Record(6).kind, "SUMM");
  EXPECT_EQ(Profile_Record(6).file_name, "<summation>");
  EXPECT_EQ(Profile_Pattern(2).y[0], 10.0f);  // the operands unchanged
}

TEST_F(Arithmetic, TwoProfilesWithoutPointsAndTheRefusals) {
  nperfiles = 0;
  put(1, "e1.dat", {});
  put(2, "e2.dat", {});
  tick_and_ok({1, 2});
  int status = 1;
  std::string message;
  Sum_Average_Profiles(0, status, message);
  ASSERT_EQ(status, 0);
  // No point ever narrows the range, so it keeps its starting values, the largest float as minimum
  // and its negative as maximum.
  EXPECT_EQ(Profile_Pattern(3).y_min, std::numeric_limits<float>::max());
  EXPECT_EQ(Profile_Pattern(3).y_max, -std::numeric_limits<float>::max());
  // The refusals, each leaving the list as it was.
  nperfiles = 0;
  put(1, "a.dat", {1.0f, 2.0f});
  put(2, "b.dat", {1.0f, 2.0f, 3.0f});
  put(3, "c.dat", {1.0f, 2.0f});
  // Same number of points as profile 1 but 2.5 in place of 2, which brings out the position check
  // and not the size check.
  Profile_Pattern(3).x[1] = 2.5f;
  struct Case {
    std::vector<int> rows;
    std::string message;
  };
  // Profiles 1 and 2 have the same step of 1; their 2 and 3 points alone bring the message about
  // the step size. An empty selection and a single row have messages of their own.
  const std::vector<Case> cases{
      {{}, "ERROR: No profile selected to make sum/average"},
      {{1}, "ERROR: Only one profile selected to make sum/average"},
      {{1, 2}, "ERROR: The X step size of selected profiles are not equal"},
      {{1, 3}, "ERROR: The points of selected profiles are at different positions "},
  };
  for (const auto& c : cases) {
    tick_and_ok(c.rows);
    Sum_Average_Profiles(0, status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, c.message);
    // A refusal must not leave a half-made result at the end of the list.
    EXPECT_EQ(nperfiles, 3);
  }
  drv::user_step([] { drv::push_button(dialog_sum_average, gk::IdCancel); });
  Sum_Average_Profiles(0, status, message);
  EXPECT_EQ(message, "Cancelled");
  // A full list refuses the result.
  put(1, "a.dat", {1.0f, 2.0f});
  // Slot 3 gets its abscissae 1 and 2 back, so that profiles 1 and 3 fit together and the full
  // list is the one reason left to refuse.
  put(3, "c.dat", {1.0f, 2.0f});
  nperfiles = 3;
  const int keep = nperfiles;
  nperfiles = MAX_PROFILES;
  for (int k = 4; k <= MAX_PROFILES; ++k) Profile_Record(k).kind = "PRF";  // rows that cannot be ticked
  tick_and_ok({1, 3});
  Sum_Average_Profiles(0, status, message);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  EXPECT_EQ(nperfiles, MAX_PROFILES);
  // The kinds and the count lie outside this test's own data, so both are put back for whatever
  // runs next.
  for (int k = 4; k <= MAX_PROFILES; ++k) Profile_Record(k).kind.clear();
  nperfiles = keep;
}

TEST_F(Arithmetic, APrfRowCannotBeTicked) {
  nperfiles = 0;
  put(1, "run.prf", {1.0f, 2.0f}, "PRF");
  put(2, "a.dat", {1.0f, 2.0f});
  put(3, "b.dat", {3.0f, 4.0f});
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dialog_sum_average, field_sum_text), "Sum of profiles");
    // The row of the profile file is there to be seen, but its check box is disabled.
    EXPECT_EQ(drv::grid_cell_state(dialog_sum_average, grid_sum, 4, 1), gk::FieldDisabled);
    drv::push_button(dialog_sum_average, button_sum_all);
  });
  // The ticks are read in a new step, after the dialog has handled the "all" button.
  drv::user_step([] {
    int on = 1;
    gk::WDialogSelect(dialog_sum_average);
    gk::WGridGetCellCheckBox(grid_sum, 4, 1, on);
    EXPECT_EQ(on, 0);
    gk::WGridGetCellCheckBox(grid_sum, 4, 2, on);
    EXPECT_EQ(on, 1);
    drv::push_button(dialog_sum_average, gk::IdOk);
  });
  int status = 1;
  std::string message;
  Sum_Average_Profiles(0, status, message);
  ASSERT_EQ(status, 0) << message;
  // 1 + 3 and 2 + 4: the profile of kind "PRF" has no part in the sum.
  EXPECT_EQ(Profile_Pattern(4).y, (std::vector<double>{4.0, 6.0}));
}

TEST_F(Arithmetic, Difference) {
  nperfiles = 0;
  put(1, "A.dat", {5.0f, 7.0f});
  put(2, "B.dat", {1.0f, 2.0f});
  put(3, "run.prf", {1.0f, 2.0f}, "PRF");
  put(4, "C.dat", {1.0f});
  put(5, "D.dat", {1.0f, 2.0f});
  // Profile 5 matches profile 1 in length but has 3 in place of 2, while profile 4 has a single
  // point. Each meets a different refusal below.
  Profile_Pattern(5).x[1] = 3.0f;
  // Queues the reply to the next difference prompt. The list positions count from 1 and are the
  // slots themselves, rows of kind "PRF" included.
  auto choose = [](int a, int b, int button = gk::IdOk) {
    drv::answer("Difference of profiles", [=](const drv::Prompt_Info&) {
      gk::WDialogPutOption(list_minuend, a);
      gk::WDialogPutOption(list_subtrahend, b);
      return drv::Prompt_Reply(button);
    });
  };
  int status = 1;
  std::string message;
  choose(1, 2);
  Difference_Profiles(status, message);
  ASSERT_EQ(status, 0) << message;
  ASSERT_EQ(nperfiles, 6);
  // The first choice less the second: 5 - 1 = 4 and 7 - 2 = 5.
  EXPECT_EQ(Profile_Pattern(6).y, (std::vector<double>{4.0, 5.0}));
  EXPECT_EQ(Profile_Pattern(6).sigma, (std::vector<double>{200.0, 202.0})) << "the variances of a difference add";
  EXPECT_EQ(Profile_Pattern(6).title, "Difference of profiles: A.dat - B.dat");
  EXPECT_EQ(Profile_Record(6).kind, "DIFF");
  EXPECT_EQ(Profile_Record(6).file_name, "<difference>");
  // A profile less itself.
  choose(2, 2);
  Difference_Profiles(status, message);
  ASSERT_EQ(status, 0);
  // Both lists may point at the same profile; the result is a profile of zeros whose range is 0 to
  // 0.
  EXPECT_EQ(Profile_Pattern(7).y, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(Profile_Pattern(7).y_min, 0.0f);
  EXPECT_EQ(Profile_Pattern(7).y_max, 0.0f);
  // The list entries: the number in five columns, ". ", the name, 20 in all.
  choose(1, 1, gk::IdCancel);
  Difference_Profiles(status, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(drv::prompts().back().title, "Difference of profiles");
  struct Case {
    int a, b;
    std::string message;
  };
  // A profile of kind "PRF" is refused in either place, so it is tried once as each operand.
  for (const Case& c : std::vector<Case>{{3, 1, "Difference operation in PRF file is not permitted"},
                                         {1, 3, "Difference operation in PRF file is not permitted"},
                                         {1, 4, "Size of selected profiles must be the same"},
                                         {1, 5, "X arrays of each profiles are diferents"}}) {
    choose(c.a, c.b);
    Difference_Profiles(status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, c.message);
    // Five profiles put and two results; the refused calls added nothing.
    EXPECT_EQ(nperfiles, 7);
  }
}

// ---------------------------------------------------------------------------

class ListDialogs : public Vantor2006_Test {};

TEST_F(ListDialogs, DeletingSomeAndAll) {
  nperfiles = 0;
  // Each profile's single intensity is its own number, so a test can tell after a deletion whether
  // data and names moved together.
  for (int k = 1; k <= 5; ++k) put(k, "p" + std::to_string(k) + ".dat", {static_cast<float>(k)});
  drv::user_step([] {
    drv::click_cell_check(dialog_delete, grid_delete, 2, 2);
    drv::click_cell_check(dialog_delete, grid_delete, 2, 4);
    drv::push_button(dialog_delete, gk::IdOk);
  });
  drv::answer_button("Warning", 1);  // Yes
  Delete_Profiles();
  ASSERT_EQ(nperfiles, 3);
  EXPECT_EQ(Profile_Record(1).file_name, "p1.dat");
  EXPECT_EQ(Profile_Record(2).file_name, "p3.dat");
  EXPECT_EQ(Profile_Record(3).file_name, "p5.dat");
  // The points have moved with the record: slot 3 holds what was profile 5.
  EXPECT_EQ(Profile_Pattern(3).y[0], 5.0f);
  // The places left over at the end are emptied, here slots 4 and 5.
  EXPECT_EQ(Profile_Record(4).file_name, "");
  EXPECT_EQ(Profile_Pattern(5).npoints, 0);
  EXPECT_EQ(box_messages("Warning").back(),
            "The following profiles will be delete:\n\np2.dat\np4.dat\n\nAre you sure?");
  // No: back to the dialog, then Cancel: nothing changes.
  drv::user_step([] {
    drv::push_button(dialog_delete, button_delete_all);
    drv::push_button(dialog_delete, gk::IdOk);
  });
  // Answer 2 is No, which leads back to the dialog and not out of it. The Cancel queued next is
  // needed to end the call.
  drv::answer_button("Warning", 2);
  drv::user_step([] { drv::push_button(dialog_delete, gk::IdCancel); });
  Delete_Profiles();
  EXPECT_EQ(nperfiles, 3);
  // All: the start state with the open commands enabled.
  Set_Mode_Multi();
  drv::user_step([] {
    drv::push_button(dialog_delete, button_delete_all);
    drv::push_button(dialog_delete, gk::IdOk);
  });
  drv::answer_button("Warning", 1);
  Delete_Profiles();
  EXPECT_EQ(nperfiles, 0);
  // Deleting the last profile also takes the plot out of its "multi" mode.
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_EQ(drv::menu_state(40014, gk::ItemEnabled), 1);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(ListDialogs, TheDeleteQuestionIsCutAt500Characters) {
  nperfiles = 0;
  // Each name has 35 or 36 characters, so forty of them come to more than 1400 and are sure to
  // overrun the limit of 500.
  for (int k = 1; k <= 40; ++k) put(k, std::string(30, 'a') + std::to_string(k) + ".dat", {1.0f});
  drv::user_step([] {
    drv::push_button(dialog_delete, button_delete_all);
    drv::push_button(dialog_delete, gk::IdOk);
  });
  drv::answer_button("Warning", 2);
  drv::user_step([] { drv::push_button(dialog_delete, gk::IdCancel); });
  Delete_Profiles();
  EXPECT_EQ(box_messages("Warning").back().size(), 500u);
  EXPECT_EQ(nperfiles, 40);
}

TEST_F(ListDialogs, SortingByTheCustomFieldAndByAnEditedTemperature) {
  nperfiles = 0;
  // The temperatures 300, 100 and 200 are out of order, as are the custom values typed below, so
  // either way of sorting has to move profiles.
  put(1, "p1.dat", {1.0f}, "DATA", 300.0f);
  put(2, "p2.dat", {2.0f}, "DATA", 100.0f);
  put(3, "p3.dat", {3.0f}, "DATA", 200.0f);
  drv::user_step([] {
    drv::click_check(dialog_sorting, radio_sort_custom);
    // The values 3, 1 and 2 are typed for p1, p2 and p3; sorted upwards they give p2, p3, p1.
    drv::edit_cell(dialog_sorting, grid_sorting, 4, 1, "3");
    drv::edit_cell(dialog_sorting, grid_sorting, 4, 2, "1");
    drv::edit_cell(dialog_sorting, grid_sorting, 4, 3, "2");
    drv::push_button(dialog_sorting, button_sort_apply);
  });
  drv::user_step([] {
    gk::WDialogSelect(dialog_sorting);
    for (int row = 1; row <= 3; ++row) {
      float value = 0.0f;
      gk::WGridGetCellReal(grid_sorting, 4, row, value);
      // Read after Apply: the typed values have moved with their rows and now run 1, 2, 3.
      EXPECT_EQ(value, static_cast<float>(row));
    }
    drv::push_button(dialog_sorting, gk::IdOk);
  });
  Sorting_Profiles();
  EXPECT_EQ(Profile_Record(1).file_name, "p2.dat");
  EXPECT_EQ(Profile_Record(2).file_name, "p3.dat");
  EXPECT_EQ(Profile_Record(3).file_name, "p1.dat");
  // By temperature, one cell edited: the edit decides, the grid shows the
  // record's temperature again.
  drv::user_step([] {
    // Row 3 is p1 since the first sort. Its 50 lies below the 100 of p2 and the 200 of p3, so p1
    // comes first.
    drv::edit_cell(dialog_sorting, grid_sorting, 3, 3, "50");  // p1 (300 K) typed as 50
    drv::push_button(dialog_sorting, button_sort_apply);
  });
  drv::user_step([] {
    gk::WDialogSelect(dialog_sorting);
    float t = 0.0f;
    gk::WGridGetCellReal(grid_sorting, 3, 1, t);
    EXPECT_EQ(t, 300.0f);
    drv::push_button(dialog_sorting, gk::IdOk);
  });
  Sorting_Profiles();
  EXPECT_EQ(Profile_Record(1).file_name, "p1.dat");
  EXPECT_EQ(Profile_Record(2).file_name, "p2.dat");
  // The typed 50 served for the ordering alone; the profile keeps its sample temperature.
  EXPECT_EQ(Profile_Pattern(1).t_sample, 300.0f);
}

TEST_F(ListDialogs, ShowingAndHiding) {
  nperfiles = 0;
  put(1, "p1.dat", {1.0f});
  put(2, "p2.dat", {2.0f});
  put(3, "p3.dat", {3.0f});
  // Deselect all takes effect without Apply.
  drv::user_step([] {
    // Without a profile file the group says so, and the switch for the calculated curve cannot be
    // used.
    EXPECT_EQ(drv::field_text(dialog_show, group_show_prf), "File PRF loaded : <<< none >>> ");
    EXPECT_EQ(drv::field_state(dialog_show, check_show_calc), gk::FieldDisabled);
    drv::push_button(dialog_show, button_show_none);
    // Leaving by Cancel does not bring the profiles back; the button has already acted.
    drv::push_button(dialog_show, gk::IdCancel);
  });
  ShowProfile_Config();
  EXPECT_FALSE(profile_shown(1));
  EXPECT_FALSE(profile_shown(3));
  // Select all, untick row 2, Apply.
  drv::user_step([] {
    drv::push_button(dialog_show, button_show_all);
  });
  drv::user_step([] {
    drv::click_cell_check(dialog_show, grid_show, 3, 2);
    // OK applies the ticks but leaves the dialog open, so a further step with Cancel has to end
    // it.
    drv::push_button(dialog_show, gk::IdOk);
  });
  drv::user_step([] { drv::push_button(dialog_show, gk::IdCancel); });
  ShowProfile_Config();
  EXPECT_TRUE(profile_shown(1));
  EXPECT_FALSE(profile_shown(2));
  EXPECT_TRUE(profile_shown(3));
  // With a profile file: its curves' switches.
  Plot_State.PrfLoaded = true;
  // The caption below takes its file name from this profile.
  Plot_State.ProfilePRFactive = 1;
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dialog_show, group_show_prf), "File PRF loaded : p1.dat ");
    drv::click_check(dialog_show, check_show_refl);
    drv::push_button(dialog_show, gk::IdOk);
  });
  drv::user_step([] { drv::push_button(dialog_show, gk::IdCancel); });
  ShowProfile_Config();
  // One click turned the reflections off, and the switch beside it kept its state.
  EXPECT_FALSE(Plot_State.PrfShowRefl);
  EXPECT_TRUE(Plot_State.PrfShowCalc);
  // Nothing loaded: no dialog.
  nperfiles = 0;
  // No step is queued for this call, because it has to return without opening the dialog.
  ShowProfile_Config();
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(ListDialogs, ThePlayer) {
  nperfiles = 0;
  put(1, "p1.dat", {1.0f});
  put(2, "p2.dat", {2.0f});
  // ProfileShown and the plot preferences count from 0, while profile_shown and the slots count
  // from 1, so index 1 is profile 2.
  Plot_State.ProfileShown[1] = false;  // hidden before: hidden again after
  Plot_Preferences.profiles[1].line_colour = 12345;
  std::vector<int> seen;
  // Records the current profile at each stop; the whole path is compared once the player has
  // closed.
  auto note = [&seen] { seen.push_back(Player.current); };
  // Repeat on, reverse on: 1 -> 2 -> 1.
  drv::user_step([&] {
    note();
    // While the player is open, profile 2 is drawn with the preferences of profile 1. Its own
    // colour 12345 has to be back at the end.
    EXPECT_EQ(Plot_Preferences.profiles[1], Plot_Preferences.profiles[0]);  // all drawn alike
    EXPECT_EQ(drv::field_text(dialog_player, field_player_name), "p1.dat");
    EXPECT_TRUE(profile_shown(1));
    drv::click_check(dialog_player, check_reverse);
  });
  // Stepping backwards from profile 1 with repeat on wraps round to the last profile, 2; the next
  // step leads back to 1.
  drv::user_step([] { drv::push_button(dialog_player, button_step); });
  drv::user_step([&] {
    note();
    EXPECT_TRUE(profile_shown(2));
    // The player shows one profile at a time, so moving on hides the one before.
    EXPECT_FALSE(profile_shown(1));
    drv::push_button(dialog_player, button_step);
  });
  // The speed: position 40 gives 250 ms, 2 gives 5000 ms.
  drv::user_step([&] {
    note();
    drv::move_trackbar(dialog_player, trackbar_speed, 40);
  });
  drv::user_step([&] {
    // Checked one step later, once the dialog has handled the trackbar. Both positions agree with
    // 10000 / position: 10000 / 40 = 250 and 10000 / 2 = 5000.
    EXPECT_EQ(Player.interval_ms, 250);
    drv::move_trackbar(dialog_player, trackbar_speed, 2);
  });
  // Without repeat, reverse off, playing from profile 1: stops at the end.
  drv::user_step([&] {
    EXPECT_EQ(Player.interval_ms, 5000);
    // Both boxes are on at this point, so these clicks clear them.
    drv::click_check(dialog_player, check_repeat);
    drv::click_check(dialog_player, check_reverse);
    drv::push_button(dialog_player, button_play);
  });
  drv::user_step([&] {
    EXPECT_TRUE(Player.playing);
    EXPECT_EQ(drv::field_state(dialog_player, button_play), gk::FieldDisabled);
    // The timer is fired by hand, so the test does not wait for the interval of 5000 ms.
    drv::fire_timer(1);
  });
  drv::user_step([&] {
    note();  // 2, the last
    // Profile 2 is the last and repeat is off, so this second tick stops the playing and does not
    // move on.
    drv::fire_timer(1);
  });
  drv::user_step([&] {
    note();
    EXPECT_FALSE(Player.playing);
    EXPECT_EQ(drv::field_state(dialog_player, button_play), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(dialog_player, button_step), gk::FieldEnabled);
    drv::push_button(dialog_player, button_leave);
  });
  Playing_Profiles();
  // The start, two single steps, the first tick of the timer, and the stop, which stays on profile
  // 2.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 2}));
  EXPECT_TRUE(profile_shown(1));
  // The player had to show profile 2 to play it; on leaving, the earlier choice to hide it is
  // restored.
  EXPECT_FALSE(profile_shown(2));
  EXPECT_EQ(Plot_Preferences.profiles[1].line_colour, 12345);
  EXPECT_FALSE(drv::dialog_shown(dialog_player));
  EXPECT_TRUE(drv::failures().empty());
}

// The player's buttons show their pictures (bitmaps 2002 to 2006, compiled
// in) before their texts.
TEST_F(ListDialogs, ThePlayersButtonsCarryTheirPictures) {
  nperfiles = 0;
  put(1, "p1.dat", {1.0f});
  const gk::Resource_Dialog* dialog = gk::find_dialog(gk::program_resources(), dialog_player);
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::pair<int, int>> pictures{
      {button_play, 2002}, {button_first, 2003}, {button_stop, 2004}, {button_leave, 2005}, {button_step, 2006}};
  // Every button must keep a text as well as its picture.
  for (const auto& [button, bitmap] : pictures) {
    const gk::Resource_Control* control = gk::find_control(*dialog, button);
    ASSERT_NE(control, nullptr) << button;
    EXPECT_EQ(control->bitmap, bitmap) << button;
    EXPECT_FALSE(control->label.empty()) << button;
    // A PNG file starts with one byte that is not a letter, followed by the letters PNG, hence the
    // offset of 1.
    EXPECT_EQ(gk::bitmap_resource_bytes(bitmap).substr(1, 3), "PNG") << bitmap;
  }
  // Starts at -1, so the check below fails if the step that counts the pixels does not run.
  int ink = -1;
  drv::user_step([&] {
    // The count has to be taken before the next line closes the dialog.
    ink = dialog_colour_count(dialog_player, 128 * 65536, work / "player.png");
    drv::push_button(dialog_player, button_leave);
  });
  Playing_Profiles();
  // The five pictures hold 282 pixels of their ink.
  EXPECT_GT(ink, 250);
  EXPECT_TRUE(drv::failures().empty());
}

TEST(ProfileOperationResources, TheDialogsAndControls) {
  // Each entry ties a control to its dialog and to the kind of field the code uses it as. The
  // check reads the resources alone and opens no dialog.
  const std::vector<gk::Control_Use> uses{
      {dialog_sum_average, field_sum_text, gk::FieldLabel}, {dialog_sum_average, grid_sum, gk::FieldGrid},
      {dialog_sum_average, button_sum_all, gk::FieldButton}, {dialog_sum_average, button_sum_none, gk::FieldButton},
      {dialog_difference, list_minuend, gk::FieldList},      {dialog_difference, list_subtrahend, gk::FieldList},
      {dialog_delete, grid_delete, gk::FieldGrid},           {dialog_delete, button_delete_all, gk::FieldButton},
      {dialog_delete, button_delete_none, gk::FieldButton},  {dialog_sorting, grid_sorting, gk::FieldGrid},
      {dialog_sorting, radio_sort_custom, gk::FieldRadio},   {dialog_sorting, radio_descending, gk::FieldRadio},
      {dialog_sorting, button_sort_apply, gk::FieldButton},  {dialog_show, group_show_prf, gk::FieldLabel},
      {dialog_show, check_show_calc, gk::FieldCheckBox},     {dialog_show, check_show_refl, gk::FieldCheckBox},
      {dialog_show, grid_show, gk::FieldGrid},               {dialog_show, button_show_all, gk::FieldButton},
      {dialog_show, button_show_none, gk::FieldButton},
  };
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  // The message is evaluated only if the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
