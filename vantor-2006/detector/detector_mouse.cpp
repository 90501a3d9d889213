// The mouse in the detector mode: the zoom band, the section line and the
// zone of the surface, the whole image again, and the pointer's read-out.
#include <algorithm>
#include <cmath>
#include <string>

#include "detector_mode.h"
#include "sections_and_surface.h"
#include "detector_windows.h"
#include "plot_state.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace nd = tlvr::numor_data;
namespace dg = tlvr::diffractometer_geometry;
namespace det = vantor2006::detector;
namespace fio = tlvr::fortran_io;

namespace {

// A number in a format, without its blanks.
std::string trimmed_number(std::string_view format, float v) {
  // The format pads to its full width: 12.5 in "(F10.2)" comes back with five leading blanks
  // before "12.50". They are cut so the value stands next to its label in the status bar. An
  // all-blank text gives an empty string.
  std::string t = fio::fmt(format, v);
  const std::size_t a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a);
}
std::string trimmed_integer(std::string_view format, int v) {
  std::string t = fio::fmt(format, v);
  const std::size_t a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a);
}

// The pointer in plot units of the last picture.
std::array<float, 2> plot_units(const gk::Win_Message& m) {
  const auto& d = Detector2D;
  const auto& s = Plot_State;
  const auto& u = s.graphics_units;
  // The pointer goes through two linear steps: first to a fraction of the graphics area, with u
  // holding its origin and then its extents, then to a fraction of the plot area, and from there
  // to the drawn limits. With limits 10 to 30 and tx = 0.25, the result is x = 15.
  const float fx = (m.gx - u[0]) / u[2], fy = (m.gy - u[1]) / u[3];
  const auto& a = d.plot_area;
  // A plot area without width or height gives 0 instead of a division by zero, so the pointer then
  // reads as the lower drawn limit.
  const float tx = a[1] > a[0] ? (fx - a[0]) / (a[1] - a[0]) : 0.0f;
  const float ty = a[3] > a[2] ? (fy - a[2]) / (a[3] - a[2]) : 0.0f;
  return {s.LastXmin + tx * (s.LastXmax - s.LastXmin), s.LastYmin + ty * (s.LastYmax - s.LastYmin)};
}

bool point_in_zone(float x, float y) {
  const auto& s = Plot_State;
  return s.LastXmin <= x && x <= s.LastXmax && s.LastYmin <= y && y <= s.LastYmax;
}

// The image's y extent: its first and last row values.
std::array<float, 2> image_y_extent() {
  const auto& im = Detector2D.image;
  // front() and back() need at least one row. Without an image both ends are 1.
  if (im.y_axis.empty()) return {1.0f, 1.0f};
  return {im.y_axis.front(), im.y_axis.back()};
}

void show_whole_image() {
  auto& d = Detector2D;
  auto& s = Plot_State;
  // The axes are read by front() and back() below, so an image without cells returns before the
  // window limits are touched.
  if (!d.image.has_cells()) return;
  s.WinXmin = d.image.x_axis.front();
  s.WinXmax = d.image.x_axis.back();
  s.WinYmin = d.image.y_axis.front();
  s.WinYmax = d.image.y_axis.back();
  Draw_Detector_Image(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
}

// The window limits of a band from (x0, y0) to (x1, y1): clipped to the
// drawn x limits and the image's y extent; a band of 0.02 or less in x
// keeps the drawn limits.
void band_limits(float x0, float y0, float x1, float y1) {
  auto& s = Plot_State;
  // Only the x distance decides whether this was a drag or a click. From x = 5 to 5.01 counts as a
  // click however far y moved, and the picture keeps the limits it was drawn with.
  if (std::fabs(x1 - x0) > 0.02f) {
    const auto [ylo, yhi] = image_y_extent();
    // The smaller and larger ends are sorted out here, so the drag may run in either direction:
    // from x = 8 to x = 3 gives 3 to 8 before clipping.
    s.WinXmin = std::max(s.LastXmin, std::min(x0, x1));
    s.WinXmax = std::min(s.LastXmax, std::max(x0, x1));
    s.WinYmin = std::max(ylo, std::min(y0, y1));
    s.WinYmax = std::min(yhi, std::max(y0, y1));
  } else {
    s.WinXmin = s.LastXmin;
    s.WinXmax = s.LastXmax;
    s.WinYmin = s.LastYmin;
    s.WinYmax = s.LastYmax;
  }
}

void blank_status() {
  for (int part = 1; part <= 4; ++part) gk::WindowOutStatusBar(part, "");
}

void read_out(float x, float y) {
  auto& d = Detector2D;
  // In this view x is a frame and y a count, so both come from the pointer itself and no image
  // cell is looked up. A pointer at x = 12.6 reads as frame 13.
  if (d.view_kind == 1) {
    gk::WindowOutStatusBar(1, " Numor= " + trimmed_integer("(I8)", d.numor_current));
    gk::WindowOutStatusBar(2, " Frame= " + trimmed_integer("(I4)", static_cast<int>(std::lround(x))));
    gk::WindowOutStatusBar(3, " Int= " + trimmed_number("(F10.2)", y));
    return;
  }
  if (d.view_kind != 0 || !d.image.has_cells()) return;
  gk::WindowOutStatusBar(3, " X= " + trimmed_number("(F10.4)", x));
  gk::WindowOutStatusBar(4, " Y= " + trimmed_number("(F10.4)", y));
  // A zone shrunk to the pointer gives its cell: both corners are equal, so the first index of
  // each pair is enough.
  const auto [a, a2, b, b2] = det::Zone_Cells(d.image, d.reciprocal_view, {x, x, y, y});
  (void)a2;
  (void)b2;
  // Cells count from 1. The clamp keeps a pointer on the very edge of the picture within the image
  // before at() is called.
  const int i = std::clamp(a, 1, d.image.nx), j = std::clamp(b, 1, d.image.ny);
  gk::WindowOutStatusBar(2, " Int= " + trimmed_number("(F10.2)", d.image.at(i, j)));
  if (!d.hkl_available) return;
  if (d.reciprocal_view) {
    // The picture shows two of the three indices; the third is the value of the current cut, whose
    // number is held in frame_current and counts from 1. A cut beyond the axis gives 0.
    const auto cut = [&](const std::vector<float>& axis) {
      return d.frame_current >= 1 && d.frame_current <= static_cast<int>(axis.size()) ? axis[d.frame_current - 1]
                                                                                     : 0.0f;
    };
    // The axis looked along is the one filled from the cut. Looking along l, x is h and y is k;
    // along k, x is h and y is l; along h, x is k and y is l.
    if (d.view == det::View_Axis::l) d.hkl_last = {x, y, cut(d.grid.l_axis)};
    if (d.view == det::View_Axis::k) d.hkl_last = {x, cut(d.grid.k_axis), y};
    if (d.view == det::View_Axis::h) d.hkl_last = {cut(d.grid.h_axis), x, y};
  } else {
    if (d.numor_index < 1 || d.numor_index > static_cast<int>(d.Detector_Scans.size())) return;
    // The pixel of row j and column i, as the grid takes it.
    dg::Vec3f z{};
    dg::Detector_Pixel_Vector(j, i, d.frame_current, d.Detector_Scans[static_cast<std::size_t>(d.numor_index - 1)],
                              z);
    const nd::Matrix3& m = nd::Current_UB_Inv;
    // The inverse UB times the pixel's vector, row by column, gives h, k and l. They stay in
    // hkl_last after the read-out.
    for (int c = 0; c < 3; ++c) d.hkl_last[c] = m[c][0] * z[0] + m[c][1] * z[1] + m[c][2] * z[2];
  }
  gk::WindowOutStatusBar(1, fio::fmt("(A,3F10.3)", " Last (h,k,l)-real :", d.hkl_last[0], d.hkl_last[1],
                                     d.hkl_last[2]));
}

}  // namespace

// The cross-section and surface windows take only a right press, which closes them. In the drawing
// pane a left press inside the picture starts a band, the release ends it and acts by tool_mode,
// and a plain move updates the status bar.
void Detector_Mouse_Readout(int kind, const gk::Win_Message& message) {
  auto& d = Detector2D;
  if (message.win == d.win_section || message.win == d.win_gl) {
    if (kind == gk::MouseButDown && message.value1 == gk::RightButton) {
      // The reference lets one path close either window and mark its handle -1. For the surface
      // window the GL selection is dropped first, while the window still exists.
      int& w = message.win == d.win_section ? d.win_section : d.win_gl;
      if (&w == &d.win_gl) gk::WglSelect(0);
      gk::WindowCloseChild(w);
      w = -1;
    }
    return;
  }
  if (message.win != d.win_mode2d) return;
  gk::WindowSelect(d.win_mode2d);
  const auto [x, y] = plot_units(message);
  if (kind == gk::MouseButDown) {
    if (message.value1 == gk::LeftButton && point_in_zone(x, y)) {
      // Releases are enabled only for the time of a band. The release branch turns them off again
      // and ignores a release with no band active.
      gk::WMessageEnable(gk::MouseButUp, 1);
      d.band_active = true;
      d.band_start = {x, y};
    } else if (message.value1 == gk::RightButton && d.view_kind == 0) {
      show_whole_image();
    }
    return;
  }
  if (kind == gk::MouseButUp) {
    if (!d.band_active) return;
    gk::WMessageEnable(gk::MouseButUp, 0);
    // The band is ended before the position is tested, so a release outside the picture drops it
    // without leaving it active for a later release.
    d.band_active = false;
    if (!point_in_zone(x, y)) return;
    const auto [x0, y0] = d.band_start;
    if (d.view_kind == 1) {
      Plot_Omega_Scan();
      return;
    }
    auto& s = Plot_State;
    switch (d.tool_mode) {
      case 0:
        band_limits(x0, y0, x, y);
        Draw_Detector_Image(s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
        break;
      case 1:
        // The points must be stored before the redraw, which draws from them. Open_Section_Window
        // returns at once when the window is already open, so a second line reuses it.
        d.section_points = det::Section_Line_Points({x0, y0}, {x, y});
        Open_Section_Window();
        Redraw_Detector_Views();
        break;
      case 2:
        band_limits(x0, y0, x, y);
        Open_Zone_Window();
        Redraw_Detector_Views();
        break;
      default: break;
    }
    return;
  }
  if (kind == gk::MouseMove) {
    // Over the title screen there is no picture to read out.
    if (!d.plot_current || !point_in_zone(x, y)) {
      blank_status();
      return;
    }
    read_out(x, y);
  }
}

}  // namespace vantor2006
