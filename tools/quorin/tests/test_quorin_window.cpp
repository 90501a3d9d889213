// The program driven headless: start-up and settings, Open in the plane and
// 3-D views, the view commands, Close, the editor, About, Exit, the plane
// view's display list and picture, the 3-D picture, print and export.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "quorin_test_support.h"

namespace quorin_test {
namespace {

using Window_Test = Quorin_Test;

struct Rgb {
  int r, g, b;
};
Rgb pixel(const gk::Rgba_Image& image, int x, int y) {
  const std::size_t i = 4 * (static_cast<std::size_t>(y) * image.width + x);
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}
bool near_colour(const gk::Rgba_Image& image, int x, int y, Rgb want, int reach = 1, int tolerance = 60) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int u = x + dx, v = y + dy;
      if (u < 0 || v < 0 || u >= image.width || v >= image.height) continue;
      const Rgb p = pixel(image, u, v);
      if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
          std::abs(p.b - want.b) <= tolerance)
        return true;
    }
  return false;
}

std::vector<std::string> drawn_texts() {
  std::vector<std::string> out;
  for (const auto& item : drv::drawn_items(0))
    if (item.shape == 7) out.push_back(item.text);
  return out;
}
bool drawn_text(const std::string& text) {
  const auto texts = drawn_texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The program started and its loop run until the messages queued run out.
void start_program(const std::vector<std::string>& arguments) {
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS(arguments);
  q::MAIN_WINDOW();
}

const std::vector<std::string> cubic_f = {
    "TITLE cubic F", "CELL 4 4 4 90 90 90", "SPGR F m -3 m", "ATOM Na Na 0 0 0 0.5 0.0208333",
    "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333", "D_MIN 0.8"};

// Drawing units to fractions of the canvas (y from the top).
std::array<float, 2> to_canvas(float x, float y) {
  const auto& u = q::model.draw_units;
  return {(x - u[0]) / (u[2] - u[0]), 1.0f - (y - u[1]) / (u[3] - u[1])};
}

TEST_F(Window_Test, StartsInTheGivenDirectoryAndRemembersIt) {
  fs::create_directories(dir / "data");
  const fs::path data = fs::canonical(dir / "data");
  write_file(data / "x.qzf", cubic_f);
  fs::path seen;
  drv::user_step([&] { seen = fs::current_path(); });
  q::Quorin_Main({(data / "x.qzf").string()});
  EXPECT_EQ(seen, data);
  EXPECT_EQ(q::shell.input_code, "x");
  EXPECT_EQ(q::model.input_file, "x.qzf");  // the file is opened
  EXPECT_EQ(fs::current_path(), fs::canonical(dir));  // back where the settings were read
  const std::string set = read_text(dir / "home" / ".pxs" / "quor.set");
  EXPECT_EQ(set, "! Last Working Directory \n  LastDirectory = " + data.string() + "\n   \n");

  // The next start begins in the remembered directory.
  auto start_dir = [&](const std::vector<std::string>& arguments) {
    fs::current_path(dir);
    q::LOAD_SETTINGS_QUOR();
    q::LINE_ARGUMENTS(arguments);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    return here;
  };
  EXPECT_EQ(start_dir({}), data);

  // Two LastDirectory lines: the second wins; "lastdir=" is taken, comments skipped.
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  write_file(dir / "home" / ".pxs" / "quor.set",
             {"! comment", "", "  LASTDIRECTORY = " + (dir / "one").string(), "lastdir=" + (dir / "two").string()});
  EXPECT_EQ(start_dir({"noseparator.qzf"}), fs::canonical(dir / "two"));
  EXPECT_EQ(q::shell.input_code, "noseparator.qzf");
  // A remembered directory that does not exist is ignored silently.
  write_file(dir / "home" / ".pxs" / "quor.set", {"  LastDirectory = " + (dir / "gone").string()});
  EXPECT_EQ(start_dir({}), fs::canonical(dir));
  // A command-line directory overrides the remembered one.
  write_file(dir / "home" / ".pxs" / "quor.set", {"  LastDirectory = " + (dir / "one").string()});
  EXPECT_EQ(start_dir({(data / "y.qzf").string()}), data);
}

// The file named on the command line is opened as Open opens it (a name
// without extension with .qzf): its view is shown with its cell in the
// status bar; a file that is not there is said with its name and the start
// screen stays.
TEST_F(Window_Test, TheFileOfTheCommandLineIsOpened) {
  fs::create_directories(dir / "data");
  const fs::path data = fs::canonical(dir / "data");
  write_file(data / "nacl.qzf", cubic_f);
  struct Case {
    std::string argument;
    bool opened;
    std::string error;
  };
  const Case cases[] = {
      {(data / "nacl.qzf").string(), true, ""},
      {(data / "nacl").string(), true, ""},
      {(data / "missing.qzf").string(), false, "The file missing.qzf does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    fs::current_path(dir);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    q::model = q::Quorin_Input{};
    q::shell = q::Shell_State{};
    q::INIT_GLOBAL_PARAMETERS();
    bool view_2d = false, close_enabled = false;
    std::string cell_status;
    drv::user_step([&] {
      view_2d = q::model.view_2d;
      close_enabled = drv::menu_state(40010, gk::ItemEnabled) == 1;
      cell_status = drv::status_text(2);
    });
    q::Quorin_Main({c.argument});
    EXPECT_EQ(view_2d, c.opened);
    EXPECT_EQ(close_enabled, c.opened);
    if (c.opened) {
      EXPECT_EQ(cell_status.substr(0, 6), "4.0000") << cell_status;
      EXPECT_TRUE(error_messages().empty()) << error_messages().front();
    } else {
      ASSERT_EQ(error_messages().size(), 1u);
      EXPECT_NE(error_messages()[0].find(c.error), std::string::npos) << error_messages()[0];
    }
  }
}

TEST_F(Window_Test, StartScreenAndDisabledItems) {
  start_program({});
  drv::user_step([] {});
  q::GENERAL_PROC();
  EXPECT_EQ(drv::window_title(0), "Quorin Program");
  EXPECT_TRUE(drawn_text("Quorin"));
  EXPECT_TRUE(drawn_text("02.00  June - 2013"));
  for (int c : {40010, 40107, 40117, 40112, 40022}) EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 0) << c;
  EXPECT_EQ(drv::status_text(1), "Cell Parameters:");
  EXPECT_EQ(drv::status_text(3), "Space group:");
  EXPECT_EQ(drv::status_text(5), "HKL:");
  for (int part = 1; part <= 7; ++part)
    EXPECT_EQ(drv::status_style(part), part % 2 == 0 ? gk::StatusSunken : gk::StatusFlat) << part;
  EXPECT_TRUE(drv::toolbar_buttons(0, 2).empty());
  EXPECT_EQ(drv::toolbar_buttons(0, 1).front().command, 40007);

  // About shows its version and date.
  std::string version, date;
  drv::answer("About...", [&](const drv::Prompt_Info&) {
    gk::WDialogGetString(1180, version);
    gk::WDialogGetString(1181, date);
    return drv::Prompt_Reply{};
  });
  drv::select_menu(40005);
  q::EVENT_LOOP();
  EXPECT_EQ(version, "02.00");
  EXPECT_EQ(date, "June - 2013");
}

// The window opens whole on a screen of 1280 x 1024, as it shows the rock
// salt's reciprocal lattice after File > Open: its frame within the screen.
TEST_F(Window_Test, TheWindowOpensWholeOnAScreenOf1280By1024) {
  write_file(dir / "nacl.qzf", nacl_lines);
  open_session(dir / "nacl.qzf");
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
}

TEST_F(Window_Test, OpenInThePlaneViewAndTheViewCommands) {
  write_file("f.qzf", cubic_f);
  start_program({});
  drv::answer_file("Quorin Files", (dir / "f.qzf").string());
  drv::select_menu(q::menu_main == 30001 ? 40007 : 0);
  q::GENERAL_PROC();
  ASSERT_EQ(q::model.input_error, 0);
  const auto& chooser = drv::prompts();
  auto it = std::find_if(chooser.begin(), chooser.end(), [](const auto& p) { return p.title == "Quorin Files"; });
  ASSERT_NE(it, chooser.end());
  EXPECT_EQ(it->filter, "Quorin File|*.qzf|");
  EXPECT_EQ(drv::status_text(2), "4.0000      4.0000      4.0000   90.00   90.00   90.00");
  EXPECT_EQ(drv::status_text(4), "F m -3 m");
  EXPECT_EQ(drv::menu_state(40117, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40102, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40023, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40010, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40022, gk::ItemEnabled), 0) << "List Reflections stays greyed with a file open";
  EXPECT_EQ(drv::menu_state(40105, gk::ItemChecked), 1);
  EXPECT_EQ(drv::toolbar_buttons(0, 2).front().command, 40114);
  EXPECT_TRUE(q::model.view_2d);
  EXPECT_TRUE(drawn_text("L= 0"));

  // c* while c* is marked does nothing; the user's view twice returns to c*.
  const auto before = drv::drawn_items(0).size();
  drv::select_menu(40102);
  q::EVENT_LOOP();
  EXPECT_EQ(drv::drawn_items(0).size(), before);
  drv::answer("Zone Axis Direction", [](const drv::Prompt_Info&) {
    drv::type_into(105, 1034, "1 -1 0");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(40103);
  q::EVENT_LOOP();
  EXPECT_EQ(q::model.view_direction, 4);
  EXPECT_EQ(drv::menu_state(40103, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40104, gk::ItemEnabled), 0);
  EXPECT_TRUE(drawn_text("View [uvw]= 1  -1   0"));
  drv::select_menu(40103);
  q::EVENT_LOOP();
  EXPECT_EQ(q::model.view_direction, 3);
  EXPECT_EQ(drv::menu_state(40102, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40103, gk::ItemChecked), 0);

  // The a* view at layer -10 of a list that reaches it.
  q::model.layer_limits[0] = {-10, 5};
  drv::select_menu(40114);
  q::EVENT_LOOP();
  q::model.layer[0] = -9;
  drv::select_menu(40110);
  drv::select_menu(40110);  // at the lower limit: unchanged, redrawn all the same
  q::EVENT_LOOP();
  EXPECT_EQ(q::model.layer[0], -10);
  EXPECT_TRUE(drawn_text("H= -10"));

  // The settings dialogs are reached: each cancelled changes nothing.
  EXPECT_EQ(drv::menu_state(40023, gk::ItemEnabled), 0);
  for (const char* title : {"Resolution and Wavelength", "XYZ Limits", "Unit Cell Parameters", "Space Group"})
    drv::answer_button(title, 2);
  const auto cell_before = q::model.cells[0].Lengths;
  for (int c : {40019, 40020, 40021, 40025, 40027, 40024}) drv::select_menu(c);
  q::EVENT_LOOP();
  EXPECT_TRUE(drv::dialog_shown(115));  // the dynamic cell, modeless
  for (int d : {110, 111, 109, 116}) EXPECT_FALSE(drv::dialog_shown(d)) << d;
  EXPECT_EQ(q::model.cells[0].Lengths, cell_before);
  // "Determine Unit Cell" runs the search, which lists what it reached.
  EXPECT_NE(console.str().find(" => Number of spot + inter-spot vectors: "), std::string::npos);

  // Close: the start screen and the disabled items again.
  drv::select_menu(40010);
  q::EVENT_LOOP();
  EXPECT_TRUE(drawn_text("Quorin"));
  for (int c : {40010, 40107, 40117, 40112}) EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 0) << c;
  EXPECT_TRUE(drv::toolbar_buttons(0, 2).empty());
  EXPECT_EQ(drv::status_text(2), "");
  EXPECT_FALSE(q::model.view_2d);
}

TEST_F(Window_Test, PlaneViewDrawsTheReflectionsAndTheAbsences) {
  write_file("f.qzf", cubic_f);
  start_program({});
  drv::answer_file("Quorin Files", (dir / "f.qzf").string());
  drv::select_menu(40007);
  q::GENERAL_PROC();
  ASSERT_EQ(q::model.input_error, 0);
  drv::select_menu(40106);  // systematic absences on
  drv::select_menu(40109);  // the cell grid on
  q::EVENT_LOOP();
  const auto& m = q::model;
  // Dots exactly at the reflections with h and k even; circles at the absences.
  std::map<std::pair<int, int>, bool> dots, rings;
  const float ring = 0.5f * m.base_radius * 0.3f * m.view_scale;
  const int white = gk::IRGB(255, 255, 255), magenta = gk::IRGB(255, 0, 255);
  const auto items = drv::drawn_items(0);
  auto index_at = [&](const std::array<float, 2>& f, int& h, int& k) {
    for (int i = 0; i < m.plane_list.Num_Refs; ++i) {
      const auto c = to_canvas(m.plane_pos[i][0] * m.view_scale, m.plane_pos[i][1] * m.view_scale);
      if (std::fabs(c[0] - f[0]) < 1e-4 && std::fabs(c[1] - f[1]) < 1e-4) {
        h = m.plane_list.Ref[i].Hkl[0];
        k = m.plane_list.Ref[i].Hkl[1];
        return true;
      }
    }
    return false;
  };
  int grid_blue = 0, grid_red = 0;
  for (const auto& item : items) {
    if (item.shape == 5 && item.colour == white && item.filled) {
      int h = 0, k = 0;
      ASSERT_TRUE(index_at(item.points[0], h, k));
      dots[{h, k}] = true;
    }
    if (item.shape == 5 && item.colour == magenta && !item.filled) {
      int h = 0, k = 0;
      ASSERT_TRUE(index_at(item.points[0], h, k));
      rings[{h, k}] = true;
      const auto u = m.draw_units;
      const float radius_fraction = std::hypot(item.points[1][0] - item.points[0][0], 0.0f) * (u[2] - u[0]);
      EXPECT_NEAR(std::max(radius_fraction, std::fabs(item.points[1][1] - item.points[0][1]) * (u[3] - u[1])), ring,
                  0.02f * ring + 1e-3f);
    }
    if (item.shape == 1 && item.colour == gk::IRGB(0, 0, 255)) ++grid_blue;
    if (item.shape == 1 && item.colour == m.grid_colour) ++grid_red;
  }
  int expected_dots = 0, expected_rings = 0;
  for (int i = 0; i < m.plane_list.Num_Refs; ++i) {
    const int h = m.plane_list.Ref[i].Hkl[0], k = m.plane_list.Ref[i].Hkl[1];
    const bool allowed = h % 2 == 0 && k % 2 == 0;
    EXPECT_EQ(dots.count({h, k}) == 1, allowed) << h << " " << k;
    EXPECT_EQ(rings.count({h, k}) == 1, !allowed) << h << " " << k;
    expected_dots += allowed;
    expected_rings += !allowed;
  }
  EXPECT_EQ(static_cast<int>(dots.size()), expected_dots);
  EXPECT_EQ(static_cast<int>(rings.size()), expected_rings);
  // The grid: N = nint(1 / (d_min |a*|)) + 1 = 6 cells each way, two blue edges.
  EXPECT_EQ(grid_blue, 2);
  EXPECT_EQ(grid_blue + grid_red, 2 * 13 * 12);

  // The picture: a dot, an absence ring, a grid line and the caption.
  const std::string png = (dir / "plane.png").string();
  ASSERT_TRUE(drv::render_canvas_png(0, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  auto px = [&](float x, float y) {
    const auto f = to_canvas(x, y);
    return std::array<int, 2>{static_cast<int>(f[0] * image.width), static_cast<int>(f[1] * image.height)};
  };
  const float a = 0.25f * m.view_scale;  // |a*| in drawing units
  const auto dot = px(2 * a, 2 * a);
  EXPECT_TRUE(near_colour(image, dot[0], dot[1], {255, 255, 255}));
  const auto ringp = px(a + ring, a);
  EXPECT_TRUE(near_colour(image, ringp[0], ringp[1], {255, 0, 255}, 2));
  const auto grid = px(3.5f * a, 3 * a);  // on a red edge between (3,3) and (4,3)
  EXPECT_TRUE(near_colour(image, grid[0], grid[1], {255, 0, 0}, 2));
  const auto origin_edge = px(0.5f * a, 0.0f);
  EXPECT_TRUE(near_colour(image, origin_edge[0], origin_edge[1], {0, 0, 255}, 2));

  // Up: layer 1, the dots at h and k odd.
  drv::select_menu(40104);
  q::EVENT_LOOP();
  EXPECT_TRUE(drawn_text("L= 1"));
  for (const auto& item : drv::drawn_items(0)) {
    if (item.shape == 5 && item.colour == white && item.filled) {
      int h = 0, k = 0;
      ASSERT_TRUE(index_at(item.points[0], h, k));
      EXPECT_TRUE(h % 2 != 0 && k % 2 != 0) << h << " " << k;
    }
  }
  // Up at the upper limit changes nothing.
  q::model.layer[2] = q::model.layer_limits[2][1];
  drv::select_menu(40104);
  q::EVENT_LOOP();
  EXPECT_EQ(q::model.layer[2], q::model.layer_limits[2][1]);
}

TEST_F(Window_Test, IntensityClassesAndResolutionCircles) {
  EXPECT_EQ(q::intensity_class(5.0f, 5.0f, 5.0f, 18), 1);  // all equal: class 1
  EXPECT_EQ(q::intensity_class(0.0f, 0.0f, 18.0f, 18), 1);
  EXPECT_EQ(q::intensity_class(3.5f, 0.0f, 18.0f, 18), 4);   // half a step above 3: up
  EXPECT_EQ(q::intensity_class(3.49f, 0.0f, 18.0f, 18), 3);
  EXPECT_EQ(q::intensity_class(18.0f, 0.0f, 18.0f, 18), 18);
  EXPECT_EQ(q::intensity_class(20.0f, 0.0f, 20.0f, 20), 20);

  write_file("f.qzf", cubic_f);
  start_program({});
  drv::answer_file("Quorin Files", (dir / "f.qzf").string());
  drv::select_menu(40007);
  q::GENERAL_PROC();
  ASSERT_EQ(q::model.input_error, 0);
  // A circle at d = 1.5 passes through the reflection nearest in d: (2 0 0) at d = 2, (2 2 0) at 1.414.
  q::model.n_circles = 1;
  q::model.circle_d[0] = 1.5f;
  q::model.show_circles = true;
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  q::DRAW_PLOT();
  const int colour = q::model.circle_colour[0];
  bool found = false;
  for (const auto& item : drv::drawn_items(0)) {
    if (item.shape != 5 || item.colour != colour || item.filled) continue;
    const auto centre = to_canvas(0, 0);
    EXPECT_NEAR(item.points[0][0], centre[0], 1e-4);
    const auto u = q::model.draw_units;
    const float r = std::hypot((item.points[1][0] - item.points[0][0]) * (u[2] - u[0]),
                               (item.points[1][1] - item.points[0][1]) * (u[3] - u[1]));
    EXPECT_NEAR(r, std::sqrt(2.0f) * 0.5f * q::model.view_scale, 0.01f * q::model.view_scale);
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(Window_Test, OpenInThreeDimensionsAndTheEditor) {
  write_text("a.ang", "10 5 0\n20 10 0\n30 15 0\n");
  write_file("g.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "DIFGEOM 0", "ANGFIL a.ang", "WAVE 1.0"});
  start_program({});
  drv::answer_file("Quorin Files", (dir / "g.qzf").string());
  drv::select_menu(40007);
  q::GENERAL_PROC();
  ASSERT_EQ(q::model.input_error, 0);
  EXPECT_TRUE(q::model.view_3d);
  EXPECT_EQ(drv::menu_state(40112, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(40117, gk::ItemEnabled), 0);
  EXPECT_EQ(drv::menu_state(40118, gk::ItemChecked), 1);
  EXPECT_EQ(drv::toolbar_buttons(0, 2).front().command, 40105);
  EXPECT_EQ(q::model.n_points_3d, 3);
  EXPECT_NE(q::shell.view_bitmap, 0);

  // The editor on the input file; closing it leaves the program running.
  bool shown = false;
  std::string title, text;
  drv::select_menu(40115);
  drv::user_step([&] {
    shown = true;
    title = drv::window_title(1);
    text = drv::editor_text(1);
    drv::request_close(1);
  });
  drv::user_step([] { drv::select_menu(40010); });
  q::EVENT_LOOP();
  EXPECT_TRUE(shown);
  EXPECT_EQ(title, "Quorin ASCII Editor");
  EXPECT_NE(text.find("ANGFIL a.ang"), std::string::npos);
  EXPECT_FALSE(drv::window_open(1));
  EXPECT_EQ(drv::menu_state(40010, gk::ItemEnabled), 0);  // Close ran after the editor closed

  // Exit writes the settings.
  drv::select_menu(40113);
  q::EVENT_LOOP();
  q::SAVE_SETTINGS_QUOR();
  EXPECT_TRUE(fs::exists(dir / "home" / ".pxs" / "quor.set"));
}

TEST_F(Window_Test, ThreeDimensionalPictureNearCoversFar) {
  // Two reflections on one line of sight: the near one (larger z) covers the far one.
  write_text("r.hkl", "1 1 2 10.0 1.0\n1 1 -2 0.0 1.0\n");
  write_file("h.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "HKLFIL r.hkl", "D_MIN 0.5"});
  start_program({});
  drv::answer_file("Quorin Files", (dir / "h.qzf").string());
  drv::select_menu(40007);
  drv::select_menu(40112);
  q::GENERAL_PROC();
  ASSERT_TRUE(q::model.view_3d);
  ASSERT_EQ(q::model.n_points_3d, 2);
  const std::string png = (dir / "space.png").string();
  ASSERT_TRUE(drv::render_bitmap_png(q::shell.view_bitmap, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  const auto& p = q::model.points_3d[0];
  const auto f = to_canvas(p[0] * q::model.view_scale, p[1] * q::model.view_scale);
  const int x = static_cast<int>(f[0] * image.width), y = static_cast<int>(f[1] * image.height);
  // The near point has the top value (class 20), the far one the bottom (class 1).
  const int top = q::model.intensity_colours[19];
  EXPECT_TRUE(near_colour(image, x, y, {top & 255, (top >> 8) & 255, (top >> 16) & 255}, 0, 30));
  // Below d_min the point stays in the list but is not drawn.
  q::model.d_min = 2.0f;
  q::DRAW_PLOT_3D();
  ASSERT_TRUE(drv::render_bitmap_png(q::shell.view_bitmap, png));
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  EXPECT_FALSE(near_colour(image, x, y, {top & 255, (top >> 8) & 255, (top >> 16) & 255}, 0, 30));
  EXPECT_EQ(q::model.n_points_3d, 2);
}

// The cell search from the plane view works on the points the 3-D view
// shows, whether or not the 3-D view was ever opened: an orthorhombic cell's
// reflections give the same vectors and the cell 4, 5, 6 in either view,
// and the plane view keeps its list.
TEST_F(Window_Test, TheCellSearchFromThePlaneViewFindsThePointsOfTheThreeDView) {
  std::string hkl;
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l)
        if (h != 0 || k != 0 || l != 0)
          hkl += std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) + " 10.0 1.0\n";
  write_text("o.hkl", hkl);
  write_file("o.qzf", {"CELL 4 5 6 90 90 90", "SPGR P 1", "HKLFIL o.hkl", "D_MIN 1.0"});
  const auto vectors_said = [this] {
    const std::string out = console.str();
    const std::size_t at = out.rfind(" => Number of spot + inter-spot vectors:");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  };
  const auto cell_found = [] {
    const auto& c = q::model.cells[0];
    std::array<float, 3> l{c.Lengths[0], c.Lengths[1], c.Lengths[2]};
    std::sort(l.begin(), l.end());
    return l;
  };
  start_program({});
  drv::answer_file("Quorin Files", (dir / "o.qzf").string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
  ASSERT_TRUE(q::model.view_2d);
  const int plane_points = q::model.plane_list.Num_Refs;
  drv::select_menu(40027);
  q::EVENT_LOOP();
  const std::string from_plane = vectors_said();
  ASSERT_FALSE(from_plane.empty()) << console.str();
  EXPECT_EQ(from_plane.find("vectors:      0"), std::string::npos) << from_plane;
  const std::array<float, 3> plane_cell = cell_found();
  EXPECT_NEAR(plane_cell[0], 4.0f, 1e-3f);
  EXPECT_NEAR(plane_cell[1], 5.0f, 1e-3f);
  EXPECT_NEAR(plane_cell[2], 6.0f, 1e-3f);
  EXPECT_EQ(q::model.plane_list.Num_Refs, plane_points) << "the plane view keeps its list";
  drv::select_menu(40112);
  drv::select_menu(40027);
  q::EVENT_LOOP();
  ASSERT_TRUE(q::model.view_3d);
  EXPECT_EQ(vectors_said(), from_plane) << "the same vectors in the 3-D view";
  EXPECT_EQ(cell_found(), plane_cell);
}

// A left click picks the reflection within 5 units, with the layer's index;
// a click elsewhere leaves 0 0 0. Expose and resize redraw the view.
TEST_F(Window_Test, ClickPicksAReflectionAndExposeRedraws) {
  write_file("f.qzf", cubic_f);
  start_program({});
  drv::user_step([] {});
  q::GENERAL_PROC();
  EXPECT_TRUE(drawn_text("Quorin"));  // expose before a file: the start screen
  drv::answer_file("Quorin Files", (dir / "f.qzf").string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
  ASSERT_TRUE(q::model.view_2d);
  q::model.layer[2] = 0;
  const float a = 0.25f * q::model.view_scale;
  drv::mouse(gk::MouseButDown, 0, gk::LeftButton, 2 * a + 3.0f, -2 * a - 3.0f);
  q::EVENT_LOOP();
  EXPECT_EQ(q::shell.picked_hkl, (q::Vec3<int>{2, -2, 0}));
  drv::mouse(gk::MouseButDown, 0, gk::LeftButton, 2.5f * a, 0.5f * a);
  q::EVENT_LOOP();
  EXPECT_EQ(q::shell.picked_hkl, (q::Vec3<int>{0, 0, 0}));
  drv::resize_window(0, 600, 500);
  q::EVENT_LOOP();
  EXPECT_TRUE(drawn_text("L= 0"));
}

// With planes the box is +-1/d_min; cells 2 and 3 show lattice lines only,
// and only when they are plotted.
TEST_F(Window_Test, ThreeDimensionalViewOfPlanesAndCells) {
  write_text("p.eld", "reciprocal_bases\n0.3 0.4 80 0 P\n0.3 0.5 70 40 P\n");
  write_file("e.qzf", {"CELL 4 4 4 90 90 90", "SPGR P 1", "CELL 3 3 3 90 90 90", "CELL 5 6 7 90 90 90",
                       "ELDFIL p.eld", "D_MIN 0.5"});
  start_program({});
  drv::answer_file("Quorin Files", (dir / "e.qzf").string());
  drv::select_menu(40007);
  q::GENERAL_PROC();
  ASSERT_EQ(q::model.input_error, 0);
  ASSERT_TRUE(q::model.view_3d);
  EXPECT_EQ(drv::menu_state(40023, gk::ItemEnabled), 1);
  EXPECT_EQ(q::model.plot_limits, (std::array<float, 4>{-2.0f, 2.0f, -2.0f, 2.0f}));
  EXPECT_GT(q::model.n_points_3d, 10);

  auto colour_seen = [&](int rgb) {
    const std::string png = (dir / "cells.png").string();
    EXPECT_TRUE(drv::render_bitmap_png(q::shell.view_bitmap, png));
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(png, image, error)) << error;
    const Rgb want{rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255};
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb p = pixel(image, x, y);
        if (std::abs(p.r - want.r) < 8 && std::abs(p.g - want.g) < 8 && std::abs(p.b - want.b) < 8) return true;
      }
    return false;
  };
  q::model.show_observed = false;
  q::model.cell_plotted = {false, true, false};
  q::DRAW_PLOT_3D();
  EXPECT_TRUE(colour_seen(q::model.cell_axis_colours[1][0]));   // cell 2's lattice
  EXPECT_FALSE(colour_seen(q::model.cell_axis_colours[2][2]));  // cell 3 not plotted
  q::model.cell_plotted = {false, false, false};
  q::DRAW_PLOT_3D();
  EXPECT_FALSE(colour_seen(q::model.cell_axis_colours[1][0]));  // cell 2 shows no axes of its own
  EXPECT_TRUE(colour_seen(q::model.cell_axis_colours[0][1]));   // cell 1's axes (drawn first, under the lattices)
}

// Change d_min with no file open: the 3-D recomputation on an empty model
// builds nothing and does not fail.
TEST_F(Window_Test, RedoOfAnEmptyModelBuildsNothing) {
  start_program({});
  drv::user_step([] {});
  q::GENERAL_PROC();
  q::REDO_PLOT_3D();
  q::REDO_PLOT_2D();
  EXPECT_EQ(q::model.input_error, 0);
  EXPECT_EQ(q::model.plane_list.Num_Refs, 0);
  EXPECT_TRUE(error_messages().empty());
  drv::answer("Resolution and Wavelength", [](const drv::Prompt_Info&) {
    drv::type_into(110, 1040, "0.7");
    drv::type_into(110, 1041, "1.5");  // with no file the wavelength is 0: refused
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(40021);
  q::EVENT_LOOP();
  EXPECT_FLOAT_EQ(q::model.d_min, 0.7f);
}

int run_program(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Window_Test, PostScriptExportAgreesWithThePictureAndMetafilesAreRefused) {
  write_file("f.qzf", cubic_f);
  start_program({});
  drv::answer_file("Quorin Files", (dir / "f.qzf").string());
  drv::answer_file("Export Plot", (dir / "plane.ps").string());
  drv::answer_button("Export Plot", 1);
  // The user's commands one after another: the window has settled (its
  // toolbars and size) after Open before the export is chosen.
  drv::user_step([] { drv::select_menu(40007); });
  drv::user_step([] { drv::select_menu(40008); });
  drv::user_step([] { drv::select_menu(40009); });
  q::GENERAL_PROC();
  ASSERT_TRUE(fs::exists(dir / "plane.ps"));
  EXPECT_FALSE(fs::exists(dir / "f.emf"));
  const auto boxes = box_messages("Export Plot");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Windows"), std::string::npos);

  // The same page as a PNG hard copy.
  gk::IGrHardCopySelect(1, gk::HardCopyBitmap);
  gk::IGrHardCopy((dir / "plane_copy.png").string());
  q::DRAW_PLOT();
  gk::IGrHardCopy("S");
  gk::Rgba_Image copy, read;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "plane_copy.png").string(), copy, error)) << error;
  const std::string size = "-g" + std::to_string(copy.width) + "x" + std::to_string(copy.height);
  ASSERT_EQ(run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", size,
                         "-dFIXEDMEDIA", "-sOutputFile=" + (dir / "ps_read.png").string(), (dir / "plane.ps").string()}),
            0)
      << "gs is a test dependency";
  ASSERT_TRUE(drv::read_png((dir / "ps_read.png").string(), read, error)) << error;
  ASSERT_EQ(read.width, copy.width);
  ASSERT_EQ(read.height, copy.height);
  // Every mark of the copy is marked in the interpreter's picture too, and back.
  auto marked_near = [](const gk::Rgba_Image& image, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u < 0 || v < 0 || u >= image.width || v >= image.height) continue;
        const Rgb p = pixel(image, u, v);
        if (p.r < 200 || p.g < 200 || p.b < 200) return true;
      }
    return false;
  };
  // The caption's font is the interpreter's own: the top tenth of the page is left out.
  long dots = 0, missed = 0;
  for (int y = copy.height / 10; y < copy.height; ++y)
    for (int x = 0; x < copy.width; ++x) {
      for (int pass = 0; pass < 2; ++pass) {
        const gk::Rgba_Image& one = pass == 0 ? copy : read;
        const gk::Rgba_Image& other = pass == 0 ? read : copy;
        const Rgb c = pixel(one, x, y);
        if (c.r >= 200 && c.g >= 200 && c.b >= 200) continue;  // the page
        ++dots;
        if (!marked_near(other, x, y)) ++missed;
      }
    }
  EXPECT_GT(dots, 100);
  EXPECT_LT(static_cast<double>(missed) / static_cast<double>(std::max(dots, 1L)), 0.01);
}

// The cell from three reflections is reached by its command in the
// Calculations menu: three reflections of a cubic cell of 4 angstrom along
// its axes give that cell, told in the box and on the console.
TEST_F(Window_Test, TheCellFromThreeReflectionsHasItsCommand) {
  start_program({});
  EXPECT_EQ(drv::popup_commands(40028), (std::vector<int>{40027, 40028}));
  EXPECT_EQ(drv::menu_text(40028), "Cell from Three Reflections");
  drv::answer("Cell from Three Reflections", [](const drv::Prompt_Info&) {
    const std::vector<std::string> values = {"0.25", "0.25", "0.25", "90", "90", "90", "1 0 0", "0 1 0", "0 0 1"};
    for (int i = 0; i < 9; ++i) gk::WDialogPutString(1301 + i, values[static_cast<std::size_t>(i)]);
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::answer_button("Information Message", 1);
  drv::select_menu(40028);
  q::EVENT_LOOP();
  const std::vector<std::string> told = box_messages("Information Message");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("Cubic", 0), 0u) << told[0];
  EXPECT_NE(told[0].find(" Cell:    4.0000    4.0000    4.0000    90.000    90.000    90.000"), std::string::npos)
      << told[0];
  EXPECT_NE(console.str().find(" => Cell from three reflections: "), std::string::npos) << console.str();
  EXPECT_TRUE(error_messages().empty());
  // Indices that do not read as three integers are refused before the routine.
  drv::answer("Cell from Three Reflections", [](const drv::Prompt_Info&) {
    for (int i = 0; i < 6; ++i) gk::WDialogPutString(1301 + i, "90");
    gk::WDialogPutString(1307, "1 0");
    return drv::Prompt_Reply(gk::IdOk);
  });
  drv::select_menu(40028);
  q::EVENT_LOOP();
  EXPECT_EQ(error_messages().size(), 1u);
}

// The console listing goes out line by line: with standard output in a
// file, each line is there as soon as it is written, not at Exit.
TEST_F(Window_Test, TheConsoleListingIsFlushedLineByLine) {
  q::set_console(nullptr);
  std::fflush(stdout);
  const int kept = ::dup(1);
  const std::string listing = (dir / "console.txt").string();
  const int file = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ::dup2(file, 1);
  char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);  // as the run time does for a file
  q::console() << " => D_min=   0.800   N_refobs=    12\n";
  const std::string seen = read_text(dir / "console.txt");
  q::console() << " => the last line";
  const std::string before_end = read_text(dir / "console.txt");
  std::fflush(stdout);
  ::dup2(kept, 1);
  ::close(kept);
  ::close(file);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  EXPECT_EQ(seen, " => D_min=   0.800   N_refobs=    12\n");
  EXPECT_EQ(before_end, seen) << "a line not yet ended waits for its end";
  EXPECT_EQ(read_text(dir / "console.txt"), seen + " => the last line");
}

}  // namespace
}  // namespace quorin_test
