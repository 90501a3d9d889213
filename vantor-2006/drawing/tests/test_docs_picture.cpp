// The picture of vantor-2006's page in docs/: the two-phase profile file of
// the tests drawn by the 2-D plot, the program started on it.
#include "file_commands.h"
#include "plot_fixtures.h"
#include "tlvr_gui_docs_pictures.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

TEST_F(Vantor2006_Test, DocsPicture) {
  const fs::path file = write_two_phase_file(work / "two phases.prf");
  start_program({file.string()});
  ASSERT_EQ(nperfiles, 1);
  EXPECT_TRUE(drv::docs_picture(0, "vantor-2006", work));
}

}  // namespace
