// The single plot options: the 3-D line step with its range made once, the
// page orientation taken only on OK (the export follows it either way), and
// the horizontal and vertical lines stored as typed but drawn only inside
// the axis.
#include "screen_drawing.h"
#include "plot_option_dialogs.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorPlotOptions : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("plotopt", "[OPTIONS]\n");
    open_main_window();
    vp.Npat = 1;
    vp.nombre_de_points(1) = 1000;
    for (int i = 1; i <= 1000; ++i) {
      vp.X(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
      vp.Y(i, 1) = 100.0f + static_cast<float>(i % 50);
    }
    vp.trace_pattern(1) = true;
    vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
    vp.data_file(1).name = "p1.xy";
    vp.Lecture_ok = true;
    dessin();
  }
  static void typed(const std::string& title, int field, const std::string& text, int button = rw::IDOK) {
    drv::answer(title, [=](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, field, text);
      return drv::Prompt_Reply{button};
    });
  }
};

TEST_F(VantorPlotOptions, ThreeDimensionalStep) {
  const std::string title = "Enter the step to plot 3D lines (1-   999):";
  struct Case {
    const char* typed;
    int step;
    bool lines;
  };
  const std::vector<Case> cases{{"5", 5, true},      {"1000", 1000, true}, {"1001", 999, true},
                                {"0", 0, false},     {"", 0, false},       {"20", 20, true}};
  for (const Case& c : cases) {
    typed(title, 1, c.typed);
    dialog_box_3dlines_step();
    EXPECT_TRUE(vp.click_on_ok) << c.typed;
    EXPECT_EQ(vp.plot_3D_lines_step, c.step) << c.typed;
    EXPECT_EQ(vp.plot_3D_lines, c.lines) << c.typed;
  }
  // Another last pattern of 10 points: the range and the title follow it,
  // the field shows the step as it is.
  vp.nombre_de_points(1) = 10;
  const std::string ten = "Enter the step to plot 3D lines (1-     9):";
  std::string shown;
  drv::answer(ten, [&](const drv::Prompt_Info& p) {
    shown = drv::field_text(p.dialog, 1);
    drv::type_into(p.dialog, 1, "7");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  dialog_box_3dlines_step();
  EXPECT_EQ(shown, "20");
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(vp.plot_3D_lines_step, 20) << "Cancel changes nothing";
  // The field as the user left it at the Cancel; a step above the new count
  // becomes the count less one.
  drv::answer(ten, [&](const drv::Prompt_Info& p) {
    shown = drv::field_text(p.dialog, 1);
    drv::type_into(p.dialog, 1, "11");
    return drv::Prompt_Reply{rw::IDOK};
  });
  dialog_box_3dlines_step();
  EXPECT_EQ(shown, "7");
  EXPECT_EQ(vp.plot_3D_lines_step, 9);
  // A text that does not read ends the dialog without OK.
  typed(ten, 1, "x");
  dialog_box_3dlines_step();
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(vp.plot_3D_lines_step, 9);
  // The command redraws on OK.
  forget_redraw();
  typed(ten, 1, "3");
  run_command(210);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(prompts_titled(title), static_cast<int>(cases.size()));
  EXPECT_EQ(prompts_titled(ten), 4);
}

TEST_F(VantorPlotOptions, OrientationTakenOnlyOnOk) {
  vp.orientation_paysage = true;
  drv::answer("      Orientation", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, 2);  // "Portrait (Half)" chosen, then the box closed without OK
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  drv::answer_file("Select a file name to save as PostScript file:", dir->file("plot"));
  drv::answer_button("Vantor message:", 1, true);
  std::string offered;
  decline_viewer(offered);
  run_command(132);
  EXPECT_EQ(offered, "Launch the PostScript viewer ?");
  EXPECT_TRUE(vp.orientation_paysage);
  EXPECT_NE(read_file(dir->file("plot.EPS")).find("%%landscape orientation"), std::string::npos)
      << "the export runs with the orientation it had";
  drv::answer("      Orientation", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "Lanscape");
    drv::click_check(p.dialog, 2);
    return drv::Prompt_Reply{rw::IDOK};
  });
  orientation_box();
  EXPECT_FALSE(vp.orientation_paysage);
}

TEST_F(VantorPlotOptions, LinesInsideTheAxisOnly) {
  const std::string horizontal = "Draw horizontal line:", vertical = "Draw vertical line:";
  vp.first_y = 0.0f;
  vp.last_y = 1500.0f;
  vp.first_X = 10.0f;
  vp.last_X = 60.0f;
  vp.draw_horiz_line = false;
  std::string prompt;
  drv::answer(horizontal, [&](const drv::Prompt_Info& p) {
    prompt = drv::field_text(p.dialog, 1);
    drv::type_into(p.dialog, 2, "1500");
    drv::click_check(p.dialog, 3);
    return drv::Prompt_Reply{rw::IDOK};
  });
  select_xy_line_value("Y");
  EXPECT_EQ(prompt, "Enter Y value (0 - 1500) :");
  EXPECT_TRUE(vp.click_on_ok) << "exactly at last_y";
  EXPECT_TRUE(vp.draw_horiz_line);
  EXPECT_FLOAT_EQ(vp.Y_line_value, 1500.0f);
  // Just above: the value stored, the flag left, no redraw.
  drv::answer(horizontal, [&](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "1500.5");
    drv::click_check(p.dialog, 3);
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  run_command(218);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_FALSE(redrawn());
  EXPECT_FLOAT_EQ(vp.Y_line_value, 1500.5f);
  EXPECT_TRUE(vp.draw_horiz_line);
  // An empty field puts the line at 0.0 when 0.0 lies in the axis.
  typed(horizontal, 2, "");
  select_xy_line_value("Y");
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_FLOAT_EQ(vp.Y_line_value, 0.0f);
  typed(vertical, 2, "");
  select_xy_line_value("X");
  EXPECT_FALSE(vp.click_on_ok) << "0.0 lies outside 10 - 60";
  EXPECT_FLOAT_EQ(vp.X_line_value, 0.0f);
  // Cancel changes nothing; a vertical line inside the axis redraws.
  typed(vertical, 2, "30", rw::IDCANCEL);
  select_xy_line_value("X");
  EXPECT_FLOAT_EQ(vp.X_line_value, 0.0f);
  drv::answer(vertical, [&](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 3), "Draw vertical line");
    drv::type_into(p.dialog, 2, "30");
    drv::click_check(p.dialog, 3);
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  run_command(219);
  EXPECT_TRUE(vp.draw_vert_line);
  EXPECT_FLOAT_EQ(vp.X_line_value, 30.0f);
  EXPECT_TRUE(redrawn());
}

}  // namespace
