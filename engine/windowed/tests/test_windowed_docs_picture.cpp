// The picture of wpx2k's page in docs/: the live plot of the fit after a run
// of the bundled silicon demo, as the window shows it when the run is over.
#include "tlvr_gui_docs_pictures.h"
#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

TEST_F(Windowed_Test, DocsPicture) {
  copy_demo("silicon", "silicon");
  bool drawn = false;
  drv::user_step([&] {
    drawn = drv::docs_picture(en::Plot_Window, "wpx2k", dir);
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({"silicon"}), 0);
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace wpx2k_test
