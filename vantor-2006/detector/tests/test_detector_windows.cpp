// The detector mode's extra windows and outside choices: the cross section
// in its window, the zone surface in its OpenGL window with its own loop,
// the instrument file, the numor search by number, year and cycle, the data
// folder, the preferences, the KV5 Read, and the reciprocal grid built on a
// worker thread while the window answers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

#include "detector_fixtures.h"
#include "sections_and_surface.h"
#include "detector_windows.h"
#include "preferences_dialog.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_gui_test_views.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace det = vantor2006::detector;

// A point of the drawing pane at pixel units (x, y) of a frame image
// 1..32 drawn in the default frame (fractions 0.15 to 0.85).
std::array<float, 2> at_pixel(float x, float y) {
  const auto& u = Plot_State.graphics_units;
  const float fx = 0.15f + 0.7f * (x - 1.0f) / 31.0f, fy = 0.15f + 0.7f * (y - 1.0f) / 31.0f;
  return {u[0] + fx * u[2], u[1] + fy * u[3]};
}

// A band of the mouse from one pixel point to another: the press, then the
// release in the next step.
void band(std::vector<std::function<void()>>& steps, std::array<float, 2> from, std::array<float, 2> to) {
  steps.push_back([=] {
    const auto a = at_pixel(from[0], from[1]);
    drv::mouse(gk::MouseButDown, Detector2D.win_mode2d, gk::LeftButton, a[0], a[1]);
  });
  steps.push_back([=] {
    const auto b = at_pixel(to[0], to[1]);
    drv::mouse(gk::MouseButUp, Detector2D.win_mode2d, gk::LeftButton, b[0], b[1]);
  });
}

TEST_F(DetectorNumors, CrossSectionWindowShowsTheImageAlongTheLine) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] { drv::select_menu(40181); });  // the cross-section tool
  // A line right to left a quarter row above row 1 of frame 3 (cell c of
  // row 1 counts 300 + c, row 2 nothing): the samples are 0.75 (300 + x).
  band(steps, {3.5f, 1.25f}, {1.5f, 1.25f});
  std::size_t items = 0;
  steps.push_back([&] {
    const int w = Detector2D.win_section;
    ASSERT_GT(w, 0);
    EXPECT_EQ(drv::window_title(w), "Cross Section");
    ASSERT_EQ(Detector2D.section_profile.size(), 50u);
    ASSERT_EQ(Detector2D.section_points.size(), 50u);
    EXPECT_NEAR(Detector2D.section_points.front()[0], 3.5f, 1e-3f);  // from the press point
    for (std::size_t i = 0; i < 50; ++i)
      EXPECT_NEAR(Detector2D.section_profile[i], 0.75f * (300.0f + Detector2D.section_points[i][0]), 0.05f) << i;
    // The plot's x range is the line's, its y range over the 50 samples.
    EXPECT_NEAR(Detector2D.section_record[4], 1.5f, 1e-3f);
    EXPECT_NEAR(Detector2D.section_record[5], 3.5f, 1e-3f);
    EXPECT_NEAR(Detector2D.section_record[6], 0.9f * 0.75f * 301.5f, 0.1f);
    EXPECT_NEAR(Detector2D.section_record[7], 1.1f * 0.75f * 303.5f, 0.1f);
    std::vector<std::string> texts;
    for (const auto& item : drv::drawn_items(w))
      if (item.shape == 7) texts.push_back(item.text);
    for (const char* t : {"Cross Section", "Pixels"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    items = drv::drawn_items(w).size();
    drv::resize_window(w, 500, 400);  // a resize draws nothing
  });
  steps.push_back([&] {
    const int w = Detector2D.win_section;
    EXPECT_EQ(drv::drawn_items(w).size(), items);
    // With KP1 the section keeps its values.
    const std::vector<float> kept = Detector2D.section_profile;
    Detector2D.Instrument_2D = "KP1";
    Detector2D.section_points = det::Section_Line_Points({2.0f, 2.0f}, {3.0f, 3.0f});
    Compute_Section_Profile();
    EXPECT_EQ(Detector2D.section_profile, kept);
    Detector2D.Instrument_2D = "KS8";
    drv::mouse(gk::MouseButDown, w, gk::RightButton, 0.5f, 0.5f);  // the right button closes it
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.win_section, -1);
    EXPECT_FALSE(drv::window_open(Detector2D.win_section));
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, ZoneSurfaceWindowTurnsAndMovesTheEye) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] { drv::select_menu(40182); });  // the surface tool
  // Three columns (10..12) are refused; the window stays open.
  band(steps, {10.0f, 20.0f}, {12.4f, 25.5f});
  steps.push_back([] {
    EXPECT_GT(Detector2D.win_gl, 0);
    EXPECT_EQ(box_messages("Information Message"), (std::vector<std::string>{"You need to increase the zone to PLOT"}));
    EXPECT_EQ(Detector2D.zone_vertices, 0);
  });
  // Columns 10..15 and rows 21..26: the window's own loop takes over.
  band(steps, {10.4f, 20.5f}, {14.6f, 25.5f});
  steps.push_back([] {
    const int w = Detector2D.win_gl;
    ASSERT_GT(w, 0);
    EXPECT_EQ(Detector2D.zone_vertices, 36);
    EXPECT_EQ(Detector2D.zone_facets, 25);
    // The eye three times the image's largest value (304) away, on the z axis.
    EXPECT_FLOAT_EQ(Detector2D.zone_distance, 3.0f * 304.0f);
    EXPECT_EQ(Zone_Eye(Detector2D.zone_distance, Detector2D.zone_view), (std::array<float, 3>{0.0f, 0.0f, 912.0f}));
    EXPECT_EQ(gk::InfoW3d(gk::W3dVertexCount), 36);
    // The picture shows the blue surface.
    const std::string shot = (fs::temp_directory_path() / "zone_surface.png").string();
    ASSERT_TRUE(drv::render_canvas_png(w, shot));
    tlvr::gui_kit::Rgba_Image image;
    std::string error;
    ASSERT_TRUE(drv::read_png(shot, image, error)) << error;
    long blue = 0;
    for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4)
      if (image.rgba[p] < 40 && image.rgba[p + 1] < 40 && image.rgba[p + 2] > 100) ++blue;
    EXPECT_GT(blue, 10);
    drv::wheel(w, 100, 100, 1);  // nearer by 5
  });
  steps.push_back([] {
    EXPECT_FLOAT_EQ(Detector2D.zone_distance, 907.0f);
    drv::mouse_at_pixel(gk::MouseButDown, Detector2D.win_gl, gk::LeftButton, 200, 100);
  });
  steps.push_back([] { drv::mouse_at_pixel(gk::MouseMove, Detector2D.win_gl, 0, 110, 100, gk::StateLeft); });
  steps.push_back([] {
    // A drag to the left turns the eye about y towards +x, at the same distance.
    const auto eye = Zone_Eye(Detector2D.zone_distance, Detector2D.zone_view);
    EXPECT_GT(eye[0], 0.0f);
    EXPECT_NEAR(eye[1], 0.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(eye[0], eye[2]), 907.0f, 0.01f);
    drv::request_close(Detector2D.win_gl);
  });
  steps.push_back([] { EXPECT_EQ(Detector2D.win_gl, -1); });
  in_mode(steps);
}

TEST_F(DetectorNumors, ZoneSurfaceHeightsAreTheScaledImage) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] {
    drv::select_menu(40185);  // logarithmic scale
    drv::select_menu(40182);
  });
  // Columns 1..5 and rows 1..5 of frame 3: row 1 counts 301 to 304, then 0.
  band(steps, {1.2f, 1.2f}, {5.0f, 5.0f});
  steps.push_back([] {
    EXPECT_FLOAT_EQ(Detector2D.zone_distance, std::max(3.0f * std::log(304.0f), 10.0f));
    const std::string file = (fs::temp_directory_path() / "zone.w3d").string();
    ASSERT_TRUE(gk::W3dSave(file));
    std::ifstream in(file);
    std::vector<float> heights;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string key;
      float x = 0, y = 0, z = 0;
      if (words >> key && key == "VERTEX" && words >> x >> y >> z) heights.push_back(z);
    }
    ASSERT_EQ(heights.size(), 25u);
    for (int c = 1; c <= 4; ++c) EXPECT_NEAR(heights[c - 1], std::log(300.0f + c), 1e-4f) << c;
    EXPECT_EQ(heights[4], 0.0f);
    drv::request_close(Detector2D.win_gl);
  });
  in_mode(steps);
}

TEST(DetectorZoneView, NinetyPixelsOfA180PixelWindowTurnNinetyDegrees) {
  const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::array<float, 2> turn = det::Drag_Turn({150, 40}, {60, 40}, 180);
  const std::array<float, 16> m = Turn_View(identity, turn[0], turn[1]);
  const std::array<float, 3> eye = Zone_Eye(40.0f, m);
  EXPECT_NEAR(eye[0], 40.0f, 1e-4f);
  EXPECT_NEAR(eye[1], 0.0f, 1e-4f);
  EXPECT_NEAR(eye[2], 0.0f, 1e-4f);
  // A turn about x after it: the eye leaves the xz plane.
  const std::array<float, 3> up = Zone_Eye(40.0f, Turn_View(identity, 0.0f, 90.0f));
  EXPECT_NEAR(up[1], -40.0f, 1e-4f);
}

}  // namespace

namespace {

using DetectorPanelChoices = DetectorNumors;

TEST_F(DetectorPanelChoices, InstrumentFileDataFolderAndPreferences) {
  const fs::path good = root / "kp1.def", bad = root / "bad.def";
  write_lines(good, {"NAME KPX", "DIM_XY 30 20 3 2"});
  write_lines(bad, {"DIM_XY 1 2 3"});
  numors({});  // the instrument's folder, empty
  const fs::path folder = root / "elsewhere";
  fs::create_directories(folder);
  for (const char* name : {"000007", "000009", "000008"}) write_lines(folder / name, {"x"});
  std::vector<std::function<void()>> steps;
  steps.push_back([&] {
    drv::choose_entry(dialog_detector_panel, combo_instrument, 3);  // enables the folder controls
    drv::click_check(dialog_detector_panel, check_load_instrument);
  });
  steps.push_back([&] {
    EXPECT_EQ(drv::field_state(dialog_detector_panel, button_instrument_file), gk::FieldEnabled);
    drv::answer_file("Open instrument file", bad.string());
    drv::push_button(dialog_detector_panel, button_instrument_file);
  });
  steps.push_back([&] {
    const auto errors = box_messages("Error Message");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(", reading the dimensions of the detector"), std::string::npos) << errors[0];
    EXPECT_FALSE(nd::err_numor);
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_instrument_file), "");
    drv::answer_file("Open instrument file", good.string());
    drv::push_button(dialog_detector_panel, button_instrument_file);
  });
  steps.push_back([&] {
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_instrument_file), good.string());
    EXPECT_EQ(nd::Current_Instrm.horiz_pxel, 3);
    // The settings taken with the box checked: the file's name and pixels.
    Setup_Pixel_Grid();
    EXPECT_EQ(Detector2D.Instrument_2D, "KPX");
    EXPECT_EQ(Detector2D.npix_frame, 6);
    drv::answer_file("Select Data Directory", folder.string());
    drv::push_button(dialog_detector_panel, button_data_directory);
  });
  steps.push_back([&] {
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_data_directory), folder.string() + "/");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_numor_initial), "7");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_numor_final), "9");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_from), "7");
    drv::push_button(dialog_detector_panel, button_preferences);
  });
  // The preferences open on the contour page.
  steps.push_back([] {
    EXPECT_EQ(Plot_State.PlotMode, "graph_2dcontour");
    EXPECT_TRUE(drv::dialog_shown(dialog_preferences));
    gk::WDialogSelect(dialog_preferences);
    int page = 0;
    gk::WDialogGetTab(tab_preferences, page);
    EXPECT_EQ(page, page_contour);
    drv::push_button(dialog_preferences, button_pref_exit);
  });
  // The panel's fields report their changes again.
  steps.push_back([] {
    EXPECT_FALSE(drv::dialog_shown(dialog_preferences));
    drv::click_check(dialog_detector_panel, check_load_instrument);
  });
  steps.push_back([] { EXPECT_EQ(drv::field_state(dialog_detector_panel, button_instrument_file), gk::FieldDisabled); });
  in_mode(steps);
}

// The current instrument and its orientation, as one value.
using Instrument_State =
    std::tuple<nd::Instrument_Setup_Type, bool, bool, float, nd::Matrix3, nd::Matrix3, nd::Matrix3>;
Instrument_State instrument_state() {
  return {nd::Current_Instrm, nd::Current_Instrm_Set, nd::Current_UB_Set, nd::Current_UB_Wave,
          nd::Current_UB,     nd::Current_UB_Inv,     nd::Current_Setting};
}

// An instrument file chosen through the panel after another: one refused at
// any of its lines (or for a singular orientation) leaves the panel's file
// name, the instrument, its orientation and the pixel grid of the file
// before, with its message; one that gives fewer keywords, chosen after
// either, gives what the same file gives in a fresh window.
TEST_F(DetectorPanelChoices, AnInstrumentFileChosenAfterAnotherIsAsInAFreshWindow) {
  numors({});
  const std::vector<std::string> full{"INFO every keyword", "NAME D19", "GEOM 2 four-circle",
                                      "DET_TYPE Flat_rect ipsd 1", "DIST_DET 488", "WAVE 1.5", "DIM_XY 3 2 3 2",
                                      "GAPS_DET 2 2", "SETTING 0 1 0 -1 0 0 0 0 1", "NUM_ANG 1", "ANG_LIMITS",
                                      "Phi -180 180 0.5", "DET_OFF 1 2 3", "DET_ALPHAS", "0.1 0.2", "0.3 0.4",
                                      "0.5 0.6", "UBMAT", "0.1 0 0", "0 0.2 0", "0 0 0.25"};
  const fs::path first = root / "first.def", fewer = root / "fewer.def";
  write_lines(first, full);
  write_lines(fewer, {"NAME D9", "DIM_XY 30 20 4 4"});
  std::vector<std::pair<std::string, std::vector<std::string>>> refused;
  for (std::size_t at = 0; at <= full.size(); ++at) {
    std::vector<std::string> lines = full;
    lines.insert(lines.begin() + static_cast<long>(at), "DIST_DET mm 488");
    refused.emplace_back("a faulty line at line " + std::to_string(at + 1), lines);
  }
  std::vector<std::string> singular{"NAME D10", "UBMAT", "1 0 0", "0 1 0", "0 0 0"};
  refused.emplace_back("a singular orientation", singular);

  // What the user meets after each file chosen: the panel, the messages,
  // the instrument with its orientation, and the pixel grid taken from it.
  struct Seen {
    std::vector<std::string> panel, errors;
    Instrument_State instrument;
    std::string grid;
  };
  const auto chosen = [this](const std::vector<fs::path>& files) {
    start_afresh();
    auto seen = std::make_shared<std::vector<Seen>>();
    const auto look = [seen] {
      Setup_Pixel_Grid();
      seen->push_back({drv::dialog_view(dialog_detector_panel), box_messages("Error Message"), instrument_state(),
                       Detector2D.Instrument_2D + " " + std::to_string(Detector2D.npix_frame)});
    };
    std::vector<std::function<void()>> steps{[] {
      drv::choose_entry(dialog_detector_panel, combo_instrument, 3);
      drv::click_check(dialog_detector_panel, check_load_instrument);
    }};
    for (const fs::path& file : files)
      steps.push_back([file] {
        drv::answer_file("Open instrument file", file.string());
        drv::push_button(dialog_detector_panel, button_instrument_file);
      });
    steps.push_back(look);
    in_mode(steps);
    return *seen;
  };
  const auto same = [](const Seen& got, const Seen& expected) {
    EXPECT_EQ(drv::view_differences(got.panel, expected.panel), std::vector<std::string>{});
    EXPECT_TRUE(got.instrument == expected.instrument) << "the instrument and its orientation";
    EXPECT_EQ(got.grid, expected.grid);
  };
  const std::vector<Seen> first_alone = chosen({first}), fewer_alone = chosen({fewer});
  ASSERT_EQ(first_alone.size(), 1u);
  ASSERT_EQ(fewer_alone.size(), 1u);
  const auto names = [](const Seen& seen, const fs::path& file) {
    return std::any_of(seen.panel.begin(), seen.panel.end(),
                       [&file](const std::string& line) { return line.find(file.string()) != std::string::npos; });
  };
  EXPECT_TRUE(names(fewer_alone[0], fewer)) << "the panel names the file read";
  EXPECT_EQ(fewer_alone[0].grid, "D9 16");
  EXPECT_EQ(fewer_alone[0].errors, std::vector<std::string>{});
  for (const auto& [what, lines] : refused) {
    SCOPED_TRACE(what);
    const fs::path damaged = root / "damaged.def";
    write_lines(damaged, lines);
    const std::vector<Seen> after_refused = chosen({first, damaged});
    ASSERT_EQ(after_refused.size(), 1u);
    ASSERT_EQ(after_refused[0].errors.size(), 1u);
    EXPECT_TRUE(after_refused[0].errors[0].starts_with("Error in file: " + damaged.string() + ", "))
        << after_refused[0].errors[0];
    same(after_refused[0], first_alone[0]);
    EXPECT_TRUE(names(after_refused[0], first)) << "the panel names the file read before";
    const std::vector<Seen> after_both = chosen({first, damaged, fewer});
    ASSERT_EQ(after_both.size(), 1u);
    same(after_both[0], fewer_alone[0]);
  }
}

TEST_F(DetectorPanelChoices, SearchByNumberYearAndCycle) {
  // The numor 1500 in the archive's data folder and 1600 in the folder of
  // cycle 2 of 2015; the instrument's own folder for the choice of KS8.
  const fs::path archive = root / "archive";
  fs::create_directories(archive / "data" / "KS8");
  fs::create_directories(archive / "data" / "ks8" / "ks8_0");
  fs::create_directories(archive / "152" / "ks8" / "ks8_0");
  write_lines(archive / "data" / "ks8" / "ks8_0" / "001500", ks8_numor(1500));
  write_lines(archive / "data" / "ks8" / "ks8_0" / "001501", ks8_numor(1501));
  write_lines(archive / "152" / "ks8" / "ks8_0" / "001600", ks8_numor(1600));
  use_archive(archive);
  const int year_2000 = 2000 - 1973 + 2, year_2015 = 2015 - 1973 + 2;
  std::vector<std::function<void()>> steps;
  steps.push_back([] { drv::choose_entry(dialog_detector_panel, combo_instrument, 3); });
  steps.push_back([] {
    // No year and cycle "---": searched without them.
    drv::type_into(dialog_detector_panel, field_search_numor, "1500");
    drv::choose_entry(dialog_detector_panel, combo_cycle, 8);
    drv::push_button(dialog_detector_panel, button_year_search);
  });
  steps.push_back([&] {
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_data_directory),
              (archive / "data" / "ks8" / "ks8_0").string() + "/");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_from), "1500");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_to), "1500");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_numor_final), "1501");
    // The year 2000 is the two-digit year 0: refused like no year.
    drv::choose_entry(dialog_detector_panel, combo_year, year_2000);
    drv::choose_entry(dialog_detector_panel, combo_cycle, 3);
    drv::push_button(dialog_detector_panel, button_year_search);
  });
  steps.push_back([&] {
    EXPECT_EQ(box_messages("Information Message"),
              (std::vector<std::string>{"Please, Select a Year and the Reactor cycle on the respective list!!"}));
    // A cycle without a year: the same box.
    drv::choose_entry(dialog_detector_panel, combo_year, 1);
    drv::push_button(dialog_detector_panel, button_year_search);
  });
  steps.push_back([&] {
    EXPECT_EQ(box_messages("Information Message").size(), 2u);
    // Year 2015, cycle 2: the cycle folder.
    drv::type_into(dialog_detector_panel, field_search_numor, "1600");
    drv::choose_entry(dialog_detector_panel, combo_year, year_2015);
    drv::choose_entry(dialog_detector_panel, combo_cycle, 2);
    drv::push_button(dialog_detector_panel, button_year_search);
  });
  steps.push_back([&] {
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_data_directory),
              (archive / "152" / "ks8" / "ks8_0").string() + "/");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_from), "1600");
    // A number nowhere: the box, and the fields back at their start.
    drv::type_into(dialog_detector_panel, field_search_numor, "4242");
    drv::push_button(dialog_detector_panel, button_year_search);
  });
  steps.push_back([&] {
    EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Given Numor not found! Please check it!"}));
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_search_numor), "1");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, combo_year), "----");
    EXPECT_EQ(drv::field_text(dialog_detector_panel, combo_cycle), "---");
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, AKv5ReadIsRefusedAndTheNumorsReadBeforeStay) {
  numors({1500});
  const fs::path kv5 = root / "archive" / "data" / "KV5";
  fs::create_directories(kv5);
  write_lines(kv5 / "000042", ks8_numor(42));
  auto steps = read_range(1500, 1500);
  steps.push_back([] { drv::choose_entry(dialog_detector_panel, combo_instrument, 2); });  // "KV5"
  steps.push_back([] {
    EXPECT_EQ(Detector2D.npix_x, 3200);
    drv::type_into(dialog_detector_panel, spin_read_from, "42");
    drv::type_into(dialog_detector_panel, spin_read_to, "42");
    drv::push_button(dialog_detector_panel, button_read);
  });
  steps.push_back([] {
    const auto boxes = box_messages("Information Message");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("KV5"), std::string::npos) << boxes[0];
    EXPECT_EQ(Detector2D.Powder_Scans.size(), 1u);
    EXPECT_EQ(Detector2D.n_numors, 1);
    ASSERT_EQ(Detector2D.Detector_Scans.size(), 1u);
    EXPECT_EQ(Detector2D.Detector_Scans[0].numor, 1500);
    EXPECT_FALSE(nd::err_numor);
  });
  in_mode(steps);
}

}  // namespace

namespace {

TEST_F(DetectorNumors, TheWindowAnswersWhileTheGridIsBuilt) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] {
    drv::busy_step([] {
      // The build is under way: the controls that change the data greyed,
      // the progress shown; a move of the pointer is read out.
      EXPECT_TRUE(Detector2D.grid_building);
      EXPECT_FALSE(Detector2D.grid.built);
      for (int f : {combo_view_kind, combo_instrument, button_read, 2022})
        EXPECT_EQ(drv::field_state(dialog_detector_panel, f), gk::FieldDisabled) << f;
      EXPECT_EQ(drv::menu_state(40189, gk::ItemEnabled), 0);
      const int w = Detector2D.win_mode2d;
      EXPECT_TRUE(drv::status_text(1, w).starts_with(" Building the reciprocal grid: frame ")) << drv::status_text(1, w);
      const auto p = at_pixel(16.5f, 16.5f);
      drv::mouse(gk::MouseMove, w, 0, p[0], p[1]);
    });
    drv::choose_entry(dialog_detector_panel, combo_view_kind, 2);
  });
  steps.push_back([] {
    const int w = Detector2D.win_mode2d;
    EXPECT_EQ(drv::busy_steps_left(), 0);
    // Read out on the detector frame, before the grid was taken.
    EXPECT_EQ(drv::status_text(3, w), " X= 16.5000");
    EXPECT_FALSE(Detector2D.grid_building);
    EXPECT_TRUE(Detector2D.grid.built);
    EXPECT_EQ(Detector2D.n_frames, Detector2D.grid.n_l);
    EXPECT_EQ(drv::status_text(1, w), "");
    EXPECT_EQ(drv::field_state(dialog_detector_panel, combo_view_kind), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(dialog_detector_panel, combo_instrument), gk::FieldEnabled);
    EXPECT_EQ(drv::menu_state(40189, gk::ItemEnabled), 1);
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, ClosingTheWindowWhileTheGridIsBuiltLeavesTheMode) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] {
    drv::busy_step([] { drv::request_close(Detector2D.win_mode2d); });
    drv::choose_entry(dialog_detector_panel, combo_view_kind, 2);
  });
  for (auto& step : steps) drv::user_step(std::move(step));
  Root_Command(40169);
  EXPECT_EQ(Detector2D.win_mode2d, -1);
  EXPECT_FALSE(Detector2D.grid.built);
  EXPECT_FALSE(Detector2D.grid_building);
  EXPECT_EQ(box_messages("Information Message"), (std::vector<std::string>{" Leaving 2D mode"}));
  EXPECT_EQ(Plot_State.PlotMode, "none");
}

// The build on its thread gives the grid the direct build gives; a build
// asked to stop gives none.
TEST(DetectorGridBuild, TheWorkersGridIsTheDirectOneAndAStoppedBuildGivesNone) {
  namespace nd = tlvr::numor_data;
  nd::Store_Instrument_UB(1.2f, nd::Default_UB);
  tlvr::diffractometer_geometry::Detector_Geometry_Setup(488.0f, 2.0f, 2.0f, 8, 8, 2);
  nd::Crystal_Scan_Type s;
  s.scan_type = "omega";
  s.angles = {0.0f, 10.0f, 20.0f, 40.0f, 0.0f};
  s.n_frames = 6;
  s.n_pixels = 64;
  s.frame_values.allocate(7, 6, 0.0f);
  for (int f = 1; f <= 6; ++f) s.frame_values(4, f) = 19.0f + 0.5f * static_cast<float>(f);
  s.counts.allocate(64, 6, 0.0f);
  for (std::size_t i = 0; i < s.counts.data.size(); ++i) s.counts.data[i] = static_cast<float>(i % 13);
  det::Reciprocal_Grid direct;
  std::ostringstream lines;
  ASSERT_TRUE(det::Build_Reciprocal_Grid(s, direct, lines));
  {
    Grid_Build build(s);
    EXPECT_TRUE(build.wait_for(60000));
    det::Reciprocal_Grid grid;
    ASSERT_TRUE(build.take(grid));
    EXPECT_EQ(grid.cells, direct.cells);
    EXPECT_EQ(grid.h_axis, direct.h_axis);
    EXPECT_EQ(build.report(), lines.str());
    EXPECT_EQ(build.frames_done(), 6);
  }
  det::Grid_Build_Progress stop;
  stop.cancel = true;
  det::Reciprocal_Grid stopped;
  std::ostringstream ignored;
  EXPECT_FALSE(det::Build_Reciprocal_Grid(s, stopped, ignored, &stop));
  EXPECT_FALSE(stopped.built);
}

}  // namespace
