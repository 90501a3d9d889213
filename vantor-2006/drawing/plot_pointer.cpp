// The plot's own mouse: read-out, band zoom, full view, spectral lines,
// pointed pattern, the reflections under the pointer and the clicks of the
// calculation mode.
#include "plot_pointer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "plot_state.h"
#include "picture_frame.h"
#include "graph_and_calculation_mouse.h"
#include "preferences.h"
#include "profile_list.h"
#include "reflection_labels.h"
#include "main_window.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
using tlvr::text::trimmed;

// One drag's memory between mouse messages, in graphics units as the messages give them, not data
// units. The end point is the place where the shape was last drawn; the next move draws the shape
// there again to remove it, so it may change only after a new shape is drawn. `inside` comes from
// read_out at each move and later decides whether a click in mode "calculation" counts.
struct Band_State {
  int state = 0;  // 1 while the left button is held
  float start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  bool inside = false;
} band;

void to_data(float gx, float gy, float& x, float& y) { Plot_To_Data(gx, gy, x, y); }

void band_rectangle(float x2, float y2) {
  gk::IGrFillPattern(gk::FillOutline);
  gk::IGrRectangle(band.start_x, band.start_y, x2, y2);
}

// The markers of the set spectral lines at the data x of profile 1's
// first wavelength, over the plot's whole height.
void spectral_markers(float x) {
  const auto& p = Profile_Pattern(1);
  const float l1 = p.conversion[0];
  struct Line {
    const char* colour;
    float lambda;
  };
  // The 0 of the first entry is never used, as the marker at k == 0 stands at x itself. The order
  // must match Win_Root.line_flags, which is read by the same index.
  const std::array<Line, 4> lines{{{"Yellow", 0.0f}, {"Magenta", p.conversion[1]}, {"Green", p.conversion[3]},
                                   {"Cyan", 1.4763f}}};
  const auto& s = Plot_State;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!Win_Root.line_flags[k]) continue;
    const float at = k == 0 ? x : Spectral_Line_Position(x, l1, lines[k].lambda);
    gk::IGrColour(lines[k].colour);
    // Joins in data units, so the area and units set by a to_data call must be in force; the
    // callers make that call just before.
    gk::IPgJoin(at, s.LastYmin, at, s.LastYmax);
  }
}

void read_out(float x, float y) {
  const auto& s = Plot_State;
  band.inside = !(x < s.LastXmin || x > s.LastXmax || y < s.LastYmin || y > s.LastYmax);
  if (!band.inside) {
    for (int part = 2; part <= 4; ++part) gk::WindowOutStatusBar(part, " ");
    return;
  }
  const auto& p = Profile_Pattern(1);
  // The smaller of the stated and the stored number of points, so that the copy below cannot run
  // past the vector.
  const int n = std::min(p.npoints, static_cast<int>(p.x.size()));
  const std::vector<float> xs(p.x.begin(), p.x.begin() + std::max(n, 0));
  const std::string point = n >= 1 ? fio::fmt("(I6)", mg::locate_r(xs, n, x)) : std::string();
  gk::WindowOutStatusBar(2, " N= " + std::string(trimmed(point)));
  gk::WindowOutStatusBar(3, " X= " + std::string(trimmed(fio::fmt("(F12.4)", x))));
  gk::WindowOutStatusBar(4, " Y= " + std::string(trimmed(fio::fmt("(F12.1)", y))));
}

// Ends the drag. The last shape is drawn a second time while plot mode "E" is still on, which
// removes it; only then may the mode go back to "N". With spectral lines on, nothing more happens.
// Otherwise the width of the band in x tells a zoom from a click.
void left_release(const gk::Win_Message& m) {
  auto& s = Plot_State;
  band.state = 0;
  gk::WMessageEnable(gk::MouseButUp, 0);
  float ex = 0, ey = 0;
  to_data(band.end_x, band.end_y, ex, ey);
  if (Win_Root.spectral_lines) spectral_markers(ex);
  else band_rectangle(band.end_x, band.end_y);
  gk::IGrPlotMode("N");
  if (Win_Root.spectral_lines) return;
  band_rectangle(m.gx, m.gy);
  band.end_x = m.gx;
  band.end_y = m.gy;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  to_data(band.start_x, band.start_y, x1, y1);
  to_data(band.end_x, band.end_y, x2, y2);
  // Only x decides, in data units: from 20.000 to 20.001 is a click however tall the band, from 20
  // to 35 a zoom. Taking the smaller and larger value lets the band be dragged in either
  // direction.
  if (std::fabs(x1 - x2) > 0.002f) {
    s.WinXmin = std::min(x1, x2);
    s.WinXmax = std::max(x1, x2);
    s.WinYmin = std::min(y1, y2);
    s.WinYmax = std::max(y1, y2);
    plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
    if (s.PlotMode == "calculation") Plot_Repaint();
    return;
  }
  s.WinXmin = s.LastXmin;
  s.WinXmax = s.LastXmax;
  s.WinYmin = s.LastYmin;
  s.WinYmax = s.LastYmax;
  if (s.PlotMode == "single" || s.PlotMode == "multi") {
    if (!Plot_Preferences.refl_live_mode) {
      if (s.PlotBitmap != 0) gk::WBitmapPut(s.PlotBitmap);
    } else if (s.PrfLoaded && s.PrfShowRefl) {
      Log_Pointed_Reflections();
    } else {
      plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax);
    }
    if (s.PlotMode == "multi") {
      int pattern = 0;
      // The search leaves `pattern` alone when no profile covers x, so the 0 set above is then
      // shown. The point is that of the press, not of the release.
      Search_Pointed_Pattern(x1, y1, pattern);
      gk::WindowOutStatusBar(2, fio::fmt("(A,I4)", "Pointed Pattern ", pattern));
    }
  } else if (s.PlotMode == "calculation") {
    if (!band.inside) return;
    Calculation_Click(x1, y1);
    Plot_Repaint();
  }
}

}  // namespace

// The drawn limits as the user units.
void Plot_To_Data(float gx, float gy, float& x, float& y) {
  const auto& s = Plot_State;
  // Set at each call because other drawing may have left another area or other units. They stay in
  // force afterwards, and spectral_markers relies on that.
  gk::IPgArea(frame::frame_left(), frame::frame_lower(), frame::frame_right(), frame::frame_upper());
  gk::IPgUnits(s.LastXmin, s.LastYmin, s.LastXmax, s.LastYmax);
  gk::IPgUnitsFromGrUnits(gx, gy, x, y);
}

void Data_To_Plot(float x, float y, float& gx, float& gy) {
  const auto& s = Plot_State;
  gk::IPgArea(frame::frame_left(), frame::frame_lower(), frame::frame_right(), frame::frame_upper());
  gk::IPgUnits(s.LastXmin, s.LastYmin, s.LastXmax, s.LastYmax);
  gk::IPgUnitsToGrUnits(x, y, gx, gy);
}

// With lambda half of lambda1 and two_theta 60, the sine of 30 degrees, 0.5, becomes 0.25, and the
// result is about 28.96 degrees.
float Spectral_Line_Position(float two_theta, float lambda1, float lambda) {
  return 2.0f * mg::asind_sp((lambda / lambda1) * mg::sind_sp(two_theta / 2.0f));
}

void Search_Pointed_Pattern(float x, float y, int& pattern) {
  float nearest = 1.0e30f;
  for (int i = 1; i <= nperfiles; ++i) {
    const auto& p = Profile_Pattern(i);
    const int n = std::min(p.npoints, static_cast<int>(std::min(p.x.size(), p.y.size())));
    if (n < 1 || x < p.x_min || x > p.x_max) continue;
    const std::vector<float> xs(p.x.begin(), p.x.begin() + n);
    const int j = mg::locate_r(xs, n, x);
    if (j < 1) continue;
    // Takes the stored point that locate_r finds, without interpolation; its index counts from 1.
    // For y = 500 and intensities 480 and 530 the distances are 20 and 30, so the first profile is
    // chosen.
    const float distance = std::fabs(p.y[static_cast<std::size_t>(j - 1)] - y);
    if (distance < nearest) {
      nearest = distance;
      pattern = i;
    }
  }
}

void MouseBehavior_Main() {
  auto& s = Plot_State;
  frame::main_window_units();
  const auto& m = Root_Mouse.message;
  const int kind = Root_Mouse.kind;
  if (kind == gk::MouseMove) {
    float x = 0, y = 0;
    to_data(m.gx, m.gy, x, y);
    read_out(x, y);
    if (band.state != 1) {
      Reflections_Under_Pointer(x, y);
      return;
    }
    if (!Win_Root.spectral_lines) {
      band_rectangle(band.end_x, band.end_y);
      band_rectangle(m.gx, m.gy);
    } else {
      // Leaves before the end point is updated, so the markers stay at their last place inside the
      // plot and the next move still removes them there.
      if (x < s.LastXmin || x > s.LastXmax) return;
      float ex = 0, ey = 0;
      to_data(band.end_x, band.end_y, ex, ey);
      spectral_markers(ex);
      spectral_markers(x);
    }
    band.end_x = m.gx;
    band.end_y = m.gy;
  } else if (kind == gk::MouseButDown && m.value1 == 1) {
    // Release messages are off outside a drag; left_release turns them off again.
    gk::WMessageEnable(gk::MouseButUp, 1);
    band.state = 1;
    // Both corners start at the press, so the first move has a shape of no size to remove.
    band.start_x = band.end_x = m.gx;
    band.start_y = band.end_y = m.gy;
    gk::IGrPlotMode("E");
    if (!Win_Root.spectral_lines) {
      gk::IGrColour("Yellow");
      band_rectangle(band.end_x, band.end_y);
    } else {
      float x = 0, y = 0;
      to_data(band.end_x, band.end_y, x, y);
      spectral_markers(x);
    }
  } else if (kind == gk::MouseButUp && m.value1 == 1) {
    if (band.state == 1) left_release(m);
  } else if (kind == gk::MouseButDown && m.value1 == 3) {
    if (s.PlotMode == "calculation") {
      s.WinXmin = s.DataXmin;
      s.WinXmax = s.DataXmax;
      // A margin of 5 % of the data height on both sides: data from 0 to 1000 give a window from
      // -50 to 1050.
      const float d = 0.05f * (s.DataYmax - s.DataYmin);
      s.WinYmin = s.DataYmin - d;
      s.WinYmax = s.DataYmax + d;
      Plot_Repaint();
    } else {
      Plot_ReMake();
    }
  }
}

}  // namespace vantor2006
