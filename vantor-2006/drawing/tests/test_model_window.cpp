// The model window of the multi-file grid: its opening on the grid (title,
// status, defaults of the light and the eye), the mouse, the wheel and the
// animation, the position dialogs that hold every other message, the scale
// dialog's bounds, the model's build (counts, limits, labels, one-intensity
// grids), its picture, the .w3d file and its name, the print, and the way
// back to the main window's multi-file view.
#include <cmath>
#include <string>
#include <vector>

#include "plot_fixtures.h"
#include "model_window.h"
#include "profile_operations.h"
#include "tlvr_gui_png.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class Model3DWindow : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    Model3D = Model3D_State_Type{};
    Startup_Config.os_code = "LINU";
  }
  void TearDown() override {
    Model3D = Model3D_State_Type{};
    Vantor2006_Test::TearDown();
  }
  // n profiles of npts points over x = 0, 1, ...: a bump along x.
  void series(int n, int npts, float slope = 1.0f) {
    profile_series(
        n, npts,
        [&](int i, float x) {
          const float d = x - 0.5f * static_cast<float>(npts - 1);
          return slope * (100.0f + 50.0f * static_cast<float>(i)) * std::exp(-0.02f * d * d);
        },
        [](int i) { return 100.0f * static_cast<float>(i); });
    Plot_ReMake();
    gk::WindowSelect(0);
    gk::WindowStatusBarParts({100, 100, 100, 100, -1});
    Root_Command(40027);  // the multi view
  }
  // The model window opened by the main window's command, the steps run in
  // it, then its close box.
  void in_model_window(std::vector<std::function<void()>> steps) {
    for (auto& step : steps) drv::user_step(std::move(step));
    drv::user_step([] { drv::request_close(Model3D.ModelWindow); });
    Root_Command(40022);
  }
  static int window() { return Model3D.ModelWindow; }
};

// The dialogs of the model window and of the export, as the program addresses them.
TEST(Model3DResources, EveryControlTheWindowsAddress) {
  const std::vector<gk::Control_Use> uses{
      {dialog_view_position, track_view_elevation, gk::FieldTrackbar},
      {dialog_view_position, track_view_rotation, gk::FieldTrackbar},
      {dialog_view_position, track_view_distance, gk::FieldTrackbar},
      {dialog_view_position, text_eye_x, gk::FieldLabel},
      {dialog_view_position, text_eye_y, gk::FieldLabel},
      {dialog_view_position, text_eye_z, gk::FieldLabel},
      {dialog_view_position, picture_view, gk::FieldPicture},
      {dialog_view_position, button_close_position, gk::FieldButton},
      {dialog_light_position, track_light_elevation, gk::FieldTrackbar},
      {dialog_light_position, track_light_rotation, gk::FieldTrackbar},
      {dialog_light_position, text_light_x, gk::FieldLabel},
      {dialog_light_position, text_light_y, gk::FieldLabel},
      {dialog_light_position, text_light_z, gk::FieldLabel},
      {dialog_light_position, picture_light, gk::FieldPicture},
      {dialog_light_position, button_close_position, gk::FieldButton},
      {dialog_model_scale, field_scale_x, gk::FieldReal},
      {dialog_model_scale, field_scale_y, gk::FieldReal},
      {dialog_model_scale, field_scale_z, gk::FieldReal},
      {dialog_model_info, field_info_vertices, gk::FieldInteger},
      {dialog_model_info, field_info_facets, gk::FieldInteger},
      {dialog_model_info, field_info_max_vertices, gk::FieldInteger},
      {dialog_model_info, field_info_max_facets, gk::FieldInteger},
      {dialog_graphic_format, 1020, gk::FieldRadio},
      {dialog_graphic_format, 1021, gk::FieldRadio},
      {dialog_graphic_format, 1022, gk::FieldRadio},
      {dialog_graphic_format, 1023, gk::FieldRadio},
      {dialog_graphic_format, 1024, gk::FieldRadio},
      {dialog_graphic_format, 1285, gk::FieldRadio},
  };
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Model3DWindow, OpensWithItsTitleStatusAndDefaults) {
  series(5, 20);
  std::string title, status;
  int checked = -1, greyed = -1;
  in_model_window({[&] {
    title = drv::window_title(window());
    status = drv::status_text(5, window());
    checked = drv::menu_state(40054, gk::ItemChecked);
    greyed = drv::menu_state(40055, gk::ItemEnabled);
  }});
  EXPECT_EQ(title, "Vantor-2006 Version: 0.50");
  EXPECT_EQ(status, "Model 3D");
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(greyed, 0);
  EXPECT_NEAR(Model3D.LightPos[0], 0.0f, 1e-3f);
  EXPECT_NEAR(Model3D.LightPos[1], 8.485f, 1e-3f);
  EXPECT_NEAR(Model3D.LightPos[2], 8.485f, 1e-3f);
  EXPECT_NEAR(Model3D.EyePos[0], -13.066f, 1e-3f);
  EXPECT_NEAR(Model3D.EyePos[1], 7.654f, 1e-3f);
  EXPECT_NEAR(Model3D.EyePos[2], 13.066f, 1e-3f);
  // Back in the multi view of the main window, the window closed.
  EXPECT_EQ(Plot_State.PlotMode, "multi");
  EXPECT_FALSE(Model3D.open);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Model3DWindow, MouseWheelAndAnimationTurnAndZoomTheEye) {
  series(5, 20);
  float after_drag = 0.0f, wrapped = 0.0f, high = 0.0f, low = 0.0f, near = 0.0f, far = 0.0f, tick = 0.0f;
  float step_after_play = 0.0f, back = 0.0f;
  in_model_window({
      [] {
        drv::mouse(gk::MouseButDown, window(), gk::LeftButton, 1200.0f, 400.0f);
        drv::mouse(gk::MouseMove, window(), 0, 0.0f, 400.0f);  // the whole width to the left
      },
      [&] {
        after_drag = Model3D.ViewRotation;
        drv::mouse(gk::MouseMove, window(), 0, -600.0f, 400.0f);  // 90 more: past 180
      },
      [&] {
        wrapped = Model3D.ViewRotation;
        drv::mouse(gk::MouseMove, window(), 0, -600.0f, -2000.0f);
      },
      [&] {
        high = Model3D.ViewElevation;
        drv::mouse(gk::MouseMove, window(), 0, -600.0f, 4000.0f);
      },
      [&] {
        low = Model3D.ViewElevation;
        drv::mouse(gk::MouseButUp, window(), gk::LeftButton, 0.0f, 0.0f);
        drv::mouse(gk::MouseMove, window(), 0, 300.0f, 300.0f);  // no drag any more
        for (int k = 0; k < 40; ++k) drv::mouse(gk::MouseButDown, window(), gk::WheelToward, 0.0f, 0.0f);
      },
      [&] {
        near = Model3D.ViewDistance;
        for (int k = 0; k < 40; ++k) drv::mouse(gk::MouseButDown, window(), gk::WheelAway, 0.0f, 0.0f);
      },
      [&] {
        far = Model3D.ViewDistance;
        drv::select_menu(40074);  // anti-clockwise, then Play makes the step positive again
        drv::select_menu(40040);
        drv::select_menu(40059);  // the timer stopped: the ticks below are the test's
      },
      [&] {
        step_after_play = Model3D.RotationStep;
        Model3D.ViewRotation = 179.0f;
        drv::fire_timer(1);
      },
      [&] {
        tick = Model3D.ViewRotation;
        drv::select_menu(40074);
        Model3D.ViewRotation = -178.0f;
        drv::fire_timer(1);
      },
      [&] { back = Model3D.ViewRotation; },
  });
  // -45 + 180 across the whole width; 90 more wraps to -135.
  EXPECT_NEAR(after_drag, 135.0f, 1e-3f);
  EXPECT_NEAR(wrapped, -135.0f, 1e-3f);
  EXPECT_FLOAT_EQ(high, 89.9f);
  EXPECT_FLOAT_EQ(low, -89.9f);
  EXPECT_FLOAT_EQ(Model3D.ViewRotation, back);
  EXPECT_FLOAT_EQ(near, 2.0f);
  EXPECT_FLOAT_EQ(far, 30.0f);
  EXPECT_FLOAT_EQ(step_after_play, 5.0f);
  EXPECT_FLOAT_EQ(tick, -175.0f);
  EXPECT_FLOAT_EQ(back, 180.0f - 5.0f);  // below -180: 180 plus the step (-5)
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Model3DWindow, PositionDialogHoldsEveryOtherMessage) {
  series(5, 20);
  float rotation_in_dialog = 0.0f;
  std::string eye_x;
  bool shown = false;
  in_model_window({
      [] { drv::select_menu(40047); },
      [&] {
        shown = drv::dialog_shown(dialog_view_position);
        // The close box, a menu command and a tick of the model window: dropped.
        drv::request_close(window());
        drv::select_menu(40050);
        drv::fire_timer(1);
        drv::move_trackbar(dialog_view_position, track_view_rotation, 90);
      },
      [&] {
        rotation_in_dialog = Model3D.ViewRotation;
        eye_x = drv::field_text(dialog_view_position, text_eye_x);
        drv::move_trackbar(dialog_view_position, track_view_elevation, 89);
      },
      [] { drv::push_button(dialog_view_position, button_close_position); },
      [] { drv::select_menu(40046); },
      [] { drv::move_trackbar(dialog_light_position, track_light_rotation, 90); },
      [] { drv::push_button(dialog_light_position, button_close_position); },
  });
  EXPECT_TRUE(shown);
  EXPECT_FLOAT_EQ(rotation_in_dialog, 90.0f);
  // The eye straight along +x at distance 20 and elevation 22.5.
  EXPECT_EQ(eye_x, "18.48");
  EXPECT_FLOAT_EQ(Model3D.ViewElevation, 89.0f);
  EXPECT_EQ(Model3D.RenderMethod, 4);  // the menu command was dropped
  EXPECT_NEAR(Model3D.LightPos[0], 8.485f, 1e-3f);
  EXPECT_NEAR(Model3D.LightPos[2], 0.0f, 1e-3f);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Model3DWindow, ScaleFactorsWithinTheirBounds) {
  series(5, 20);
  struct Case {
    float x, y, z;
    bool accepted;
  };
  const std::vector<Case> cases = {{0.2f, 5.0f, 1.0f, true}, {0.19f, 1.0f, 1.0f, false}, {1.0f, 5.01f, 1.0f, false},
                                   {2.0f, 1.0f, 0.5f, true}};
  std::vector<std::function<void()>> steps;
  std::vector<std::array<float, 3>> seen;
  for (const auto& c : cases) {
    steps.push_back([c] {
      drv::answer("Scaling model 3D", [c](const drv::Prompt_Info&) {
        gk::WDialogPutReal(field_scale_x, c.x, "(F5.2)");
        gk::WDialogPutReal(field_scale_y, c.y, "(F5.2)");
        gk::WDialogPutReal(field_scale_z, c.z, "(F5.2)");
        return drv::Prompt_Reply(gk::IdOk);
      });
      drv::select_menu(40062);
    });
    steps.push_back([&seen] { seen.push_back({Model3D.ScaleX, Model3D.ScaleY, Model3D.ScaleZ}); });
  }
  in_model_window(steps);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FLOAT_EQ(seen[0][0], 0.2f);
  EXPECT_FLOAT_EQ(seen[0][1], 5.0f);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
  EXPECT_FLOAT_EQ(seen[3][0], 2.0f);
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"Invalid value. Try again.", "Invalid value. Try again."}));
  // ScaleX 2 doubles the surface's extent along x.
  EXPECT_FLOAT_EQ(ModelX.front(), -3.0f);
  EXPECT_FLOAT_EQ(ModelX[static_cast<std::size_t>(Grid_nx() - 1)], 3.0f);
}

TEST_F(Model3DWindow, SmallestGridCountsLabelsAndPicture) {
  series(4, 10);
  Plot_State.WinXmin = -1.0f;
  Plot_State.WinXmax = 100.0f;
  Plot_State.XLegend = "2theta (deg)";
  std::vector<int> info;
  std::string png = (root / "model.png").string();
  in_model_window({
      [&] {
        drv::answer("Info model", [&info](const drv::Prompt_Info&) {
          for (int f : {field_info_vertices, field_info_facets, field_info_max_vertices, field_info_max_facets}) {
            int v = 0;
            gk::WDialogGetInteger(f, v);
            info.push_back(v);
          }
          return drv::Prompt_Reply(gk::IdOk);
        });
        drv::select_menu(40078);
        drv::select_menu(40052);  // solid and unlit: the material's own colour
      },
      [&] { EXPECT_TRUE(drv::render_canvas_png(window(), png)); },
  });
  EXPECT_EQ(ModelX.size(), 40u);
  ASSERT_EQ(info.size(), 4u);
  EXPECT_GE(info[0], 40);
  EXPECT_GE(info[1], 27);
  EXPECT_EQ(info[2], 120);
  EXPECT_EQ(info[3], 360);
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  EXPECT_TRUE(colour_near(image, image.width / 2, image.height / 2, rgb(160, 50, 192), 12));
  // The model file: 27 facets of the surface's material.
  const auto file = (root / "m.w3d").string();
  ASSERT_TRUE(gk::W3dSave(file));
  const auto text = tool_tests::file_text(file);
  int surface = 0;
  for (std::size_t at = text.find("FACET 1 "); at != std::string::npos; at = text.find("FACET 1 ", at + 1)) ++surface;
  EXPECT_EQ(surface, 27);
  // The texts: five x labels, the x title, the pattern title and, with 4
  // profiles, only the first and last pattern labels (the three between
  // are blank and place nothing).
  const auto texts_of = [](const std::string& t) {
    int n = 0;
    for (std::size_t at = t.find("\nTEXT "); at != std::string::npos; at = t.find("\nTEXT ", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(texts_of(text), 5 + 1 + 1 + 2);
  series(5, 10);
  Plot_State.XLegend = "2theta (deg)";
  bool refused = true;
  std::string message;
  Prepare_MultiFile_Grid(-1.0f, 100.0f, 1, 5, refused, message);
  ASSERT_FALSE(refused) << message;
  Build_Model3D();
  ASSERT_TRUE(gk::W3dSave(file));
  EXPECT_EQ(texts_of(tool_tests::file_text(file)), 5 + 1 + 1 + 5);
  EXPECT_EQ(Model_Label(12.345f), "12.3");
  EXPECT_EQ(Model_Label(-0.04f), "-0.0");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Model3DWindow, BuildOfAFlatGridAndTheSmoothing) {
  series(6, 12, 0.0f);  // every intensity 0
  bool error = true;
  std::string message;
  Prepare_MultiFile_Grid(-1.0f, 100.0f, 1, 6, error, message);
  ASSERT_FALSE(error) << message;
  Build_Model3D();
  ASSERT_EQ(ModelHeight.size(), 72u);
  for (float h : ModelHeight) EXPECT_FLOAT_EQ(h, -2.5f / 3.0f);
  // The filter: (-3, 12, 17, 12, -3) / 35 inside, two values kept at each end.
  std::vector<float> v{0, 0, 35, 0, 0, 0};
  LowPass_Filter1D(v);
  EXPECT_EQ(v, (std::vector<float>{0, 0, 17, 12, 0, 0}));
  std::vector<float> four{1, 9, 3, 4};
  LowPass_Filter1D(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 3, 4}));
  // A grid of 4 rows is smoothed along x only.
  series(4, 12);
  Prepare_MultiFile_Grid(-1.0f, 100.0f, 1, 4, error, message);
  ASSERT_FALSE(error);
  std::vector<float> row(Grid_Z.begin(), Grid_Z.begin() + 12);
  const auto column0 = std::vector<float>{Grid_Z[0], Grid_Z[12], Grid_Z[24], Grid_Z[36]};
  LowPass_Filter2D();
  LowPass_Filter1D(row);
  EXPECT_EQ(std::vector<float>(Grid_Z.begin(), Grid_Z.begin() + 12), row);
  EXPECT_EQ((std::vector<float>{Grid_Z[0], Grid_Z[12], Grid_Z[24], Grid_Z[36]}), column0);
}

TEST_F(Model3DWindow, SavedModelFileAndItsName) {
  EXPECT_EQ(W3d_File_Name("model"), "model.w3d");
  EXPECT_EQ(W3d_File_Name("run.obj"), "run.w3d");
  EXPECT_EQ(W3d_File_Name("/data/run.2/model"), "/data/run.2/model.w3d");
  EXPECT_EQ(W3d_File_Name("/data/run.2/model.x"), "/data/run.2/model.w3d");
  series(5, 20);
  const auto chosen = (work / "series").string();
  in_model_window({
      [&] {
        drv::answer_button("Information", 1, true);
        drv::answer_file("Save 3D model file", chosen);
        drv::select_menu(40223);
        drv::select_menu(40032);
      },
  });
  ASSERT_TRUE(fs::exists(work / "series.w3d"));
  EXPECT_EQ(Model3D.W3dFileName, chosen + ".w3d");
  EXPECT_EQ(tool_tests::file_text(work / "series.w3d").rfind("W3D 1", 0), 0u);
  bool not_working = false;
  for (const auto& p : drv::prompts())
    not_working = not_working || p.message == "This option is not working presently, please use the W3D option. ";
  EXPECT_TRUE(not_working);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Model3DWindow, PrintAndTheWayBack) {
  series(5, 20);
  Root_Command(40031);
  ASSERT_EQ(Plot_State.PlotMode, "graph2dcontour");
  in_model_window({
      [] {
        drv::answer("Print", [](const drv::Prompt_Info& info) {
          return drv::Prompt_Reply(gk::CommonOK, info.start_name, {1});
        });
        drv::select_menu(40039);
        drv::select_menu(40060);  // the animation, left running
      },
      [] {
        drv::answer("Print", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "", {1}); });
        drv::select_menu(40039);
      },
  });
  const auto ps = tool_tests::file_text(work / "filename.ps");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(ps.find("(Vantor-2006 Version: 0.50)"), std::string::npos);
  // The box shows its text without the trailing blank.
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Incorrect Filename"}));
  // The contour view back, its picture drawn again, the animation stopped.
  EXPECT_EQ(Plot_State.PlotMode, "graph2dcontour");
  EXPECT_NE(Plot_State.PlotBitmap, 0);
  EXPECT_FALSE(drv::timer_running(1));
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
