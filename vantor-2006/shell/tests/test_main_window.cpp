// The main window's dispatch: message types and command ranges, the mouse
// in plot mode "none", the view shifts, Copy profile, the refusal of the
// x-space commands, the toolbar pair 40105/40113, the spectral lines, the
// centring target and Reset; and the program starts with their argument
// vectors.
#include "plot_fixtures.h"
#include "tlvr_fixed_text.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class WinRoot : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    start_program({});
  }
  void load_fixture() {
    const fs::path file = write_two_phase_file(work / "two.prf");
    drv::answer_file("Select PRF files to open", file.string());
    Root_Command(40016);
    ASSERT_EQ(nperfiles, 1);
  }
  static gk::Win_Message command(int id) {
    gk::Win_Message m;
    m.value1 = id;
    return m;
  }
};

// The main window opens whole on a screen of 1280 x 1024, empty and on a
// profile file of two phases: its frame within the screen.
TEST_F(WinRoot, TheWindowOpensWholeOnAScreenOf1280By1024) {
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{}) << "empty";
  load_fixture();
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{}) << "on a profile file";
}

TEST_F(WinRoot, MessagesOutsideTheTableDoNothing) {
  load_fixture();
  const auto before = Plot_State.WinXmin;
  for (int kind : {0, 1, 10, 13}) ihand_winroot(kind, command(40106));
  for (int id : {40001, 40223, 1}) ihand_winroot(gk::MenuSelect, command(id));
  EXPECT_EQ(Plot_State.WinXmin, before);
  EXPECT_EQ(nperfiles, 1);
  // The mouse in plot mode "none" reaches no tool: nothing is asked and the
  // plot stays as it was.
  Root_Command(40019);
  EXPECT_EQ(Plot_State.PlotMode, "none");
  const auto prompts_before = drv::prompts().size();
  ihand_winroot(gk::MouseButDown, command(1));
  EXPECT_EQ(drv::prompts().size(), prompts_before);
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_EQ(Plot_State.WinXmin, before);
  // In "single" it reaches the pointer tool: the read-out of the plot's
  // middle.
  load_fixture();
  gk::Win_Message middle = command(0);
  middle.gx = 600.0f;
  middle.gy = 400.0f;
  ihand_winroot(gk::MouseMove, middle);
  EXPECT_EQ(drv::status_text(3).substr(0, 4), " X= ");
}

TEST_F(WinRoot, ViewShifts) {
  load_fixture();
  Plot_State.DataXmin = 0.0f;
  Plot_State.DataXmax = 100.0f;
  struct Case {
    int command;
    std::array<float, 4> before, after;  // xmin, xmax, ymin, ymax
  };
  const std::vector<Case> cases{
      {40118, {10, 30, 0, 100}, {10, 30, -5, 95}},  {40119, {10, 30, 0, 100}, {10, 30, 5, 105}},
      {40106, {10, 30, 0, 100}, {8, 28, 0, 100}},   {40109, {10, 30, 0, 100}, {12, 32, 0, 100}},
      {40136, {10, 30, 0, 100}, {9, 31, 0, 100}},   {40137, {10, 30, 0, 100}, {11, 29, 0, 100}},
      {40133, {10, 30, 0, 100}, {0, 20, 0, 100}},   {40116, {10, 30, 0, 100}, {80, 100, 0, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Plot_State.WinXmin = c.before[0];
    Plot_State.WinXmax = c.before[1];
    Plot_State.WinYmin = c.before[2];
    Plot_State.WinYmax = c.before[3];
    ihand_winroot(gk::MenuSelect, command(c.command));
    EXPECT_NEAR(Plot_State.WinXmin, c.after[0], 1e-4);
    EXPECT_NEAR(Plot_State.WinXmax, c.after[1], 1e-4);
    EXPECT_NEAR(Plot_State.WinYmin, c.after[2], 1e-4);
    EXPECT_NEAR(Plot_State.WinYmax, c.after[3], 1e-4);
    EXPECT_EQ(Plot_State.LastXmin, Plot_State.WinXmin);  // repainted
  }
}

TEST_F(WinRoot, CopyProfileAndTheXspaceRefusal) {
  load_fixture();
  Root_Command(40102);
  ASSERT_EQ(nperfiles, 2);
  EXPECT_EQ(Profile_Pattern(2).title, "Copy of two.prf");
  EXPECT_EQ(Profile_Record(2).file_name, "<copy>");
  EXPECT_EQ(Profile_Record(2).kind, "COPY");
  EXPECT_EQ(Profile_Pattern(2).npoints, Profile_Pattern(1).npoints);
  EXPECT_EQ(Plot_State.PlotMode, "multi");
  // A full list refuses.
  const int saved = nperfiles;
  nperfiles = MAX_PROFILES;
  Root_Command(40102);
  EXPECT_EQ(nperfiles, MAX_PROFILES);
  EXPECT_EQ(box_messages("Error Message").back(), "The maximum number of profiles has been attained!");
  nperfiles = saved;
  // Profiles of two scattering variables: the two-line refusal.
  Different_Scat_Var = true;
  Root_Command(40042);
  EXPECT_EQ(box_messages("Error Message").back(),
            "Profiles with diferent scat_var were loaded.\nUnable to converter xspace to scar_var of origin.");
  const std::string present = Plot_State.PresentXspace;
  EXPECT_EQ(present, "2theta");
  Different_Scat_Var = false;
  Root_Command(40017);
  EXPECT_EQ(Plot_State.PresentXspace, "d-space");
}

TEST_F(WinRoot, MenuStatesOfTheToolbarAndToolsCommands) {
  load_fixture();
  Root_Command(40105);
  EXPECT_EQ(drv::menu_state(40105, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40113, gk::ItemEnabled), 1);
  EXPECT_EQ(Plot_State.MoveMode, 1);
  // The right button ends the drag tool as the toolbar's other item does.
  ihand_winroot(gk::MouseButDown, command(3));
  EXPECT_EQ(drv::menu_state(40105, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40113, gk::ItemEnabled), 0);
  EXPECT_EQ(Plot_State.MoveMode, 0);
  Root_Command(40105);
  EXPECT_EQ(Plot_State.MoveMode, 1);
  Root_Command(40113);
  EXPECT_EQ(drv::menu_state(40105, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40113, gk::ItemEnabled), 0);
  EXPECT_EQ(Plot_State.MoveMode, 0);

  Root_Command(40220);
  EXPECT_EQ(drv::menu_state(40220, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40221, gk::ItemEnabled), 1);
  for (int c = 40216; c <= 40219; ++c) EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 1);
  Root_Command(40217);
  EXPECT_EQ(drv::menu_state(40217, gk::ItemChecked), 1);
  EXPECT_TRUE(Win_Root.line_flags[1]);
  Root_Command(40217);
  EXPECT_EQ(drv::menu_state(40217, gk::ItemChecked), 0);
  Root_Command(40216);
  Root_Command(40221);
  EXPECT_EQ(drv::menu_state(40220, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40221, gk::ItemEnabled), 0);
  for (int c = 40216; c <= 40219; ++c) {
    EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::menu_state(c, gk::ItemChecked), 0);
  }
  EXPECT_FALSE(Win_Root.line_flags[0]);
}

TEST_F(WinRoot, TheCentringTargetAndReset) {
  load_fixture();
  Root_Command(40111);
  EXPECT_EQ(drv::menu_state(40111, gk::ItemChecked), 1);
  EXPECT_TRUE(Plot_State.TargetAtCentre);
  const auto png = (root / "target.png").string();
  ASSERT_TRUE(drv::render_canvas_png(0, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  // The vertical line at the middle and the inner rectangle's left edge.
  const int mid_x = image.width / 2;
  EXPECT_TRUE(colour_near(image, mid_x, image.height * 3 / 10, rgb(0, 0, 0), 1));
  EXPECT_TRUE(colour_near(image, image.width * 500 / 1200, image.height / 2 - image.height / 16, rgb(0, 0, 0), 1));
  Root_Command(40111);
  EXPECT_EQ(drv::menu_state(40111, gk::ItemChecked), 0);
  // Reset returns to the start state.
  Root_Command(40019);
  EXPECT_EQ(nperfiles, 0);
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_FALSE(Plot_State.PrfLoaded);
  EXPECT_EQ(drv::status_text(5), "none");
  EXPECT_EQ(drv::menu_state(40016, gk::ItemEnabled), 1);
}

TEST_F(WinRoot, StatusPairsAndCommandsOfLaterTools) {
  load_fixture();
  drv::user_step([] { drv::push_button(dialog_sum_average, gk::IdOk); });  // nothing ticked
  Root_Command(40123);
  EXPECT_EQ(box_messages("Error Message").back(), "ERROR: No profile selected to make sum/average");
  const auto boxes = box_messages("Error Message").size();
  drv::user_step([] { drv::push_button(dialog_offset, gk::IdCancel); });
  Root_Command(40149);
  EXPECT_EQ(box_messages("Error Message").size(), boxes);  // "Cancelled" is silent
  Root_Command(40096);
  EXPECT_EQ(Plot_State.CalcTool, 2);
  EXPECT_EQ(drv::status_text(1), "Peaks allocation: ");
  Root_Command(40093);
  EXPECT_TRUE(Win_Root.peak_insert);
  EXPECT_EQ(drv::status_text(1), "Peaks allocation: Insert peak");
  Root_Command(40097);
  EXPECT_EQ(Plot_State.PlotMode, "single");
}

}  // namespace

namespace {

// The texts drawn into the plot's picture.
std::vector<std::string> drawn_texts() {
  std::vector<std::string> texts;
  for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
    if (item.shape == 7) texts.push_back(item.text);
  return texts;
}
bool drawn_text_holds(const std::string& part) {
  for (const std::string& t : drawn_texts())
    if (t.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// A Mo scan shown in d or Q, then File > Reset and a 2theta scan opened: the
// new file is drawn in its own space from the defaults, its axis labelled
// "2theta (deg)" under its 2theta values, as the X space menu ticks it;
// nothing of the space before the reset is left in the drawing.
TEST_F(WinRoot, AResetStartsTheNextFilesDrawingFromTheDefaults) {
  std::string uxd = "_WL1=0.70930\n_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=51\n_COUNTS\n";
  for (int i = 0; i <= 50; ++i) uxd += std::to_string(100 + (i == 25 ? 900 : i % 5)) + "\n";
  tool_tests::write_file(work / "mo.uxd", uxd);
  std::string xy;
  for (int i = 0; i <= 75; ++i) xy += std::to_string(30.0 + 0.02 * i) + " " + std::to_string(200 + (i == 40 ? 800 : i % 3)) + "\n";
  tool_tests::write_file(work / "cu.xy", xy);
  struct Case {
    int space_command;
    std::string space, label;
  };
  for (const Case& c : {Case{40017, "d-space", "d-spacing"}, Case{40089, "q-space", "Q ("}}) {
    SCOPED_TRACE(c.space);
    drv::answer_files("Select data files to open", work.string(), {"mo.uxd"});
    Root_Command(40014);
    ASSERT_EQ(nperfiles, 1);
    Root_Command(c.space_command);
    ASSERT_EQ(Plot_State.PresentXspace, c.space);
    EXPECT_TRUE(drawn_text_holds(c.label)) << "the Mo scan drawn in its new space";
    Root_Command(40019);
    ASSERT_EQ(nperfiles, 0);
    drv::answer_files("Select data files to open", work.string(), {"cu.xy"});
    Root_Command(40014);
    ASSERT_EQ(nperfiles, 1);
    EXPECT_EQ(Plot_State.PresentXspace, "2theta");
    EXPECT_EQ(drv::menu_state(40042, gk::ItemChecked), 1);
    EXPECT_EQ(std::string(tlvr::text::trimmed(Plot_State.XLegend)), "2theta (deg)");
    EXPECT_TRUE(drawn_text_holds("2theta (deg)"));
    EXPECT_FALSE(drawn_text_holds(c.label)) << "no label of the space before the reset";
    EXPECT_NEAR(Profile_Pattern(1).x[0], 30.0f, 1e-4f) << "the values in 2theta";
    Root_Command(40019);
  }
}
