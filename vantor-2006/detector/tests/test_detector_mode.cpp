// The detector mode's window: entering from the File menu (the window and
// its panel, the year list, the disabled controls, the title screen),
// leaving (the box, plot mode "none", the kept frame and units), entering
// again, and the instrument choice with its pixel grid and data directory.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "detector_mode.h"
#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "detector_fixtures.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace nd = tlvr::numor_data;

int this_year() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

TEST_F(DetectorMode, EnteringShowsThePanelAndTheTitleScreenLeavingGoesBack) {
  Plot_State.plot_frame = {0.1f, 0.2f, 0.8f, 0.9f};
  const std::array<float, 4> units = Plot_State.graphics_units;
  std::vector<std::string> first_texts;
  in_mode({[&] {
    const int w = Detector2D.win_mode2d;
    ASSERT_GT(w, 0);
    EXPECT_EQ(drv::window_title(w), "Graphics in 2D");
    EXPECT_EQ(drv::client_dialog(w), dialog_detector_panel);
    EXPECT_EQ(drv::field_text(dialog_detector_panel, combo_year), "----");
    ASSERT_GE(Detector2D.year_list.size(), 2u);
    EXPECT_EQ(Detector2D.year_list[1], "1973");
    EXPECT_EQ(Detector2D.year_list.back(), std::to_string(this_year()));
    for (int f : {1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654,
                  2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024, 1586, 1587, 1588, 1641, 1589, 1596,
                  1591, 1590})
      EXPECT_EQ(drv::field_state(dialog_detector_panel, f), gk::FieldDisabled) << f;
    EXPECT_EQ(drv::field_state(dialog_detector_panel, combo_instrument), gk::FieldEnabled);
    first_texts = texts_in(w, gk::IRGB(0, 0, 255));
  }});
  ASSERT_EQ(first_texts.size(), 3u);
  EXPECT_EQ(first_texts[0], "Vantor-2006");
  EXPECT_EQ(first_texts[1], "2D/3D Image Visualisation of 2D-detectors");
  EXPECT_EQ(first_texts[2], "Version: 0.50  June 2013");
  EXPECT_EQ(box_messages("Information Message"), (std::vector<std::string>{" Leaving 2D mode"}));
  EXPECT_EQ(Plot_State.PlotMode, "none");
  EXPECT_EQ(Plot_State.plot_frame, (std::array<float, 4>{0.1f, 0.2f, 0.8f, 0.9f}));
  EXPECT_EQ(Plot_State.graphics_units, units);
  EXPECT_EQ(Detector2D.win_mode2d, -1);

  // Again, with numors still loaded: the title screen, and a resize of the
  // pane draws it again.
  Detector2D.numors_loaded = true;
  Detector2D.plot_current = true;
  in_mode({[&] {
    EXPECT_FALSE(Detector2D.plot_current);
    EXPECT_EQ(texts_in(Detector2D.win_mode2d, gk::IRGB(0, 0, 255)).size(), 3u);
  }});
}

// The window of the mode, its panel beside its drawing pane, shows whole on a
// screen of 1280 x 1024 pixels, with a drawing pane of 500 pixels or more.
TEST_F(DetectorMode, TheWindowFitsTheScreenWithItsDrawingPane) {
  in_mode({[] {
    const int w = Detector2D.win_mode2d;
    EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
    const std::array<int, 4> frame = drv::window_frame(w);
    EXPECT_LE(frame[2], 1280);
    EXPECT_LE(frame[3], 1024);
    const int panel = drv::divider_position(w);
    EXPECT_GT(panel, 0);
    EXPECT_GE(frame[2] - panel, 500) << "window " << frame[2] << " x " << frame[3] << ", panel " << panel;
  }});
}

TEST_F(DetectorMode, EveryButtonOfThePanelShowsItsText) {
  std::vector<int> buttons;
  for (const auto& d : gk::program_resources().dialogs)
    if (d.id == dialog_detector_panel)
      for (const auto& c : d.controls)
        if (c.kind == gk::FieldButton) buttons.push_back(c.id);
  ASSERT_EQ(buttons.size(), 17u);
  std::vector<std::string> faults;
  in_mode({[&] {
    for (const int b : buttons) {
      const std::string text = drv::field_text(dialog_detector_panel, b);
      EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << "button " << b << " has no text";
    }
    faults = drv::layout_faults(dialog_detector_panel);
  }});
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(DetectorMode, InstrumentChoiceSizesThePixelGridAndScansItsDirectory) {
  // The archive root with the numor folder of KS8: numbered files and one
  // other name.
  const fs::path archive = root / "archive";
  fs::create_directories(archive / "data" / "KS8");
  for (const char* name : {"001500", "001502", "001501", "notes"})
    write_lines(archive / "data" / "KS8" / name, {"x"});
  use_archive(archive);
  in_mode({[&] {
             // A change whose two field numbers differ does nothing.
             gk::Win_Message m;
             m.value1 = combo_instrument;
             m.value2 = check_load_instrument;
             Detector_Panel_Changed(m);
             EXPECT_EQ(Detector2D.Instrument_2D, "");
             drv::choose_entry(dialog_detector_panel, combo_instrument, 4);  // "KS8new"
           },
           [&] {
             EXPECT_EQ(Detector2D.Instrument_2D, "KS8");
             // The folder under the archive root the user's NRXDATA names.
             EXPECT_TRUE(nd::Instrm_Directory.starts_with((archive / "data" / "KS8").string())) << nd::Instrm_Directory;
             EXPECT_EQ(Detector2D.npix_x, 128);
             EXPECT_EQ(Detector2D.npix_y, 128);
             EXPECT_TRUE(Detector2D.hkl_available);
             EXPECT_EQ(Detector2D.image.nx, 128);
             EXPECT_EQ(Detector2D.image.zone, (std::array<float, 4>{1, 128, 1, 128}));
             EXPECT_EQ(drv::field_state(dialog_detector_panel, field_search_numor), gk::FieldEnabled);
             EXPECT_EQ(drv::field_text(dialog_detector_panel, field_data_directory), nd::Instrm_Directory);
             EXPECT_EQ(drv::field_text(dialog_detector_panel, field_numor_initial), "1500");
             EXPECT_EQ(drv::field_text(dialog_detector_panel, field_numor_final), "1502");
             EXPECT_EQ(drv::field_state(dialog_detector_panel, button_read), gk::FieldEnabled);
             EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_from), "1500");
             // The range of the numors present; "notes" has no number.
             EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_to), "1502");
             drv::choose_entry(dialog_detector_panel, combo_instrument, 7);  // "Tundra"
           },
           [&] {
             EXPECT_EQ(Detector2D.Instrument_2D, "Tundra");
             EXPECT_EQ(Detector2D.npix_frame, 0);
             EXPECT_FALSE(Detector2D.image.has_cells());
             EXPECT_FALSE(Detector2D.hkl_available);
             drv::choose_entry(dialog_detector_panel, combo_instrument, 6);  // "KP1": no folder
           },
           [&] {
             EXPECT_EQ(Detector2D.Instrument_2D, "KP1");
             EXPECT_EQ(Detector2D.npix_x, 640);
             const auto errors = box_messages("Error Message");
             ASSERT_EQ(errors.size(), 1u);
             EXPECT_NE(errors[0].find("doesn't exist"), std::string::npos) << errors[0];
             EXPECT_TRUE(errors[0].ends_with(" An instrument file should be given!")) << errors[0];
             EXPECT_FALSE(nd::err_numor);
           }});
}

}  // namespace

namespace {

TEST_F(DetectorMode, ReadingARangeShowsTheFrameOfTheLargestCount) {
  const fs::path folder = root / "archive" / "data" / "KS8";
  fs::create_directories(folder);
  for (int n : {1500, 1501, 1502}) write_lines(folder / ("00" + std::to_string(n)), ks8_numor(n));
  use_archive(root / "archive");
  std::vector<std::string> texts;
  in_mode({[&] { drv::choose_entry(dialog_detector_panel, combo_instrument, 3); },  // "KS8"
           [&] {
             EXPECT_EQ(drv::field_text(dialog_detector_panel, spin_read_to), "1502");
             drv::type_into(dialog_detector_panel, spin_read_to, "1502");
           },
           [&] { drv::push_button(dialog_detector_panel, button_read); },
           [&] {
             EXPECT_TRUE(Detector2D.numors_loaded);
             EXPECT_EQ(Detector2D.n_numors, 3);
             EXPECT_EQ(Detector2D.numor_index, 1);
             EXPECT_EQ(Detector2D.numor_current, 1500);
             EXPECT_EQ(Detector2D.frame_current, 3);
             EXPECT_EQ(drv::field_text(dialog_detector_panel, field_display_frame), "3");
             EXPECT_EQ(drv::field_text(dialog_detector_panel, field_n_frames), "3");
             EXPECT_EQ(drv::field_state(dialog_detector_panel, 2018), gk::FieldDisabled);  // ">" at the last
             EXPECT_EQ(drv::field_state(dialog_detector_panel, 2016), gk::FieldEnabled);
             EXPECT_EQ(drv::field_state(dialog_detector_panel, 1587), gk::FieldEnabled);
             EXPECT_EQ(drv::field_text(dialog_detector_panel, 1590), "omega");
             EXPECT_TRUE(Detector2D.plot_current);
             // The detector toolbar of the image pane: every button says what it does.
             int buttons = 0;
             for (const auto& b : drv::toolbar_buttons(Detector2D.win_mode2d, gk::ToolbarDrawingPane)) {
               if (b.command == 0) continue;  // a separator
               ++buttons;
               EXPECT_FALSE(b.text.empty()) << b.command;
               EXPECT_FALSE(b.tip.empty()) << b.command;
             }
             EXPECT_EQ(buttons, 9);
             // The frame's pixels: cell c of frame 3 at row 1, column c; the
             // pixels the numor lacks count 0.
             EXPECT_EQ(Detector2D.image.at(2, 1), 302.0f);
             EXPECT_EQ(Detector2D.image.at(1, 2), 0.0f);
             // The picture is drawn into the plot bitmap and copied into the pane.
             for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
               if (item.shape == 7) texts.push_back(item.text);
             drv::push_button(dialog_detector_panel, 2018);  // ">" at the last frame
           },
           [&] {
             EXPECT_EQ(Detector2D.frame_current, 3);
             drv::push_button(dialog_detector_panel, 2022);  // "<<"
           },
           [&] {
             EXPECT_EQ(Detector2D.frame_current, 1);
             EXPECT_EQ(Detector2D.image.at(2, 1), 102.0f);
             drv::push_button(dialog_detector_panel, 2016);  // "<" at frame 1
           },
           [&] {
             EXPECT_EQ(Detector2D.frame_current, 1);
             drv::push_button(dialog_detector_panel, 2024);  // "^"
           },
           [&] { EXPECT_EQ(Detector2D.frame_current, 3); }});
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2D contour plot, Numor:    1500  Frame:   3"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "X-Horizontal PIXEL"), texts.end());
}

}  // namespace

namespace {

TEST_F(DetectorNumors, ReciprocalViewsProjectionAndScales) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] { drv::choose_entry(dialog_detector_panel, combo_view_kind, 2); });
  steps.push_back([] {
    ASSERT_TRUE(Detector2D.reciprocal_view);
    ASSERT_TRUE(Detector2D.grid.built);
    EXPECT_EQ(Detector2D.n_frames, Detector2D.grid.n_l);
    EXPECT_EQ(drv::field_text(dialog_detector_panel, field_n_frames), std::to_string(Detector2D.grid.n_l));
    EXPECT_EQ(Detector2D.frame_current, 1);
    EXPECT_TRUE(shows_text_starting("Reciprocal Space contour plot cut at qL:"));
    EXPECT_EQ(Detector2D.image.nx, Detector2D.grid.n_h);
    EXPECT_EQ(drv::field_state(dialog_detector_panel, 2019), gk::FieldDisabled);
    drv::click_check(dialog_detector_panel, 1650);  // "K-View"
    drv::push_button(dialog_detector_panel, button_accept_view);
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.view, detector::View_Axis::k);
    EXPECT_EQ(Detector2D.n_frames, Detector2D.grid.n_k);
    EXPECT_TRUE(shows_text_starting("Reciprocal Space contour plot cut at qK:"));
    drv::push_button(dialog_detector_panel, button_projection);
  });
  steps.push_back([] {
    EXPECT_TRUE(Detector2D.projection_on);
    EXPECT_EQ(Detector2D.n_frames, 1);
    const std::vector<std::string> texts = bitmap_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reciprocal Space contour plot projection along K:"), texts.end());
    drv::select_menu(40185);  // logarithmic scale
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.intensity_scale, 1);
    EXPECT_EQ(drv::menu_state(40185, gk::ItemChecked), 1);
    EXPECT_EQ(drv::menu_state(40183, gk::ItemChecked), 0);
    drv::choose_entry(dialog_detector_panel, combo_view_kind, 1);  // back to the detector
  });
  steps.push_back([] {
    EXPECT_FALSE(Detector2D.reciprocal_view);
    EXPECT_EQ(Detector2D.image.nx, 32);
    EXPECT_TRUE(shows_text_starting("2D contour plot, Numor:    1500"));
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, NumorStepsAndTheirBoundedSearch) {
  numors({1500, 1501, 1520});
  auto steps = read_range(1500, 1520);
  steps.push_back([] {
    EXPECT_EQ(Detector2D.n_numors, 3);
    drv::push_button(dialog_detector_panel, 2019);  // next
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.numor_current, 1501);
    drv::push_button(dialog_detector_panel, 2019);  // next: 1502..1512 are not loaded
  });
  steps.push_back([] {
    EXPECT_EQ(box_messages("Error Message"),
              (std::vector<std::string>{
                  "Searched Numor is not loaded in the list, change the range and re-start reading!"}));
    EXPECT_EQ(Detector2D.numor_current, 1500);
    EXPECT_EQ(Detector2D.numor_index, 1);
    drv::push_button(dialog_detector_panel, 2021);  // last
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.numor_current, 1520);
    EXPECT_EQ(drv::field_state(dialog_detector_panel, 2019), gk::FieldDisabled);
    EXPECT_EQ(drv::field_text(dialog_detector_panel, 1585), "1520");
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, TypedUbMatrix) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] {
    drv::answer("Reading UB-Matrix", [](const drv::Prompt_Info&) {
      std::string shown;
      gk::WDialogGetString(1655, shown);
      EXPECT_EQ(shown.find('\n') != std::string::npos, true) << "the numor's UB on three lines";
      gk::WDialogPutString(1655, "0.1 0 0\n0 0.2 0\n0 0 0.3");
      return drv::Prompt_Reply(gk::IdOk);
    });
    drv::push_button(dialog_detector_panel, button_read_ub);
  });
  steps.push_back([] {
    EXPECT_TRUE(Detector2D.ub_read);
    EXPECT_EQ(Detector2D.UB_2D[1][1], 0.2f);
    drv::answer("Reading UB-Matrix", [](const drv::Prompt_Info&) {
      gk::WDialogPutString(1655, "0.1 0 0 0 0.2 0 0 0 0.3");
      return drv::Prompt_Reply(gk::IdOk);
    });
    drv::push_button(dialog_detector_panel, button_read_ub);
  });
  steps.push_back([] {
    EXPECT_EQ(box_messages("Information Message"), (std::vector<std::string>{" Error reading the UB-Matrix"}));
  });
  in_mode(steps);
}

}  // namespace

namespace {

TEST_F(DetectorNumors, ToolbarViewsToolsAndCheckMarks) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  steps.push_back([] {
    // After a Read the check marks are at their defaults.
    for (auto [command, on] : std::vector<std::pair<int, int>>{
             {40189, 1}, {40190, 0}, {40181, 0}, {40182, 0}, {40183, 1}, {40184, 0}, {40185, 0}, {40186, 1}, {40187, 0}})
      EXPECT_EQ(drv::menu_state(command, gk::ItemChecked), on) << command;
    drv::select_menu(40190);  // "Omega Scan"
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.view_kind, 1);
    EXPECT_EQ(Detector2D.frame_current, 1);
    for (int f : {2022, 2016, 2018, 2020, 2024, 1586})
      EXPECT_EQ(drv::field_state(dialog_detector_panel, f), gk::FieldDisabled) << f;
    // Three frames of total counts 50, 100, 150: x 1..3, y 45..165.
    EXPECT_FLOAT_EQ(Plot_State.LastXmin, 1.0f);
    EXPECT_FLOAT_EQ(Plot_State.LastXmax, 3.0f);
    EXPECT_FLOAT_EQ(Plot_State.LastYmin, 0.9f * 50);
    EXPECT_FLOAT_EQ(Plot_State.LastYmax, 1.1f * 150);
    drv::select_menu(40181);  // nothing in the omega view
    drv::select_menu(40182);
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.tool_mode, 0);
    EXPECT_EQ(drv::menu_state(40181, gk::ItemChecked), 0);
    EXPECT_EQ(drv::menu_state(40182, gk::ItemChecked), 0);
    drv::select_menu(40184);  // square root: the omega scan changes
  });
  steps.push_back([] {
    EXPECT_FLOAT_EQ(Plot_State.LastYmax, 1.1f * std::sqrt(150.0f));
    drv::select_menu(40189);  // "Contour Plot"
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.view_kind, 0);
    EXPECT_EQ(Detector2D.frame_current, 3);
    EXPECT_EQ(drv::field_state(dialog_detector_panel, 1586), gk::FieldEnabled);
    drv::select_menu(40181);  // the cross-section tool on
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.tool_mode, 1);
    EXPECT_EQ(Detector2D.select_shape, 1);
    EXPECT_EQ(drv::menu_state(40187, gk::ItemChecked), 1);
    drv::select_menu(40182);  // the surface tool instead
  });
  steps.push_back([] {
    EXPECT_EQ(Detector2D.tool_mode, 2);
    EXPECT_EQ(drv::menu_state(40181, gk::ItemChecked), 0);
    EXPECT_EQ(drv::menu_state(40186, gk::ItemChecked), 1);
    drv::select_menu(40182);
  });
  steps.push_back([] { EXPECT_EQ(Detector2D.tool_mode, 0); });
  in_mode(steps);
}

// A damaged numor of the range gives its message, naming its file (and the
// line of the damage where there is one), and the other numors of the range
// are read, those after it too: a numor whose first I block is a marker
// alone is not read as a numor of no frames, a numor cut short is refused
// at the line its sizes stand, and a frame count of -1 is refused at its
// field.
TEST_F(DetectorNumors, ADamagedNumorGivesItsMessageAndTheOthersAreRead) {
  std::vector<std::string> marker_alone = ks8_numor(1501);
  const auto first_i = std::find(marker_alone.begin(), marker_alone.end(), "IIIIIIIIII");
  ASSERT_NE(first_i, marker_alone.end());
  const int marker_line = static_cast<int>(first_i - marker_alone.begin()) + 1;
  const auto next_marker = std::find(first_i + 1, marker_alone.end(), "FFFFFFFFFF");
  marker_alone.erase(first_i + 1, next_marker);
  std::vector<std::string> cut = ks8_numor(1501);
  cut.resize(cut.size() * 2 / 3);
  std::vector<std::string> no_frames = ks8_numor(1501);
  const int frames_line = marker_line + 2;
  // Value 7 of I block 1: the number of frames, in columns 49-56.
  no_frames[static_cast<std::size_t>(frames_line - 1)].replace(48, 8, "      -1");
  struct Case {
    std::vector<std::string> lines;
    std::string said;  // a part of the message
  };
  const Case cases[] = {
      {{"RRRRRRRRRR", "    1501", "AAAAAAAAAA", "  garbage"}, ""},
      {marker_alone, "Block I-Type at line " + std::to_string(marker_line) + " has no header line"},
      {cut, "Block F-Type at line " + std::to_string(cut.size() - 1) + " is short"},  // its last marker
      {no_frames, "Block I-Type, line " + std::to_string(frames_line) + ", field 7: '-1' is not a number of frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Detector2D = Detector2D_State_Type{};
    fs::remove_all(root / "archive");
    numors({1500, 1502});
    const fs::path file = root / "archive" / "data" / "KS8" / "001501";
    write_lines(file, c.lines);
    const std::size_t before = box_messages("Information Message").size();
    auto steps = read_range(1500, 1502);
    steps.push_back([&] {
      const auto boxes = box_messages("Information Message");
      ASSERT_EQ(boxes.size(), before + 1);
      EXPECT_NE(boxes.back().find(c.said), std::string::npos) << boxes.back();
      // The file's path, or its name where the path is too long for the message.
      EXPECT_NE(boxes.back().find(file.filename().string()), std::string::npos) << boxes.back();
      ASSERT_EQ(Detector2D.n_numors, 2);
      EXPECT_EQ(Detector2D.Detector_Scans[0].numor, 1500);
      EXPECT_EQ(Detector2D.Detector_Scans[1].numor, 1502) << "the numor after the damaged one is read";
      EXPECT_TRUE(Detector2D.numors_loaded);
      EXPECT_FALSE(nd::err_numor);
      EXPECT_EQ(drv::field_state(dialog_detector_panel, 2019), gk::FieldEnabled) << "\">\" goes on";
      drv::push_button(dialog_detector_panel, 2021);  // ">|"
    });
    steps.push_back([] { EXPECT_EQ(Detector2D.numor_current, 1502); });
    in_mode(steps);
  }
}

}  // namespace

namespace {

// A numor whose header declares fewer frames than it holds (0 or 1 of its
// 3) is named with the line and the field of its count, as a damaged numor
// is, and not shown as a numor of fewer frames; a numor of the range that
// the data directory lacks is named in the same box; the numors around them
// are read whole.
TEST_F(DetectorNumors, FewerFramesDeclaredAndAMissingNumorAreNamed) {
  for (const int declared : {0, 1}) {
    SCOPED_TRACE(declared);
    Detector2D = Detector2D_State_Type{};
    fs::remove_all(root / "archive");
    numors({1500, 1503});
    std::vector<std::string> fewer = ks8_numor(1501);
    const auto first_i = std::find(fewer.begin(), fewer.end(), "IIIIIIIIII");
    ASSERT_NE(first_i, fewer.end());
    const int frames_line = static_cast<int>(first_i - fewer.begin()) + 3;
    // Value 7 of I block 1: the number of frames, in columns 49-56.
    fewer[static_cast<std::size_t>(frames_line - 1)].replace(48, 8, "       " + std::to_string(declared));
    const fs::path folder = root / "archive" / "data" / "KS8";
    write_lines(folder / "001501", fewer);
    const std::size_t before = box_messages("Information Message").size();
    auto steps = read_range(1500, 1503);
    steps.push_back([&] {
      const auto boxes = box_messages("Information Message");
      ASSERT_EQ(boxes.size(), before + 1);
      const std::string& said = boxes.back();
      EXPECT_NE(said.find("Block I-Type, line " + std::to_string(frames_line) + ", field 7: '" +
                          std::to_string(declared) + "' frames declared, but the numor holds 3"),
                std::string::npos)
          << said;
      EXPECT_NE(said.find("001501"), std::string::npos) << said;
      EXPECT_NE(said.find(" Numor 1502 is not in the data directory " + std::string(tlvr::text::trimmed(nd::Instrm_Directory))),
                std::string::npos)
          << said;
      ASSERT_EQ(Detector2D.n_numors, 2);
      EXPECT_EQ(Detector2D.Detector_Scans[0].numor, 1500);
      EXPECT_EQ(Detector2D.Detector_Scans[1].numor, 1503);
      for (const auto& scan : Detector2D.Detector_Scans) EXPECT_EQ(scan.n_frames, 3);
      EXPECT_EQ(drv::field_text(dialog_detector_panel, field_n_frames), "3");
    });
    in_mode(steps);
  }
}

// The numor buttons follow the numors loaded: a range of one numor greys
// all four (there is none to step to), and at the last of two ">" and ">|"
// are greyed while "|<" and "<" step back.
TEST_F(DetectorNumors, TheNumorButtonsFollowTheNumorsLoaded) {
  numors({1500, 1501});
  const auto states = [] {
    std::vector<int> out;
    for (const int b : {2023, 2017, 2019, 2021}) out.push_back(drv::field_state(dialog_detector_panel, b));
    return out;
  };
  constexpr int on = gk::FieldEnabled, off = gk::FieldDisabled;
  auto steps = read_range(1500, 1500);
  steps.push_back([&] {
    EXPECT_EQ(Detector2D.n_numors, 1);
    EXPECT_EQ(states(), (std::vector<int>{off, off, off, off})) << "a range of one numor";
  });
  for (auto& s : read_range(1500, 1501)) steps.push_back(s);
  steps.push_back([&] {
    EXPECT_EQ(states(), (std::vector<int>{off, off, on, on})) << "at the first of two";
    drv::push_button(dialog_detector_panel, 2021);  // ">|"
  });
  steps.push_back([&] {
    EXPECT_EQ(Detector2D.numor_current, 1501);
    EXPECT_EQ(states(), (std::vector<int>{on, on, off, off})) << "at the last of two";
    drv::push_button(dialog_detector_panel, 2017);  // "<"
  });
  steps.push_back([&] {
    EXPECT_EQ(Detector2D.numor_current, 1500);
    EXPECT_EQ(states(), (std::vector<int>{off, off, on, on}));
  });
  in_mode(steps);
}

TEST_F(DetectorNumors, PointerReadOutZoomBandAndWholeImage) {
  numors({1500});
  auto steps = read_range(1500, 1500);
  // A point at fractions (fx, fy) of the pane, in its graphics units.
  const auto at = [](float fx, float fy) {
    const auto& u = Plot_State.graphics_units;
    return std::array<float, 2>{u[0] + fx * u[2], u[1] + fy * u[3]};
  };
  steps.push_back([=] {
    const int w = Detector2D.win_mode2d;
    const auto p = at(0.5f, 0.5f);  // the frame's centre: pixel 16.5 of 1..32
    drv::mouse(gk::MouseMove, w, 0, p[0], p[1]);
  });
  steps.push_back([=] {
    const int w = Detector2D.win_mode2d;
    EXPECT_EQ(drv::status_text(3, w), " X= 16.5000");
    EXPECT_EQ(drv::status_text(4, w), " Y= 16.5000");
    EXPECT_EQ(drv::status_text(2, w), " Int= 0.00");
    EXPECT_TRUE(drv::status_text(1, w).starts_with(" Last (h,k,l)-real :")) << drv::status_text(1, w);
    const auto off = at(0.02f, 0.5f);
    drv::mouse(gk::MouseMove, w, 0, off[0], off[1]);
  });
  steps.push_back([=] {
    const int w = Detector2D.win_mode2d;
    for (int part = 1; part <= 4; ++part) EXPECT_EQ(drv::status_text(part, w), "") << part;
    // A band from pixel 8.75 to 24.25 in x, reaching past the image in y.
    const auto a = at(0.15f + 0.7f * 7.75f / 31.0f, 0.2f);
    drv::mouse(gk::MouseButDown, w, gk::LeftButton, a[0], a[1]);
  });
  steps.push_back([=] {
    // The release, once the press has asked for it.
    const auto b = at(0.15f + 0.7f * 23.25f / 31.0f, 0.85f);
    drv::mouse(gk::MouseButUp, Detector2D.win_mode2d, gk::LeftButton, b[0], b[1]);
  });
  steps.push_back([=] {
    EXPECT_NEAR(Plot_State.WinXmin, 8.75f, 1e-3f);
    EXPECT_NEAR(Plot_State.WinXmax, 24.25f, 1e-3f);
    EXPECT_NEAR(Plot_State.WinYmax, 32.0f, 1e-3f);
    EXPECT_NEAR(Plot_State.LastXmin, 8.75f, 1e-3f);
    // A band without width in x keeps the view however long it is in y.
    const int w = Detector2D.win_mode2d;
    const auto a = at(0.5f, 0.2f);
    drv::mouse(gk::MouseButDown, w, gk::LeftButton, a[0], a[1]);
  });
  steps.push_back([=] {
    const auto b = at(0.5f, 0.8f);
    drv::mouse(gk::MouseButUp, Detector2D.win_mode2d, gk::LeftButton, b[0], b[1]);
  });
  steps.push_back([=] {
    EXPECT_NEAR(Plot_State.LastXmin, 8.75f, 1e-3f);
    EXPECT_NEAR(Plot_State.LastXmax, 24.25f, 1e-3f);
    const int w = Detector2D.win_mode2d;
    const auto p = at(0.5f, 0.5f);
    drv::mouse(gk::MouseButDown, w, gk::RightButton, p[0], p[1]);
  });
  steps.push_back([] {
    EXPECT_EQ(Plot_State.LastXmin, 1.0f);
    EXPECT_EQ(Plot_State.LastXmax, 32.0f);
    drv::select_menu(40190);  // the omega view: the frame under the pointer
  });
  steps.push_back([=] {
    const int w = Detector2D.win_mode2d;
    const auto p = at(0.15f + 0.75f * 0.6f, 0.5f);  // x 1 + 0.6 * 2 = 2.2
    drv::mouse(gk::MouseMove, w, 0, p[0], p[1]);
  });
  steps.push_back([] {
    const int w = Detector2D.win_mode2d;
    EXPECT_EQ(drv::status_text(1, w), " Numor= 1500");
    EXPECT_EQ(drv::status_text(2, w), " Frame= 2");
    EXPECT_TRUE(drv::status_text(3, w).starts_with(" Int= ")) << drv::status_text(3, w);
  });
  in_mode(steps);
}

}  // namespace
