// The multi-file views of the main window: the grid of a range of profiles
// that share one x grid (a temperature or time series), its 2-D contour map
// in five kinds with the key of the custom colour levels, the stacked 3-D
// graph of the loaded profiles and the shaded 3-D surface of the grid.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "preferences.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;
using namespace frame;

namespace {

std::pair<float, float> min_max(const std::vector<float>& v) {
  if (v.empty()) return {0.0f, 0.0f};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return {*lo, *hi};
}

// Whether the temperatures of the loaded profiles run strictly one way
// (two equal first values count as decreasing); with fewer than three
// profiles they are taken as they are.
bool temperatures_monotonic() {
  if (nperfiles < 3) return true;
  const bool increasing = Profile_Pattern(2).t_sample > Profile_Pattern(1).t_sample;
  for (int k = 3; k <= nperfiles; ++k) {
    const float t = Profile_Pattern(k).t_sample, before = Profile_Pattern(k - 1).t_sample;
    if (increasing ? !(t > before) : !(t < before)) return false;
  }
  return true;
}

// The grid's rows from the smallest row value up, as the kit lays a grid
// over its plot units (row 0 at the lower edge).
std::vector<float> rows_upwards() {
  const int nx = Grid_nx(), ny = Grid_ny();
  if (ny < 2 || Grid_Y.front() <= Grid_Y.back()) return Grid_Z;
  std::vector<float> z(Grid_Z.size());
  for (int j = 0; j < ny; ++j)
    std::copy_n(Grid_Z.begin() + static_cast<std::ptrdiff_t>(j) * nx, nx,
                z.begin() + static_cast<std::ptrdiff_t>(ny - 1 - j) * nx);
  return z;
}

void set_text(int colour, int size) {
  gk::IGrColourRGB(colour);
  gk::IGrCharSize(Text_Width(size), Text_Height(size));
}

void set_font(int family, int style) {
  // Families 1 to 4 are the kit's 101 to 104; the style list gives the bit
  // sets of bold (1), italic (2), underline (4) and opaque (8).
  static constexpr int style_bits[] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  const int bits = style >= 1 && style <= 9 ? style_bits[style - 1] : 0;
  gk::IGrCharFont(100 + std::clamp(family, 1, 4) + 10 * bits);
}

// The titles of the axes of a 3-D box over the plot units a0..a1 (axis 1),
// b0..b1 (axis 2) and z0..z1: each horizontal one below the middle of that
// of its two floor edges which stands lower on the picture (the near one,
// where the kit numbers it), the vertical one above the top of the vertical
// axis, which the kit stands at the box's left-most floor corner.
void box_axis_titles(const std::string& axis1, const std::string& axis2, const std::string& vertical, float a0,
                     float a1, float b0, float b1, float z0, float z1) {
  const auto at = [](float a, float b, float c) {
    std::array<float, 2> g{};
    gk::IPgUnitsToGrUnits3D(a, b, c, g[0], g[1]);
    return g;
  };
  const auto lower = [](const std::array<float, 2>& p, const std::array<float, 2>& q) { return p[1] <= q[1] ? p : q; };
  gk::IGrCharRotate(0.0f);
  gk::IGrCharJustify('C');
  const float below = 0.1f * H();
  if (!axis1.empty()) {
    const auto p = lower(at(0.5f * (a0 + a1), b0, z0), at(0.5f * (a0 + a1), b1, z0));
    gk::IGrCharOut(p[0], p[1] - below, axis1);
  }
  if (!axis2.empty()) {
    const auto p = lower(at(a0, 0.5f * (b0 + b1), z0), at(a1, 0.5f * (b0 + b1), z0));
    gk::IGrCharOut(p[0], p[1] - below, axis2);
  }
  std::array<float, 2> left{}, top{};
  bool any = false;
  for (float a : {a0, a1})
    for (float b : {b0, b1}) {
      const auto floor = at(a, b, z0);
      if (!any || floor[0] < left[0]) {
        left = floor;
        top = at(a, b, z1);
        any = true;
      }
    }
  gk::IGrCharOut(top[0], top[1] + 0.05f * H(), vertical);
  gk::IGrCharJustify('L');
}

// The patches per cell side of a filled map: the stored granularity, but no
// finer than the pixels of the frame resolve (a cell already narrower than a
// pixel is one patch).
int fill_granularity(int granularity, int nx, int ny) {
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  const int height = std::max(1, gk::WInfoWindow(gk::WindowHeight));
  const auto& f = Plot_State.plot_frame;
  const float px = std::fabs(f[2] - f[0]) * static_cast<float>(width) / static_cast<float>(std::max(1, nx - 1));
  const float py = std::fabs(f[3] - f[1]) * static_cast<float>(height) / static_cast<float>(std::max(1, ny - 1));
  const int resolved = std::max(1, static_cast<int>(std::ceil(std::max(px, py))));
  return std::clamp(std::min(granularity, resolved), 1, 50);
}

}  // namespace

int Grid_nx() { return static_cast<int>(Grid_X.size()); }
int Grid_ny() { return static_cast<int>(Grid_Y.size()); }

void Prepare_MultiFile_Grid(float xmin, float xmax, int first, int last, bool& error, std::string& message) {
  error = true;
  const std::string xspace(trimmed(Plot_State.PresentXspace));
  if (xspace != "2theta" && xspace != "TOF" && xspace != "mono") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  for (int k = 1; k < nperfiles; ++k)
    if (Profile_Pattern(k).x.size() != Profile_Pattern(k + 1).x.size()) {
      message = "X Size mismatch data";
      return;
    }
  for (int k = 1; k < nperfiles; ++k) {
    const auto &a = Profile_Pattern(k).x, &b = Profile_Pattern(k + 1).x;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) {
        message = "X-values of different patterns are not equal ";
        return;
      }
  }
  // The columns: the first profile's points strictly inside the x window.
  static const std::vector<double> no_points;
  const auto& first_x = nperfiles >= 1 ? Profile_Pattern(1).x : no_points;
  const int n = nperfiles >= 1 ? std::min<int>(Profile_Pattern(1).npoints, static_cast<int>(first_x.size())) : 0;
  int i1 = 0, i2 = 0;
  if (n >= 1) {
    i1 = n;
    for (int i = 1; i <= n; ++i)
      if (first_x[static_cast<std::size_t>(i - 1)] > xmin) {
        i1 = i;
        break;
      }
    i2 = 1;
    for (int i = n; i >= 1; --i)
      if (first_x[static_cast<std::size_t>(i - 1)] < xmax) {
        i2 = i;
        break;
      }
  }
  const int nx = i2 - i1 + 1, ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return;
  }
  Grid_X.assign(first_x.begin() + (i1 - 1), first_x.begin() + i2);
  Grid_Y.assign(static_cast<std::size_t>(ny), 0.0f);
  Grid_Z.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  const bool temperatures = temperatures_monotonic();
  for (int j = 1; j <= ny; ++j) {
    const int profile = first + j - 1;
    const auto& p = Profile_Pattern(profile);
    Grid_Y[static_cast<std::size_t>(j - 1)] = temperatures ? p.t_sample : static_cast<float>(profile);
    for (int i = 1; i <= nx; ++i) {
      const auto at = static_cast<std::size_t>(i1 + i - 2);
      Grid_Z[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1)] =
          at < p.y.size() ? p.y[at] : 0.0f;
    }
  }
  Grid_Y_Title = temperatures ? "Temperature" : "Pattern";
  error = false;
}

std::vector<std::string> Contour_Key_Labels(int levels) {
  std::vector<std::string> labels;
  for (int k = 1; k <= levels; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d", k);
    if (k == 1)
      labels.emplace_back("1 Min");
    else if (k == levels)
      labels.push_back(std::string(number) + " Max");
    else
      labels.emplace_back(number);
  }
  return labels;
}

// The contour map of a grid of nx x ny values (x fastest, row 0 at the
// lower edge) over the plot units set, in the preferences' contour kind
// (lines, fills, or the custom levels with their key right of the frame).
void Draw_Contour_Kinds(const std::vector<float>& z, int nx, int ny, float zmin, float zmax) {
  auto& prefs = Plot_Preferences;
  const int type = prefs.contour_type;
  const bool grid = nx >= 2 && ny >= 2;
  if (grid && (type == 1 || type == 2)) {
    gk::IPgNewGraph(gk::PgGridGraph, 10, nx, ny, type == 2 ? gk::PgGrossLines : 0);
    gk::IPgUnitsZ(zmin, zmax);
    gk::IPgStyle(1, 0, gk::SolidLine, 0, prefs.contour_min_z, prefs.contour_min_z);
    gk::IPgStyle(2, 0, gk::SolidLine, 0, prefs.contour_max_z, prefs.contour_max_z);
    gk::IPgContourPlot(z, nx, ny);
  } else if (grid && (type == 3 || type == 4)) {
    gk::IPgNewGraph(gk::PgGridGraph, 2, nx, ny, type == 4 ? gk::PgSmoothFill : gk::PgGradedFill);
    gk::IPgUnitsZ(zmin, zmax);
    gk::IPgStyle(1, gk::PgMarkerFlag, gk::SolidLine, 1, prefs.contour_min_z, prefs.contour_min_z);
    gk::IPgStyle(2, gk::PgMarkerFlag, gk::SolidLine, 1, prefs.contour_max_z, prefs.contour_max_z);
    // The granulated kind fills each cell as patches of four by four.
    if (type == 3) gk::IPgConFillGranularity(4);
    gk::IPgConFill2(z, nx, ny);
  } else if (grid && type == 5) {
    // The fill granularity is the 3-to-50 value, the level sets one per
    // custom colour (4, 8, 12, 16 or 20); both are stored back.
    prefs.contour_levels = std::clamp(prefs.contour_levels, 3, 50);
    prefs.granularity = std::clamp(prefs.granularity, 4, 20) / 4 * 4;
    const int levels = prefs.granularity;
    gk::IPgNewGraph(gk::PgGridGraph, levels, nx, ny, 0);
    gk::IPgUnitsZ(zmin, zmax);
    std::vector<float> values;
    for (int k = 1; k <= levels; ++k) {
      const int colour = prefs.fill_colours[static_cast<std::size_t>(k - 1)];
      gk::IPgStyle(k, gk::PgMarkerFlag, gk::SolidLine, 1, colour, colour);
      values.push_back(zmin + static_cast<float>(k) * (zmax - zmin) / static_cast<float>(levels));
    }
    gk::IPgContourLevels(values);
    gk::IPgConFillGranularity(fill_granularity(prefs.contour_levels, nx, ny));
    gk::IPgConFill2(z, nx, ny);
    // The key of the levels at the right of the frame.
    gk::IGrColourRGB(prefs.y_scale.colour);
    set_font(prefs.y_scale.font, prefs.y_scale.style);
    gk::IGrCharSize(0.8f * Text_Width(prefs.y_scale.size), 1.6f * Text_Width(prefs.y_scale.size));
    gk::IPgKeyAll(Contour_Key_Labels(levels), frame_right() + 0.02f * W(), frame_lower(), 0.99f * W(),
                  frame_upper());
  }
}

void Set_Graph_Text(int colour, int size, int family, int style) {
  set_text(colour, size);
  set_font(family, style);
}

void plot_graph2dcontour(float xmin, float xmax, int first, int last) {
  auto& s = Plot_State;
  auto& prefs = Plot_Preferences;
  s.LastXmin = xmin;
  s.LastXmax = xmax;
  s.PlottedFirstProfile = first;
  s.PlottedLastProfile = last;
  new_plot_bitmap();
  whole_window_units();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IPgClipRectangle("P");
  gk::IGrColourRGB(prefs.contour_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrColourRGB(prefs.contour_foreground);
  gk::IGrRectangle(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrFillPattern(gk::FillOutline);

  const int nx = Grid_nx(), ny = Grid_ny();
  const auto [gx0, gx1] = min_max(Grid_X);
  const auto [gy0, gy1] = min_max(Grid_Y);
  const auto [zmin, zmax] = min_max(Grid_Z);
  gk::IPgUnits(gx0, gy0, gx1, gy1);
  const std::vector<float> z = rows_upwards();
  Draw_Contour_Kinds(z, nx, ny, zmin, zmax);

  if (prefs.title.position != 1) {
    set_text(prefs.title.colour, prefs.title.size);
    set_font(prefs.title.font, prefs.title.style);
    gk::IPgTitle(std::string(trimmed(prefs.contour_title)), justification(prefs.title.position));
  }
  if (prefs.x_label.position != 1) {
    set_text(prefs.x_label.colour, prefs.x_label.size);
    set_font(prefs.x_label.font, prefs.x_label.style);
    gk::IPgXLabel(std::string(trimmed(s.XLegend)), justification(prefs.x_label.position));
  }
  if (prefs.y_label.position != 1) {
    set_text(prefs.y_label.colour, prefs.y_label.size);
    set_font(prefs.y_label.font, prefs.y_label.style);
    const bool patterns = Grid_Y_Title.find("Patt") != std::string::npos;
    gk::IPgYLabelPosition(patterns ? "Pattern" : "Temperature", y_label_position(prefs.y_label.position));
  }
  set_text(prefs.x_scale.colour, prefs.x_scale.size);
  set_font(prefs.x_scale.font, prefs.x_scale.style);
  gk::IPgXScale("TN");
  set_text(prefs.y_scale.colour, prefs.y_scale.size);
  set_font(prefs.y_scale.font, prefs.y_scale.style);
  gk::IPgYScale("TN");

  whole_window_units();
  gk::IGrColourRGB(rgb(0, 0, 0));
  gk::IGrLineWidth(2.0f);
  gk::IPgBorder();
  gk::IGrLineWidth(1.0f);
  show_plot_bitmap();
  window_plot_units(gx0, gy0, gx1, gy1);
  gk::InfoError(1);
}

void plot_graph3d(int n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation) {
  const auto& s = Plot_State;
  const auto& prefs = Plot_Preferences;
  n = std::clamp(n, 0, nperfiles);
  new_plot_bitmap();
  whole_window_units();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrColourRGB(prefs.graph3d_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrFillPattern(gk::FillOutline);
  if (n >= 1) {
    int npts = Profile_Pattern(1).npoints;
    for (int i = 2; i <= n; ++i) npts = std::min(npts, Profile_Pattern(i).npoints);
    npts = std::max(0, npts);
    gk::IPgNewGraph(gk::PgLine3DGraph, n, npts);
    gk::IPgUnits(0.0f, xmin, static_cast<float>(n - 1), xmax);
    gk::IPgUnitsZ(zmin, zmax);
    gk::IPgViewAngles(rotation, elevation);
    for (int i = 1; i <= n; ++i) {
      const Profile_Style& style = prefs.profiles[static_cast<std::size_t>((i - 1) % profile_style_rows)];
      gk::IPgStyle(i, 0, gk::SolidLine, 0, style.line_colour, style.line_colour);
      const auto& p = Profile_Pattern(i);
      const auto count = static_cast<std::size_t>(std::min<int>(npts, static_cast<int>(std::min(p.x.size(), p.y.size()))));
      const std::vector<float> a(count, static_cast<float>(i - 1));
      const std::vector<float> b(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(count));
      const std::vector<float> c(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(count));
      gk::IPgXYZTriples(a, b, c, i);
    }
    gk::IGrColourN(s.DefaultColourNumber);
    gk::IGrCharSize(0.013333f, 0.04f);
    gk::IPgTitle(std::string(trimmed(prefs.graph3d_title)), 'C');
    gk::IPgXScale("TN");
    gk::IPgYScale("TN");
    gk::IPgZScale("TN");
    box_axis_titles("Patterns", std::string(trimmed(s.XLegend)), "Intensity (arb. units)", 0.0f,
                    static_cast<float>(n - 1), xmin, xmax, zmin, zmax);
  }
  gk::IGrColourN(s.DefaultColourNumber);
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  show_plot_bitmap();
  gk::InfoError(1);
}

void plot_graph3dsurf(float rotation, float elevation) {
  const auto& prefs = Plot_Preferences;
  new_plot_bitmap();
  whole_window_units();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrColourRGB(prefs.surface_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrFillPattern(gk::FillOutline);
  const int nx = Grid_nx(), ny = Grid_ny();
  if (nx >= 2 && ny >= 2) {
    gk::IPgNewGraph(gk::PgGridGraph, 2, nx, ny, Surface_Option(prefs.surface_type));
    gk::IPgSurfaceColours(prefs.surface_lattice, rgb(128, 128, 128), rgb(160, 160, 160), rgb(192, 192, 192));
    gk::IPgStyle(1, 0, gk::SolidLine, 1, prefs.surface_min_z, prefs.surface_min_z);
    gk::IPgStyle(2, 0, gk::SolidLine, 1, prefs.surface_max_z, prefs.surface_max_z);
    gk::IPgViewAngles(rotation, elevation);
    const auto [gx0, gx1] = min_max(Grid_X);
    const auto [gy0, gy1] = min_max(Grid_Y);
    const auto [zmin, zmax] = min_max(Grid_Z);
    gk::IPgUnits(gx0, gy0, gx1, gy1);
    gk::IPgUnitsZ(zmin, zmax);
    gk::IPgSurface(rows_upwards(), nx, ny);

    gk::IGrColour("Blue");
    gk::IGrCharFont(103);
    gk::IGrCharSize(0.02f, 0.04f);
    gk::IPgTitle(std::string(trimmed(prefs.surface_title)), 'C');
    gk::IGrCharFont(101);
    gk::IGrCharSize(0.015f, 0.03f);
    gk::IPgXScaleAngle(-30.0f);
    gk::IPgYScaleAngle(30.0f);
    gk::IPgXScale("TN");
    gk::IPgYScale("TN");
    gk::IPgZScale("TN");
    gk::IPgXScaleAngle(0.0f);
    gk::IPgYScaleAngle(0.0f);
    gk::IGrColour("Black");
    gk::IGrCharSize(0.02f, 0.04f);
    box_axis_titles(std::string(trimmed(Plot_State.XLegend)), std::string(trimmed(Grid_Y_Title)),
                    "Intensity (arb. units)", gx0, gx1, gy0, gy1, zmin, zmax);
  }
  show_plot_bitmap();
  gk::InfoError(1);
}

int Surface_Option(int surface_type) {
  switch (surface_type) {
    case 1: return gk::SurfaceShaded + gk::SurfaceHeightColour + gk::SurfaceMesh;  // 2065
    case 2: return gk::SurfaceUniform + gk::SurfaceMesh;                           // 513
    case 3: return gk::SurfaceBands + gk::SurfaceMesh;                             // 33
    case 4: return gk::SurfaceHeightColour + gk::SurfaceMesh;                      // 17
    case 5: return gk::SurfaceWalls + gk::SurfaceMesh;                             // 5
    default: return gk::SurfaceMesh;
  }
}

}  // namespace vantor2006
