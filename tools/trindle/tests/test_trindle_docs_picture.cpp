// The picture of trindle's page in docs/: the window on the SrTiO3 template
// that the Template command writes.
#include "tlvr_gui_docs_pictures.h"
#include "trindle_test_support.h"

namespace trindle_test {
namespace {

TEST_F(Trindle_Window_Test, DocsPicture) {
  drv::answer_file("Saving Template for Powder Pattern Calculation", (dir / "SrTiO3_Template.qzf").string());
  drv::select_menu(trindle::command_template);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(drv::docs_picture(0, "trindle", dir));
}

}  // namespace
}  // namespace trindle_test
