// The plot's drag tools handed the main window's mouse messages: the window
// dragged, the excluded-region band, the offset arrow and the x and y
// scalings with their questions.
#include <algorithm>
#include <string>
#include <vector>

#include "excluded_regions.h"
#include "graph_and_calculation_mouse.h"
#include "plot_drag_tools.h"
#include "plot_mouse.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

void press(float x, float y, int button = 1) { plot_mouse(gk::MouseButDown, button, x, y); }
void move(float x, float y) { plot_mouse(gk::MouseMove, 0, x, y); }
void release(float x, float y) { plot_mouse(gk::MouseButUp, 1, x, y); }
void mouse_at(int kind, int button, float gx, float gy) { window_mouse(kind, button, gx, gy); }
void profile(int slot, float offset) { line_profile(slot, offset); }

void draw(float xmin, float xmax, float ymin, float ymax) {
  auto& s = Plot_State;
  s.WinXmin = xmin;
  s.WinXmax = xmax;
  s.WinYmin = ymin;
  s.WinYmax = ymax;
  plot_graph2d(nperfiles, xmin, xmax, ymin, ymax);
}

// The questions titled "Confirmation" so far.
std::vector<std::string> questions() { return box_messages("Confirmation"); }

std::vector<drv::Drawn_Item> items_of(int shape, int colour) { return window_items(shape, colour); }

constexpr int yellow = 0x00FFFF, black = 0;

class Mouse_Tools : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    gk::WindowSelect(0);
    gk::WindowStatusBarParts({4500, 1500, 1500, 1500, 1000});
    profile(1, 0.0f);
    Set_Mode_Single();  // with its toolbar
    auto& s = Plot_State;
    s.DataXmin = 0.0f;
    s.DataXmax = 100.0f;
    s.DataYmin = 0.0f;
    s.DataYmax = 100.0f;
    draw(0.0f, 100.0f, 0.0f, 100.0f);
  }
  void select(std::vector<int> chosen) { Win_Root.profile_selection = std::move(chosen); }
};

TEST_F(Mouse_Tools, DragMovesTheWindowAtHalfThePointersWayAndTheRightButtonEndsIt) {
  Root_Command(40105);
  ASSERT_EQ(Plot_State.MoveMode, 1);
  press(50.0f, 50.0f);
  move(52.0f, 50.0f);
  EXPECT_NEAR(Plot_State.WinXmin, -1.0f, 1e-3f);
  EXPECT_NEAR(Plot_State.WinXmax, 99.0f, 1e-3f);
  EXPECT_NEAR(Plot_State.WinYmin, 0.0f, 1e-3f);
  EXPECT_NEAR(Plot_State.LastXmin, -1.0f, 1e-3f) << "redrawn";
  move(52.0f, 40.0f);  // down 10 in the new picture: the window up 5
  EXPECT_NEAR(Plot_State.WinYmin, 5.0f, 1e-3f);
  EXPECT_NEAR(Plot_State.WinXmin, -1.0f, 1e-3f);
  // Outside the window nothing moves; the pointer's place is taken, so
  // coming back in moves from there.
  const float x0 = Plot_State.WinXmin, y0 = Plot_State.WinYmin;
  move(52.0f, 200.0f);
  EXPECT_EQ(Plot_State.WinXmin, x0);
  EXPECT_EQ(Plot_State.WinYmin, y0);
  release(52.0f, 200.0f);
  move(30.0f, 50.0f);  // released: nothing moves
  EXPECT_EQ(Plot_State.WinXmin, x0);
  press(30.0f, 150.0f);  // outside the window: no drag
  move(40.0f, 50.0f);
  EXPECT_EQ(Plot_State.WinXmin, x0);
  press(0.0f, 0.0f, 3);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  EXPECT_EQ(drv::menu_state(40113, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40105, gk::ItemEnabled), 1);
}

TEST_F(Mouse_Tools, ExcludedRegionBandOfOneProfile) {
  auto& r = Profile_Record(1);
  // A click: a region of equal limits; the hatched band in the display list
  // while the button is held, one band however often it moved.
  Root_Command(40110);
  ASSERT_EQ(Plot_State.MoveMode, 2);
  EXPECT_EQ(drv::menu_state(40110, gk::ItemEnabled), 0);
  press(30.0f, 50.0f);
  move(40.0f, 50.0f);
  move(45.0f, 60.0f);
  auto bands = items_of(3, yellow);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_TRUE(bands[0].filled);
  EXPECT_NEAR(bands[0].points[0][0], 432.0f / 1200.0f, 1e-4f) << "from 30";
  EXPECT_NEAR(bands[0].points[1][0], (180.0f + 0.45f * 840.0f) / 1200.0f, 1e-4f) << "to 45";
  move(30.0f, 50.0f);
  release(30.0f, 50.0f);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  EXPECT_EQ(drv::menu_state(40110, gk::ItemEnabled), 1);
  ASSERT_EQ(r.nexcl, 1);
  EXPECT_NEAR(r.excl_min[0], 30.0f, 1e-3f);
  EXPECT_EQ(r.excl_min[0], r.excl_max[0]);
  EXPECT_TRUE(items_of(3, yellow).empty()) << "the plot is drawn again";

  // Right to left gives the region left to right gives.
  for (const auto& [a, b] : {std::pair{20.0f, 60.0f}, std::pair{60.0f, 20.0f}}) {
    Root_Command(40110);
    press(a, 50.0f);
    move(b, 50.0f);
    release(b, 50.0f);
  }
  ASSERT_EQ(r.nexcl, 3);
  EXPECT_EQ(r.excl_min[1], r.excl_min[2]);
  EXPECT_EQ(r.excl_max[1], r.excl_max[2]);
  EXPECT_NEAR(r.excl_min[1], 20.0f, 1e-3f);
  EXPECT_NEAR(r.excl_max[1], 60.0f, 1e-3f);

  // Begun left of the plot: at the drawn xmin, or at data x 0 when the
  // pointer's x is negative; beyond the right side at the drawn xmax.
  struct Case {
    float xmin;    // of the drawing
    float lower;   // the region's lower limit
  };
  for (const Case c : {Case{10.0f, 10.0f}, Case{-20.0f, 0.0f}}) {
    draw(c.xmin, 100.0f, 0.0f, 100.0f);
    r.nexcl = 0;
    Root_Command(40110);
    mouse_at(gk::MouseButDown, 1, 100.0f, 400.0f);
    mouse_at(gk::MouseMove, 0, 1100.0f, 400.0f);
    mouse_at(gk::MouseButUp, 1, 1100.0f, 400.0f);
    ASSERT_EQ(r.nexcl, 1);
    EXPECT_NEAR(r.excl_min[0], c.lower, 1e-3f) << c.xmin;
    EXPECT_NEAR(r.excl_max[0], 100.0f, 1e-3f) << c.xmin;
  }

  // A right press cancels: no region, the tool ends.
  Root_Command(40110);
  press(30.0f, 50.0f);
  press(30.0f, 50.0f, 3);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  release(40.0f, 50.0f);
  EXPECT_EQ(r.nexcl, 1);

  // A profile holding 100 regions gets none more.
  r.nexcl = max_excluded_regions;
  Root_Command(40110);
  press(30.0f, 50.0f);
  release(30.0f, 50.0f);
  EXPECT_EQ(r.nexcl, max_excluded_regions);
  ASSERT_FALSE(box_messages("Error Message").empty());
  EXPECT_EQ(box_messages("Error Message").back(), "Profile No p1.dathas too much number of Excluded Regions");
}

TEST_F(Mouse_Tools, ExcludedRegionBandOfSeveralProfilesGoesToTheDialog) {
  profile(2, 10.0f);
  draw(0.0f, 100.0f, 0.0f, 120.0f);
  float lower = 0, upper = 0;
  drv::user_step([&] {
    gk::WDialogSelect(dialog_add_excluded);
    gk::WDialogGetReal(field_excluded_from, lower);
    gk::WDialogGetReal(field_excluded_to, upper);
    drv::click_cell_check(dialog_add_excluded, grid_add_excluded, 3, 2);
    drv::push_button(dialog_add_excluded, gk::IdOk);
  });
  Root_Command(40110);
  press(60.0f, 50.0f);
  move(20.0f, 50.0f);
  release(20.0f, 50.0f);
  EXPECT_NEAR(lower, 20.0f, 0.01f);
  EXPECT_NEAR(upper, 60.0f, 0.01f);
  EXPECT_EQ(Profile_Record(1).nexcl, 0);
  ASSERT_EQ(Profile_Record(2).nexcl, 1);
  // Cancelled: no box.
  drv::user_step([] { drv::push_button(dialog_add_excluded, gk::IdCancel); });
  const auto boxes = box_messages("Error Message").size();
  Root_Command(40110);
  press(60.0f, 50.0f);
  release(20.0f, 50.0f);
  EXPECT_EQ(box_messages("Error Message").size(), boxes);
  EXPECT_EQ(Profile_Record(2).nexcl, 1);
}

TEST_F(Mouse_Tools, ScalingXAboutZeroFromAPivotToAnEnd) {
  auto& p = Profile_Pattern(1);
  auto& r = Profile_Record(1);
  r.nexcl = 1;
  r.excl_min[0] = 10.0f;
  r.excl_max[0] = 12.0f;
  profile(2, 10.0f);
  draw(0.0f, 100.0f, 0.0f, 120.0f);
  select({1, 0});
  Plot_State.MoveMode = 5;
  // The reference: a click at one height.
  move(20.0f, 50.0f);
  EXPECT_EQ(drv::status_text(1), "Select pivot reference point to scaling X.");
  EXPECT_EQ(drv::status_text(3), " X=      20.0000");
  press(20.0f, 50.0f);
  EXPECT_EQ(drv::status_text(1), "Select multiply factor to scaling X.");
  release(20.0f, 50.0f);
  auto lines = items_of(1, black);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().line_width, 2.0f);
  EXPECT_NEAR(lines.back().points[0][0], 348.0f / 1200.0f, 1e-4f);
  // Then the arrow from the pivot 20 to 30, one arrow and one guide line
  // in the display list however often it moved.
  move(20.0f, 50.0f);
  press(20.0f, 50.0f);
  move(25.0f, 70.0f);
  move(30.0f, 60.0f);
  const auto arrows = items_of(9, yellow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_NEAR(arrows[0].points[1][0], 432.0f / 1200.0f, 1e-4f) << "to 30";
  EXPECT_EQ(arrows[0].points[0][1], arrows[0].points[1][1]) << "level";
  EXPECT_EQ(items_of(1, yellow).size(), 1u);
  drv::answer_button("Confirmation", 1);
  release(30.0f, 60.0f);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0],
            "The following profiles will be scaling at X according\r"
            "to following equation: X' = 1.5000      X0.0000\rp1.dat\r");
  EXPECT_EQ(Plot_State.MoveMode, 0);
  EXPECT_NEAR(p.x[10], 15.0f, 1e-3f);
  EXPECT_NEAR(p.x_max, 150.0f, 0.01f);
  EXPECT_NEAR(r.excl_min[0], 15.0f, 1e-3f);
  EXPECT_NEAR(r.excl_max[0], 18.0f, 1e-3f);
  EXPECT_EQ(Profile_Pattern(2).x[10], 10.0f) << "not selected";
  EXPECT_EQ(Scaling_Equation('Y', 2.0f), "Y' = 2.0000      Y0.0000");
}

TEST_F(Mouse_Tools, ScalingXHoldsTheEndAtZeroAndRefusesAPoorReference) {
  auto& p = Profile_Pattern(1);
  draw(-10.0f, 100.0f, 0.0f, 100.0f);
  select({1});
  Plot_State.MoveMode = 5;
  // Released 0.5 off in y: no reference.
  move(20.0f, 50.0f);
  press(20.0f, 50.0f);
  release(20.0f, 50.5f);
  EXPECT_EQ(box_messages("Error Message").back(), "Error selecting X ref. Try again!");
  move(20.0f, 50.0f);
  EXPECT_EQ(drv::status_text(1), "Select pivot reference point to scaling X.");
  press(20.0f, 50.0f);
  release(20.0f, 50.0f);
  move(20.0f, 50.0f);
  EXPECT_EQ(drv::status_text(1), "Select multiply factor to scaling X.");
  // Dragged to -5: the end holds at 0; released there the factor is 0. No
  // leaves the profile as it was.
  press(20.0f, 50.0f);
  move(-5.0f, 50.0f);
  EXPECT_EQ(drv::status_text(1), "Warning, X final value can't be lower that X ref selected.");
  const auto arrows = items_of(9, yellow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_NEAR(arrows[0].points[1][0], (180.0f + 10.0f / 110.0f * 840.0f) / 1200.0f, 1e-4f) << "at 0";
  drv::answer_button("Confirmation", 2);
  release(-5.0f, 50.0f);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_NE(questions()[0].find("X' = 0.0000      X0.0000"), std::string::npos);
  EXPECT_EQ(p.x[10], 10.0f);
  EXPECT_EQ(p.x_max, 100.0f);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  // A release outside the plot is ignored: the drag goes on.
  Plot_State.MoveMode = 5;
  move(20.0f, 50.0f);
  press(20.0f, 50.0f);
  release(20.0f, 50.0f);
  press(20.0f, 50.0f);
  move(40.0f, 150.0f);
  release(40.0f, 150.0f);
  EXPECT_EQ(questions().size(), 1u);
  EXPECT_EQ(Plot_State.MoveMode, 5);
  // The right button ends the tool, nothing asked.
  press(40.0f, 50.0f, 3);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  EXPECT_EQ(questions().size(), 1u);
}

TEST_F(Mouse_Tools, ScalingFromAPivotAtZeroIsRefused) {
  draw(-100.0f, 100.0f, -100.0f, 100.0f);
  select({1});
  for (const int tool : {5, 4}) {
    Plot_State.MoveMode = tool;
    move(0.0f, 0.0f);
    press(0.0f, 0.0f);
    release(0.0f, 0.0f);
    press(0.0f, 0.0f);
    move(30.0f, 30.0f);
    release(30.0f, 30.0f);
    const std::string letter = tool == 5 ? "X" : "Y";
    EXPECT_EQ(box_messages("Error Message").back(), "Error selecting " + letter + " ref. Try again!");
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(Plot_State.MoveMode, tool) << "back to the reference";
    move(0.0f, 0.0f);
    EXPECT_EQ(drv::status_text(1), "Select pivot reference point to scaling " + letter + ".");
    EXPECT_EQ(Profile_Pattern(1).x[10], 10.0f);
    EXPECT_EQ(Profile_Pattern(1).y[10], 10.0f);
    press(0.0f, 0.0f, 3);
  }
}

TEST_F(Mouse_Tools, ScalingYAboutZero) {
  auto& p = Profile_Pattern(1);
  draw(0.0f, 100.0f, -10.0f, 100.0f);
  select({1});
  Plot_State.MoveMode = 4;
  move(50.0f, 20.0f);
  EXPECT_EQ(drv::status_text(1), "Select pivot reference point to scaling Y.");
  press(50.0f, 20.0f);
  release(50.0f, 30.0f);  // a vertical drift is no matter for y
  press(50.0f, 20.0f);
  move(60.0f, -5.0f);
  EXPECT_EQ(drv::status_text(1), "Warning, Y final value can't be lower that Y ref selected.");
  move(60.0f, 40.0f);
  const auto arrows = items_of(9, yellow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].points[0][0], arrows[0].points[1][0]) << "upright";
  drv::answer_button("Confirmation", 1);
  release(60.0f, 40.0f);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0],
            "The following profiles will be scaling at Y according\r"
            "to following equation: Y' = 2.0000      Y0.0000\rp1.dat\r");
  EXPECT_NEAR(p.y[10], 20.0f, 1e-3f);
  EXPECT_NEAR(p.y_max, 200.0f, 0.01f);
  EXPECT_EQ(p.x[10], 10.0f);
}

TEST_F(Mouse_Tools, OffsetArrowMovesTheSelectedProfiles) {
  auto& p = Profile_Pattern(1);
  auto& r = Profile_Record(1);
  r.nexcl = 1;
  r.excl_min[0] = 10.0f;
  r.excl_max[0] = 12.0f;
  profile(2, 10.0f);
  draw(0.0f, 100.0f, 0.0f, 200.0f);
  select({1, 0});
  // No: nothing moves.
  Plot_State.MoveMode = 3;
  move(10.0f, 100.0f);
  press(10.0f, 100.0f);
  move(12.0f, 150.0f);
  drv::answer_button("Confirmation", 2);
  release(12.0f, 150.0f);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  EXPECT_EQ(p.x[10], 10.0f);
  // Yes: x, y, their limits and the regions move.
  Plot_State.MoveMode = 3;
  move(10.0f, 100.0f);
  press(10.0f, 100.0f);
  move(30.0f, 120.0f);
  move(12.0f, 150.0f);
  const auto arrows = items_of(9, yellow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].line_width, 2.0f);
  drv::answer_button("Confirmation", 1);
  release(12.0f, 150.0f);
  ASSERT_EQ(questions().size(), 2u);
  for (const auto& q : questions())
    EXPECT_EQ(q, "The following profiles will be shift to\rthe relative position:    2.000 ,     50.0\rp1.dat\r");
  EXPECT_NEAR(p.x[10], 12.0f, 1e-3f);
  EXPECT_NEAR(p.y[10], 60.0f, 0.01f);
  EXPECT_NEAR(p.x_min, 2.0f, 1e-3f);
  EXPECT_NEAR(p.y_max, 150.0f, 0.01f);
  EXPECT_NEAR(r.excl_min[0], 12.0f, 1e-3f);
  EXPECT_NEAR(r.excl_max[0], 14.0f, 1e-3f);
  EXPECT_EQ(Profile_Pattern(2).x[10], 10.0f);
  // Beyond the plot the end is held at the window's edge.
  Plot_State.MoveMode = 3;
  move(50.0f, 100.0f);
  press(50.0f, 100.0f);
  move(150.0f, 100.0f);
  const auto held = items_of(9, yellow);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_NEAR(held[0].points[1][0], 1020.0f / 1200.0f, 1e-4f);
  press(50.0f, 100.0f, 3);
  EXPECT_EQ(Plot_State.MoveMode, 0);
}

}  // namespace
