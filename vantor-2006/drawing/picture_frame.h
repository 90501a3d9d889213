// The frame every full picture of the main window is drawn in: the window's
// graphics units and plot frame, a fresh off-screen bitmap as the target and
// its copy into the window, and the lookup lists of text positions.
#pragma once

#include <algorithm>
#include <string>

#include "plot_state.h"
#include "tlvr_gui_kit.h"

namespace vantor2006::frame {

namespace gk = tlvr::gui_kit;

inline float W() { return Plot_State.graphics_units[2]; }
inline float H() { return Plot_State.graphics_units[3]; }
inline float frame_left() { return Plot_State.plot_frame[0] * W(); }
inline float frame_lower() { return Plot_State.plot_frame[1] * H(); }
inline float frame_right() { return Plot_State.plot_frame[2] * W(); }
inline float frame_upper() { return Plot_State.plot_frame[3] * H(); }

inline void whole_window_units() {
  const auto& u = Plot_State.graphics_units;
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(u[0], u[1], u[0] + u[2], u[1] + u[3]);
}

// Drawing straight into the main window (the mouse's rubber shapes and the
// marks over its picture) in its graphics units.
inline void main_window_units() {
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  whole_window_units();
}

// After a picture is put into the main window: the window's graphics units,
// and the plot area and user units the picture was drawn in, in force for
// the mouse's conversions and what it draws over the picture.
inline void window_plot_units(float x0, float y0, float x1, float y1) {
  main_window_units();
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IPgUnits(x0, y0, x1, y1);
}

// The drawing area on the plot frame in plot units.
inline void frame_in_plot_units(float xmin, float xmax, float ymin, float ymax) {
  const auto& f = Plot_State.plot_frame;
  gk::IGrArea(f[0], f[1], f[2], f[3]);
  gk::IGrUnits(xmin, ymin, xmax, ymax);
}

// A fresh bitmap the size of the window's drawing (the main window's
// unless another is named), as the target.
inline void new_plot_bitmap(int window = gk::MainWindow) {
  gk::IGrSelect(gk::DrawWin, window);
  if (Plot_State.PlotBitmap != 0) gk::WBitmapDestroy(Plot_State.PlotBitmap);
  Plot_State.PlotBitmap = 0;
  gk::WindowSelect(window);
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  const int height = std::max(1, gk::WInfoWindow(gk::WindowHeight));
  int handle = 0;
  gk::WBitmapCreate(handle, width, height);
  Plot_State.PlotBitmap = handle;
  if (handle != 0) gk::IGrSelect(gk::DrawBitmap, handle);
}

inline void show_plot_bitmap(int window = gk::MainWindow) {
  gk::IGrSelect(gk::DrawWin, window);
  if (Plot_State.PlotBitmap != 0) gk::WBitmapPut(Plot_State.PlotBitmap, 0, 0);
}

// Title and x-label positions: 2 "Left", 3 "Centre", 4 "Right".
inline char justification(int position) { return position == 2 ? 'L' : position == 4 ? 'R' : 'C'; }

// The y-label positions 2 to 10 (top, centre, bottom; stacked, turned to read
// downwards, turned to read upwards) as the kit's position code.
inline std::string y_label_position(int position) {
  static constexpr const char* codes[] = {"TV", "TL", "TR", "CV", "CL", "CR", "BV", "BL", "BR"};
  if (position < 2 || position > 10) return "CR";
  return codes[position - 2];
}

// The kit's marker of a style's marker type: 1 none, 2 circle, 3 to 8 the
// custom symbols.
inline int kit_marker(int marker_type) {
  switch (marker_type) {
    case 1: return gk::PgNoMarker;
    case 2: return gk::MarkerCircle;
    case 3: return gk::MarkerSquare;
    case 4: return gk::MarkerCross;
    default: return gk::MarkerDot;
  }
}

// The kit's line type of a style's line style (1 dotted, 2 dashed, 3 and 4
// dash-dotted, else solid).
inline int kit_line(int line_style) {
  switch (line_style) {
    case 1: return gk::DottedLine;
    case 2: return gk::DashedLine;
    case 3:
    case 4: return gk::DotDashLine;
    default: return gk::SolidLine;
  }
}

}  // namespace vantor2006::frame
