// The levels dialog of the contour views headless, its steps scripted as a
// user would take them: the range in density or sigma units, Cancel, the
// colour sets with the user's own colours, and the line styles of the
// levels, with what they leave in the settings file.
#include <algorithm>

#include "gorvex_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace gorvex_test {
namespace {

// A number as the dialog shows it.
std::string gorvex_fmt(float v) { return std::string(tlvr::text::stripped(tlvr::fortran_io::fmt("(f10.4)", v))); }

using Levels = Gorvex_Test;

// A map whose density runs from -1 to 1 along x.
void open_ramp_map(const fs::path& dir) {
  Test_Map m;
  m.density = [](float x, float, float) { return 2.0f * x - 1.0f; };
  write_map(dir / "ramp.bin", m);
  g::Gorvex_Init();
  g::Binary_Map_File = "ramp.bin";
  g::Input_Kind = 1;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
}

std::string shown(int field) { return drv::field_text(114, field); }

TEST_F(Levels, SigmaValuesAreTakenInUnitsOfTheDeviationAndCancelRestores) {
  open_ramp_map(dir);
  ASSERT_GT(g::Map_Sigma, 0.0f);
  const float sigma = g::Map_Sigma;
  const auto [lo, hi] = std::minmax_element(g::Plot_Grid.begin(), g::Plot_Grid.end());
  const float dmin = *lo, dmax = *hi;
  drv::user_step([&] {
    // Automatic levels: the plotted region's range in density units.
    EXPECT_EQ(shown(1088), "20");
    EXPECT_EQ(shown(1089), gorvex_fmt(dmin));
    EXPECT_EQ(shown(1090), gorvex_fmt(dmax));
    EXPECT_EQ(shown(1183), gorvex_fmt((dmax - dmin) / 20.0f));
    EXPECT_EQ(drv::field_state(114, 1244), gk::FieldEnabled);  // "Style" in Contour 2D
    drv::click_check(114, 1180);
  });
  drv::user_step([&] {
    // The same range in sigma units.
    EXPECT_EQ(shown(1089), gorvex_fmt(dmin / sigma));
    EXPECT_EQ(shown(1090), gorvex_fmt(dmax / sigma));
    drv::type_into(114, 1088, "4");
    drv::type_into(114, 1089, "-1");
    drv::type_into(114, 1090, "x");
    drv::push_button(114, gk::IdOk);  // a field without a number: the dialog stays
  });
  drv::user_step([&] {
    EXPECT_TRUE(drv::dialog_shown(114));
    drv::type_into(114, 1090, "1.5");
    drv::push_button(114, gk::IdOk);
  });
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_FALSE(drv::dialog_shown(114));
  EXPECT_EQ(g::Level_Count, 4);
  EXPECT_TRUE(g::Sigma_Levels && g::User_Levels);
  EXPECT_NEAR(g::Level_Sigma_Min, -sigma, 1e-5f);
  EXPECT_NEAR(g::Level_Sigma_Max, 1.5f * sigma, 1e-5f);
  // The drawing takes them in density units.
  ASSERT_EQ(g::Level_Values.size(), 4u);
  EXPECT_NEAR(g::Level_Values[0], -sigma + 2.5f * sigma / 5.0f, 1e-5f);

  // Cancel after changing the number and the kind restores both, still redrawing.
  g::Level_Values.clear();
  drv::user_step([&] {
    EXPECT_EQ(shown(1088), "4");
    EXPECT_EQ(shown(1089), gorvex_fmt(-1.0f));
    drv::type_into(114, 1088, "9");
    drv::click_check(114, 1179);
  });
  drv::user_step([] { drv::push_button(114, gk::IdCancel); });
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(g::Level_Count, 4);
  EXPECT_TRUE(g::Sigma_Levels && g::User_Levels);
  EXPECT_NEAR(g::Level_Sigma_Max, 1.5f * sigma, 1e-5f);
  EXPECT_EQ(g::Level_Values.size(), 4u);

  // Density values: the range as typed, sigma levels off.
  drv::user_step([] { drv::click_check(114, 1179); });
  drv::user_step([] {
    drv::type_into(114, 1089, "0.25");
    drv::type_into(114, 1090, "0.75");
    drv::push_button(114, gk::IdOk);
  });
  g::Plot_Kind = 2;
  g::Levels_Dialog();
  EXPECT_FALSE(g::Sigma_Levels);
  EXPECT_NEAR(g::Level_Density_Min, 0.25f, 1e-6f);
  EXPECT_NEAR(g::Level_Values[3], 0.25f + 0.5f * 4.0f / 5.0f, 1e-5f);
  g::Leave_Graphics_Mode();
}

TEST_F(Levels, TheColourSetsFillTheLevelPaletteAndTheUserSetIsSaved) {
  open_ramp_map(dir);
  EXPECT_FALSE(g::Settings_Changed);
  // "Use Set #2" from the "Colours" button.
  drv::user_step([] { drv::push_button(114, 1243); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(112));
    drv::click_check(112, 1220);
    drv::push_button(112, gk::IdOk);
  });
  drv::user_step([] { drv::push_button(114, gk::IdOk); });
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  for (int l = 1; l <= 20; ++l) EXPECT_EQ(gk::InfoGrPalette(196 + l), g::colour_set(2)[static_cast<std::size_t>(l - 1)]);
  EXPECT_EQ(g::Colour_Set_Choice, 2);
  EXPECT_TRUE(g::Settings_Changed);

  // The user set: a cell answers only while "Use Set User" is chosen; level
  // 4 takes the colour chosen, the others the saved user colours.
  g::Settings_Changed = false;
  g::User_Level_Colours.fill({10, 20, 30});
  g::User_Colours_Defined = true;
  const int chosen = gk::IRGB(200, 100, 50);
  drv::user_step([] { drv::push_button(114, 1243); });
  drv::user_step([] { drv::push_button(112, 1225); });  // Set #2 chosen: no chooser
  drv::user_step([&] {
    drv::click_check(112, 1221);
    drv::answer("Colour", [&](const drv::Prompt_Info& info) {
      EXPECT_EQ(info.numbers, std::vector<int>{gk::IRGB(10, 20, 30)});
      return drv::Prompt_Reply(gk::CommonOK, "", {chosen});
    });
    drv::push_button(112, 1225);
  });
  drv::user_step([] { drv::push_button(112, gk::IdOk); });
  drv::user_step([] { drv::push_button(114, gk::IdCancel); });  // the colours stay
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(g::Colour_Set_Choice, 3);
  EXPECT_EQ(g::User_Level_Colours[3], (std::array<int, 3>{200, 100, 50}));
  EXPECT_EQ(gk::InfoGrPalette(200), chosen);
  EXPECT_EQ(gk::InfoGrPalette(197), gk::IRGB(10, 20, 30));
  EXPECT_TRUE(g::Settings_Changed);
  ASSERT_TRUE(g::Write_Gorvex_Settings("GORVEX"));
  const auto lines = file_lines(g::settings_file_name("GORVEX"));
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[3], "  3");
  EXPECT_EQ(lines[4 + 3], tlvr::fortran_io::fmt("(I15,2I5)", chosen, 0, 1));

  // Cancel in the colour dialog changes nothing, edited cell or not.
  g::Settings_Changed = false;
  drv::user_step([] { drv::push_button(114, 1243); });
  drv::user_step([] {
    drv::answer("Colour", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "", {0xFFFFFF}); });
    drv::push_button(112, 1222);
  });
  drv::user_step([] { drv::push_button(112, gk::IdCancel); });
  drv::user_step([] { drv::push_button(114, gk::IdCancel); });
  g::Levels_Dialog();
  EXPECT_EQ(g::User_Level_Colours[0], (std::array<int, 3>{10, 20, 30}));
  EXPECT_FALSE(g::Settings_Changed);
  g::Leave_Graphics_Mode();
}

TEST_F(Levels, LineStylesAreRecordedLevelByLevelAndSaved) {
  open_ramp_map(dir);
  drv::user_step([] { drv::push_button(114, 1244); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(117, 1246), "1");
    EXPECT_EQ(drv::field_text(117, 1245), "1");
    drv::type_into(117, 1246, "3");
    drv::type_into(117, 1245, "2");
    drv::click_check(117, 1249);  // Dashes
    drv::push_button(117, gk::IdOk);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(117));  // OK keeps it open for the next level
    drv::type_into(117, 1246, "5");
    drv::type_into(117, 1245, "4");
    drv::click_check(117, 1250);  // Dot/Dash
    drv::push_button(117, 1251);  // Finish
  });
  drv::user_step([] { drv::push_button(114, gk::IdOk); });
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(g::Level_Style[2].line_type, 3);
  EXPECT_EQ(g::Level_Style[2].width, 2);
  EXPECT_EQ(g::Level_Style[4].line_type, 4);
  EXPECT_EQ(g::Level_Style[4].width, 4);
  EXPECT_EQ(g::Level_Style[0].line_type, 0);
  EXPECT_TRUE(g::Settings_Changed);
  EXPECT_EQ(g::kit_line_type(3), gk::DashedLine);
  EXPECT_EQ(g::kit_line_type(0), gk::SolidLine);
  ASSERT_TRUE(g::Write_Gorvex_Settings("GORVEX"));
  const auto lines = file_lines(g::settings_file_name("GORVEX"));
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[4 + 2], "    3    2");
  EXPECT_EQ(lines[4 + 4], "    4    4");
  // Read back in a new run: the same styles.
  g::Level_Style = {};
  g::Read_Gorvex_Settings("GORVEX");
  EXPECT_EQ(g::Level_Style[4].line_type, 4);
  EXPECT_EQ(g::Level_Style[4].width, 4);

  // "Style" answers only in Contour 2D.
  g::Plot_Kind = 2;
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(114, 1244), gk::FieldDisabled);
    drv::push_button(114, gk::IdCancel);
  });
  g::Levels_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  g::Leave_Graphics_Mode();
}

}  // namespace
}  // namespace gorvex_test
