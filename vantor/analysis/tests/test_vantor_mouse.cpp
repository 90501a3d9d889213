// The mouse on the plot: the routine and cursor each redraw binds, the
// conversions between window portions and data, the frame-edge cursor, the
// rubber-band zoom through the kit and the right click, the status-bar
// coordinates for each y scale, the live reload of the engine's profile file
// (with a recording reader), the reflection marks under the pointer, the
// locked cursor and the drag out of a text window.
#include <chrono>
#include <cmath>
#include <filesystem>

#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

// Colours keep red in the low byte and blue in the third one: 16711680 is 255 * 65536. ELLIPSE is
// the Drawn_Item shape code that the reflection test filters on to find the circles.
constexpr int RED = 255, BLUE = 16711680, ELLIPSE = 5;

// Fixture that drives the plot in two ways: event() and move_to() call mouse_zoom directly with
// pixels worked out from data values, while some tests send press, move and release through the
// kit. `window` is the handle given to the rw calls and `core` the kit's own handle, which the drv
// calls take to inspect what was drawn. Each test calls start() itself before anything else.
class VantorMouse : public Started_Test {
 protected:
  int window = 0, core = 0;
  void start() {
    start_in("mouse", "[OPTIONS]\n");
    window = open_main_window();
    core = rw::kit_window(window);
    drv::resize_window(core, 800, 600);
    // The binding, the reader and the highlight count are cleared before the first redraw, so what
    // a test finds there later comes from its own actions. The first test relies on this when it
    // expects an empty routine name.
    mouse_binding() = {};
    rietveld_reader_double() = nullptr;
    vp.tmp_integer = 0;
  }
  void TearDown() override {
    // The double is dropped before the base class tears down, because a test may install a lambda
    // that captures its local variables by reference. Those locals are gone once the test body has
    // ended, so a later call would use dead references.
    rietveld_reader_double() = nullptr;
    Started_Test::TearDown();
  }
  // Writes the text into the test's directory and reads it as format 1 through lecture_fichier.
  // The command-line flag is on for the read alone, so that later redraws run with it off. The
  // ASSERT at the end leaves this helper only, and the calling test goes on after a failed read.
  void load(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    vp.run_Vantor_by_command_line = true;
    lecture_fichier();
    vp.run_Vantor_by_command_line = false;
    ASSERT_TRUE(vp.Lecture_ok);
  }
  // The window's size in pixels.
  int width() const {
    const rw::Rect r = rw::get_rect(window);
    return r.right - r.left;
  }
  int height() const {
    const rw::Rect r = rw::get_rect(window);
    return r.bottom - r.top;
  }
  // The pixel of a data point (x, y) of the plot.
  rw::Point pixel(float x, float y) const {
    // Conversions give positions as portions of the window, which are scaled by its size and
    // rounded to the nearest pixel: in a window 800 pixels wide, a portion of 0.25 is pixel 200.
    // The rounding moves the point by up to half a pixel, so tests that go through here compare
    // with a tolerance or aim at a mark.
    float px = 0.0f, py = 0.0f;
    get_coord_pixel("X", x, px);
    py = window_y(y);
    return {static_cast<int>(std::lround(px * width())), static_cast<int>(std::lround(py * height()))};
  }
  // Calls mouse_zoom as if the window had delivered the event, with the start and current points
  // equal and no keys held. The local copies give it variables of its own to work on.
  int event(int code, rw::Point at, rw::Rect rect = {}) {
    rw::Point start = at;
    int keys = 0, w = window;
    return mouse_zoom(code, start, at, w, rect, keys);
  }
  void move_to(float x, float y) { event(rw::MOUSE_MOVE, pixel(x, y)); }
  // Items drawn after a count taken earlier with drawn_items(core).size(). The start is clamped to
  // the list's length, so a list that has become shorter gives an empty result instead of an
  // iterator past the end.
  std::vector<drv::Drawn_Item> drawn_since(std::size_t from) const {
    const std::vector<drv::Drawn_Item> all = drv::drawn_items(core);
    return std::vector<drv::Drawn_Item>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
  // A profile plot of the engine: observed, calculated, difference and the
  // reflection marks at 20, 30 and 40 (red circles).
  void profile() {
    load("obs.xy", gaussian_pattern(false, 801));
    // Patterns 2 and 3 reuse the x values of pattern 1 with 0.9 of its y values. Pattern 4 has
    // just three points, at x = 10 + 10 * i, that is 20, 30 and 40, all at y = 3000. Tests that
    // point at a mark use these numbers.
    for (int j = 2; j <= 4; ++j) {
      vp.nombre_de_points(j) = j == 4 ? 3 : vp.nombre_de_points(1);
      for (int i = 1; i <= vp.nombre_de_points(j); ++i) {
        vp.X(i, j) = j == 4 ? 10.0f + 10.0f * static_cast<float>(i) : vp.X(i, 1);
        vp.Y(i, j) = j == 4 ? 3000.0f : vp.Y(i, 1) * 0.9f;
      }
      vp.trace_pattern(j) = true;
    }
    vp.Npat = vp.nb_pattern_to_plot = 4;
    vp.sup_file = true;
    // The marks must not be blue: the highlight is blue, and the reflection test tells restored
    // marks from highlighted ones by colour alone.
    vp.PRF_pattern(4) = {RED, 4, 3.0f, 0, 1};
    vp.colored_tics = false;
    vp.prof_fit_type.Pradex = true;
    vp.file_type.RIETVELD = true;
    dessin();
  }
};

}  // namespace

TEST_F(VantorMouse, EachRedrawBindsTheRoutineOfTheModeWithItsCursor) {
  start();
  dessin();
  EXPECT_EQ(mouse_binding().routine, "") << "nothing is bound before a file is read";
  load("gauss.xy", gaussian_pattern());
  dessin();
  EXPECT_EQ(mouse_binding().routine, "mouse_zoom");
  EXPECT_EQ(mouse_binding().mask, 39424);
  EXPECT_EQ(mouse_binding().cursor, rw::IDC_ARROW);
  struct Case {
    bool* flag;
    const char* routine;
  };
  // Only the first entry names Case, which fixes the element type of the list; the others convert
  // to it. Each flag is set, checked and cleared through its pointer, so one mode is on at a time.
  for (const Case& c : {Case{&vp.create_Background, "mouse_background"}, {&vp.select_points, "selected_points_proc"},
                        {&vp.integration, "integration_proc"}, {&vp.add_peaks, "add_peaks_proc"},
                        {&vp.remove_peaks, "remove_peaks_proc"}}) {
    *c.flag = true;
    vp.zoom = true;  // a zoom in force does not take the events
    dessin();
    EXPECT_EQ(mouse_binding().routine, c.routine);
    // The zoom mask checked above, 39424, is this value plus the single bit 32768, so the two
    // bindings differ in one bit of the mask.
    EXPECT_EQ(mouse_binding().mask, 6656);
    EXPECT_EQ(mouse_binding().cursor, rw::IDC_CROSS);
    *c.flag = false;
    vp.zoom = false;
  }
  // Flags are tested in order: the first one set wins.
  vp.select_points = vp.create_Background = true;
  dessin();
  EXPECT_EQ(mouse_binding().routine, "mouse_background");
  vp.select_points = vp.create_Background = false;
  // The frame-edge cursor stays over the redraw.
  vp.modif_curseur = true;
  dessin();
  EXPECT_EQ(mouse_binding().routine, "mouse_zoom");
  vp.modif_curseur = false;
}

TEST_F(VantorMouse, PortionsAndDataConvertBothWays) {
  start();
  load("gauss.xy", gaussian_pattern());
  dessin();
  float p = 0.0f;
  get_coord_pixel("Y", vp.last_y + 1000.0f, p);
  EXPECT_FLOAT_EQ(p, vp.cadre.haut) << "above the axes: the top line";
  get_coord_pixel("Y", vp.first_y - 1000.0f, p);
  EXPECT_FLOAT_EQ(p, vp.cadre.bas);
  get_coord_pixel("X", vp.last_X + 10.0f, p);
  EXPECT_GT(p, vp.cadre.droite) << "x is not clipped";
  // A value that no conversion would give by chance: an axis name that is neither X nor Y must
  // leave the output argument as it was.
  p = 0.123f;
  get_coord_pixel("Z", 5.0f, p);
  EXPECT_FLOAT_EQ(p, 0.123f);
  // Eleven points from one end of the axes to the other, both ends included, go to portions and
  // back. The tolerance is 1e-5 absolute for values up to 1 and relative above that, so 4e-4 at x
  // = 40.
  for (int k = 0; k <= 10; ++k) {
    const float x = vp.first_X + (vp.last_X - vp.first_X) * static_cast<float>(k) / 10.0f;
    const float y = vp.first_y + (vp.last_y - vp.first_y) * static_cast<float>(k) / 10.0f;
    float px = 0.0f, py = 0.0f, x2 = 0.0f, y2 = 0.0f;
    get_coord_pixel("X", x, px);
    get_coord_pixel("Y", y, py);
    get_position_curseur("Xaxis", px, x2);
    get_position_curseur("Y", py, y2);
    EXPECT_NEAR(x2, x, 1e-5f * std::max(1.0f, std::fabs(x)));
    EXPECT_NEAR(y2, y, 1e-5f * std::max(1.0f, std::fabs(y)));
  }
  // The frame-edge cursor: resize cursors over the edges, the arrow back.
  vp.modif_curseur = false;
  // Positions are portions of the window, so (0.5, 0.5) is well inside the frame. The flag is true
  // while a resize cursor is shown, and going back to the middle must clear it and restore the
  // arrow.
  modif_curseur_type(vp.cadre.gauche, 0.5f);
  EXPECT_TRUE(vp.modif_curseur);
  EXPECT_EQ(vp.curseur, rw::load_cursor("", rw::IDC_SIZEWE));
  modif_curseur_type(0.5f, 0.5f);
  EXPECT_FALSE(vp.modif_curseur);
  EXPECT_EQ(vp.curseur, rw::load_cursor("", rw::IDC_ARROW));
  modif_curseur_type(0.5f, vp.cadre.bas);
  EXPECT_EQ(vp.curseur, rw::load_cursor("", rw::IDC_SIZENS));
  modif_curseur_type(0.5f, vp.cadre.haut);
  EXPECT_TRUE(vp.modif_curseur) << "already shown: unchanged";
  modif_curseur_type(0.5f, 0.5f);
  EXPECT_FALSE(vp.modif_curseur);
}

TEST_F(VantorMouse, ARubberBandZoomsAndARightClickGivesTheFullViewBack) {
  start();
  load("gauss.xy", gaussian_pattern());
  dessin();
  // Kept from before the zoom, to compare with the window that the right click gives back.
  const float full_xmin = vp.Xmini, full_xmax = vp.Xmaxi;
  // Turned off beforehand so that finding all three on after the drag shows that the zoom itself
  // set them.
  vp.grad_auto_X = vp.auto_first_grad_X = vp.auto_last_grad_Y = false;
  // The rectangle through the kit: press at (20, 500), drag to (30, 100).
  const rw::Point a = pixel(20.0f, 500.0f), b = pixel(30.0f, 100.0f);
  // The data width of one pixel: a pixel is 1 / width of the window, and coef_gr_X is the portion
  // of the window per data unit. With 800 pixels and a coefficient of 0.01 this gives 0.125 units.
  // pixel() rounds by at most half a pixel, so one whole pixel is a sufficient margin.
  const float x_pixel = 1.0f / (static_cast<float>(width()) * vp.coef_gr_X);
  const float y_pixel = 1.0f / (static_cast<float>(height()) * vp.coef_gr_Y);
  // The moves carry the held button as a state, not as a button number. The pending messages have
  // to be served before the checks, so that the zoom has been handled by then.
  drv::mouse_at_pixel(gk::MouseButDown, core, gk::LeftButton, a.x, a.y);
  drv::mouse_at_pixel(gk::MouseMove, core, 0, (a.x + b.x) / 2, (a.y + b.y) / 2, gk::StateLeft);
  drv::mouse_at_pixel(gk::MouseMove, core, 0, b.x, b.y, gk::StateLeft);
  drv::mouse_at_pixel(gk::MouseButUp, core, gk::LeftButton, b.x, b.y);
  rw::serve_pending_messages();
  EXPECT_TRUE(vp.zoom);
  EXPECT_FALSE(vp.mouse_zoom_rect);
  EXPECT_NEAR(vp.zoom_Xmin, 20.0f, x_pixel);
  EXPECT_NEAR(vp.zoom_Xmax, 30.0f, x_pixel);
  EXPECT_NEAR(vp.zoom_Ymin, 100.0f, y_pixel);
  EXPECT_NEAR(vp.zoom_Ymax, 500.0f, y_pixel);
  EXPECT_TRUE(vp.grad_auto_X && vp.auto_first_grad_X && vp.auto_last_grad_Y);
  // A rectangle beyond the data on the right is brought back by test_min_max.
  const rw::Point c = pixel(vp.Xmaxi + 5.0f, 300.0f), c2 = pixel(vp.Xmaxi + 9.0f, 400.0f);
  // The rectangle is given as left, top, right, bottom. Pixels count downwards, so the point at y
  // = 400 is the top and the one at 300 the bottom. Both x values lie beyond Xmaxi, and the x
  // range expected is the full one.
  event(rw::MOUSE_RUBBER_BAND, c, {c.x, c2.y, c2.x, c.y});
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, vp.Xmini);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, vp.Xmaxi);
  // The right click: the full data window, and the pick menu goes.
  pick_menu().resize(2);
  // The menu is filled by hand so that finding it empty afterwards shows that the click cleared
  // it.
  rw::set_menu_item(pick_menu()[0], "reflection 1");
  event(rw::MOUSE_RIGHT_CLICK, pixel(25.0f, 200.0f));
  EXPECT_FALSE(vp.zoom);
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, full_xmin);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, full_xmax);
  EXPECT_TRUE(pick_menu().empty());
  // On an F2calc-against-F2obs plot the window is square.
  vp.PX_Xtal = vp.F2calc_F2obs_plot = true;
  // The rectangle spans 30 to 40 in x and 2000 to 20000 in y. A square window has to take the
  // lowest and highest of these for both axes, about 30 to 20000, and the limits 31 and 19000
  // below leave room for pixel rounding.
  const rw::Point d = pixel(30.0f, 20000.0f), e = pixel(40.0f, 2000.0f);
  event(rw::MOUSE_RUBBER_BAND, d, {d.x, d.y, e.x, e.y});
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, vp.zoom_Ymin);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, vp.zoom_Ymax);
  EXPECT_LT(vp.zoom_Xmin, 31.0f);
  EXPECT_GT(vp.zoom_Xmax, 19000.0f);
}

TEST_F(VantorMouse, TheStatusBarShowsThePointersDataForEachScale) {
  start();
  load("gauss.xy", gaussian_pattern());
  dessin();
  general_status_bar();
  // Passes exact portions instead of going through pixel(): rounding to a pixel would shift x and
  // change the five decimals that are compared as text.
  auto at = [&](float x, float y) {
    float px = 0.0f;
    get_coord_pixel("X", x, px);
    affichage_coordonnees(px, window_y(y));
  };
  auto x_text = [&] { return drv::status_text(5, core); };
  auto y_text = [&] { return drv::status_text(6, core); };
  struct Case {
    const char* scale;
    float x, y;
    std::string x_want, y_want;
  };
  const float ymid = 0.5f * (vp.first_y + vp.last_y);
  // The expected texts are built before the loop, from the axes of the drawn plot, so the axis
  // changes made in the loop do not alter them. On the log scale the intensity is the natural
  // exponential of Y, and on the square-root scale its square, 3 giving 9. The last three cases
  // expect both texts without a value.
  const std::vector<Case> cases = {
      {"linear", 25.0f, ymid, fio::fmt("(a,f12.5)", "X = ", 25.0f), fio::fmt("(a,g12.5)", "Y = ", ymid)},
      {"log", 25.0f, 2.0f, fio::fmt("(a,f12.5)", "X = ", 25.0f),
       fio::fmt("(2(a,g12.5))", "Y = ", 2.0f, " / I = ", std::exp(2.0f))},
      {"sqrt", 40.0f, 3.0f, fio::fmt("(a,f12.5)", "X = ", 40.0f),
       fio::fmt("(2(a,g12.5))", "Y = ", 3.0f, " / I = ", 9.0f)},
      {"linear", vp.last_X, ymid, "X = ", "Y = "},
      {"linear", vp.first_X - 5.0f, ymid, "X = ", "Y = "},
      {"linear", 25.0f, vp.last_y + 10.0f, "X = ", "Y = "},
  };
  for (const Case& c : cases) {
    vp.scale_Y = {};
    // All three flags are assigned in each pass, so just the one named by the case is on among
    // them.
    vp.scale_Y.linear = std::string(c.scale) == "linear";
    vp.scale_Y.log = std::string(c.scale) == "log";
    vp.scale_Y.sqrt = std::string(c.scale) == "sqrt";
    // An axis from 0 to 10 at 0.07 of the window per unit covers 0.7 of its height. These settings
    // are not undone and stay in force for the cases that follow, so the order of the list
    // matters.
    if (!vp.scale_Y.linear) {
      vp.first_y = 0.0f;  // the axes of that scale
      vp.last_y = 10.0f;
      vp.coef_gr_Y = 0.07f;
    }
    at(c.x, c.y);
    // (The bar shows its texts without trailing blanks.)
    EXPECT_EQ(x_text(), trimmed(c.x_want)) << c.scale << " " << c.x;
    EXPECT_EQ(y_text(), trimmed(c.y_want)) << c.scale << " " << c.x;
  }
  EXPECT_NE(fio::fmt("(2(a,g12.5))", "Y = ", 2.0f, " / I = ", std::exp(2.0f)).find("7.3891"), std::string::npos);
  // The Y x Q**2 scale leaves the Y text as it was.
  vp.scale_Y = {};
  // The last case of the loop left "Y =" in the field. Finding it again beside a new X text shows
  // that this scale writes X only.
  vp.scale_Y.linear = false;
  vp.scale_Y.yq2 = true;
  at(30.0f, 5.0f);
  EXPECT_EQ(x_text(), trimmed(fio::fmt("(a,f12.5)", "X = ", 30.0f)));
  EXPECT_EQ(y_text(), "Y =");
}

TEST_F(VantorMouse, TheEnginesProfileReloadsWhenTheEngineRewritesIt) {
  start();
  profile();
  const std::string file = dir->file("run.prf");
  write_file(file, "500\n");
  vp.data_file(1).path = file;
  vp.Num_file_format = 101;
  // With no file time remembered, the first move takes the file as changed and reads it.
  vp.prf_file_time = {};
  // npat_seen starts at -1 so that the expected 0 can only come from a call of the reader. That 0
  // means the pattern count is cleared before the reread, which is why the reader below sets Npat
  // back to 4.
  int reads = 0, npat_seen = -1;
  // The recording reader: pattern 1 takes the file's value; a value below 0
  // is a file caught half-written, which does not read.
  rietveld_reader_double() = [&] {
    ++reads;
    npat_seen = vp.Npat;
    float v = 0.0f;
    std::istringstream(read_file(file)) >> v;
    vp.Npat = 4;
    vp.Lecture_ok = v >= 0.0f;
    if (vp.Lecture_ok)
      for (int i = 1; i <= vp.nombre_de_points(1); ++i) vp.Y(i, 1) = v;
  };
  // Sets the file time ahead of the clock by the given seconds, so a rewrite shows as a new time
  // even when it follows the previous one within the file system's time resolution.
  auto touch = [&](const std::string& text, int seconds) {
    write_file(file, text);
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  };
  move_to(25.0f, 300.0f);
  EXPECT_EQ(reads, 1) << "the first move reads the file once more";
  EXPECT_EQ(npat_seen, 0);
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 500.0f);
  move_to(26.0f, 300.0f);
  move_to(27.0f, 300.0f);
  EXPECT_EQ(reads, 1) << "unchanged file: no reread";
  touch("800\n", 10);
  // A fingerprint of the drawing: the sum of the y positions of the drawn points. It moves when
  // pattern 1 goes from 500 to 800, so a changed sum shows that the plot was redrawn with the new
  // data.
  auto drawing = [&] {
    double sum = 0.0;
    for (const drv::Drawn_Item& d : drv::drawn_items(core))
      for (const auto& p : d.points) sum += p[1];
    return sum;
  };
  const double before = drawing();
  move_to(28.0f, 300.0f);
  EXPECT_EQ(reads, 2);
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 800.0f) << "the plot follows the engine";
  EXPECT_NE(drawing(), before) << "and is drawn again";
  move_to(29.0f, 300.0f);
  EXPECT_EQ(reads, 2);
  // Half-written: the reread fails, and is tried again at the next move.
  touch("-1\n", 20);
  move_to(28.0f, 300.0f);
  EXPECT_EQ(reads, 3);
  // The reader stores its value only when it is not negative, so -1 leaves the 800 of the last
  // good read in place.
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 800.0f);
  touch("900\n", 20);
  move_to(28.0f, 300.0f);
  EXPECT_EQ(reads, 4) << "the time was not kept after the failure";
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 900.0f);
  move_to(28.0f, 300.0f);
  EXPECT_EQ(reads, 4);
  // To the left of the axes: the blank coordinates, no reread.
  touch("950\n", 30);
  general_status_bar();
  // The file has just been given a newer time, so an unchanged read count shows that a pointer
  // outside the axes is dealt with without a reread.
  move_to(vp.first_X - 3.0f, 300.0f);
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(drv::status_text(5, core), "X =");
  EXPECT_EQ(drv::status_text(6, core), "Y =");
}

TEST_F(VantorMouse, ReflectionMarksUnderThePointerAreHighlighted) {
  start();
  profile();
  vp.prf_file_time = {};
  // A reader that fails without touching the data: a move may try to read the file, but the marks
  // stay as profile() built them. Npat is set again because the count is cleared before the reader
  // is called.
  rietveld_reader_double() = [] {
    vp.Npat = 4;
    vp.Lecture_ok = false;
  };
  const std::string file = dir->file("run.prf");
  write_file(file, "1\n");
  vp.data_file(1).path = file;
  vp.Num_file_format = 101;
  // The x positions, as portions of the window, of the circles of one colour drawn since a given
  // count.
  auto circles = [&](std::size_t from, int colour) {
    std::vector<float> xs;
    for (const drv::Drawn_Item& d : drawn_since(from))
      if (d.shape == ELLIPSE && d.colour == colour) xs.push_back(d.points[0][0]);
    return xs;
  };
  auto portion = [](float x) {
    float p = 0.0f;
    get_coord_pixel("X", x, p);
    return p;
  };
  // The count is taken again before each move whose drawing is checked, so that earlier circles do
  // not enter the result.
  std::size_t from = drv::drawn_items(core).size();
  move_to(30.0f, 3000.0f);
  EXPECT_EQ(vp.tmp_integer, 1);
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 30.0f);
  ASSERT_EQ(circles(from, BLUE).size(), 1u) << "highlighted in blue (the marks are red)";
  EXPECT_NEAR(circles(from, BLUE)[0], portion(30.0f), 1e-6f);
  from = drv::drawn_items(core).size();
  move_to(40.0f, 3000.0f);
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 40.0f);
  // Moving from 30 to 40 takes three circles: one in the background colour to erase the old
  // highlight, one in red to put the mark back at 30, and one in blue at 40.
  ASSERT_EQ(circles(from, vp.back_plot_color).size(), 1u) << "the first mark restored";
  EXPECT_NEAR(circles(from, RED)[0], portion(30.0f), 1e-6f);
  EXPECT_NEAR(circles(from, BLUE)[0], portion(40.0f), 1e-6f);
  from = drv::drawn_items(core).size();
  move_to(35.0f, 3000.0f);
  EXPECT_TRUE(drawn_since(from).empty()) << "empty space leaves the last highlight";
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 40.0f);
  // A mark in an excluded region is neither highlighted nor restored.
  vp.nombre_de_regions_exclues = 1;
  // The region from 18 to 22 holds the mark at 20. The count in `from` still dates from before the
  // move to 35, which drew nothing, so the check covers this move too.
  vp.ALOW(1) = 18.0f, vp.AHIGH(1) = 22.0f;
  move_to(20.0f, 3000.0f);
  EXPECT_TRUE(circles(from, BLUE).empty());
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 40.0f);
  vp.nombre_de_regions_exclues = 0;
  // Without room for the temporary pattern: counted, not highlighted.
  vp.sup_file = false;
  rw::Paint surface;
  int count = 0;
  float px = 0.0f, py = 0.0f;
  get_coord_pixel("X", 30.0f, px);
  get_coord_pixel("Y", 3000.0f, py);
  // Called directly so that the count it hands back through its third argument can be read: the
  // mark at 30 is found, but nothing is drawn and the last highlight stays at 40.
  affichage_hkl(surface, "move", count, px, py, pick_menu());
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(drawn_since(from).empty());
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 40.0f);
}

TEST_F(VantorMouse, TheLockedCursorFollowsTheNearestPoint) {
  start();
  // The x value 12.34567 is much finer than one pixel of this plot, so the bar can show it in full
  // only by taking it from the data point and not from the pointer.
  load("steps.xy", "10 100\n12.34567 350\n15 250\n20 300\n30 400\n");
  vp.locked_cursor = true;
  vp.num_file_on_screen = 1;
  vp.sup_file = true;
  dessin();
  general_status_bar();
  const std::size_t from = drv::drawn_items(core).size();
  move_to(12.34567f, 200.0f);
  EXPECT_EQ(vp.npts, 1);
  EXPECT_EQ(drv::status_text(5, core), "X = 12.34567");
  // The pointer is at y = 200, but the expected text is the point's own 350. adjustl drops the
  // leading blanks of the 12-character field.
  EXPECT_EQ(drv::status_text(6, core), "Y = " + adjustl(fio::fmt("(g12.5)", 350.0f)));
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 12.34567f);
  bool text = false;
  for (const drv::Drawn_Item& d : drawn_since(from)) text = text || d.text == "X = 12.34567";
  EXPECT_TRUE(text) << "written in the corner of the frame";
  move_to(20.0f, 200.0f);
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 20.0f);
  // Halfway between the points at 15 and 20, 2.5 units from each. No point is counted, and the
  // temporary pattern keeps the point at 20.
  move_to(17.5f, 200.0f);
  EXPECT_EQ(vp.npts, 0) << "no point near enough";
  EXPECT_FLOAT_EQ(vp.tmp_X(1), 20.0f);
}

TEST_F(VantorMouse, DraggingOutOfATextWindowCopiesItsText) {
  start();
  const int text = rw::create_window("Peaks", rw::SCROLL_TEXT, 0.6f, 0.05f, 0.4f, 0.3f);
  rw::write_scroll_line(text, "! peak    peak_position");
  rw::write_scroll_line(text, "    1      25.00000");
  rw::capture_mouse_events(text, drag_proc, rw::MOUSE_DRAG_OUT);
  // Known contents first, so that the text read back later can only come from the drag.
  gk::WClipboardPutText("nothing");
  // The drv events need the kit's handle of the text window, while the rw calls above use its own
  // number.
  const int t = rw::kit_window(text);
  drv::mouse_at_pixel(gk::MouseButDown, t, gk::LeftButton, 10, 10);
  drv::mouse_at_pixel(gk::MouseMove, t, 0, 80, 40, gk::StateLeft);
  drv::mouse_at_pixel(gk::MouseButUp, t, gk::LeftButton, 80, 40);
  rw::serve_pending_messages();
  std::string clipboard;
  gk::WClipboardGetText(clipboard);
  // Both lines are expected whole, with their leading blanks, and each ends with a newline, the
  // last one included.
  EXPECT_EQ(clipboard, "! peak    peak_position\n    1      25.00000\n");
  // Other events leave the clipboard alone.
  gk::WClipboardPutText("kept");
  // A left click is handed straight to drag_proc, without the kit, so the routine itself has to
  // ignore events other than the drag.
  int e = rw::MOUSE_LEFT_CLICK, w = text, k = 0;
  rw::Point p;
  rw::Rect r;
  drag_proc(e, p, p, w, r, k);
  gk::WClipboardGetText(clipboard);
  EXPECT_EQ(clipboard, "kept");
}
