// The kit's state of the graphs beyond the XY plot, kept with each drawing
// target, and the machinery the graph units share. Private to the kit.
#pragma once

#include <array>
#include <map>
#include <vector>

namespace tlvr::gui_kit::detail {

struct Pg_Graph_State {
  int kind = 0;
  int nsets = 0;
  int nvalues = 0;
  int ny = 0;
  int options = 0;
  std::array<float, 2> z_units = {0.0f, 1.0f};
  std::vector<float> levels;  // given levels; empty: from the data sets
  int granularity = 1;
  float grid_dx = 0.0f;  // search steps of the gridding (0: one node spacing)
  float grid_dy = 0.0f;
  float missing = -1.0e30f;
  float rotation = 0.0f;
  float elevation = 22.0f;
  int lattice = 0;
  std::array<int, 3> walls = {0x808080, 0xA0A0A0, 0xC0C0C0};
  char clip = 'P';
  float x_scale_angle = 0.0f;
  float y_scale_angle = 0.0f;
  bool box3d = false;  // a 3-D graph was drawn: the scales go along the box
};

}  // namespace tlvr::gui_kit::detail
