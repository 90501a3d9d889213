// Offsets, scaling, staggering and monitor normalisation of profiles from
// their dialogs, driven headless.
#include "offsets_and_scaling.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// n profiles at x = 10, 15, 20 with y = 100 k, kinds as given.
void profiles(const std::vector<std::string>& kinds) {
  // The number of kinds decides the number of profiles.
  nperfiles = static_cast<int>(kinds.size());
  for (int k = 1; k <= nperfiles; ++k) {
    auto& p = Profile_Pattern(k);
    p.x = {10.0f, 15.0f, 20.0f};
    p.y.assign(3, 100.0f * static_cast<float>(k));
    p.npoints = 3;
    p.x_min = 10.0f;
    p.x_max = 20.0f;
    // The profile is flat, so one value is both ends of its range. The ranges are set by hand
    // because the test fills the arrays directly.
    p.y_min = p.y_max = p.y[0];
    Profile_Record(k).file_name = "p" + std::to_string(k) + ".dat";
    Profile_Record(k).kind = kinds[static_cast<std::size_t>(k - 1)];
  }
}

// The user ticks rows, clears the manual box, types the values and presses
// OK (or the button given).
void selection_step(int dialog, int grid, int manual_box, std::vector<int> rows,
                    std::vector<std::pair<int, std::string>> values, int button = gk::IdOk) {
  // Runs as two steps, so that the dialog can react to the cleared manual box before values are
  // typed. Without values the box stays ticked, and the operation then hands back just the
  // selection.
  drv::user_step([=] {
    for (const int k : rows) drv::click_cell_check(dialog, grid, 3, k);
    if (!values.empty()) drv::click_check(dialog, manual_box);
  });
  drv::user_step([=] {
    for (const auto& [field, text] : values) drv::type_into(dialog, field, text);
    drv::push_button(dialog, button);
  });
}

class Offsets : public Vantor2006_Test {};

TEST_F(Offsets, OffsetMovesEveryXAndTheExcludedRegions) {
  profiles({"DATA", "DATA"});
  auto& r = Profile_Record(1);
  r.nexcl = 1;
  r.excl_min[0] = 10.0f;
  r.excl_max[0] = 12.0f;
  selection_step(dialog_offset, grid_offset, check_offset_manual, {1}, {{field_offset_x, "2.5"}, {field_offset_y, "1"}});
  // Both flags start at the value the call must change, so an output left unset would show.
  bool manual = true, error = true;
  std::string message;
  std::vector<int> selection;
  OffsetAlign_Profiles(manual, selection, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_FALSE(manual);
  // One entry per profile of the list, 1 for a ticked row and 0 for the others.
  EXPECT_EQ(selection, (std::vector<int>{1, 0}));
  EXPECT_EQ(Profile_Pattern(1).x, (std::vector<double>{12.5, 17.5, 22.5}));
  EXPECT_EQ(Profile_Pattern(1).y[0], 101.0f);
  EXPECT_EQ(Profile_Pattern(1).x_max, 22.5f);
  // The excluded region travels with the points: 10 to 12 becomes 12.5 to 14.5 under the offset of
  // 2.5.
  EXPECT_EQ(r.excl_min[0], 12.5f);
  EXPECT_EQ(r.excl_max[0], 14.5f);
  EXPECT_EQ(Profile_Pattern(2).x[0], 10.0f);
  // Manual: only the selection comes back.
  selection_step(dialog_offset, grid_offset, check_offset_manual, {2}, {});
  OffsetAlign_Profiles(manual, selection, error, message);
  EXPECT_FALSE(error);
  EXPECT_TRUE(manual);
  EXPECT_EQ(selection, (std::vector<int>{0, 1}));
  EXPECT_EQ(Profile_Pattern(2).x[0], 10.0f);
}

TEST_F(Offsets, ScalingXAboutItsReferenceAndTheRefusals) {
  struct Case {
    std::string reference, present, wanted;
    std::vector<double> x;
  };
  // The results follow reference + (x - reference) (new - reference) / (present - reference). The
  // first case doubles x about 0, so 15 becomes 30. The second has the factor (30 - 10) / (20 -
  // 10) = 2 about 10, so 10 stays and 15 becomes 20.
  for (const Case& c : std::vector<Case>{{"0", "10", "20", {20, 30, 40}}, {"10", "20", "30", {10, 20, 30}}}) {
    profiles({"DATA", "PRF"});
    selection_step(dialog_scaling_x, grid_scaling_x, check_scaling_x_manual, {1},
                   {{field_x_reference, c.reference}, {field_x_present, c.present}, {field_x_new, c.wanted}});
    bool manual = true, error = true;
    std::string message;
    std::vector<int> selection;
    ScalingX_Profiles(manual, selection, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(Profile_Pattern(1).x, c.x);
    // The stored lower limit has to follow the scaled points.
    EXPECT_EQ(Profile_Pattern(1).x_min, static_cast<float>(c.x.front()));
  }
  // "Select all" leaves the profile file's row clear; nothing ticked.
  profiles({"DATA", "PRF"});
  drv::user_step([] {
    drv::push_button(dialog_scaling_x, button_select_all_profiles);
    drv::push_button(dialog_scaling_x, button_deselect_all_profiles);
    drv::push_button(dialog_scaling_x, gk::IdOk);
  });
  bool manual = true, error = false;
  std::string message;
  std::vector<int> selection;
  ScalingX_Profiles(manual, selection, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "No files have been selected for scaling X. Operation cancelled");
  drv::user_step([&] {
    drv::push_button(dialog_scaling_y, button_select_all_profiles);
    drv::click_check(dialog_scaling_y, check_scaling_y_manual);
  });
  drv::user_step([&] {
    // With reference and present value both 5 the scale would be 2 / 0, so the operation has to
    // refuse it.
    drv::type_into(dialog_scaling_y, field_y_reference, "5");
    drv::type_into(dialog_scaling_y, field_y_present, "5");
    drv::type_into(dialog_scaling_y, field_y_new, "7");
    drv::push_button(dialog_scaling_y, gk::IdOk);
  });
  ScalingY_Profiles(manual, selection, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Present value equal to the reference value: scaling impossible");
  // The selection is filled in even though the scaling was refused, and the row of kind "PRF"
  // stayed at 0 under "Select all".
  EXPECT_EQ(selection, (std::vector<int>{1, 0}));
  EXPECT_EQ(Profile_Pattern(1).y[0], 100.0f);
  drv::user_step([] { drv::push_button(dialog_scaling_y, gk::IdCancel); });
  ScalingY_Profiles(manual, selection, error, message);
  EXPECT_EQ(message, "Cancelled");
}

TEST_F(Offsets, ShiftStaggersFromTheFirstShift) {
  profiles({"DATA", "DATA", "DATA"});
  // Queues the reply and then runs the operation. The reply writes its value while the prompt is
  // open, inside Shift_Profiles.
  auto shift = [](const std::string& y) {
    drv::answer("Shift profiles", [=](const drv::Prompt_Info&) {
      gk::WDialogPutReal(field_shift_y, std::stof(y));
      return drv::Prompt_Reply(gk::IdOk);
    });
    bool error = true;
    std::string message;
    Shift_Profiles(error, message);
    EXPECT_FALSE(error) << message;
  };
  shift("100");
  // Profile k is raised by (k - 1) times the shift: 100 + 0, 200 + 100 and 300 + 200.
  EXPECT_EQ(Profile_Pattern(1).y[0], 100.0f);
  EXPECT_EQ(Profile_Pattern(2).y[0], 300.0f);
  EXPECT_EQ(Profile_Pattern(3).y[0], 500.0f);
  EXPECT_EQ(Profile_Pattern(3).y_max, 500.0f);
  shift("100");
  // The same shift again changes nothing, because it replaces the earlier stagger and is not added
  // to it.
  EXPECT_EQ(Profile_Pattern(3).y[0], 500.0f);
  float last = 0.0f;
  drv::answer("Shift profiles", [&](const drv::Prompt_Info&) {
    // Read before the new value is typed: the field shows the shift of the previous call, 100.
    gk::WDialogGetReal(field_last_shift_y, last);
    gk::WDialogPutReal(field_shift_y, 50.0f);
    return drv::Prompt_Reply(gk::IdOk);
  });
  bool error = true;
  std::string message;
  Shift_Profiles(error, message);
  EXPECT_EQ(last, 100.0f);
  // Again counted from the unshifted profiles: 200 + 50 = 250, and 300 + 2 x 50 = 400 for the
  // third.
  EXPECT_EQ(Profile_Pattern(2).y[0], 250.0f);
  EXPECT_EQ(Profile_Pattern(3).y[0], 400.0f);
  Plot_State.PrfLoaded = true;
  Shift_Profiles(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
}

TEST_F(Offsets, MonitorNormalisation) {
  profiles({"DATA", "DATA"});
  Profile_Pattern(1).monitor = 1000.0f;
  Profile_Pattern(2).monitor = 3000.0f;
  // Must be true here, since profiles not marked uniform are refused, as the second case below
  // shows.
  Uniform_Profiles = true;
  float shown = 0.0f;
  drv::answer("Normalize Profiles (Same Monitor)", [&](const drv::Prompt_Info&) {
    gk::WDialogGetReal(field_target_monitor, shown);
    gk::WDialogPutReal(field_target_monitor, 0.5f);  // below 1: the default
    return drv::Prompt_Reply(gk::IdOk);
  });
  bool error = true;
  std::string message;
  Normalize_Monitor(error, message);
  ASSERT_FALSE(error) << message;
  // The proposed target is the mean of the monitors, (1000 + 3000) / 2 = 2000. The 0.5 typed over
  // it falls back to this value.
  EXPECT_EQ(shown, 2000.0f);
  // Intensities are scaled by target / monitor: 100 x 2000 / 1000 = 200, and 200 x 2000 / 3000 =
  // 133.33 for the second profile.
  EXPECT_FLOAT_EQ(Profile_Pattern(1).y[0], 200.0f);
  EXPECT_FLOAT_EQ(Profile_Pattern(2).y[0], 200.0f * 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(Profile_Pattern(2).y_max, 200.0f * 2.0f / 3.0f);
  struct Case {
    bool prf, uniform;
    float monitor;
    std::string message;
  };
  // Each case breaks a single condition and keeps the others good, so the message shows which
  // check refused.
  for (const Case& c : std::vector<Case>{{true, true, 1000, "Profile PRF in memory. Operation not permitted"},
                                         {false, false, 1000, "Normalization impossible: non-uniform profiles"},
                                         {false, true, 0.5f,
                                          "Normalization impossible: some profile has no valid monitor"}}) {
    Plot_State.PrfLoaded = c.prf;
    Uniform_Profiles = c.uniform;
    Profile_Pattern(2).monitor = c.monitor;
    Normalize_Monitor(error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
  }
  // Put back because the flag lives outside the fixture and would reach later tests.
  Uniform_Profiles = false;
}

}  // namespace
