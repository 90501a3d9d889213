// The dialogs of the excluded regions, driven headless: the add dialog over
// the ticked profiles and the administration dialog with its tree.
#include "excluded_regions.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// Sets the count, names and kinds but not nexcl, so the tests rely on records that start without
// regions.
void profiles(int n) {
  nperfiles = n;
  for (int k = 1; k <= n; ++k) {
    Profile_Record(k).file_name = "p" + std::to_string(k) + ".dat";
    Profile_Record(k).kind = "DATA";
  }
}

// Appends at index nexcl, counted from 0, and then raises the count. There is no check for room,
// so the caller must stay within the 100 regions a record takes.
void add_region(int profile, float lower, float upper) {
  auto& r = Profile_Record(profile);
  r.excl_min[static_cast<std::size_t>(r.nexcl)] = lower;
  r.excl_max[static_cast<std::size_t>(r.nexcl)] = upper;
  ++r.nexcl;
}

// The user ticks the rows, types the limits (when given) and presses OK.
void add_dialog_ok(std::vector<int> rows, std::string lower = {}, std::string upper = {}) {
  // Everything is captured by value, because the step runs after this function has returned.
  drv::user_step([=] {
    for (const int k : rows) drv::click_cell_check(dialog_add_excluded, grid_add_excluded, 3, k);
    // An empty text leaves the limit that Insert_ExclReg has preset, which lets a test pass its
    // limits as arguments instead.
    if (!lower.empty()) drv::type_into(dialog_add_excluded, field_excluded_from, lower);
    if (!upper.empty()) drv::type_into(dialog_add_excluded, field_excluded_to, upper);
    drv::push_button(dialog_add_excluded, gk::IdOk);
  });
}

class Excluded_Regions : public Vantor2006_Test {};

TEST_F(Excluded_Regions, AddDialogOrdersItsPresetsAndChecksItsInput) {
  profiles(2);
  float lower = 0, upper = 0;
  drv::user_step([&] {
    gk::WDialogSelect(dialog_add_excluded);
    // The fields are read before anything is typed, so they show the presets as the dialog ordered
    // them: 20 and 10 arrive as 10 and 20.
    gk::WDialogGetReal(field_excluded_from, lower);
    gk::WDialogGetReal(field_excluded_to, upper);
    drv::click_cell_check(dialog_add_excluded, grid_add_excluded, 3, 2);
    drv::push_button(dialog_add_excluded, gk::IdOk);
  });
  // Both flags start opposite to the expected result, so a call that left them untouched would
  // fail the test.
  bool added = false, error = true;
  std::string message;
  Insert_ExclReg(20.0f, 10.0f, added, error, message);
  EXPECT_EQ(lower, 10.0f);
  EXPECT_EQ(upper, 20.0f);
  EXPECT_FALSE(error) << message;
  EXPECT_TRUE(added);
  EXPECT_EQ(Profile_Record(1).nexcl, 0);
  ASSERT_EQ(Profile_Record(2).nexcl, 1);
  EXPECT_EQ(Profile_Record(2).excl_min[0], 10.0f);
  EXPECT_EQ(Profile_Record(2).excl_max[0], 20.0f);

  struct Case {
    std::vector<int> rows;
    float a, b;
    std::string message;
  };
  // Each case breaks one rule: equal limits with a row ticked, then good limits with no row
  // ticked.
  for (const Case& c : std::vector<Case>{{{1}, 5, 5, "ERROR: minimal X value >= maximal X value"},
                                         {{}, 5, 6, "ERROR: No profile selected to add excluded region"}}) {
    add_dialog_ok(c.rows);
    Insert_ExclReg(c.a, c.b, added, error, message);
    EXPECT_TRUE(error);
    EXPECT_FALSE(added);
    EXPECT_EQ(message, c.message);
    // A refusal also closes the dialog, which is why add_dialog_ok needs no further step to leave
    // it.
    EXPECT_FALSE(drv::dialog_shown(dialog_add_excluded));
  }
  drv::user_step([] { drv::push_button(dialog_add_excluded, gk::IdCancel); });
  Insert_ExclReg(1, 2, added, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  // The one region of the first insertion is still the whole total; neither the refusals nor
  // Cancel added another.
  EXPECT_EQ(Profile_Record(1).nexcl + Profile_Record(2).nexcl, 1);
}

TEST_F(Excluded_Regions, AFullProfileIsRefusedAloneAndSelectAllTicksEveryRow) {
  profiles(3);
  // With 99 regions profile 1 has exactly one place left, while profile 2 is full at 100, so both
  // sides of the limit are tried in one call.
  for (int k = 0; k < 99; ++k) add_region(1, 0.0f, 1.0f);
  for (int k = 0; k < 100; ++k) add_region(2, 0.0f, 1.0f);
  drv::user_step([] {
    drv::push_button(dialog_add_excluded, button_excluded_all);
    drv::type_into(dialog_add_excluded, field_excluded_from, "3");
    drv::type_into(dialog_add_excluded, field_excluded_to, "4");
    drv::push_button(dialog_add_excluded, gk::IdOk);
  });
  bool added = false, error = true;
  std::string message;
  Insert_ExclReg(0.0f, 0.0f, added, error, message);
  // One full profile does not make the operation fail: it gets its own message box, and the other
  // ticked profiles still receive the region.
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(Profile_Record(1).nexcl, 100);
  EXPECT_EQ(Profile_Record(1).excl_min[99], 3.0f);
  EXPECT_EQ(Profile_Record(2).nexcl, 100);
  EXPECT_EQ(Profile_Record(3).nexcl, 1);
  int refused = 0;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox) {
      EXPECT_EQ(p.message, "Profile No     2 has too many Excluded Regions");
      ++refused;
    }
  EXPECT_EQ(refused, 1);
}

TEST_F(Excluded_Regions, TreeLabelsAndDeletions) {
  profiles(2);
  add_region(1, 10.5f, 20.0f);
  add_region(1, 30.0f, 31.0f);
  add_region(1, 40.0f, 42.0f);
  // The number takes two columns and widens for 100; each limit takes twelve columns with four
  // decimals.
  EXPECT_EQ(Excluded_Region_Label(1, 10.5f, 20.0f), "( 1)     10.5000 /     20.0000");
  EXPECT_EQ(Excluded_Region_Label(100, 1.0f, 2.0f), "(100)      1.0000 /      2.0000");
  std::string region_text, empty_text;
  drv::user_step([&] {
    // Item numbers are 1000 times the profile plus the region: 1001 is the first region of profile
    // 1 and 2000 is profile 2 itself. 2999 is the entry shown under profile 2 because it has no
    // regions.
    drv::click_tree_item(dialog_admin_excluded, tree_excluded, 1001);
    int item = 0;
    gk::WDialogSelect(dialog_admin_excluded);
    gk::WDialogGetTreeView(tree_excluded, item, region_text);
    drv::click_tree_item(dialog_admin_excluded, tree_excluded, 2999);
    gk::WDialogGetTreeView(tree_excluded, item, empty_text);
    // "Delete" on the profile without regions asks nothing.
    drv::click_tree_item(dialog_admin_excluded, tree_excluded, 2000);
    drv::push_button(dialog_admin_excluded, button_delete_region);
  });
  drv::user_step([] {
    drv::click_tree_item(dialog_admin_excluded, tree_excluded, 1002);
    drv::push_button(dialog_admin_excluded, button_delete_region);
  });
  // Answer 1 confirms and 2 refuses. The answers are used in the order they were queued, so the
  // first belongs to region 2 and the second to the whole of profile 1.
  drv::answer_button("Confirmation....", 1);
  // The profile's own item, refused, then every profile, confirmed.
  drv::user_step([] {
    drv::click_tree_item(dialog_admin_excluded, tree_excluded, 1000);
    drv::push_button(dialog_admin_excluded, button_delete_region);
  });
  drv::answer_button("Confirmation....", 2);
  drv::user_step([] { drv::push_button(dialog_admin_excluded, gk::IdOk); });
  Admin_ExclReg();
  EXPECT_EQ(region_text, "( 1)     10.5000 /     20.0000");
  EXPECT_EQ(empty_text, "No excluded regions");
  const auto& r = Profile_Record(1);
  // Region 2 of three is gone and the third has moved down into its place, so index 1 now holds 40
  // to 42.
  ASSERT_EQ(r.nexcl, 2);
  EXPECT_EQ(r.excl_min[1], 40.0f);
  EXPECT_EQ(r.excl_max[1], 42.0f);
  std::vector<std::string> questions;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox) questions.push_back(p.message);
  // Two questions for three presses of the delete button: the press on the profile without regions
  // asked nothing.
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], std::string("Do you want to delete the excluded region") + '\r' + "No   2 of profile: p1.dat ?");
  EXPECT_EQ(questions[1], std::string("Do you want to delete ALL excluded regions") + '\r' + "of profile: p1.dat ?");

  drv::user_step([] { drv::push_button(dialog_admin_excluded, button_delete_all_regions); });
  drv::answer_button("Confirmation....", 1);
  drv::user_step([] { drv::push_button(dialog_admin_excluded, gk::IdOk); });
  Admin_ExclReg();
  EXPECT_EQ(Profile_Record(1).nexcl, 0);
  // The slots are cleared along with the count; this one held 42 before.
  EXPECT_EQ(Profile_Record(1).excl_max[1], 0.0f);
}

}  // namespace
