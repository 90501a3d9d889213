// The picture of gkelvra's page in docs/: the window on the SrTiO3 job of
// the tests, as the program opens it from its command line.
#include "gkelvra_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace gkelvra_test {
namespace {

TEST_F(Gkelvra_Test, DocsPicture) {
  fs::current_path(dir);
  write_file(dir / "srtio3.qzf", srtio3_job);
  open({"srtio3.qzf"});
  EXPECT_TRUE(drv::docs_picture(0, "gkelvra", dir));
}

}  // namespace
}  // namespace gkelvra_test
