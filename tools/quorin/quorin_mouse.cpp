// The mouse over the views: the 3-D scene turned, shifted and zoomed while a
// button is held, the indices under the pointer in the plane view, and the
// intensity map of the measured spots around a reflection, as contours or as
// a surface turned by a drag in its window.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "quorin.h"
#include "tlvr_gui_kit.h"

namespace quorin {

namespace gk = tlvr::gui_kit;
namespace m3 = tlvr::math_3d;

namespace {

std::string trimmed_i5(int v) {
  std::string s = format_i(v, 5);
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Turns the rotated set of the key and button state about one axis.
template <typename Rotate>
void turn(int state, float angle, Rotate rotate) {
  auto& q = model;
  const bool points = state == 4 || state == 6;
  const bool refs = state == 4 || state == 6;
  const bool drawn = state == 4 || state == 5;
  if (!points && !drawn) return;
  if (points) {
    const int n = std::min<int>(q.n_points_3d, static_cast<int>(q.points_3d.size()));
    for (int i = 0; i < n; ++i) {
      auto& p = q.points_3d[static_cast<std::size_t>(i)];
      const Vec3f r = rotate(Vec3f{p[0], p[1], p[2]}, angle);
      p[0] = r[0];
      p[1] = r[1];
      p[2] = r[2];
    }
  }
  for (int c = 0; c < std::min(q.n_cells, max_cells); ++c) {
    if (!q.cell_moves[static_cast<std::size_t>(c)]) continue;
    for (int k = 0; k < 4; ++k) {
      if (refs) {
        auto& v = q.cell_vectors_ref[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        v = rotate(v, angle);
      }
      if (drawn) {
        auto& v = q.cell_vectors[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        v = rotate(v, angle);
      }
    }
  }
}

void move_3d(float gx, float gy, int px, int py, int state) {
  auto& q = model;
  if (!shell.dragging) return;
  const int dx = px - shell.last_px, dy = py - shell.last_py;
  gk::WindowSelect(gk::MainWindow);
  const int w = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  const int h = std::max(1, gk::WInfoWindow(gk::WindowHeight));
  const float ax = 180.0f / static_cast<float>(w) * static_cast<float>(dx);
  const float ay = 180.0f / static_cast<float>(h) * static_cast<float>(dy);
  if (q.mouse_rotate_xy) {
    if (dx != 0 && q.show_observed) turn(state, ax, m3::rotate_oy);
    if (dy != 0 && q.show_observed) turn(state, ay, m3::rotate_ox);
  }
  if (q.mouse_rotate_z && dx != 0 && q.show_observed) turn(state, ax, m3::rotate_oz);
  if (q.mouse_translate && q.view_scale != 0.0f) {
    q.view_shift[0] += (gx - shell.last_gx) / q.view_scale;
    q.view_shift[1] += (gy - shell.last_gy) / q.view_scale;
  }
  if (q.mouse_zoom && q.show_observed) {
    const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    const int n = std::min<int>(q.n_points_3d, static_cast<int>(q.points_3d.size()));
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) q.points_3d[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] *= f;
    for (auto& cell : q.cell_vectors)
      for (auto& v : cell)
        for (float& c : v) c *= f;
    q.zoom_total *= f;
  }
  DRAW_PLOT_3D();
  shell.last_px = px;
  shell.last_py = py;
  shell.last_gx = gx;
  shell.last_gy = gy;
}

void move_plane(int window, float gx, float gy) {
  auto& q = model;
  // The indices under the pointer, for motion over the plane drawing.
  if (window == gk::MainWindow) {
    const int n = std::min<int>(q.plane_list.Num_Refs, static_cast<int>(q.plane_pos.size()));
    for (int i = 0; i < n; ++i) {
      const auto& p = q.plane_pos[static_cast<std::size_t>(i)];
      if (std::fabs(gx - p[0] * q.view_scale) <= 5.0f && std::fabs(gy - p[1] * q.view_scale) <= 5.0f) {
        shell.picked_hkl = q.plane_list.Ref[static_cast<std::size_t>(i)].Hkl;
        const int vd = q.view_direction;
        if (vd >= 1 && vd <= 3)
          shell.picked_hkl[static_cast<std::size_t>(vd - 1)] = q.layer[static_cast<std::size_t>(vd - 1)];
        WRITE_HKL_STATUSBAR(shell.picked_hkl);
        break;
      }
    }
  }
  if (!shell.dragging) return;
  const float dgx = gx - shell.last_gx, dgy = gy - shell.last_gy;
  q.surface_azimuth += dgx > 0.0f ? 2.0f : -2.0f;
  q.surface_azimuth = std::fmod(q.surface_azimuth, 360.0f);
  q.surface_elevation += dgy > 0.0f ? 2.0f : -2.0f;
  q.surface_elevation = std::clamp(q.surface_elevation, 0.0f, 45.0f);
  shell.last_gx = gx;
  shell.last_gy = gy;
  PLOT_CONTOUR(shell.picked_hkl, 1);
}

// The smallest and largest of the first n values; for none the largest
// real's negative and the largest real.
void range_of(const std::vector<float>& v, int n, float& low, float& high) {
  low = std::numeric_limits<float>::max();
  high = -std::numeric_limits<float>::max();
  for (int i = 0; i < n; ++i) {
    low = std::min(low, v[static_cast<std::size_t>(i)]);
    high = std::max(high, v[static_cast<std::size_t>(i)]);
  }
}

// A range of one value is opened by half a step on each side, so that the
// plot units never collapse.
void open_range(float& low, float& high, float step) {
  if (high > low) return;
  low -= 0.5f * step;
  high += 0.5f * step;
}

// Colours of the contour levels 3 to 10, from yellow through red to magenta
// and white for the innermost (the kit's styles give them no colour of
// their own, and on the black map they must show).
constexpr int level_colours[8] = {0x00FFFF, 0x00C0FF, 0x0080FF, 0x0040FF, 0x0000FF, 0x8000FF, 0xFF00FF, 0xFFFFFF};

}  // namespace

void EVENTO_MOUSEMOVE(int window, float gx, float gy, int px, int py, int state) {
  const auto& q = model;
  if (q.view_3d && !q.view_2d) {
    move_3d(gx, gy, px, py, state);
  } else if (q.view_2d) {
    move_plane(window, gx, gy);
  }
}

std::string intensity_map_title(const Vec3<int>& hkl) {
  return "HKL " + trimmed_i5(hkl[0]) + "  " + trimmed_i5(hkl[1]) + "  " + trimmed_i5(hkl[2]);
}

void collect_map_spots(const Vec3<int>& hkl) {
  const auto& q = model;
  auto& w = map_work;
  w.x.assign(max_map_spots, 0.0f);
  w.y.assign(max_map_spots, 0.0f);
  w.value.assign(max_map_spots, 0.0f);
  w.count = 0;
  const int vd = q.view_direction;
  if (vd < 1 || vd > 3) return;
  // The layer index and the two in-plane indices of the view.
  const int layer = vd - 1;
  const int a = vd == 1 ? 1 : 0, b = vd == 3 ? 1 : 2;
  const float ha = static_cast<float>(hkl[static_cast<std::size_t>(a)]);
  const float hb = static_cast<float>(hkl[static_cast<std::size_t>(b)]);
  const float hl = static_cast<float>(hkl[static_cast<std::size_t>(layer)]);
  const int n = std::min<int>(q.n_obs, static_cast<int>(q.obs_spots.size()));
  for (int i = 0; i < n; ++i) {
    const auto& s = q.obs_spots[static_cast<std::size_t>(i)];
    const float sa = s.h[static_cast<std::size_t>(a)], sb = s.h[static_cast<std::size_t>(b)];
    const float sl = s.h[static_cast<std::size_t>(layer)];
    if (sa < ha - 0.5f || sa > ha + 0.5f || sb < hb - 0.5f || sb > hb + 0.5f) continue;
    if (sl < hl - 0.05f || sl > hl + 0.05f) continue;
    if (w.count == max_map_spots) break;
    const auto k = static_cast<std::size_t>(w.count++);
    w.x[k] = sa;
    w.y[k] = sb;
    w.value[k] = s.intensity;
  }
}

void grid_map_spots() {
  auto& w = map_work;
  float xmin, xmax, ymin, ymax, zmin, zmax;
  range_of(w.x, w.count, xmin, xmax);
  range_of(w.y, w.count, ymin, ymax);
  range_of(w.value, w.count, zmin, zmax);
  w.dx = std::max(0.2f, (xmax - xmin) / 20.0f);
  w.dy = std::max(0.2f, (ymax - ymin) / 20.0f);
  if (w.count == 0) return;
  open_range(xmin, xmax, w.dx);
  open_range(ymin, ymax, w.dy);
  open_range(zmin, zmax, 1.0f);
  gk::IPgUnits(xmin, ymin, xmax, ymax);
  gk::IPgUnitsZ(zmin, zmax);
  gk::IPgGridRadii(w.dx, w.dy, map_missing_value);
  const std::vector<float> x(w.x.begin(), w.x.begin() + w.count), y(w.y.begin(), w.y.begin() + w.count),
      v(w.value.begin(), w.value.begin() + w.count);
  gk::IPgGridScattered(x, y, v, w.grid, map_grid_nodes, map_grid_nodes);
}

void PLOT_CONTOUR(const Vec3<int>& hkl, int mode) {
  auto& q = model;
  // The map's window, opened at the first call.
  if (shell.contour_window < 0) {
    int handle = -1;
    gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, 400, 400, "");
    shell.contour_window = handle;
  } else {
    gk::WindowSelect(shell.contour_window);
  }
  if (shell.contour_window <= 0) {
    gk::WindowSelect(gk::MainWindow);
    return;
  }
  gk::IGrSelect(gk::DrawWin, shell.contour_window);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrAreaClear();
  gk::IGrColourRGB(0);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrFillPattern(gk::FillOutline);
  gk::WindowTitle(intensity_map_title(hkl));

  collect_map_spots(hkl);
  auto& w = map_work;
  // No spot, or a mode of no plot: the window stays cleared and titled.
  if (w.count > 0 && (mode == 0 || mode == 1)) {
    if (mode == 0) {
      gk::IPgNewGraph(gk::PgGridGraph, 10, map_grid_nodes, map_grid_nodes, 16);
      for (int k = 1; k <= 10; ++k) {
        const int colour = k == 1 ? gk::IRGB(0, 0, 255) : k == 2 ? gk::IRGB(0, 255, 0) : level_colours[k - 3];
        gk::IPgStyle(k, 0, 0, 0, colour, colour);
      }
    } else {
      gk::IPgNewGraph(gk::PgGridGraph, 7, map_grid_nodes, map_grid_nodes, 33);
      const int bands[7] = {gk::IRGB(255, 0, 0),   gk::IRGB(255, 255, 0), gk::IRGB(0, 255, 0),
                            gk::IRGB(0, 0, 255),   gk::IRGB(0, 255, 255), gk::IRGB(255, 0, 255),
                            gk::IRGB(255, 255, 255)};
      for (int k = 1; k <= 7; ++k) gk::IPgStyle(k, 4, 0, 0, bands[k - 1], bands[k - 1]);
    }
    gk::IPgArea(0.05f, 0.05f, 0.95f, 0.95f);
    grid_map_spots();
    if (mode == 0) {
      gk::IPgContourPlot(w.grid, map_grid_nodes, map_grid_nodes);
    } else {
      gk::IPgViewAngles(q.surface_azimuth, q.surface_elevation);
      gk::IPgSurface(w.grid, map_grid_nodes, map_grid_nodes);
    }
  } else {
    grid_map_spots();  // the steps of the empty set; nothing is drawn
  }
  // Later drawing of the views goes to the main window again.
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
}

}  // namespace quorin
