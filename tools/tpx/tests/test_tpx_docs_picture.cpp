// The picture of tpx's page in docs/: the launcher toolbar as it opens on a
// control file.
#include "tlvr_gui_docs_pictures.h"
#include "tpx_test_support.h"

namespace tpx_test {
namespace {

TEST_F(Tpx_Test, DocsPicture) {
  write_file(dir / "silicon.pcr", {"COMM silicon"});
  open_on_code("silicon.pcr");
  EXPECT_TRUE(drv::docs_picture(0, "tpx", dir));
}

}  // namespace
}  // namespace tpx_test
