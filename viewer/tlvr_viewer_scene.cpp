// The scene of the viewer as module data, and its reset to the state of
// program start.
#include "tlvr_viewer_scene.h"

#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

Scene_Model& scene() {
  static Scene_Model model;
  return model;
}

void Reset_Viewer_State() {
  scene() = Scene_Model{};
  view() = View_State{};
  glyphs() = Glyph_Settings{};
  structure() = Structure_State{};
}

}  // namespace tlvr::viewer
