// px_studio's scene file, read and saved: the bytes are read as a scene
// file over a scene read before them. Where the reader refuses them, that
// scene must be left as it was. Where it takes them, the scene is saved as
// px_studio saves it and the saved file read again: the two scenes must be
// equal field by field and the second save must give the first one's lines.
// A save the writer refuses must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tlvr_fuzz_input.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_scene.h"
#include "tlvr_viewer_writer.h"
#include "viewer_scene_compare.h"

namespace vw = tlvr::viewer;

namespace {

// The scene that a refused file must leave as it was: a cell, a group,
// atoms, a bond and a magnetic structure with one moment.
constexpr std::string_view scene_before =
    "CELL 4.3 4.3 4.3 90 90 90\nSPACEG P m -3 m\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\n"
    "BOND Fe1 O1 0 2.2\n{\nLATTICE P\nK 0 0 0.5\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
    "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";

[[noreturn]] void fault(std::string_view what, std::string_view input, const std::string& saved) {
  std::cerr << what << "\n--- input:\n" << input << "\n--- saved:\n" << saved << "\n";
  std::abort();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tlvr::fuzz::as_text(data, size);
  vw::Reset_Viewer_State();
  vw::Quaternion view = vw::Identity_Quaternion;
  {
    const tlvr::fuzz::Scratch_File before(scene_before, ".pxt");
    vw::Read_Scene_File(before.name(), &view);
  }
  const viewer_test::Scene_Snapshot kept = viewer_test::Take_Scene_Snapshot(view);

  const tlvr::fuzz::Scratch_File file(input, ".pxt");
  const vw::Scene_Read_Result read = vw::Read_Scene_File(file.name(), &view);
  if (read.refused) {
    if (vw::Scene_Read_Message(file.name(), read).empty()) fault("a refusal without a message", input, "");
    const std::string changed = viewer_test::Scene_Difference(kept, viewer_test::Take_Scene_Snapshot(view));
    if (!changed.empty()) fault("a refused file changed the scene: " + changed, input, "");
    return 0;
  }
  const viewer_test::Scene_Snapshot first = viewer_test::Take_Scene_Snapshot(view);
  const vw::Scene_File_Text saved = vw::Compose_Scene_File(view);
  if (!saved.refusal.empty()) return 0;
  const std::string text = joined(saved.lines);

  const tlvr::fuzz::Scratch_File second(text, ".pxt");
  vw::Quaternion back = vw::Identity_Quaternion;
  const vw::Scene_Read_Result again = vw::Read_Scene_File(second.name(), &back);
  if (again.refused || again.read_error) fault("the saved file does not read", input, text);
  const std::string changed = viewer_test::Scene_Difference(first, viewer_test::Take_Scene_Snapshot(back));
  if (!changed.empty()) fault("the saved file reads back to another scene: " + changed, input, text);
  const vw::Scene_File_Text resaved = vw::Compose_Scene_File(back);
  if (!resaved.refusal.empty()) fault("the scene read back cannot be saved: " + resaved.refusal, input, text);
  if (resaved.lines != saved.lines) fault("a second save gives other lines", input, text + "--- second:\n" + joined(resaved.lines));
  return 0;
}
