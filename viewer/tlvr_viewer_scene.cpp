// The scene of the viewer as module data, and its reset to the state of
// program start.
#include "tlvr_viewer_scene.h"

#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_stand_ins.h"

namespace tlvr::viewer {

Scene_Model& scene() {
  static Scene_Model model;
  return model;
}

void Reset_Viewer_State() {
  scene() = Scene_Model{};
  view() = View_State{};
  glyphs() = Glyph_Settings{};
  stand_ins() = Stand_In_Records{};
}

}  // namespace tlvr::viewer
