// The picture of gquellin's page in docs/: the window on an input file of
// ours (an iron site in P -1 with k = (1/2, 0, 0)), as the program opens it
// from its command line.
#include "gquellin_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace gquellin_test {
namespace {

TEST_F(Gquellin_Test, DocsPicture) {
  write_file(dir / "fe.smb",
             {"TITLE Iron in P -1, k = (1/2,0,0)", "SPGR P -1", "KVEC 0.5 0.0 0.0 X", "BASIR", "ATOM Fe Fe 0.1 0.2 0.3"});
  bool drawn = false;
  drv::user_step([&] { drawn = drv::docs_picture(0, "gquellin", dir); });
  then_exit();
  EXPECT_EQ(run({"fe.smb"}), 0);
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace gquellin_test
