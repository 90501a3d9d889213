// The picture of morvet's page in docs/: the main window on the tests' two-
// phase control file, as the program opens it from its command line, its
// status bar with the date and time of the pictures.
#include "editor_test_support.h"
#include "morvet_shell.h"
#include "tlvr_gui_docs_pictures.h"
#include "tlvr_gui_kit.h"

namespace editor_test {
namespace {

namespace gk = tlvr::gui_kit;

TEST_F(Editor_Test, DocsPicture) {
  control_file(two_phase_text);
  drv::fix_docs_clock();
  bool drawn = false;
  std::string date, time;
  drv::user_step([&] {
    date = drv::status_text(4);
    time = drv::status_text(5);
    drawn = drv::docs_picture(gk::MainWindow, "morvet", dir.path);
    drv::select_menu(ed::cmd_exit);
  });
  EXPECT_EQ(run_program({"x"}), 0);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(date, "15/1/2026");
  EXPECT_EQ(time, "10:30:00");
}

}  // namespace
}  // namespace editor_test
