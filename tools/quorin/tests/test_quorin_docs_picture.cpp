// The picture of quorin's page in docs/: the reciprocal lattice of rock salt
// (the tests' NaCl input), as the program draws it after File > Open.
#include "quorin_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace quorin_test {
namespace {

TEST_F(Quorin_Test, DocsPicture) {
  write_file(dir / "nacl.qzf", nacl_lines);
  open_session(dir / "nacl.qzf");
  EXPECT_EQ(drv::window_title(0), "Quorin Program");
  EXPECT_TRUE(drv::docs_picture(0, "quorin", dir));
}

}  // namespace
}  // namespace quorin_test
