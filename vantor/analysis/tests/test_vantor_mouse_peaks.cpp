// Peaks and points added to and removed from the current list with the
// mouse, the clicks sent through the main window as the user makes them:
// the temporary pattern of the clicks, the list rebuilt and sorted with its
// background levels, the fit's parameters, the list windows, the limit of
// points per pattern, and the list pattern dropped when nothing is left.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "mouse_point_lists.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_one_based.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

constexpr int RED = 255, GREEN = 32768;

class VantorMousePeaks : public Started_Test {
 protected:
  int window = 0, core = 0;
  void SetUp() override {
    Started_Test::SetUp();
    start_in("mpeaks", "[OPTIONS]\n");
    window = open_main_window();
    core = rw::kit_window(window);
    drv::resize_window(core, 800, 600);
    // The data: three peaks on a background of 10, from 27 to 33.
    vp.nombre_de_points(1) = 601;
    for (int i = 1; i <= 601; ++i) {
      const double x = 27.0 + 0.01 * (i - 1);
      vp.X(i, 1) = static_cast<float>(x);
      vp.Y(i, 1) = static_cast<float>(10.0 + 100.0 * std::exp(-0.5 * std::pow((x - 28.0) / 0.05, 2)) +
                                       50.0 * std::exp(-0.5 * std::pow((x - 32.0) / 0.05, 2)));
    }
    vp.data_file(1).name = "data.xy";
    vp.trace_pattern(1) = true;
    vp.Npat = 1;
    vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
    vp.Lecture_ok = true;
    vp.sup = 0;
    vp.sup_file = true;
  }
  // The list pattern 2 with its points.
  void list_pattern(const std::vector<float>& x, const std::vector<float>& y) {
    vp.Npat = 2;
    vp.nombre_de_points(2) = static_cast<int>(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) vp.X(static_cast<int>(k) + 1, 2) = x[k], vp.Y(static_cast<int>(k) + 1, 2) = y[k];
    vp.trace_pattern(2) = true;
    vp.data_file(2).name = "peaks.aps";
    vp.sup_file = vp.Npat < vp.MaxCourbes;
  }
  // The peak list of an automatic search over 27..33 with two background
  // points of the fit.
  void peak_list(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& bg) {
    list_pattern(x, y);
    const int n = static_cast<int>(x.size());
    vp.position_pic.allocate(n);
    vp.intensite_pic.allocate(n);
    vp.background_pic.allocate(n);
    for (int k = 1; k <= n; ++k)
      vp.position_pic(k) = tlvr::at1(x, k), vp.intensite_pic(k) = tlvr::at1(y, k), vp.background_pic(k) = tlvr::at1(bg, k);
    vp.npeak = vp.selected_points_number = n;
    vp.peak_search = vp.auto_peak_search = true;
    vp.background_search = vp.auto_background_search = false;
    Cwl_Fit_Data& f = cwl_fit;
    f.cwl_params.pv.assign(f.cwl_params.pv.size(), 0.0f);
    f.cwl_params.code.assign(f.cwl_params.code.size(), 0);
    f.Nbac = 2;
    for (int k = 1; k <= n; ++k) {
      tlvr::at1(f.cwl_params.pv, f.peak_index(k)) = vp.position_pic(k);
      tlvr::at1(f.cwl_params.pv, f.peak_index(k) + 1) = vp.intensite_pic(k) - vp.background_pic(k);
      tlvr::at1(f.cwl_params.code, f.peak_index(k) + 1) = 1;
    }
  }
  void full_view() {
    vp.zoom = vp.focus = false;
    dessin();
  }
  int width() const {
    const rw::Rect r = rw::get_rect(window);
    return r.right - r.left;
  }
  int height() const {
    const rw::Rect r = rw::get_rect(window);
    return r.bottom - r.top;
  }
  rw::Point pixel(float x, float y) const {
    float px = 0.0f;
    get_coord_pixel("X", x, px);
    return {static_cast<int>(std::lround(px * static_cast<float>(width()))),
            static_cast<int>(std::lround(window_y(y) * static_cast<float>(height())))};
  }
  // A click of a button at a data point, through the window.
  void click(int button, float x, float y) {
    const rw::Point p = pixel(x, y);
    drv::mouse_at_pixel(gk::MouseButDown, core, button, p.x, p.y);
    drv::mouse_at_pixel(gk::MouseButUp, core, button, p.x, p.y);
    rw::serve_pending_messages();
  }
  void left(float x, float y) { click(gk::LeftButton, x, y); }
  void right() { click(gk::RightButton, 30.0f, 50.0f); }
  // The data value of the pixel a click at x lands on.
  float landed_x(float x) const {
    const rw::Point p = pixel(x, 50.0f);
    float px = 0, py = 0, v = 0;
    rw::point_to_portion(window, p, px, py);
    get_position_curseur("X", px, v);
    return v;
  }
  float landed_y(float y) const {
    const rw::Point p = pixel(30.0f, y);
    float px = 0, py = 0, v = 0;
    rw::point_to_portion(window, p, px, py);
    get_position_curseur("Y", py, v);
    return v;
  }
  // The lines of a text window after its last header line (`header`).
  static std::vector<std::string> last_block(int w, const std::string& header) {
    std::istringstream in(drv::editor_text(rw::kit_window(w)));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.rfind(header, 0) == 0) lines.clear();
      else if (!l.empty() && l != " ") lines.push_back(l);
    }
    return lines;
  }
  static float fit_value(int i) { return cwl_fit.value(i); }
  static int fit_code(int i) { return cwl_fit.flag(i); }
};

}  // namespace

TEST_F(VantorMousePeaks, AddedPeaksTakeTheMeanBackgroundAndAreSortedIntoPlace) {
  peak_list({28.0f, 32.0f}, {110.0f, 60.0f}, {10.0f, 20.0f});
  full_view();
  ASSERT_TRUE(run_command(417));
  EXPECT_EQ(mouse_binding().routine, "add_peaks_proc");
  const float x1 = landed_x(30.0f), y1 = landed_y(80.0f), x2 = landed_x(29.0f), y2 = landed_y(40.0f);
  left(30.0f, 80.0f);
  left(29.0f, 40.0f);
  left(40.0f, 40.0f);  // outside the axes: ignored
  // The clicks so far: the temporary pattern and the fit's new peaks.
  EXPECT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.compteur, 2);
  EXPECT_EQ(vp.npeak, 4);
  ASSERT_EQ(vp.nombre_de_points(3), 2);
  EXPECT_EQ(vp.data_file(3).name, "_");
  EXPECT_FLOAT_EQ(vp.X(1, 3), x1);
  EXPECT_FLOAT_EQ(vp.Y(2, 3), y2);
  EXPECT_EQ(vp.pattern(3).color, RED);
  EXPECT_EQ(vp.pattern(3).style, 4);
  const int third = cwl_fit.peak_index(3), fourth = cwl_fit.peak_index(4);
  EXPECT_EQ(third, 2 + 10 + 4 * 2);
  EXPECT_FLOAT_EQ(fit_value(third), x1);
  EXPECT_FLOAT_EQ(fit_value(third + 1), y1);
  EXPECT_EQ(fit_code(third + 1), 1);
  EXPECT_FLOAT_EQ(fit_value(fourth), x2);
  EXPECT_EQ(mouse_binding().routine, "add_peaks_proc") << "the clicks draw without rebinding";

  // Validated: the list sorted with its backgrounds, the mean of the listed
  // ones for the new peaks.
  right();
  EXPECT_FALSE(vp.add_peaks);
  EXPECT_EQ(vp.sup, 0);
  EXPECT_EQ(vp.npeak, 4);
  EXPECT_EQ(vp.selected_points_number, 4);
  ASSERT_EQ(vp.nombre_de_points(2), 4);
  ASSERT_EQ(vp.position_pic.size(), 4);
  const std::vector<float> want_x{28.0f, x2, x1, 32.0f}, want_y{110.0f, y2, y1, 60.0f}, want_bg{10.0f, 15.0f, 15.0f, 20.0f};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(vp.position_pic(k), tlvr::at1(want_x, k));
    EXPECT_FLOAT_EQ(vp.intensite_pic(k), tlvr::at1(want_y, k));
    EXPECT_FLOAT_EQ(vp.background_pic(k), tlvr::at1(want_bg, k));
    EXPECT_FLOAT_EQ(vp.X(k, 2), tlvr::at1(want_x, k));
    EXPECT_FLOAT_EQ(vp.Y(k, 2), tlvr::at1(want_y, k));
  }
  const std::vector<std::string> lines =
      last_block(vp.peaks_window, "! peak    peak_position   peak_intensity   background");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], tlvr::fortran_io::fmt("(2X,I3,3(2X,F12.5))", 2, x2, y2, 15.0f));
  EXPECT_EQ(mouse_binding().routine, "mouse_zoom");

  // Past the points a pattern holds: told, and the list stays as it was.
  const int max_points = vp.MaxPoints;
  vp.MaxPoints = 5;
  ASSERT_TRUE(run_command(417));
  left(27.5f, 30.0f);
  left(31.0f, 30.0f);
  drv::answer_button("Vantor message: ", 1);
  right();
  vp.MaxPoints = max_points;
  const drv::Prompt_Info& told = drv::prompts().back();
  EXPECT_EQ(told.title, "Vantor message: ");
  EXPECT_NE(told.message.find("MaxPoints = 5 points"), std::string::npos) << told.message;
  EXPECT_EQ(vp.nombre_de_points(2), 4);
  EXPECT_EQ(vp.npeak, 4);
  EXPECT_EQ(vp.position_pic.size(), 4);
  EXPECT_FLOAT_EQ(vp.position_pic(2), x2);

  // Removing the peak at 29: the fit's peaks rewritten from those left.
  ASSERT_TRUE(run_command(418));
  EXPECT_EQ(mouse_binding().routine, "remove_peaks_proc");
  left(x2, 200.0f);
  EXPECT_EQ(vp.compteur, 1);
  EXPECT_EQ(vp.pattern(3).color, vp.back_plot_color);
  right();
  EXPECT_FALSE(vp.remove_peaks);
  EXPECT_EQ(vp.npeak, 3);
  ASSERT_EQ(vp.position_pic.size(), 3);
  const std::vector<float> left_x{28.0f, x1, 32.0f}, left_bg{10.0f, 15.0f, 20.0f};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(vp.position_pic(k), tlvr::at1(left_x, k));
    EXPECT_FLOAT_EQ(vp.background_pic(k), tlvr::at1(left_bg, k));
    EXPECT_FLOAT_EQ(fit_value(cwl_fit.peak_index(k)), tlvr::at1(left_x, k));
    EXPECT_FLOAT_EQ(fit_value(cwl_fit.peak_index(k) + 1), vp.intensite_pic(k));
    EXPECT_EQ(fit_code(cwl_fit.peak_index(k) + 1), 1);
  }
  EXPECT_EQ(last_block(vp.peaks_window, "! peak    peak_position   peak_intensity   background").size(), 3u);
}

TEST_F(VantorMousePeaks, OneRemoveClickTakesEveryPointWithinTheXTolerance) {
  // Background points, three of them within the tolerance of 28.01.
  list_pattern({28.0f, 28.01f, 28.02f, 31.0f, 32.0f}, {15.0f, 300.0f, 900.0f, 12.0f, 11.0f});
  vp.background_X = {28.0f, 28.01f, 28.02f, 31.0f, 32.0f};
  vp.background_Y = {15.0f, 300.0f, 900.0f, 12.0f, 11.0f};
  vp.peak_search = vp.auto_peak_search = false;
  vp.background_search = true;
  vp.auto_background_search = true;
  full_view();
  for (int id : {113, 417, 418, 419}) set_menu_state(id, rw::MF_ENABLED);
  ASSERT_LT(0.02f * vp.coef_gr_X, vp.Critere_x) << "the three points lie within the tolerance";
  ASSERT_GT(0.99f * vp.coef_gr_X, vp.Critere_x);
  ASSERT_TRUE(run_command(418));
  left(28.01f, 500.0f);
  EXPECT_EQ(vp.compteur, 3);
  EXPECT_EQ(vp.nombre_de_points(3), 3);
  EXPECT_FLOAT_EQ(vp.Y(3, 3), 900.0f);
  EXPECT_EQ(vp.pattern(2).color, GREEN);
  EXPECT_EQ(vp.pattern(2).marker, 5);
  left(28.01f, 20.0f);  // nothing left there
  EXPECT_EQ(vp.compteur, 3);
  right();
  ASSERT_EQ(vp.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(vp.X(1, 2), 31.0f);
  EXPECT_FLOAT_EQ(vp.X(2, 2), 32.0f);
  ASSERT_EQ(vp.background_X.size(), 2u);
  EXPECT_FLOAT_EQ(vp.background_Y[1], 11.0f);
  EXPECT_EQ(vp.BG_num, 2);
  EXPECT_EQ(vp.selected_points_number, 2);
  EXPECT_EQ(vp.Npat, 2);
  const std::vector<std::string> lines = last_block(vp.background_window, "!         background_position");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], tlvr::fortran_io::fmt("(2X,I3,2(2X,F12.5))", 1, 31.0f, 12.0f));

  // Every point removed: the list pattern goes and the four items grey.
  ASSERT_TRUE(run_command(418));
  left(31.0f, 12.0f);
  left(32.0f, 500.0f);
  right();
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.npeak, 0);
  EXPECT_EQ(vp.selected_points_number, 0);
  EXPECT_TRUE(vp.background_X.empty());
  for (int id : {113, 417, 418, 419}) EXPECT_EQ(drv::menu_state(id, gk::ItemEnabled), 0) << id;
}

TEST_F(VantorMousePeaks, AddedBackgroundPointsAreListedAndSorted) {
  // Points added to the mouse's background points (pattern Npat), the
  // selected-point list left alone.
  list_pattern({27.5f, 32.5f}, {10.0f, 10.0f});
  vp.data_file(2).name = "background_points";
  vp.background_X = {27.5f, 32.5f};
  vp.background_Y = {10.0f, 10.0f};
  vp.select_point_X = {1.0f};
  vp.peak_search = vp.auto_peak_search = vp.auto_background_search = false;
  vp.background_search = true;
  vp.background_points_window = rw::create_window("Selected background points", rw::SCROLL_TEXT, 0.75f, 0.0f, 0.25f,
                                                  0.3f);
  full_view();
  ASSERT_TRUE(run_command(417));
  const float x = landed_x(30.0f), y = landed_y(12.0f);
  left(30.0f, 12.0f);
  EXPECT_EQ(vp.pattern(3).style, 0);
  EXPECT_EQ(last_block(vp.background_points_window, "!").back(),
            tlvr::fortran_io::fmt("(1x,i6,2(2x,f12.5))", 1, x, y));
  right();
  ASSERT_EQ(vp.nombre_de_points(2), 3);
  EXPECT_FLOAT_EQ(vp.X(2, 2), x);
  ASSERT_EQ(vp.background_X.size(), 3u);
  EXPECT_FLOAT_EQ(vp.background_X[1], x);
  EXPECT_FLOAT_EQ(vp.background_Y[1], y);
  EXPECT_EQ(vp.BG_num, 3);
  EXPECT_EQ(vp.select_point_X.size(), 1u);
}
