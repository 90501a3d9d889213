// What the tests of the plot's mouse share: messages of the main window at a
// data point of the drawn plot (in graphics units by the kit's own
// conversion) or at a point in graphics units, a straight-line profile, and
// the window's drawing items of one shape and colour.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "picture_frame.h"
#include "vantor2006_test_support.h"

namespace vantor2006_test {

// A mouse message of the main window at (gx, gy) in graphics units.
inline void window_mouse(int kind, int button, float gx, float gy) {
  tlvr::gui_kit::Win_Message m;
  m.value1 = button;
  m.gx = gx;
  m.gy = gy;
  vantor2006::ihand_winroot(kind, m);
}

// The same at the data point (x, y) of the plot as last drawn.
inline void plot_mouse(int kind, int button, float x, float y) {
  namespace frame = vantor2006::frame;
  const auto& s = vantor2006::Plot_State;
  gk::IPgArea(frame::frame_left(), frame::frame_lower(), frame::frame_right(), frame::frame_upper());
  gk::IPgUnits(s.LastXmin, s.LastYmin, s.LastXmax, s.LastYmax);
  float gx = 0, gy = 0;
  gk::IPgUnitsToGrUnits(x, y, gx, gy);
  window_mouse(kind, button, gx, gy);
}

// Profile `slot` of the kind "DATA": x 0 to 100 by 1, y = x + offset, named
// p<slot>.dat; nperfiles at least slot.
inline void line_profile(int slot, float offset) {
  using namespace vantor2006;
  auto& p = Profile_Pattern(slot);
  p.x.clear();
  p.y.clear();
  for (int i = 0; i <= 100; ++i) {
    p.x.push_back(static_cast<float>(i));
    p.y.push_back(static_cast<float>(i) + offset);
  }
  p.npoints = 101;
  p.x_min = 0.0f;
  p.x_max = 100.0f;
  p.y_min = offset;
  p.y_max = 100.0f + offset;
  p.scattering_variable = "2theta";
  p.conversion = {1.5406f, 1.5444f, 0.5f, 1.3922f, 0.0f};
  Profile_Record(slot).file_name = "p" + std::to_string(slot) + ".dat";
  Profile_Record(slot).kind = "DATA";
  nperfiles = std::max(nperfiles, slot);
}

// The main window's drawing items of a shape (the driver's numbers) and colour.
inline std::vector<drv::Drawn_Item> window_items(int shape, int colour) {
  std::vector<drv::Drawn_Item> out;
  for (const auto& item : drv::drawn_items(0))
    if (item.shape == shape && item.colour == colour) out.push_back(item);
  return out;
}

}  // namespace vantor2006_test
