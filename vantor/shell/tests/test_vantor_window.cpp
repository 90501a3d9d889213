// The main window: its place and size, the menu bar of 11 menus and 306
// entries, the powder toolbar, the status bar layouts, the start screen and
// the start lines of the log.
#include <map>
#include <regex>
#include <sstream>
#include <set>

#include "start_up.h"
#include "vantor_kit.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// Built on Vantor_Test, so the tests call start_store() themselves once the folder, the
// environment and any settings file are in place. start_store() has to come before
// open_main_window(), which takes its place, size and entries from the settings.
class VantorWindow : public Vantor_Test {};

// The rows of a picture holding pixels of a colour, grouped into bands; the
// centre of each band as a fraction of the height.
std::vector<float> band_centres(const gk::Rgba_Image& image, int r, int g, int b) {
  std::vector<float> centres;
  // -1 means that no band is open; close_band returns to this state and does nothing when called
  // in it.
  int first = -1, last = -1;
  auto close_band = [&] {
    // Rows 170 to 190 in a picture 600 high give 0.5 * 360 / 600 = 0.3.
    if (first >= 0) centres.push_back(0.5f * static_cast<float>(first + last) / static_cast<float>(image.height));
    first = last = -1;
  };
  for (int y = 0; y < image.height; ++y) {
    bool any = false;
    // Stops at the first matching pixel of the row. The tolerance of 60 lets the softened edges of
    // letters count as the colour.
    for (int x = 0; x < image.width && !any; ++x) any = is_colour(pixel_at(image, x, y), r, g, b, 60);
    if (any) {
      if (first < 0) first = y;
      last = y;
    } else if (first >= 0 && y - last > 8) {
      // Reached at the ninth empty row after the last coloured one, so smaller gaps, such as that
      // under the dot of an i, do not split a line of text.
      close_band();
    }
  }
  // Closes a band that is still open when the rows run out.
  close_band();
  return centres;
}

}  // namespace

TEST_F(VantorWindow, AnEmptyStartOpensTheMainWindowWithItsStartStates) {
  Scratch_Directory dir("empty start");
  // Registered before start_store(), during which the message about the unset variables may come
  // up.
  drv::answer("Vantor message:", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.message,
              " The VANTOR and PRADEX environment variables are not set. Vantor works without them: it keeps its settings "
              "in vantor.set of the current folder (its defaults when there is none). To keep one set of settings "
              "wherever Vantor starts, and let it find the suite's programs, set PRADEX to the folder where the suite "
              "is installed (and VANTOR to Vantor's own folder when that is elsewhere), for example with the line "
              "\"export PRADEX=/path/to/the/suite\" in your shell's start-up file, then start Vantor again.");
    return drv::Prompt_Reply(1);
  });
  start_store();
  EXPECT_EQ(vp.MaxCourbes, 15);
  EXPECT_EQ(vp.MaxPoints, 200000) << "the patterns synchrotron instruments write";
  EXPECT_EQ(vp.MaxRefl, 6000);
  const int core = rw::kit_window(open_main_window());
  EXPECT_EQ(drv::window_title(core).rfind("Vantor [", 0), 0u) << drv::window_title(core);
  const float sw = static_cast<float>(gk::WInfoScreen(gk::ScreenWidth));
  const float sh = static_cast<float>(gk::WInfoScreen(gk::ScreenHeight));
  // The expected frame is computed with the same float products and the same cutting to int as the
  // fractions need: a screen 1280 wide gives 128 for x and 1024 for the width.
  EXPECT_EQ(drv::window_frame(core),
            (std::array<int, 4>{static_cast<int>(0.1f * sw), static_cast<int>(0.1f * sh), static_cast<int>(0.8f * sw),
                                static_cast<int>(0.8f * sh)}));
  // The menu tree.
  EXPECT_EQ(drv::menu_titles(core).size(), 11u);
  std::size_t entries = 0;
  std::set<int> identifiers;
  for (auto* array : all_menu_arrays()) {
    entries += array->size();
    // Entries with identifier 0 count towards the total but are kept out of the set, where they
    // would all fall together.
    for (const rw::Menu_Item& e : *array)
      if (e.id != 0) identifiers.insert(e.id);
  }
  EXPECT_EQ(all_menu_arrays().size(), 35u);
  EXPECT_EQ(entries, 306u);
  // Some of these, such as 214, 215 and 918, do exist as toolbar buttons below; what is checked
  // here is that no menu entry carries them.
  for (int id : {104, 118, 124, 131, 206, 410, 1131, 214, 215, 918, 2001})
    EXPECT_EQ(identifiers.count(id), 0u) << id << " is carried by no entry";
  for (int id : {101, 134, 201, 220, 302, 316, 401, 419, 501, 512, 601, 627, 701, 709, 800, 820, 901, 949, 1001,
                 1009, 1101, 1139, 16385})
    EXPECT_EQ(identifiers.count(id), 1u) << id;
  for (int id : {113, 114, 116, 117, 130, 132, 133, 134})
    EXPECT_EQ(drv::menu_state(id, gk::ItemEnabled), 0) << id << " starts greyed";
  for (int id : {110, 127, 128, 129, 101, 115})
    EXPECT_EQ(drv::menu_state(id, gk::ItemEnabled), 1) << id << " starts enabled";
  EXPECT_EQ(drv::menu_state(1125, gk::ItemChecked), 0) << "Help Files starts unchecked";
  // Nothing is checked at this start, so no entry shows a check box; the
  // toggle "Help Files (ON/OFF)" gets its box when it is first checked and
  // keeps it, empty, when it is unchecked again; a plain command gets none.
  for (int id : identifiers) EXPECT_FALSE(drv::menu_shows_check_box(id)) << id;
  for (int checked : {1, 0, 1}) {
    ASSERT_TRUE(run_command(1125));
    EXPECT_EQ(drv::menu_state(1125, gk::ItemChecked), checked);
    EXPECT_TRUE(drv::menu_shows_check_box(1125));
  }
  EXPECT_FALSE(drv::menu_shows_check_box(101)) << "Open pattern file";
  EXPECT_EQ(drv::menu_text(501), kit_text("&Enter wavelength (\xC5)")) << "Latin-1 texts reach the kit as UTF-8";
  // The powder toolbar.
  const std::set<int> shown = {101, 129, 130, 201, 202, 214, 215, 904, 927, 928, 929, 917,  2017,
                               2020, 2021, 2022, 948, 918, 919, 920, 921, 922, 923, 901, 902, 127, 16385};
  const std::set<int> hidden = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013,
                                2014, 2015, 2016, 2018, 2019, 612,  2023, 2024, 2025};
  drv::resize_window(core, 2000, 600);  // room for every button
  std::map<int, int> left;
  int previous_left = -1;
  for (const drv::Button_State& b : drv::toolbar_buttons(core, gk::ToolbarMain)) {
    // Command 0 marks the places in the table that are not buttons. They are still part of the 59
    // counted further down.
    if (b.command == 0) continue;
    EXPECT_EQ(b.shown, shown.count(b.command) == 1) << b.command;
    // With the line above this forces every button into exactly one of the two sets: a new button
    // listed in neither fails here even when it is hidden.
    EXPECT_EQ(hidden.count(b.command) == 1, !b.shown) << b.command;
    if (!b.shown) continue;
    left[b.command] = drv::toolbar_button_left(core, gk::ToolbarMain, b.command);
    // The positions must grow along the table, so the order on the screen is the order of the
    // table.
    EXPECT_GT(left[b.command], previous_left) << b.command;
    previous_left = left[b.command];
  }
  // The hidden buttons take no room: between two shown buttons stand only
  // the separators of the table (thirteen hidden buttons and two separators
  // between 215 and 904, nine and five between 923 and 901).
  const int button = left[202] - left[201];
  EXPECT_LT(left[904] - left[215], 3 * button);
  EXPECT_LT(left[901] - left[923], 5 * button);
  EXPECT_EQ(drv::toolbar_buttons(core, gk::ToolbarMain).size(), 59u);
  // The status bar.
  const Menu_Module& m = menu_module();
  // The six widths compared below add up to 1.0, the full width of the bar.
  EXPECT_EQ(m.nb_status_in_status_bar, 6);
  const std::vector<float> widths = {0.1f, 0.1f, 0.1f, 0.1f, 0.3f, 0.3f};
  const std::vector<int> kinds = {rw::STATUS_DATE, rw::STATUS_TIME, rw::STATUS_NUM, rw::STATUS_CAPS, rw::STATUS_TEXT,
                                  rw::STATUS_TEXT};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(m.status_bar[k].width, widths[k]);
    EXPECT_EQ(m.status_bar[k].kind, kinds[k]);
  }
  EXPECT_TRUE(std::regex_match(drv::status_text(1, core), std::regex("[01][0-9]-[0-3][0-9]-[0-9]{4}")))
      << drv::status_text(1, core);
  EXPECT_EQ(drv::status_text(5, core), "");
  // Changes the module's table and its count, which m sees because it is a reference. The window
  // itself shows the new layout after the set_status_bar() call that follows.
  new_status();
  // Passes just the fields in use; the count has dropped from six to three, and entries beyond it
  // must not reach the window.
  rw::set_status_bar(m.fenetre_principale, std::span(m.status_bar).first(m.nb_status_in_status_bar));
  EXPECT_EQ(m.nb_status_in_status_bar, 3);
  EXPECT_EQ(drv::status_text(1, core), "Mouse: Left : select point / Right: Valid & exit");
  EXPECT_FLOAT_EQ(m.status_bar[0].width, 0.5f);
  EXPECT_FLOAT_EQ(m.status_bar[1].width, 0.25f);
  // Empties the module's texts, so the bar has to be set once more before the window shows it.
  clear_status();
  rw::set_status_bar(m.fenetre_principale, std::span(m.status_bar).first(m.nb_status_in_status_bar));
  EXPECT_EQ(drv::status_text(1, core), "");
}

TEST_F(VantorWindow, TheStartScreenLinesStayCentredAtTheirHeights) {
  Scratch_Directory dir("start screen");
  setenv("VANTOR", dir.path.string().c_str(), 1);
  start_store();
  const int core = rw::kit_window(open_main_window());
  // One size is wider than high and the other higher than wide, so lines placed at fixed pixels
  // could not pass both.
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{640, 700}}) {
    drv::resize_window(core, width, height);
    // Lets the window redraw at its new size before the picture is taken.
    rw::update_window(menu_module().fenetre_principale);
    gk::Rgba_Image image;
    std::string error;
    const std::string png = dir.file("start.png");
    ASSERT_TRUE(drv::render_canvas_png(core, png));
    ASSERT_TRUE(drv::read_png(png, image, error)) << error;
    EXPECT_TRUE(is_colour(pixel_at(image, 5, 5), 166, 202, 240, 2)) << "the screen colour of the settings";
    const std::vector<float> bands = band_centres(image, 0, 0, 255);
    // Must stop the test on failure, since the three bands are indexed next.
    ASSERT_EQ(bands.size(), 3u) << width << " x " << height;
    // The tolerance is 24 rows at a height of 600, well under the 120 rows between two lines.
    EXPECT_NEAR(bands[0], 0.3f, 0.04f);
    EXPECT_NEAR(bands[1], 0.5f, 0.04f);
    EXPECT_NEAR(bands[2], 0.7f, 0.04f);
  }
}

// The main window opens whole on a screen of 1280 x 1024: its frame within
// the screen.
TEST_F(VantorWindow, TheMainWindowOpensWholeOnAScreenOf1280By1024) {
  Scratch_Directory dir("whole on the screen");
  setenv("VANTOR", dir.path.string().c_str(), 1);
  start_store();
  open_main_window();
  // Compared with an empty list instead of by size, so a failure prints the faults themselves.
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
  rw::destroy_window(menu_module().fenetre_principale);
}

TEST_F(VantorWindow, WindowPlaceAndSizeFollowTheSettings) {
  struct Case {
    const char* line;  // empty: no section
    float x, y, width, height;
  };
  // The first place fits exactly, 0.5 + 0.5 = 1. In the second 0.9 + 0.5 passes the right edge and
  // x goes back to 0.1; in the third 0.2 + 0.9 passes it and the sizes go back to 0.8. The last
  // has no section and takes the defaults.
  for (const Case& c : {Case{"0.5 0.5 0.5 0.5", 0.5f, 0.5f, 0.5f, 0.5f}, {"0.9 0.1 0.5 0.5", 0.1f, 0.1f, 0.5f, 0.5f},
                        {"0.2 0.2 0.9 0.9", 0.2f, 0.2f, 0.8f, 0.8f}, {"", 0.1f, 0.1f, 0.8f, 0.8f}}) {
    SCOPED_TRACE(c.line);
    Scratch_Directory dir("geometry");
    setenv("VANTOR", dir.path.string().c_str(), 1);
    write_file(dir.file("vantor.set"),
               *c.line ? std::string("[MAIN WINDOW POSITION AND SIZE]\n    ") + c.line + "\n" : "[OPTIONS]\n");
    // vp still holds the previous case's window, which would hide a missing default in the case
    // without a section.
    vp = Vantor_Params{};
    start_store();
    const int core = rw::kit_window(open_main_window());
    const float sw = static_cast<float>(gk::WInfoScreen(gk::ScreenWidth));
    const float sh = static_cast<float>(gk::WInfoScreen(gk::ScreenHeight));
    EXPECT_EQ(drv::window_frame(core),
              (std::array<int, 4>{static_cast<int>(c.x * sw), static_cast<int>(c.y * sh), static_cast<int>(c.width * sw),
                                  static_cast<int>(c.height * sh)}));
    // Closes this case's window before the next one opens its own.
    rw::destroy_window(menu_module().fenetre_principale);
  }
}

TEST_F(VantorWindow, TheLogStartsWithTheBoxAndTheDate) {
  Scratch_Directory dir("log start");
  setenv("VANTOR", dir.path.string().c_str(), 1);
  // The log option has to be in the file before start_store() reads it.
  write_file(dir.file("vantor.set"), "[OPTIONS]\nwrite_log_file = Y\n");
  start_store();
  open_main_window();
  // The lines handed to the log, as the file keeps them (one blank ahead).
  std::vector<std::string> lines;
  {
    std::istringstream in(read_file(vp.log_file_name));
    // Drops the leading blank that the log file adds. An empty line would make substr throw, so a
    // line without its blank does not pass unnoticed.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(1));
  }
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " " + std::string(42, '*'));
  EXPECT_EQ(lines[4], " *  a graphic tool for powder diffraction *");
  EXPECT_EQ(lines[7], " " + std::string(42, '*'));
  // The box is even: one blank and 42 characters make 43 in all of its six lines.
  for (int k = 2; k <= 7; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 43u) << lines[k];
  EXPECT_EQ(lines[8], "");
  EXPECT_TRUE(std::regex_match(lines[9], std::regex(" Date: [0-3][0-9]/[01][0-9]/[0-9]{4}     Time: "
                                                    "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << lines[9];
  EXPECT_EQ(lines[10], "");
  // The stored date and time have other lengths than in the log line, where the date takes ten
  // characters and the time eight, so that line is composed and not copied.
  EXPECT_EQ(general_parameters.date.size(), 8u);
  EXPECT_EQ(general_parameters.time.size(), 10u);
}

TEST_F(VantorWindow, ComposedEntriesFollowTheSettingsTables) {
  Scratch_Directory dir("composed");
  setenv("VANTOR", dir.path.string().c_str(), 1);
  write_file(dir.file("vantor.set"), "[OPTIONS]\nhelp_file = Y\n\n[EDIT FILES]\n!  ext  type\n  *.abc  ! my kind\n");
  start_store();
  // These fields are set after start_store(), which would fill them from the file, and before
  // open_main_window(), which composes the entries from them. Number 2 is used so that number 1
  // stays unnamed.
  vp.user_progr_name(2) = "tool two";
  vp.user_progr_help(2) = "runs tool two";
  vp.web_site_name(1) = "crystals";
  vp.web_site_comment(1) = "crystal site";
  vp.Pradex = "wpx2k";
  vp.my_cmd_line_default_format_prf = 103;
  const int core = rw::kit_window(open_main_window());
  EXPECT_EQ(drv::menu_state(1125, gk::ItemChecked), 1);
  // The first extension of [EDIT FILES] goes to entry 910. The file gives just one, which leaves
  // 911 blank.
  EXPECT_EQ(drv::menu_text(910), "*.abc");
  EXPECT_EQ(menu_entry(910)->help, "Edit my kind");
  EXPECT_EQ(menu_entry(911)->text, "") << "a blank entry keeps its place and identifier";
  // Entry 931 shows the second user program, so the unnamed first one does not move it up.
  EXPECT_EQ(drv::menu_text(931), "tool two");
  EXPECT_EQ(menu_entry(931)->help, "runs tool two");
  EXPECT_EQ(menu_entry(1134)->help, "Link to the crystal site");
  EXPECT_EQ(menu_entry(917)->help, "Run wpx2k Rietveld program");
  // The menu help and the toolbar tip of the same command must both carry the program name from
  // the settings.
  EXPECT_EQ(toolbar_button(menu_module().powder_toolbar, 917)->tip, "Run wpx2k Rietveld program");
  EXPECT_EQ(toolbar_button(menu_module().powder_toolbar, 2017)->tip, "") << "no tip for a format but 101 or 102";
  EXPECT_FALSE(menu_entry(1132)->text.empty());
  // One program has a name here, yet the popup keeps all its places, so the identifiers stay tied
  // to the program numbers.
  std::vector<int> user = drv::popup_commands(930);
  EXPECT_EQ(user.size(), 12u) << "always twelve user programs";
  (void)core;
}
