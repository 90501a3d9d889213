// The picture of sorvan's page in docs/: its dialog as it opens without an
// argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "sorvan_program.h"
#include "tlvr_gui_docs_pictures.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace {

namespace drv = tlvr::gui_kit::driver;

TEST(Sorvan_Docs, DocsPicture) {
  const tool_tests::Scratch_Directory dir("sorvan_docs_picture");
  const auto start = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  unsetenv("PRADEX");
  drv::start();
  sorvan::Reset_Sorvan_State();
  ASSERT_TRUE(sorvan::Sorvan_Open({}));
  EXPECT_TRUE(drv::docs_dialog_picture(sorvan::dialog_sorvan, "sorvan", dir.path));
  tlvr::gui_kit::WindowClose();
  drv::stop();
  std::filesystem::current_path(start);
}

}  // namespace
