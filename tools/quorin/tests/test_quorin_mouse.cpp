// The mouse over the views driven headless: turning, shifting and zooming
// the 3-D scene by button, keys and mode, the indices under the pointer in
// the plane view, and the intensity map around a reflection (the spots it
// collects, its title, its contour picture, the drag that turns its surface
// and its window closed and opened again).
#include <algorithm>
#include <cmath>

#include "quorin_test_support.h"

namespace quorin_test {
namespace {

using Mouse_Test = Quorin_Test;

void start(const fs::path& dir, const std::vector<std::string>& lines, const std::string& eld = "") {
  if (!eld.empty()) write_text(dir / "t.eld", eld);
  write_file(dir / "t.qzf", lines);
  open_session(dir / "t.qzf");
}

// Three planes about a* of two cells: the 3-D view with points.
void open_3d(const fs::path& dir) {
  start(dir, {"CELL 5 6 7 90 90 90", "CELL 4 4 4 90 90 90", "SPGR P 1", "ELDFIL t.eld", "D_MIN 2.0"},
        "reciprocal_bases\n0.2 0.1666667 90 0 P ! one\n0.2 0.1428571 90 90 P ! two\n"
        "0.2 0.2193 90 40.6 P ! three\n");
  ASSERT_EQ(q::model.input_error, 0);
  ASSERT_TRUE(q::model.view_3d);
  ASSERT_GT(q::model.n_points_3d, 4);
  ASSERT_TRUE(q::model.show_observed);
}

void open_plane(const fs::path& dir) { start(dir, nacl_lines); }

int width() {
  gk::WindowSelect(0);
  return gk::WInfoWindow(gk::WindowWidth);
}
int height() {
  gk::WindowSelect(0);
  return gk::WInfoWindow(gk::WindowHeight);
}

// A drag with a button from one pixel to another, in one move.
void drag(int button, int x1, int y1, int x2, int y2, int keys = 0) {
  const int held = button == gk::LeftButton ? gk::StateLeft : gk::StateRight;
  drv::mouse_at_pixel(gk::MouseButDown, 0, button, x1, y1, keys);
  drv::mouse_at_pixel(gk::MouseMove, 0, 0, x2, y2, keys | held);
  drv::mouse_at_pixel(gk::MouseButUp, 0, button, x2, y2, keys);
  q::EVENT_LOOP();
}

std::vector<q::Vec3f> points() {
  std::vector<q::Vec3f> out;
  for (int i = 0; i < q::model.n_points_3d; ++i) {
    const auto& p = q::model.points_3d[static_cast<std::size_t>(i)];
    out.push_back({p[0], p[1], p[2]});
  }
  return out;
}

void expect_near(const q::Vec3f& a, const q::Vec3f& b, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " " << i;
}

TEST_F(Mouse_Test, DragAcrossTheWidthTurnsByHalfATurnAboutY) {
  open_3d(dir);
  const auto p0 = points();
  const auto c0 = q::model.cell_vectors[1];
  drag(gk::LeftButton, 0, 100, width(), 100);
  const auto p1 = points();
  for (std::size_t i = 0; i < p0.size(); ++i) expect_near(p1[i], {-p0[i][0], p0[i][1], -p0[i][2]}, "point");
  for (int k = 1; k <= 3; ++k) {
    const auto& v = c0[static_cast<std::size_t>(k)];
    expect_near(q::model.cell_vectors[1][static_cast<std::size_t>(k)], {-v[0], v[1], -v[2]}, "cell 2");
    expect_near(q::model.cell_vectors_ref[1][static_cast<std::size_t>(k)], {-v[0], v[1], -v[2]}, "cell 2 ref");
  }
}

TEST_F(Mouse_Test, VerticalDragTurnsAboutXOnly) {
  open_3d(dir);
  const auto p0 = points();
  const int h = height();
  drag(gk::LeftButton, 50, 0, 50, h / 2);  // a quarter turn (to the pixel of an odd height)
  const float angle = 180.0f / static_cast<float>(h) * static_cast<float>(h / 2);
  const auto p1 = points();
  bool moved = false;
  for (std::size_t i = 0; i < p0.size(); ++i) {
    EXPECT_NEAR(p1[i][0], p0[i][0], 1e-6f);
    expect_near(p1[i], tlvr::math_3d::rotate_ox(p0[i], angle), "about x");
    moved = moved || std::fabs(p1[i][1] - p0[i][1]) > 1e-3f;
  }
  EXPECT_TRUE(moved);
}

// Ctrl + left turns the drawn cells and not the points; Shift + left the
// points and the cells' reference vectors, not the drawn cells; the Z mode
// turns about z.
TEST_F(Mouse_Test, KeysChooseWhatTurns) {
  open_3d(dir);
  const int w = width();
  struct Case {
    const char* name;
    int keys;
    int mode;
    bool points, drawn, refs;
  };
  const Case cases[] = {
      {"ctrl", gk::StateCtrl, 40118, false, true, false},
      {"shift", gk::StateShift, 40118, true, false, true},
      {"both keys", gk::StateCtrl | gk::StateShift, 40118, false, false, false},
      {"z", 0, 40116, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drv::select_menu(c.mode);
    q::EVENT_LOOP();
    const auto p0 = points();
    const auto v0 = q::model.cell_vectors[0], r0 = q::model.cell_vectors_ref[0];
    drag(gk::LeftButton, 0, 10, w / 2, 10, c.keys);
    const auto rotate = [&](const q::Vec3f& v) {
      return c.mode == 40116 ? tlvr::math_3d::rotate_oz(v, 90.0f) : tlvr::math_3d::rotate_oy(v, 90.0f);
    };
    const auto p1 = points();
    for (std::size_t i = 0; i < p0.size(); ++i) expect_near(p1[i], c.points ? rotate(p0[i]) : p0[i], "point");
    expect_near(q::model.cell_vectors[0][1], c.drawn ? rotate(v0[1]) : v0[1], "drawn a*");
    expect_near(q::model.cell_vectors_ref[0][1], c.refs ? rotate(r0[1]) : r0[1], "reference a*");
  }
}

// A right-button drag zooms in the zoom mode: up by 1.1, down by 0.9, the
// values with the coordinates, so the colour classes stay; the reference
// vectors are not zoomed.
TEST_F(Mouse_Test, RightDragZooms) {
  open_3d(dir);
  drv::select_menu(40119);
  q::EVENT_LOOP();
  const auto before = q::model.points_3d;
  const auto ref = q::model.cell_vectors_ref[0];
  const auto cell = q::model.cell_vectors[0];
  drag(gk::RightButton, 100, 100, 100, 90);
  EXPECT_FLOAT_EQ(q::model.zoom_total, 1.1f);
  drag(gk::RightButton, 100, 100, 100, 120);
  EXPECT_FLOAT_EQ(q::model.zoom_total, 1.1f * 0.9f);
  drag(gk::RightButton, 100, 100, 120, 100);  // dy = 0: factor 1
  EXPECT_FLOAT_EQ(q::model.zoom_total, 1.1f * 0.9f);
  const float f = 1.1f * 0.9f;
  float vmin = before[0][3], vmax = vmin, wmin = q::model.points_3d[0][3], wmax = wmin;
  for (std::size_t i = 0; i < before.size(); ++i) {
    vmin = std::min(vmin, before[i][3]);
    vmax = std::max(vmax, before[i][3]);
    wmin = std::min(wmin, q::model.points_3d[i][3]);
    wmax = std::max(wmax, q::model.points_3d[i][3]);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(q::model.points_3d[i][c], before[i][c] * f, 1e-5f) << i << c;
    EXPECT_NEAR(q::model.points_3d[i][4], before[i][4], 1e-6f);  // d stays
    EXPECT_EQ(q::intensity_class(q::model.points_3d[i][3], wmin, wmax, 20), q::intensity_class(before[i][3], vmin, vmax, 20));
  }
  EXPECT_EQ(q::model.cell_vectors_ref[0], ref);
  EXPECT_NEAR(q::model.cell_vectors[0][1][0], cell[1][0] * f, 1e-6f);
}

// Without the observed points shown, rotation and zoom do nothing; the
// translation works all the same.
TEST_F(Mouse_Test, HiddenPointsStopRotationAndZoomNotTranslation) {
  open_3d(dir);
  drv::select_menu(40105);
  q::EVENT_LOOP();
  ASSERT_FALSE(q::model.show_observed);
  const auto p0 = points();
  drag(gk::LeftButton, 0, 0, 200, 150);
  EXPECT_EQ(points(), p0);
  drv::select_menu(40119);
  q::EVENT_LOOP();
  drag(gk::RightButton, 100, 100, 100, 50);
  EXPECT_FLOAT_EQ(q::model.zoom_total, 1.0f);
  EXPECT_EQ(points(), p0);
  drv::select_menu(40120);
  q::EVENT_LOOP();
  const auto s0 = q::model.view_shift;
  drag(gk::LeftButton, 100, 100, 160, 100);
  EXPECT_GT(q::model.view_shift[0], s0[0]);
  EXPECT_FLOAT_EQ(q::model.view_shift[1], s0[1]);
  EXPECT_EQ(points(), p0);
}

// A cell unticked under "Movement Selection" stays still under a left drag.
TEST_F(Mouse_Test, CellOutOfTheMovementSelectionStaysStill) {
  open_3d(dir);
  drv::select_menu(40109);
  q::EVENT_LOOP();
  ASSERT_TRUE(drv::dialog_shown(106));
  drv::click_cell_check(106, 1036, 2, 1);
  q::EVENT_LOOP();
  ASSERT_FALSE(q::model.cell_moves[1]);
  const auto c1 = q::model.cell_vectors[0], c2 = q::model.cell_vectors[1];
  drag(gk::LeftButton, 0, 10, width() / 2, 10);
  expect_near(q::model.cell_vectors[0][1], tlvr::math_3d::rotate_oy(c1[1], 90.0f), "cell 1");
  EXPECT_EQ(q::model.cell_vectors[1], c2);
}

// ---- plane view

int find_reflection(const q::Vec3<int>& h) {
  for (int i = 0; i < q::model.plane_list.Num_Refs; ++i)
    if (q::model.plane_list.Ref[static_cast<std::size_t>(i)].Hkl == h) return i;
  return -1;
}

TEST_F(Mouse_Test, HoverWritesTheIndicesUnderThePointer) {
  open_plane(dir);
  ASSERT_TRUE(q::model.view_2d);
  const int i = find_reflection({2, 0, 0});
  ASSERT_GE(i, 0);
  const auto p = q::model.plane_pos[static_cast<std::size_t>(i)];
  const float s = q::model.view_scale;
  drv::mouse(gk::MouseMove, 0, 0, p[0] * s + 4.0f, p[1] * s - 4.0f);
  q::EVENT_LOOP();
  EXPECT_EQ(drv::status_text(6), "2  0  0");
  EXPECT_EQ(q::shell.picked_hkl, (q::Vec3<int>{2, 0, 0}));
  // Two reflections within reach: the first of the list is reported.
  const int j = find_reflection({-2, 0, 0});
  ASSERT_GE(j, 0);
  const int first = std::min(i, j), second = std::max(i, j);
  q::model.plane_pos[static_cast<std::size_t>(second)] = q::model.plane_pos[static_cast<std::size_t>(first)];
  q::model.plane_pos[static_cast<std::size_t>(second)][0] += 2.0f / s;
  drv::mouse(gk::MouseMove, 0, 0, q::model.plane_pos[static_cast<std::size_t>(first)][0] * s + 1.5f,
             q::model.plane_pos[static_cast<std::size_t>(first)][1] * s);
  q::EVENT_LOOP();
  EXPECT_EQ(q::shell.picked_hkl, q::model.plane_list.Ref[static_cast<std::size_t>(first)].Hkl);
  // Far from every reflection: nothing changes.
  drv::mouse(gk::MouseMove, 0, 0, 1.0e6f, 1.0e6f);
  q::EVENT_LOOP();
  EXPECT_EQ(q::shell.picked_hkl, q::model.plane_list.Ref[static_cast<std::size_t>(first)].Hkl);
}

// ---- intensity map

q::Obs_Spot_Type spot(float h, float k, float l, float intensity) {
  q::Obs_Spot_Type s;
  s.h = {h, k, l};
  s.intensity = intensity;
  return s;
}

void set_spots(const std::vector<q::Obs_Spot_Type>& spots) {
  q::model.obs_spots = spots;
  q::model.n_obs = static_cast<int>(spots.size());
}

TEST_F(Mouse_Test, MapCollectsTheSpotsAroundTheReflection) {
  struct Case {
    const char* name;
    int view;
    q::Vec3<int> hkl;
    q::Vec3f h;
    bool taken;
    float x, y;
  };
  const Case cases[] = {
      {"layer bound", 3, {2, 1, 0}, {2.5f, 0.5f, 0.05f}, true, 2.5f, 0.5f},
      {"beyond the layer", 3, {2, 1, 0}, {2.5f, 0.5f, 0.06f}, false, 0, 0},
      {"lower bounds", 3, {2, 1, 0}, {1.5f, 1.5f, -0.05f}, true, 1.5f, 1.5f},
      {"beyond in plane", 3, {2, 1, 0}, {2.6f, 1.0f, 0.0f}, false, 0, 0},
      {"a* view", 1, {3, -1, 2}, {3.04f, -1.4f, 2.5f}, true, -1.4f, 2.5f},
      {"b* view", 2, {3, -1, 2}, {2.6f, -0.97f, 1.5f}, true, 2.6f, 1.5f},
      {"b* view, off the layer", 2, {3, -1, 2}, {3.0f, -1.1f, 2.0f}, false, 0, 0},
      {"zone axis", 4, {2, 1, 0}, {2.0f, 1.0f, 0.0f}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q::model.view_direction = c.view;
    set_spots({spot(c.h[0], c.h[1], c.h[2], 7.0f)});
    q::collect_map_spots(c.hkl);
    ASSERT_EQ(q::map_work.count, c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_FLOAT_EQ(q::map_work.x[0], c.x);
      EXPECT_FLOAT_EQ(q::map_work.y[0], c.y);
      EXPECT_FLOAT_EQ(q::map_work.value[0], 7.0f);
    }
  }
  // Without a spot file nothing is collected.
  q::model.view_direction = 3;
  set_spots({});
  q::collect_map_spots({0, 0, 0});
  EXPECT_EQ(q::map_work.count, 0);

  // The first 1000 spots in file order; the 1001st and later are ignored.
  std::vector<q::Obs_Spot_Type> many;
  for (int i = 0; i < 1002; ++i) many.push_back(spot(0.001f * static_cast<float>(i) - 0.5f, 0.0f, 0.0f, 1.0f));
  set_spots(many);
  q::collect_map_spots({0, 0, 0});
  EXPECT_EQ(q::map_work.count, 1000);
  EXPECT_FLOAT_EQ(q::map_work.x[999], many[999].h[0]);
}

TEST_F(Mouse_Test, MapStepsAndTitle) {
  open_plane(dir);
  q::model.view_direction = 3;
  set_spots({spot(1.0f, 0.6f, 0.0f, 3.0f), spot(1.0f, 1.4f, 0.0f, 5.0f), spot(1.0f, 1.0f, 0.0f, 9.0f)});
  q::PLOT_CONTOUR({1, 1, 0}, 0);
  ASSERT_GT(q::shell.contour_window, 0);
  EXPECT_EQ(q::map_work.count, 3);
  EXPECT_FLOAT_EQ(q::map_work.dx, 0.2f);  // every spot at one x
  EXPECT_FLOAT_EQ(q::map_work.dy, 0.2f);  // 0.8 / 20 is below 0.2
  EXPECT_EQ(drv::window_title(q::shell.contour_window), "HKL 1  1  0");
  ASSERT_EQ(q::map_work.grid.size(), 2500u);
  EXPECT_EQ(q::intensity_map_title({-10, 0, 125}), "HKL -10  0  125");
  EXPECT_EQ(q::intensity_map_title({1, -2, 3}), "HKL 1  -2  3");
  // The main window is the drawing target again.
  EXPECT_EQ(gk::WInfoWindow(gk::CurrentWindow), 0);

  // A mode of no plot, the zone-axis view and no spot file: cleared and
  // titled, no plot.
  struct Case {
    const char* name;
    int mode, view;
    bool spots;
  };
  const Case cases[] = {{"mode 2", 2, 3, true}, {"zone axis", 0, 4, true}, {"no spots", 0, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q::model.view_direction = c.view;
    if (!c.spots) set_spots({});
    q::PLOT_CONTOUR({-10, 0, 125}, c.mode);
    EXPECT_EQ(drv::window_title(q::shell.contour_window), "HKL -10  0  125");
    const auto items = drv::drawn_items(q::shell.contour_window);
    ASSERT_EQ(items.size(), 1u);  // the black clearing alone
    EXPECT_EQ(items[0].colour, 0);
    EXPECT_TRUE(items[0].filled);
  }
}

// A cloud of spots shaped as a two-dimensional Gaussian about (2, 1): its
// innermost contour level lies about the cloud's centre in the picture.
TEST_F(Mouse_Test, MapOfAGaussianCloudHasItsInnermostLevelAtTheCentre) {
  open_plane(dir);
  q::model.view_direction = 3;
  std::vector<q::Obs_Spot_Type> spots;
  for (int i = -10; i <= 10; ++i)
    for (int j = -10; j <= 10; ++j) {
      const float x = 0.04f * static_cast<float>(i), y = 0.04f * static_cast<float>(j);
      spots.push_back(spot(2.0f + x, 1.0f + y, 0.01f, 1000.0f * std::exp(-(x * x + y * y) / (2.0f * 0.12f * 0.12f))));
    }
  set_spots(spots);
  q::PLOT_CONTOUR({2, 1, 0}, 0);
  const std::string png = (dir / "map.png").string();
  ASSERT_TRUE(drv::render_canvas_png(q::shell.contour_window, png));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  // The innermost level (the tenth) is drawn in white, the first in blue.
  long n = 0, blue_n = 0;
  double sx = 0, sy = 0, blue_r = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t k = 4 * (static_cast<std::size_t>(y) * image.width + x);
      const int r = image.rgba[k], g = image.rgba[k + 1], b = image.rgba[k + 2];
      if (r > 200 && g > 200 && b > 200) {
        ++n;
        sx += x;
        sy += y;
      } else if (r < 60 && g < 60 && b > 200) {
        ++blue_n;
        blue_r += std::hypot(x - 0.5 * image.width, y - 0.5 * image.height);
      }
    }
  ASSERT_GT(n, 0);
  ASSERT_GT(blue_n, 0);
  const double cx = sx / n, cy = sy / n;
  EXPECT_NEAR(cx, 0.5 * image.width, 0.04 * image.width);
  EXPECT_NEAR(cy, 0.5 * image.height, 0.04 * image.height);
  double white_r = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t k = 4 * (static_cast<std::size_t>(y) * image.width + x);
      if (image.rgba[k] > 200 && image.rgba[k + 1] > 200 && image.rgba[k + 2] > 200)
        white_r += std::hypot(x - 0.5 * image.width, y - 0.5 * image.height);
    }
  EXPECT_LT(white_r / n, blue_r / blue_n);  // the innermost ring inside the outermost
}

// The right click opens the map of the reflection picked; a drag in the map
// turns its surface, the azimuth by -2 a step when the pointer does not move
// across, the elevation kept within 0..45; closing the window and clicking
// again opens a new one.
TEST_F(Mouse_Test, MapWindowDragAndClose) {
  open_plane(dir);
  std::vector<q::Obs_Spot_Type> spots;
  for (int i = 0; i < 25; ++i) spots.push_back(spot(2.0f + 0.1f * (i % 5 - 2), 0.1f * (i / 5 - 2), 0.0f, 1.0f + i));
  set_spots(spots);
  const int i = find_reflection({2, 0, 0});
  ASSERT_GE(i, 0);
  const auto p = q::model.plane_pos[static_cast<std::size_t>(i)];
  const float s = q::model.view_scale;
  drv::mouse(gk::MouseMove, 0, 0, p[0] * s, p[1] * s);
  drv::mouse(gk::MouseButDown, 0, gk::RightButton, p[0] * s, p[1] * s);
  q::EVENT_LOOP();
  const int map = q::shell.contour_window;
  ASSERT_GT(map, 0);
  EXPECT_EQ(drv::window_title(map), "HKL 2  0  0");
  EXPECT_EQ(q::map_work.count, 25);

  drv::mouse(gk::MouseButDown, map, gk::LeftButton, 0.5f, 0.5f);
  for (int k = 1; k <= 3; ++k) drv::mouse(gk::MouseMove, map, 0, 0.5f, 0.5f + 0.01f * k);  // up, not across
  q::EVENT_LOOP();
  EXPECT_TRUE(q::shell.dragging);
  EXPECT_FLOAT_EQ(q::model.surface_azimuth, -6.0f);
  EXPECT_FLOAT_EQ(q::model.surface_elevation, 28.5f);
  EXPECT_EQ(q::shell.picked_hkl, (q::Vec3<int>{2, 0, 0}));  // the press in the map keeps it
  EXPECT_EQ(drv::window_title(map), "HKL 2  0  0");
  bool surface = false;
  for (const auto& item : drv::drawn_items(map)) surface = surface || (item.filled && item.colour != 0);
  EXPECT_TRUE(surface);
  for (int k = 1; k <= 20; ++k) drv::mouse(gk::MouseMove, map, 0, 0.6f + 0.01f * k, 0.8f + 0.01f * k);
  q::EVENT_LOOP();
  EXPECT_FLOAT_EQ(q::model.surface_elevation, 45.0f);
  EXPECT_FLOAT_EQ(q::model.surface_azimuth, 34.0f);
  for (int k = 1; k <= 30; ++k) drv::mouse(gk::MouseMove, map, 0, 0.8f, 0.8f - 0.01f * k);
  q::EVENT_LOOP();
  EXPECT_FLOAT_EQ(q::model.surface_elevation, 0.0f);
  EXPECT_FLOAT_EQ(q::model.surface_azimuth, -26.0f);
  drv::mouse(gk::MouseButUp, map, gk::LeftButton, 0.8f, 0.5f);
  q::EVENT_LOOP();
  EXPECT_FALSE(q::shell.dragging);

  drv::request_close(map);
  q::EVENT_LOOP();
  EXPECT_EQ(q::shell.contour_window, -1);
  EXPECT_FALSE(drv::window_open(map));
  drv::mouse(gk::MouseButDown, 0, gk::RightButton, p[0] * s, p[1] * s);
  q::EVENT_LOOP();
  EXPECT_GT(q::shell.contour_window, 0);
  EXPECT_TRUE(drv::window_open(q::shell.contour_window));
}

}  // namespace
}  // namespace quorin_test
