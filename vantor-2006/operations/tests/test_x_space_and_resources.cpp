// The present x-space over its table of names, the resource file's dialogs
// and controls the program addresses, and the 2-D plot's titles, styles,
// key and masking.
#include "plot_fixtures.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class Xspace : public Vantor2006_Test {};

TEST_F(Xspace, TheMenuAndTheLegendsOfEachName) {
  const std::vector<int> items{40042, 40043, 40017, 40089, 40081, 40087, 40088};
  struct Case {
    std::string name, kind;
    int checked;               // 0 none
    std::vector<int> enabled;  // of 40017, 40089, 40081, 40087, 40088
    std::string x_legend, y_legend;
  };
  const std::vector<Case> cases{
      {"2theta", "PRF", 40042, {40087, 40017, 40089, 40081}, "2theta (deg)", "Intensity (arb. units)"},
      {"TOF", "", 40043, {40088, 40017, 40089, 40081}, "TOF (\u00b5sec)", "Intensity (arb. units)"},
      {"d-space", "", 40017, {40017, 40089, 40081}, "d-spacing (\u00c5)", "Intensity (arb. units)"},
      {"q-space", "", 40089, {40017, 40089, 40081}, "Q (\u00c5-1)", "Intensity (arb. units)"},
      {"mono", "", 0, {}, "sin(theta)/lambda", "Fcalc. - Fobs."},
      {"Distance", "PRF", 0, {}, "Distance(R) (Angstroms)", "G(R) x 1000"},
      {"Distance", "", 0, {}, "Distance(R) (Angstroms)", "G(R)"},
      {"Energy", "", 0, {}, "Energy", "F(Energy)."},
      {"Time", "", 0, {}, "Time", "F(time)"},
      {"Unheard-of", "", 0, {}, "Time", "F(time)"},  // the legends stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.kind);
    Set_Xspace(c.name, c.kind);
    EXPECT_EQ(Plot_State.PresentXspace, c.name);
    for (int item : items) {
      EXPECT_EQ(drv::menu_state(item, gk::ItemChecked), item == c.checked ? 1 : 0) << item;
      if (item != 40042 && item != 40043) {
        const bool on = std::find(c.enabled.begin(), c.enabled.end(), item) != c.enabled.end();
        EXPECT_EQ(drv::menu_state(item, gk::ItemEnabled), on ? 1 : 0) << item;
      }
    }
    EXPECT_EQ(Plot_State.XLegend, c.x_legend);
    EXPECT_EQ(Plot_State.YLegend, c.y_legend);
  }
}

TEST(Resources, EveryDialogAndControlTheProgramAddresses) {
  const std::vector<gk::Control_Use> uses{
      {dialog_about, 1230, gk::FieldString},     {dialog_about, 1231, gk::FieldString},
      {dialog_about, 1288, gk::FieldPicture},    {dialog_clipboard, 1264, gk::FieldString},
      {dialog_clipboard, 1266, gk::FieldButton}, {dialog_clipboard, 1267, gk::FieldButton},
  };
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The clipboard's text is a box of several lines.
  const gk::Resource_Dialog* clipboard = gk::find_dialog(gk::program_resources(), dialog_clipboard);
  ASSERT_NE(clipboard, nullptr);
  const gk::Resource_Control* text = gk::find_control(*clipboard, 1264);
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->lines, 1);
  // Every command of the state table and of the dispatch is in menu 30001 or
  // a toolbar, and every toolbar button has its tooltip text.
  for (int id : {toolbar_none, toolbar_single, toolbar_multi, toolbar_view}) {
    bool found = false;
    for (const auto& t : gk::program_resources().toolbars)
      if (t.id == id) {
        found = true;
        for (const auto& b : t.buttons)
          if (b.command != 0 && b.command != 40112 && b.command != 40113 && b.command != 40140) {
            EXPECT_FALSE(gk::WResourceString(b.command).empty()) << b.command;
          }
      }
    EXPECT_TRUE(found) << id;
  }
  gk::InfoError(1);
}

class Graph2DTable : public Vantor2006_Test {
 protected:
  // n profiles of three points each, all shown.
  void profiles(int n) {
    nperfiles = n;
    for (int i = 1; i <= n; ++i) {
      auto& p = Profile_Pattern(i);
      p.npoints = 3;
      p.x = {1.0f, 2.0f, 3.0f};
      p.y = {static_cast<float>(i), static_cast<float>(i) + 1.0f, static_cast<float>(i)};
      p.title = "Pattern CELL: 1 2 3";
      Profile_Record(i).file_name = "p" + std::to_string(i) + ".dat";
      Profile_Record(i).kind = "DATA";
    }
  }
  void drawn() {
    gk::WindowSelect(0);
    plot_graph2d(nperfiles, 0.0f, 4.0f, -10.0f, 50.0f);
  }
  gk::Rgba_Image canvas() {
    const auto png = (root / "c.png").string();
    EXPECT_TRUE(drv::render_canvas_png(0, png));
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(png, image, error)) << error;
    return image;
  }
};

TEST_F(Graph2DTable, DrawnLimitsStylesAndTheKey) {
  profiles(1);
  drawn();
  EXPECT_EQ(Plot_State.LastXmin, 0.0f);
  EXPECT_EQ(Plot_State.LastXmax, 4.0f);
  EXPECT_EQ(Plot_State.LastYmin, -10.0f);
  // The 13th profile takes the look of the 1st; the key goes from 33 on.
  EXPECT_EQ(Plot_Preferences.profiles[12 % profile_style_rows], Plot_Preferences.profiles[0]);
  profiles(13);
  drawn();
  const auto with_key = canvas();
  profiles(33);
  drawn();
  const auto without_key = canvas();
  // The key's entries stand at 0.7 of the width from 0.8 of the height
  // down; the sample line of the first runs half a text height above that.
  const float half_text = 0.5f * Text_Height(Plot_Preferences.legend_size);
  const int kx = static_cast<int>(0.71f * static_cast<float>(with_key.width));
  const int ky = static_cast<int>(std::lround((1.0f - 0.8f - half_text) * static_cast<float>(with_key.height)));
  EXPECT_TRUE(colour_near(with_key, kx, ky, Plot_Preferences.profiles[0].line_colour, 2));
  EXPECT_FALSE(colour_near(without_key, kx, ky, Plot_Preferences.profiles[0].line_colour, 2));
  gk::InfoError(1);
}

// A "MONO" profile draws an error bar of one standard deviation at each
// point, in its line colour; a profile of another kind draws none.
TEST_F(Graph2DTable, MonoProfilesDrawErrorBars) {
  const auto at = [](const gk::Rgba_Image& image, float x, float y) {
    const float fx = 0.15f + x / 4.0f * 0.7f, fy = 0.15f + (y + 10.0f) / 60.0f * 0.7f;
    return std::array<int, 2>{static_cast<int>(std::lround(fx * static_cast<float>(image.width))),
                              static_cast<int>(std::lround((1.0f - fy) * static_cast<float>(image.height)))};
  };
  const int colour = Plot_Preferences.profiles[0].line_colour;
  for (const char* kind : {"MONO", "DATA"}) {
    SCOPED_TRACE(kind);
    profiles(1);
    Profile_Record(1).kind = kind;
    Profile_Pattern(1).sigma = {16.0f, 16.0f, 16.0f};  // variances: bars of 4 about y
    drawn();
    const auto image = canvas();
    const bool mono = std::string(kind) == "MONO";
    const auto inside = at(image, 2.0f, 2.0f + 3.0f), beyond = at(image, 2.0f, 2.0f + 6.0f);
    EXPECT_EQ(colour_near(image, inside[0], inside[1], colour, 1), mono);
    EXPECT_FALSE(colour_near(image, beyond[0], beyond[1], colour, 1));
  }
}

TEST_F(Graph2DTable, Titles) {
  profiles(2);
  Plot_Preferences.single_title = "Four";
  EXPECT_EQ(Plot_Title(1), "Pattern");
  Plot_Preferences.single_title = "Fives";
  EXPECT_EQ(Plot_Title(1), "Fives");
  EXPECT_EQ(Plot_Title(2), "Plot multi file");
}

TEST_F(Graph2DTable, HideNegativeValuesOnlyAboveTheFrame) {
  profiles(1);
  Profile_Record(1).kind = "PRF";
  Plot_State.PrfLoaded = true;
  Plot_State.ProfilePRFactive = 1;
  Plot_Preferences.hide_negative = true;
  auto masked = [&](float ymin, float ymax) {
    gk::WindowSelect(0);
    plot_graph2d(1, 0.0f, 4.0f, ymin, ymax);
    const auto image = canvas();
    // A pixel left of the frame, just below the frame's lower edge's height
    // scaled by 0.9 — inside the mask when there is one.
    const int x = static_cast<int>(0.05f * static_cast<float>(image.width));
    const int y = static_cast<int>((1.0f - 0.9f * 0.15f * 1.02f) * static_cast<float>(image.height));
    return pixel(image, x, y);
  };
  // Zero above the lower edge: the mask in the frame background.
  EXPECT_EQ(masked(-50.0f, 50.0f), Plot_Preferences.frame_background);
  gk::InfoError(1);
}

}  // namespace
