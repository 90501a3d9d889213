// The reflections under the plot's pointer: a profile file of our own with
// two reflections side by side, their red marks and label box drawn only
// when the set under the pointer changes, the log dialog the clicks write
// into, the generated reflections found below the first profile's curve,
// and the stops on an impossible active profile.
#include <string>
#include <vector>

#include "prf_fixtures.h"
#include "file_commands.h"
#include "graph_and_calculation_mouse.h"
#include "reflection_labels.h"
#include "tlvr_fixed_text.h"
#include "plot_mouse.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

void move(float x, float y) { plot_mouse(gk::MouseMove, 0, x, y); }
void click(float x, float y) {
  plot_mouse(gk::MouseButDown, 1, x, y);
  plot_mouse(gk::MouseButUp, 1, x, y);
}
std::vector<drv::Drawn_Item> items_of(int shape, int colour) { return window_items(shape, colour); }

constexpr int red = 255, magenta = 255 + 65536 * 255, box_grey = 220 + 256 * 220 + 65536 * 220;
constexpr int clipboard_text = 1264;

class Reflection_Labels : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Reset_Reflection_Search();
    // 200 points from 10 to 59.75, one phase with reflections at 30.0 and
    // 30.5 side by side and one at 45.
    prf_fixtures::Older_File f;
    f.npts = 200;
    f.y.assign(200, 100.0f);
    f.calc.assign(200, 110.0f);
    f.reflections = {{1, {1, 0, 0}, 30.0f}, {1, {1, 1, 0}, 30.5f}, {1, {1, 1, 1}, 45.0f}};
    write_lines(work / "pair.prf", f.lines());
    Open_Prf_File((work / "pair.prf").string());
    Plot_ReMake();
    ASSERT_EQ(nperfiles, 1);
    ASSERT_TRUE(Plot_State.PrfLoaded);
    Plot_Preferences.refl_live_mode = true;
  }
  void TearDown() override {
    Reset_Reflection_Search();
    Vantor2006_Test::TearDown();
  }
  // A height inside the tick row of the one phase.
  static float tick_row() {
    const auto& s = Plot_State;
    return s.DiffBase + 0.5f * (s.TickUpper[0] + s.TickLower[0]);
  }
  static std::string label(int k) { return (*Profile_Record(1).refl_label)[static_cast<std::size_t>(k - 1)]; }
  static std::string log_text() {
    gk::WDialogSelect(dialog_clipboard);
    std::string text;
    gk::WDialogGetString(clipboard_text, text);
    return text;
  }
  // The user presses a button of the log dialog; the program serves it.
  static void log_button(int button) {
    drv::push_button(dialog_clipboard, button);
    bool served = false;
    for (int n = drv::queued_messages(); n > 0; --n) {
      int kind = 0;
      gk::Win_Message m;
      gk::WMessage(kind, m);
      if (m.win != dialog_clipboard) continue;
      ihand_clipboard(kind, m);
      served = true;
    }
    EXPECT_TRUE(served) << button;
  }
};

TEST_F(Reflection_Labels, TwoReflectionsAreMarkedAndLabelledOnlyWhenTheSetChanges) {
  // Between the two reflections: both within 2 % of the window's width.
  const float y = tick_row();
  move(30.25f, y);
  const auto marks = items_of(1, red);
  ASSERT_EQ(marks.size(), 2u);
  for (const auto& mark : marks) EXPECT_EQ(mark.line_width, 3.0f);
  const auto boxes = items_of(3, box_grey);
  ASSERT_EQ(boxes.size(), 1u);
  // 6 units a character (30), 20 a label (2), in the window's 1200 by 800.
  EXPECT_NEAR(boxes[0].points[1][0] - boxes[0].points[0][0], 180.0f / 1200.0f, 1e-4f);
  EXPECT_NEAR(boxes[0].points[0][1] - boxes[0].points[1][1], 40.0f / 800.0f, 1e-4f);
  std::vector<std::string> texts;
  for (const auto& item : drv::drawn_items(0))
    if (item.shape == 7) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{label(1), label(2)}));

  // Nearer the first: the set repeats the first entry of the longer one and
  // nothing is drawn again.
  const auto before = drv::drawn_items(0).size();
  move(29.3f, y);
  EXPECT_EQ(drv::drawn_items(0).size(), before);
  // Another reflection: a new box.
  move(45.0f, y);
  ASSERT_EQ(items_of(1, red).size(), 1u);
  EXPECT_EQ(items_of(3, box_grey).size(), 1u);
  // Off the tick row: the plot is back without marks or box.
  move(45.0f, Plot_State.LastYmax - 1.0f);
  EXPECT_TRUE(items_of(1, red).empty());
  EXPECT_TRUE(items_of(3, box_grey).empty());
  // Live mode off: nothing is searched.
  Plot_Preferences.refl_live_mode = false;
  move(30.25f, y);
  EXPECT_TRUE(items_of(1, red).empty());
}

TEST_F(Reflection_Labels, ClicksWriteTheLogDialogTheLaterFirst) {
  const float y = tick_row();
  // The program's line end, as the multi-line field shows it.
  ASSERT_EQ(Startup_Config.line_break.back(), '\n');
  const std::string eol = "\n";
  EXPECT_FALSE(drv::dialog_shown(dialog_clipboard));
  move(30.25f, y);
  click(30.25f, y);
  ASSERT_TRUE(drv::dialog_shown(dialog_clipboard));
  EXPECT_TRUE(Startup_Config.clipboard_dialog_open);
  const std::string first = "   2)    30.5000" + label(2) + eol + "   1)    30.0000" + label(1) + eol;
  EXPECT_EQ(log_text(), first + "---------" + eol);
  move(45.0f, y);
  click(45.0f, y);
  EXPECT_EQ(log_text(), "   1)    45.0000" + label(3) + eol + "---------" + eol + first + "---------" + eol);
  // A click where nothing was found writes nothing.
  move(38.0f, y);
  click(38.0f, y);
  EXPECT_NE(log_text().find("45.0000"), std::string::npos);
  log_button(1266);
  EXPECT_EQ(std::string(tlvr::text::trimmed(log_text())), "");
  log_button(1267);
  EXPECT_FALSE(drv::dialog_shown(dialog_clipboard));
  EXPECT_FALSE(Startup_Config.clipboard_dialog_open);
  // Loaded afresh at the next click.
  move(45.0f, y);
  click(45.0f, y);
  EXPECT_EQ(log_text(), "   1)    45.0000" + label(3) + eol + "---------" + eol);
}

TEST_F(Reflection_Labels, GeneratedReflectionsAreFoundBelowTheFirstProfilesCurve) {
  Plot_Preferences.refl_live_mode = false;
  Plot_State.hkl_window_open = true;
  // Marker heights (the first profile's intensity) inside the window.
  const float lo = Plot_State.WinYmin, h = Plot_State.WinYmax - Plot_State.WinYmin;
  Peak_Lists.gen_refl = {{30.0f, lo + 0.4f * h, "( 1 0 0)"}, {30.2f, lo + 0.6f * h, "( 0 1 0)"},
                         {45.0f, lo + 0.8f * h, "( 1 1 1)"}};
  Peak_Lists.ngen_refl = 3;
  move(30.1f, lo + 0.2f * h);
  const auto lines = items_of(1, magenta);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line_width, 3.0f);
  const auto boxes = items_of(3, box_grey);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].points[1][0] - boxes[0].points[0][0], 72.0f / 1200.0f, 1e-4f) << "12 characters";
  // Above the first's intensity only the second is found; above both, none.
  move(30.1f, lo + 0.5f * h);
  EXPECT_EQ(items_of(1, magenta).size(), 1u);
  move(30.1f, lo + 0.7f * h);
  EXPECT_TRUE(items_of(1, magenta).empty());
  EXPECT_TRUE(items_of(3, box_grey).empty());
}

TEST(Reflection_Search_Faults, AnImpossibleActiveProfileStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  bool changed = false, clear = false;
  int count = 0;
  Refl_List list{};
  nperfiles = 1;
  Plot_State.ProfilePRFactive = 0;
  EXPECT_EXIT(Search_PRF_Refl(1.0f, 1.0f, changed, clear, count, list), ::testing::ExitedWithCode(1),
              "Fault: /qvx_win_root/ ProfilePRFactive=0");
  Plot_State.ProfilePRFactive = 2;
  EXPECT_EXIT(Search_PRF_Refl(1.0f, 1.0f, changed, clear, count, list), ::testing::ExitedWithCode(1),
              "Fault: /qvx_win_root/ ProfilePRFactive>nperfiles");
  Plot_State.ProfilePRFactive = 0;
  nperfiles = 0;
}

}  // namespace
