// The dialogs of the graphics window headless: the limits of the plotted
// region and the layers added into one section, typed in through the kit's
// test driver, with their refusals and the fields that hold no number.
#include <cmath>
#include <tuple>

#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using View_Dialogs = Gorvex_Test;

// A map whose density is the layer coordinate z, on an 8 x 8 x 8 grid.
void open_layer_map(const fs::path& dir) {
  Test_Map m;
  m.title = "layers";
  m.density = [](float, float, float z) { return z; };
  write_map(dir / "z.bin", m);
  g::Gorvex_Init();
  g::Binary_Map_File = "z.bin";
  g::Input_Kind = 1;
  g::Calculate_Fourier_Map();
  ASSERT_FALSE(g::Gorvex_Error);
  g::Enter_Graphics_Mode();
}

// The user types From and To, picks a sum and presses a button.
void answer_add_layers(const std::string& from, const std::string& to, int radio = 1098, int button = gk::IdOk) {
  drv::answer("Adding Layers", [=](const drv::Prompt_Info&) {
    drv::type_into(108, 1115, from);
    drv::type_into(108, 1173, to);
    gk::WDialogPutRadioButton(radio);
    return drv::Prompt_Reply(button);
  });
}

// Prompts of a kind and title shown since the prompt `from`.
std::vector<std::string> prompts_since(std::size_t from, int kind, const std::string& title) {
  std::vector<std::string> out;
  const auto& all = drv::prompts();
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i].kind == kind && all[i].title == title) out.push_back(all[i].message);
  return out;
}
int dialog_prompts(std::size_t from, const std::string& title) {
  return static_cast<int>(prompts_since(from, drv::PromptDialog, title).size());
}

TEST(AddedLayers, TheIntervalIsSplitIntoRangesInsideTheCell) {
  struct Case {
    float from, to;
    std::vector<std::array<float, 2>> ranges;
    float add_from, add_to;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {-0.2f, 0.3f, {{0.0f, 0.3f}, {0.8f, 1.0f}}, -0.2f, 0.3f, ""},
      {1.2f, 1.7f, {{0.2f, 0.7f}}, 0.2f, 0.7f, ""},
      {0.6f, 1.3f, {{0.6f, 1.0f}, {0.0f, 0.3f}}, 0.6f, 1.3f, ""},
      {0.3f, 0.1f, {{0.1f, 0.3f}}, 0.1f, 0.3f, ""},
      {-0.7f, -0.2f, {{0.3f, 0.8f}}, 0.3f, 0.8f, ""},
      {-0.5f, 1.6f, {}, -0.5f, 1.6f, "Interval exceedes 2 units"},
      {-0.2f, 1.2f, {}, -0.2f, 1.2f, "Upper conditions exceedes the unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " .. " + std::to_string(c.to));
    const auto s = g::split_added_layers(c.from, c.to);
    EXPECT_EQ(s.refusal, c.refusal);
    ASSERT_EQ(s.ranges.size(), c.ranges.size());
    for (std::size_t r = 0; r < c.ranges.size(); ++r) {
      EXPECT_NEAR(s.ranges[r][0], c.ranges[r][0], 1e-5f);
      EXPECT_NEAR(s.ranges[r][1], c.ranges[r][1], 1e-5f);
    }
    if (c.refusal.empty()) {
      EXPECT_NEAR(s.add_from, c.add_from, 1e-5f);
      EXPECT_NEAR(s.add_to, c.add_to, 1e-5f);
    }
  }
}

TEST_F(View_Dialogs, AddingLayersSumsTheRangesAndRedraws) {
  open_layer_map(dir);
  answer_add_layers("-0.2", "0.3");
  g::Add_Layers_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  ASSERT_TRUE(g::Add_Layers_Mode);
  ASSERT_EQ(g::Range_Count, 2);
  EXPECT_NEAR(g::Range_End[0], 0.3f, 1e-6f);
  EXPECT_NEAR(g::Range_Start[1], 0.8f, 1e-6f);
  EXPECT_TRUE(g::Sum_All);
  // Each summed layer k holds the density z = (k - 1)/8, the last layer of
  // the cell being the first again.
  float expected = 0.0f;
  for (int r = 0; r < 2; ++r) {
    const auto layers = g::range_layers(g::Range_Start[static_cast<std::size_t>(r)], g::Range_End[static_cast<std::size_t>(r)]);
    for (int k = layers[0]; k <= layers[1]; ++k) expected += static_cast<float>((k - 1) % 8) / 8.0f;
  }
  EXPECT_GT(expected, 0.0f);
  EXPECT_NEAR(g::section(1, 1), expected, 1e-5f);
  EXPECT_EQ(drv::status_text(1).substr(0, 42), " Add Layers Z " + std::string(10, ' ') + "-0.2000 <-> 0.3000");
  EXPECT_TRUE(error_messages().empty());

  // "Sum Negative" of a map with no negative value sums nothing.
  answer_add_layers("0.1", "0.6", 1100);
  g::Add_Layers_Dialog();
  EXPECT_TRUE(g::Sum_Negative && !g::Sum_All && !g::Sum_Positive);
  EXPECT_EQ(g::Range_Count, 1);
  EXPECT_EQ(g::section(1, 1), 0.0f);
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, ARefusedIntervalLeavesTheViewAsItWas) {
  open_layer_map(dir);
  answer_add_layers("0.6", "1.3");
  g::Add_Layers_Dialog();
  ASSERT_EQ(g::Range_Count, 2);
  const float summed = g::section(1, 1);
  const std::string status = drv::status_text(1);
  for (const auto& [from, to, message] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"-0.5", "1.6", "Interval exceedes 2 units"}, {"-0.2", "1.2", "Upper conditions exceedes the unit"}}) {
    const std::size_t before = drv::prompts().size();
    answer_add_layers(from, to, 1099);
    g::Add_Layers_Dialog();
    EXPECT_EQ(prompts_since(before, drv::PromptMessageBox, "Error Message"), std::vector<std::string>{message});
    EXPECT_TRUE(g::Add_Layers_Mode);
    EXPECT_EQ(g::Range_Count, 2);
    EXPECT_NEAR(g::Range_Start[0], 0.6f, 1e-6f);
    EXPECT_NEAR(g::Range_End[1], 0.3f, 1e-6f);
    EXPECT_NEAR(g::Add_From, 0.6f, 1e-6f);
    EXPECT_NEAR(g::Add_To, 1.3f, 1e-6f);
    EXPECT_TRUE(g::Sum_All && !g::Sum_Positive);
    g::Draw_Contour_Map();
    EXPECT_EQ(g::section(1, 1), summed);
    EXPECT_EQ(drv::status_text(1), status);
  }
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, AFieldWithoutANumberShowsTheDialogAgainAndCancelEndsAdding) {
  open_layer_map(dir);
  answer_add_layers("0.0", "0.5");
  g::Add_Layers_Dialog();
  ASSERT_TRUE(g::Add_Layers_Mode);
  const std::size_t before = drv::prompts().size();
  // A letter, then a value outside -1 .. 1.999: shown again each time with
  // the text typed; then Cancel.
  answer_add_layers("x", "0.5");
  drv::answer("Adding Layers", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(108, 1115), "x");
    drv::type_into(108, 1115, "2.5");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::answer_button("Adding Layers", 2);
  g::Add_Layers_Dialog();
  EXPECT_EQ(dialog_prompts(before, "Adding Layers"), 3);
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_FALSE(g::Add_Layers_Mode);
  EXPECT_EQ(g::Range_Count, 1);
  EXPECT_FALSE(drv::dialog_shown(108));
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, MapLimitsSetTheStepsResampleAndRedraw) {
  open_layer_map(dir);
  g::Layer_Index = {3, 2, 4};
  g::Add_Layers_Mode = true;
  // A letter in a field shows the dialog again; then the new limits.
  drv::answer("Limits of Fourier Map", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(110, 1071), "0.000");
    EXPECT_EQ(drv::field_text(110, 1074), "1.000");
    drv::type_into(110, 1072, "a");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::answer("Limits of Fourier Map", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(110, 1072), "a");
    drv::type_into(110, 1071, "0.25");
    drv::type_into(110, 1074, "0.75");
    drv::type_into(110, 1072, "0");
    drv::type_into(110, 1075, "0.5");
    drv::type_into(110, 1073, "0.5");
    drv::type_into(110, 1076, "0.5");
    return drv::Prompt_Reply(gk::IdOk);
  });
  g::Map_Limits_Command();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(dialog_prompts(0, "Limits of Fourier Map"), 2);
  EXPECT_EQ(g::Layer_Index, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FALSE(g::Add_Layers_Mode);
  EXPECT_NEAR(g::Plot_Steps[0], 0.5f / 8, 1e-6f);
  EXPECT_NEAR(g::Plot_Steps[1], 0.5f / 8, 1e-6f);
  EXPECT_EQ(g::Plot_Steps[2], 1.0f);  // a zero width takes the step 1
  // Resampled: every point of the region at z = 0.5 holds the density 0.5.
  EXPECT_NEAR(g::plot_grid(1, 1, 1), 0.5f, 1e-5f);
  EXPECT_NEAR(g::Plot_Limits[0][0], 0.25f, 1e-6f);

  // Cancel changes no limit and still redraws.
  const auto limits = g::Plot_Limits;
  const auto draws = g::Level_Values;
  g::Level_Values.clear();
  drv::answer_button("Limits of Fourier Map", 2);
  g::Map_Limits_Command();
  EXPECT_EQ(g::Plot_Limits, limits);
  EXPECT_FALSE(g::Level_Values.empty());
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, InitializingTheGraphicsKeepsLevelsAndResetsTheRest) {
  open_layer_map(dir);
  g::Plot_Limits = {{{0.25f, 0.75f}, {0.0f, 0.5f}, {0.5f, 0.5f}}};
  g::Plot_Steps = {0.0625f, 0.0625f, 1.0f};
  g::Extract_Map_Section();
  g::Add_Layers_Mode = g::Atoms_On = g::Legends_On = g::User_Levels = true;
  g::Range_Count = 2;
  g::Layer_Index = {2, 3, 4};
  g::Sum_All = false;
  g::Sum_Negative = true;
  g::Sigma_Levels = true;
  g::Level_Count = 7;
  g::Level_Style[2].line_type = 3;
  g::Level_Style[2].width = 2;
  gk::WMenuSetState(g::g_atoms, gk::ItemChecked, 1);
  g::Reset_View_Command();
  EXPECT_FALSE(g::Add_Layers_Mode || g::Atoms_On || g::Legends_On || g::Plane_Mode || g::User_Levels);
  EXPECT_EQ(g::Range_Count, 1);
  EXPECT_EQ(g::Layer_Index, (std::array<int, 3>{1, 1, 1}));
  EXPECT_TRUE(g::Sum_All && !g::Sum_Positive && !g::Sum_Negative);
  EXPECT_TRUE(g::Sigma_Levels);
  EXPECT_EQ(g::Level_Count, 7);
  EXPECT_EQ(g::Level_Style[2].line_type, 3);
  EXPECT_EQ(g::Level_Style[2].width, 2);
  EXPECT_EQ(g::Plot_Limits, (std::array<std::array<float, 2>, 3>{{{0, 1}, {0, 1}, {0, 1}}}));
  EXPECT_EQ(g::Plot_Steps, (g::Vec3{0.125f, 0.125f, 0.125f}));
  EXPECT_EQ(drv::menu_state(g::g_atoms, gk::ItemChecked), 0);
  // The whole cell again: the point at x = 0.5 holds 0 density at z = 0.
  EXPECT_NEAR(g::plot_grid(5, 1, 1), 0.0f, 1e-6f);
  g::Leave_Graphics_Mode();
}

void answer_plane(const std::array<std::string, 3>& points, const std::string& radius = "5.00") {
  drv::answer("Plane defined by 3 points", [=](const drv::Prompt_Info&) {
    for (int p = 0; p < 3; ++p) drv::type_into(101, 1095 + p, points[static_cast<std::size_t>(p)]);
    drv::type_into(101, 1059, radius);
    return drv::Prompt_Reply(gk::IdOk);
  });
}

TEST_F(View_Dialogs, APlaneThroughThreePointsAndItsRefusals) {
  open_layer_map(dir);  // a cubic cell of 5 A
  // Points on a line, and points of one layer of view 1: refused with the
  // apostrophe in the message, no plane.
  for (const auto& [points, message] : std::vector<std::pair<std::array<std::string, 3>, std::string>>{
           {{"0 0 0", "1 0 0", "2 0 0"}, "The points aren't defining a plane"},
           {{"0 0 0.5", "1 0 0.5", "0 1 0.5"}, "For these points you don't need define a plane"}}) {
    const std::size_t before = drv::prompts().size();
    answer_plane(points);
    g::Plane_Three_Points_Dialog();
    EXPECT_EQ(prompts_since(before, drv::PromptMessageBox, "Information Message"), std::vector<std::string>{message});
    EXPECT_FALSE(g::Plane_Mode);
  }
  // A radius without a number shows the dialog again; the first point of
  // two numbers is the origin.
  const std::size_t before = drv::prompts().size();
  answer_plane({"0.3 0.2", "0.5 0 0", "0 0.5 0.5"}, "r");
  drv::answer("Plane defined by 3 points", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(101, 1095), "0.3 0.2");
    drv::type_into(101, 1059, "2");
    return drv::Prompt_Reply(gk::IdOk);
  });
  g::Plane_Three_Points_Dialog();
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(dialog_prompts(before, "Plane defined by 3 points"), 2);
  ASSERT_TRUE(g::Plane_Mode);
  EXPECT_NEAR(g::Plane_Azimuth, 270.0f, 1e-3f);
  EXPECT_NEAR(g::Plane_Tilt, 45.0f, 1e-3f);
  EXPECT_EQ(g::Plane_Points, (std::array<std::string, 3>{"0.0000   0.0000   0.0000", "0.5000   0.0000   0.0000",
                                                          "0.0000   0.5000   0.5000"}));
  // The plane holds the origin: the three points lie at w = 0, the offset.
  EXPECT_NEAR(g::Plane_Offset, 0.0f, 1e-5f);
  EXPECT_NEAR(g::Plane_Limits[1] - g::Plane_Limits[0], 4.0f, 1e-5f);
  EXPECT_NEAR(g::Plane_Limits[3] - g::Plane_Limits[2], 4.0f, 1e-5f);
  // The points shown again at the next opening; Cancel changes nothing.
  drv::answer("Plane defined by 3 points", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(101, 1097), "0.0000   0.5000   0.5000");
    return drv::Prompt_Reply(2);
  });
  const auto limits = g::Plane_Limits;
  g::Plane_Three_Points_Dialog();
  EXPECT_EQ(g::Plane_Limits, limits);
  EXPECT_TRUE(g::Plane_Mode);
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, SectionDirectionAndLayerSteps) {
  open_layer_map(dir);  // 8 divisions along each axis: layers 1 .. 9
  g::Layer_Index = {9, 1, 1};
  g::View_Command(g::g_layer_up);  // at the last layer: stays, redraws
  EXPECT_EQ(g::Layer_Index[0], 9);
  EXPECT_EQ(drv::status_text(1).substr(0, 38), " Layer Z:   9/  9           Z:  1.0000");
  g::View_Command(g::g_layer_down);
  EXPECT_EQ(g::Layer_Index[0], 8);
  g::Layer_Index[0] = 1;
  g::Add_Layers_Mode = true;
  g::View_Command(g::g_layer_down);  // at layer 1: stays, added layers end
  EXPECT_EQ(g::Layer_Index[0], 1);
  EXPECT_FALSE(g::Add_Layers_Mode);
  // In a plane the offset moves by 0.1.
  g::Plane_Mode = true;
  g::Plane_Offset = 0.5f;
  g::View_Command(g::g_layer_up);
  EXPECT_NEAR(g::Plane_Offset, 0.6f, 1e-6f);
  EXPECT_EQ(g::Layer_Index[0], 1);
  // Three directions return to the first, out of the plane.
  for (const int axis : {2, 3, 1}) {
    g::View_Command(g::g_axis);
    EXPECT_EQ(g::Section_Axis, axis);
    EXPECT_FALSE(g::Plane_Mode);
  }
  g::Leave_Graphics_Mode();
}

TEST_F(View_Dialogs, TheShowOfTheLayersEndsOnTheLastAndKeepsThePlaneOffset) {
  open_layer_map(dir);
  g::Section_Axis = 2;
  g::Layer_Index = {1, 4, 1};
  g::Legends_On = g::Add_Layers_Mode = true;
  g::View_Command(g::g_simulation);
  EXPECT_EQ(g::Layer_Index, (std::array<int, 3>{1, 9, 1}));
  EXPECT_FALSE(g::Legends_On || g::Add_Layers_Mode);
  EXPECT_EQ(drv::status_text(1).substr(0, 38), " Layer X:   9/  9           X:  1.0000");
  g::Plane_Mode = true;
  g::Plane_Offset = 0.25f;
  g::View_Command(g::g_simulation);
  EXPECT_EQ(g::Plane_Offset, 0.25f);
  EXPECT_EQ(g::Layer_Index, (std::array<int, 3>{1, 9, 1}));
  g::Leave_Graphics_Mode();
}

}  // namespace
}  // namespace gorvex_test
