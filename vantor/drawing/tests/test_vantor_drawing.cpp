// The screen drawing: frame, graduations, curves, markers, error bars,
// styles, hidden parts, excluded regions and the drawing order, read from
// the window's recorded drawing and from its picture.
#include <algorithm>
#include <cmath>

#include "pattern_loader.h"
#include "small_routines.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

constexpr int BLUE = 65536 * 255;

class VantorDrawing : public Started_Test {
 protected:
  int core = 0;
  void start(const std::string& settings = "[OPTIONS]\n") {
    start_in("drawing", settings);
    vp.run_Vantor_by_command_line = true;
    core = rw::kit_window(open_main_window());
    drv::resize_window(core, 800, 600);
  }
  void load(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok);
  }
  std::vector<drv::Drawn_Item> items(int shape = 0, int colour = -1) const {
    std::vector<drv::Drawn_Item> out;
    for (const drv::Drawn_Item& i : drv::drawn_items(core))
      if ((shape == 0 || i.shape == shape) && (colour < 0 || i.colour == colour)) out.push_back(i);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const drv::Drawn_Item& i : items(7)) out.push_back(i.text);
    return out;
  }
};

// Kit shape numbers.
constexpr int LINE = 1, RECTANGLE = 3, POLYGON = 4, ELLIPSE = 5;

bool near(float a, float b, float tolerance = 1.0e-4f) { return std::fabs(a - b) <= tolerance; }

}  // namespace

TEST_F(VantorDrawing, TheGaussianIsDrawnInItsFrameWithItsGraduations) {
  start();
  vp.legend_filename.write = false;  // its sample would add a line and a marker in the curve's colour
  load("gauss.xy", gaussian_pattern());
  dessin();
  // The frame: four lines in the frame colour, 0.003 of the width thick
  // (two pixels of an 800-pixel window).
  int frame_lines = 0;
  for (const drv::Drawn_Item& l : items(LINE, vp.frame_color)) {
    const bool horizontal = near(l.points[0][1], l.points[1][1]) && near(std::fabs(l.points[0][0] - l.points[1][0]), 0.7f);
    const bool vertical = near(l.points[0][0], l.points[1][0]) && near(std::fabs(l.points[0][1] - l.points[1][1]), 0.7f);
    if (horizontal || vertical) {
      ++frame_lines;
      EXPECT_FLOAT_EQ(l.line_width, 2.0f);
      for (const auto& p : l.points) {
        EXPECT_TRUE(near(p[0], 0.15f) || near(p[0], 0.85f) || (horizontal && p[0] > 0.15f && p[0] < 0.85f));
        EXPECT_TRUE(near(p[1], 0.15f) || near(p[1], 0.85f));
      }
    }
  }
  EXPECT_EQ(frame_lines, 4);
  const std::vector<std::string> labels = texts();
  for (const char* x : {"10", "20", "30", "40", "50", "60", "70", "80"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), x), labels.end()) << x;
  for (const char* y : {"0", "2000", "8000", "14000"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), y), labels.end()) << y;
  EXPECT_EQ(vp.grad_X.nb, 7);
  EXPECT_FLOAT_EQ(vp.first_X, 10.0f);
  EXPECT_FLOAT_EQ(vp.last_X, 80.0f);
  EXPECT_FLOAT_EQ(vp.div_y, 2000.0f);
  EXPECT_FLOAT_EQ(vp.last_y, 14000.0f);
  // The curve through the transformed points, a circle of radius 0.003 at each.
  const std::vector<drv::Drawn_Item> curve = items(LINE, BLUE);
  ASSERT_EQ(curve.size(), 1400u);
  const int top = 701;  // X = 45
  EXPECT_NEAR(curve[top - 2].points[1][0], window_x(vp.X(top, 1)), 1e-5);
  EXPECT_NEAR(curve[top - 2].points[1][1], window_y(vp.Y(top, 1)), 1e-5);
  const std::vector<drv::Drawn_Item> circles = items(ELLIPSE, BLUE);
  ASSERT_EQ(circles.size(), 1401u);
  EXPECT_NEAR(circles[0].points[1][0] - circles[0].points[0][0], 0.003f, 1e-6);
  // The picture: curve pixels at the top of the peak, none outside the frame.
  const std::string png = dir->file("gauss.png");
  ASSERT_TRUE(drv::render_canvas_png(core, png));
  tlvr::gui_kit::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  // The fractions are of the drawing area, the window's client beside its toolbars.
  const int width = image.width, height = image.height;
  ASSERT_GT(width, 400);
  ASSERT_GT(height, 300);
  const int px = static_cast<int>(window_x(45.0f) * static_cast<float>(width));
  const int py = static_cast<int>(window_y(vp.Y(top, 1)) * static_cast<float>(height));
  bool at_top = false;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) at_top = at_top || is_colour(pixel_at(image, px + dx, py + dy), 0, 0, 255);
  EXPECT_TRUE(at_top);
  int outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= 0.145 * width && x <= 0.855 * width && y >= 0.145 * height && y <= 0.855 * height;
      if (!inside && is_colour(pixel_at(image, x, y), 0, 0, 255, 30)) ++outside;
    }
  EXPECT_EQ(outside, 0);
}

TEST_F(VantorDrawing, GraduationsOfTheWorkedRanges) {
  struct Auto_Case {
    double lo, hi, step, first, last;
    int n;
  };
  for (const Auto_Case& c : {Auto_Case{10, 80, 10, 10, 80, 7}, {5, 120, 20, 0, 120, 6}, {0, 30, 3, 0, 30, 10},
                             {0, 1, 0.1, 0, 1, 10}, {0, 12345, 2000, 0, 14000, 7}, {20, 20, 0, 0, 0, -1},
                             // Ranges beyond single precision's digits: the
                             // graduations are the multiples themselves.
                             {100, 1.0e10, 1.0e9, 0, 1.0e10, 10}, {0, 1.0e15, 1.0e14, 0, 1.0e15, 10},
                             {0, 3.0e38, 3.0e37, 0, 3.0e38, 10}}) {
    double lo = c.lo, hi = c.hi, step = 0, first = 0, last = 0;
    int n = 0;
    graduations_automatiques(lo, hi, step, n, first, last);
    if (c.n < 0) {
      EXPECT_GT(n, 0) << "a zero range is opened and graduated";
      EXPECT_LT(first, last);
      continue;
    }
    EXPECT_NEAR(step, c.step, 1e-12 * c.step) << c.lo << "-" << c.hi;
    EXPECT_NEAR(first, c.first, 1e-4) << c.lo << "-" << c.hi;
    EXPECT_NEAR(last, c.last, 1e-12 * c.last + 1e-3) << c.lo << "-" << c.hi;
    EXPECT_EQ(n, c.n) << c.lo << "-" << c.hi;
  }
  EXPECT_EQ(graduation_label(0.0f, 1), "0.0");
  EXPECT_EQ(graduation_label(0.3f, 1), "0.3");
  EXPECT_EQ(graduation_label(0.25f, 2), "0.25");
  EXPECT_EQ(graduation_label(14000.0f, 0), "14000");
  // Beyond 32-bit integers, or the fixed form's 16 columns: a text that
  // reads as the value, never a wrapped integer or stars.
  EXPECT_EQ(graduation_label(2147483648.0, 0), "2147483648");
  EXPECT_EQ(graduation_label(6.0e9, 0), "6000000000");
  EXPECT_EQ(graduation_label(-4.0e9, 0), "-4000000000");
  EXPECT_EQ(graduation_label(1.0e16, 0), "1E+16");
  EXPECT_EQ(graduation_label(2.5e16, 1), "2.5E+16");
  // Graduations computed in double read as themselves, without the noise of
  // single precision (8999999488, 9.000001E+37).
  EXPECT_EQ(graduation_label(9.0e9, 0), "9000000000");
  EXPECT_EQ(graduation_label(9.0e14, 0), "900000000000000");
  EXPECT_EQ(graduation_label(3.0 * std::pow(10.0, 37.0) * 3.0, 0), "9E+37");
  EXPECT_EQ(graduation_label(6.0 * std::pow(10.0, 37.0) * 3.0, 0), "1.8E+38");
  start();
  load("range.xy", "10.5 1\n80.2 2\n");
  vp.grad_auto_X = false;
  vp.grad_X.nb = 5;
  dessin();
  EXPECT_NEAR(vp.div_x, 13.94f, 1e-4f) << "the data limits divided evenly, as they are";
  vp.grad_auto_X = false;
  vp.grad_X.nb = 4;
  vp.auto_first_grad_X = vp.auto_last_grad_X = false;
  vp.first_grad_X = 0.0f;
  vp.last_grad_X = 1.0f;
  dessin();
  for (const char* t : {"0.00", "0.25", "0.50", "0.75", "1.00"}) {
    const std::vector<std::string> labels = texts();
    EXPECT_NE(std::find(labels.begin(), labels.end(), t), labels.end()) << t;
  }
}

TEST_F(VantorDrawing, FrameOptionsAndNegativeGraduations) {
  start();
  load("neg.xy", "10 -1000\n20 3000\n");
  vp.write_neg_grad = false;
  dessin();
  std::vector<std::string> labels = texts();
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "-1000"), labels.end()) << "no label for a negative graduation";
  EXPECT_NE(std::find(labels.begin(), labels.end(), "0"), labels.end());
  const std::size_t tics = items(LINE, 0).size();
  vp.write_neg_grad = true;
  dessin();
  labels = texts();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "-1000"), labels.end());
  EXPECT_EQ(items(LINE, 0).size(), tics) << "the tic is drawn either way";
  vp.frame_line_thickness = 0;
  dessin();
  EXPECT_EQ(items(LINE, 0).size(), tics - 4) << "no frame line, the tics stay";
  EXPECT_FALSE(texts().empty());
}

TEST_F(VantorDrawing, ClippingMarkersErrorBarsAndStyles) {
  start();
  vp.legend_filename.write = false;  // its sample would add a line and a marker in the curve's colour
  load("clip.xy", "10 0\n20 100\n30 50\n40 0\n");
  vp.zoom = true;  // fixed limits: X 15 to 35, Y 0 to 60
  vp.zoom_Xmin = 15, vp.zoom_Xmax = 35, vp.zoom_Ymin = 0, vp.zoom_Ymax = 60;
  vp.grad_auto_X = vp.grad_auto_Y = false;
  vp.grad_X.nb = vp.grad_Y.nb = 2;
  vp.auto_first_grad_X = vp.auto_last_grad_X = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
  dessin();
  const std::vector<drv::Drawn_Item> curve = items(LINE, BLUE);
  ASSERT_EQ(curve.size(), 1u) << "points outside the X limits are skipped, their neighbours joined";
  EXPECT_NEAR(curve[0].points[0][1], vp.cadre.haut, 1e-6) << "a point above the top is drawn on the top edge";
  EXPECT_NEAR(curve[0].points[1][0], window_x(30.0f), 1e-6);
  // Markers at the current point.
  const float size = 2.5f, h = 0.005f;
  struct Marker_Case {
    int type;
    int shape;
    std::size_t count;
  };
  for (const Marker_Case& m : {Marker_Case{1, LINE, 2}, {2, LINE, 2}, {3, LINE, 4}, {4, ELLIPSE, 1}, {5, ELLIPSE, 2},
                               {6, RECTANGLE, 1}, {7, RECTANGLE, 2}, {8, LINE, 1}, {0, 0, 0}, {9, 0, 0}}) {
    rw::Paint s;
    rw::start_autopaint(menu_module().fenetre_principale, s);
    vp.pixel_X = 0.5f, vp.pixel_Y = 0.5f;
    trace_symbole(s, m.type, size, 255);
    rw::end_autopaint(s);
    const std::vector<drv::Drawn_Item> drawn = items();
    EXPECT_EQ(drawn.size(), m.count) << "marker " << m.type;
    for (const drv::Drawn_Item& d : drawn) EXPECT_EQ(d.shape, m.shape) << "marker " << m.type;
    if (m.type == 4) {
    EXPECT_NEAR(drawn[0].points[1][0] - 0.5f, h, 1e-6) << "size 2.5: h = 0.005";
    }
    if (m.type == 8) {
    EXPECT_NEAR(drawn[0].points[1][1] - drawn[0].points[0][1], 4 * h, 1e-6);
    }
    if (m.type == 1) {
    EXPECT_NEAR(drawn[1].points[1][0] - 0.5f, 0.8f * h, 1e-6) << "lines 0.8 h wide";
    }
    if (m.type == 5 || m.type == 7) {
    EXPECT_TRUE(drawn[0].filled && drawn[0].colour == 255);
    }
  }
  // An error bar of sigma times the Y scale with caps of 0.005.
  {
    rw::Paint s;
    rw::start_autopaint(menu_module().fenetre_principale, s);
    vp.pixel_X = 0.4f, vp.pixel_Y = 0.6f;
    plot_error_bar(s, 0.05f);
    rw::end_autopaint(s);
    const std::vector<drv::Drawn_Item> bar = items(LINE);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_NEAR(bar[0].points[0][1], 0.55f, 1e-6);
    EXPECT_NEAR(bar[0].points[1][1], 0.65f, 1e-6);
    EXPECT_NEAR(bar[1].points[0][0], 0.395f, 1e-6);
    EXPECT_NEAR(bar[1].points[1][0], 0.405f, 1e-6);
  }
  vp.trace_sigma = true;
  dessin();
  EXPECT_FALSE(items(LINE, BLUE).empty());
  // Sticks and filled areas down to the frame bottom.
  vp.trace_sigma = false;
  vp.set_pattern(1).style = 4;
  vp.set_pattern(1).size = 0.0f;
  dessin();
  const std::vector<drv::Drawn_Item> sticks = items(LINE, BLUE);
  ASSERT_EQ(sticks.size(), 2u);
  EXPECT_NEAR(sticks[0].points[0][1], vp.cadre.bas, 1e-6);
  vp.set_pattern(1).style = 5;
  dessin();
  const std::vector<drv::Drawn_Item> area = items(POLYGON, BLUE);
  ASSERT_FALSE(area.empty());
  EXPECT_TRUE(area[0].filled);
  EXPECT_NEAR(area[0].points[2][1], vp.cadre.bas, 1e-6) << "closed down to the frame bottom";
}

TEST_F(VantorDrawing, HiddenPartsExcludedRegionsOrderAndFileNames) {
  start();
  load("one.xy", "10 10\n20 20\n30 10\n");
  load("two.xy", "10 5\n20 8\n30 5\n");
  vp.hidden_part = false;
  dessin();
  bool mask = false;
  for (const drv::Drawn_Item& p : items(POLYGON, vp.back_plot_color)) mask = mask || p.filled;
  EXPECT_TRUE(mask) << "a later pattern's mask hides what the earlier drew";
  // Excluded regions: a point on a bound is excluded; a region turned over
  // excludes nothing.
  vp.nombre_de_regions_exclues = 2;
  vp.ALOW(1) = 20, vp.AHIGH(1) = 25;
  vp.ALOW(2) = 29, vp.AHIGH(2) = 11;
  bool excluded = false;
  test_zone_exclue(2, 1, excluded);
  EXPECT_TRUE(excluded);
  excluded = true;
  test_zone_exclue(3, 1, excluded);
  EXPECT_FALSE(excluded);
  vp.nombre_de_regions_exclues = 0;
  // Reverse order: pattern 1 last.
  vp.hidden_part = true;
  vp.plot_in_positive_order = false;
  dessin();
  EXPECT_EQ(vp.first_file, 2);
  EXPECT_EQ(vp.step_file, -1);
  const std::vector<drv::Drawn_Item> all = items(LINE);
  int last_red = -1, last_blue = -1;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].colour == BLUE) last_blue = static_cast<int>(k);
    if (all[k].colour == 255) last_red = static_cast<int>(k);
  }
  EXPECT_GT(last_blue, last_red) << "pattern 1 (blue) is drawn after pattern 2 (red)";
  // More than 17 files: the file names are switched off.
  EXPECT_TRUE(vp.legend_filename.write);
  vp.nb_pattern_to_plot = 18;
  dessin();
  EXPECT_FALSE(vp.legend_filename.write);
}

TEST_F(VantorDrawing, NothingLoadedOpensNoPaintingPassAndNonFiniteValuesAreSkipped) {
  start();
  vp.legend_filename.write = false;  // its sample would add a line and a marker in the curve's colour
  const std::size_t before = drv::drawn_items(core).size();
  mouse_binding() = {};
  dessin();
  EXPECT_EQ(drv::drawn_items(core).size(), before);
  EXPECT_EQ(mouse_binding().routine, "") << "nothing bound before a file is read";
  load("gauss.xy", gaussian_pattern());
  vp.Y(5, 1) = std::nanf("");
  vp.X(9, 1) = INFINITY;
  dessin();
  EXPECT_TRUE(std::isfinite(vp.Ymaxi));
  EXPECT_EQ(items(ELLIPSE, BLUE).size(), 1399u) << "the two points that are not finite are not drawn";
  for (const drv::Drawn_Item& i : drv::drawn_items(core))
    for (const auto& p : i.points) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
  EXPECT_EQ(mouse_binding().routine, "mouse_zoom");
}

// A pattern of many more points than the frame has pixel columns is drawn
// with a few points a column: the line and the markers keep every peak and
// every dip, and
// the reading box of the file closes once the plot is drawn.
TEST_F(VantorDrawing, AManyPointPatternIsThinnedWithoutLosingItsPeaks) {
  start("[DIMENSIONS OF ARRAYS]\n 15\n 60000\n 100\n");
  vp.legend_filename.write = false;
  constexpr int points = 50000, peak = 31417, dip = 12345;
  std::string text;
  for (int i = 1; i <= points; ++i) {
    const int y = i == peak ? 90000 : i == dip ? 5 : 1000 + 37 * (i % 11);
    text += std::to_string(10.0 + 0.001 * i) + " " + std::to_string(y) + "\n";
  }
  load("many.xy", text);
  ASSERT_EQ(vp.nombre_de_points(1), points);
  vp.current_file_name = dir->file("many.xy");
  create_reading_data_box("process");
  const int box = vp.reading_data_box;
  ASSERT_TRUE(drv::dialog_shown(box));
  dessin();
  EXPECT_FALSE(drv::dialog_shown(box)) << "\"Processing data for plot. Please wait ...\" closes with the drawing";
  const std::vector<drv::Drawn_Item> curve = items(LINE, BLUE);
  ASSERT_GT(curve.size(), 100u);
  EXPECT_LT(curve.size(), static_cast<std::size_t>(points / 4)) << "a few points a pixel column";
  float top = 1.0f, bottom = 0.0f, left = 1.0f, right = 0.0f;
  for (const drv::Drawn_Item& l : curve)
    for (const auto& p : l.points) {
      top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
      left = std::min(left, p[0]), right = std::max(right, p[0]);
    }
  EXPECT_NEAR(top, window_y(90000.0f), 1e-6) << "the one-point peak";
  EXPECT_NEAR(bottom, window_y(5.0f), 1e-6) << "the one-point dip";
  EXPECT_NEAR(left, window_x(vp.X(1, 1)), 1e-6) << "the first point";
  EXPECT_NEAR(right, window_x(vp.X(points, 1)), 1e-6) << "the last point";
  // The markers likewise: a few a column, the peak's among them.
  const std::vector<drv::Drawn_Item> circles = items(ELLIPSE, BLUE);
  ASSERT_GT(circles.size(), 100u);
  EXPECT_LT(circles.size(), static_cast<std::size_t>(points / 4));
  float highest = 1.0f;
  for (const drv::Drawn_Item& c : circles) highest = std::min(highest, 0.5f * (c.points[0][1] + c.points[1][1]));
  EXPECT_NEAR(highest, window_y(90000.0f), 1e-5);
  // The line runs in the order of the points, each segment from where the
  // one before ended.
  for (std::size_t k = 1; k < curve.size(); ++k) {
    ASSERT_FLOAT_EQ(curve[k].points[0][0], curve[k - 1].points[1][0]) << k;
    ASSERT_LE(curve[k - 1].points[1][0], curve[k].points[1][0]) << k;
  }
}
