// The picture of px_studio's page in docs/: the main window on a rock-salt
// scene of ours. Its view is drawn through OpenGL: the page's picture is made
// where there is a context (the script runs this test under a virtual X
// server); without one the window is drawn with an empty view.
#include "tlvr_gui_docs_pictures.h"
#include "viewer_test_support.h"

namespace viewer_test {
namespace {

TEST_F(Viewer_Test, DocsPicture) {
  const std::string file = scene_file(
      "TITLE Rock salt\nCELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl1 Cl 0.5 0.5 0.5\n",
      "nacl.pxt");
  bool drawn = false;
  drv::user_step([&] {
    drawn = drv::docs_picture(0, "px_studio", dir.path);
    drv::select_menu(vw::Exit_Command);
  });
  run_program({file});
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace viewer_test
