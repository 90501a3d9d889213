// The picture of gnorlen's page in docs/: the window on a reduction file of
// ours, as the program opens it from its command line.
#include "gnorlen_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace gnorlen_test {
namespace {

TEST_F(Gnorlen_Test, DocsPicture) {
  fs::copy_file(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red", dir / "full.red");
  bool drawn = false;
  drv::user_step([&] { drawn = drv::docs_picture(0, "gnorlen", dir); });
  then_exit();
  EXPECT_EQ(run({(dir / "full.red").string()}), 0);
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace gnorlen_test
