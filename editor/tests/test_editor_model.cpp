// The control-file model: the engine's reset as the editor's defaults, the
// read and write sequences over the engine's reader and writer (the signs of
// Nba and Nvk kept, a second reading giving the same text), and the reader's
// failures unwound into messages.
#include "editor_test_support.h"
#include "tlvr_engine_state.h"

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModel = Editor_Test;

TEST_F(EditorModel, TheFixtureIsAFixedPointOfTheWriter) {
  const std::string path = control_file(two_phase_text);
  const std::string once = read("x.pcr");
  EXPECT_EQ(rendering_of((dir / "x").string()), once);
}

}  // namespace
