// The view commands of the graphics toolbars: the section direction, the
// layer shown and the show of every layer in turn.
#include <algorithm>

#include "gorvex.h"
#include "gorvex_stand_ins.h"

namespace gorvex {

namespace {

void redraw_view() {
  if (Plot_Kind == 4)
    Draw_Isosurface_View();
  else
    Draw_Contour_Map();
}

// The map axis across whose layers a section direction steps (view 1: z,
// view 2: x, view 3: y).
std::size_t layer_axis(int section_axis) { return section_axis == 2 ? 0 : section_axis == 3 ? 1 : 2; }

}  // namespace

void View_Command(int command) {
  switch (command) {
    case g_axis:
      Add_Layers_Mode = Plane_Mode = false;
      Range_Count = 1;
      Sum_All = true;
      Sum_Positive = Sum_Negative = false;
      Section_Axis = Section_Axis % 3 + 1;
      redraw_view();
      return;
    case g_layer_up:
    case g_layer_down: {
      Add_Layers_Mode = false;
      Range_Count = 1;
      const int step = command == g_layer_up ? 1 : -1;
      if (Plane_Mode) {
        Plane_Offset += 0.1f * static_cast<float>(step);
      } else {
        const std::size_t view = static_cast<std::size_t>(std::clamp(Section_Axis, 1, 3) - 1);
        const int last = Map_Grid[layer_axis(Section_Axis)] + 1;
        Layer_Index[view] = std::clamp(Layer_Index[view] + step, 1, std::max(1, last));
      }
      redraw_view();
      return;
    }
    case g_simulation: {
      // Every layer of the direction drawn in turn, ending on the last; in a
      // plane the offsets about the present one, which is kept.
      Add_Layers_Mode = Legends_On = false;
      Range_Count = 1;
      if (Plane_Mode) {
        const float w = Plane_Offset;
        for (int k = -10; k <= 10; ++k) {
          Plane_Offset = w + 0.1f * static_cast<float>(k);
          redraw_view();
        }
        Plane_Offset = w;
      } else {
        const std::size_t view = static_cast<std::size_t>(std::clamp(Section_Axis, 1, 3) - 1);
        const int last = std::max(1, Map_Grid[layer_axis(Section_Axis)] + 1);
        for (int layer = 1; layer <= last; ++layer) {
          Layer_Index[view] = layer;
          redraw_view();
        }
      }
      return;
    }
    default: Other_View_Command(command); return;
  }
}

}  // namespace gorvex
