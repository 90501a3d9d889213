// The picture of symmetry_calculator's page in docs/: its form after the
// group P 21/c was built from its symbol.
#include <gtest/gtest.h>

#include <filesystem>

#include "symmetry_calculator_program.h"
#include "tlvr_gui_docs_pictures.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace {

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace s = symmetry_calculator;

TEST(Calculator_Docs, DocsPicture) {
  const tool_tests::Scratch_Directory dir("symmetry_calculator_docs_picture");
  const auto start = std::filesystem::current_path();
  // Relative paths resolve inside the scratch directory from here on, so the starting path is
  // saved first.
  std::filesystem::current_path(dir.path);
  drv::start();
  s::Calculator_Open();
  drv::type_into(s::dialog_calculator, s::field_symbol, "P 21/c");
  drv::push_button(s::dialog_calculator, s::button_go);
  // Handles the queued messages, the button push among them, before the number field is read; kind
  // 0 or a false return from the dispatcher ends the loop.
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    if (kind == 0 || !s::Calculator_Dispatch(kind, m)) break;
  }
  // P 21/c is space group 14. EXPECT rather than ASSERT lets the closing steps below run after a
  // mismatch.
  EXPECT_EQ(drv::field_text(s::dialog_calculator, s::field_number), "14");
  EXPECT_TRUE(drv::docs_dialog_picture(s::dialog_calculator, "symmetry_calculator", dir.path));
  gk::WindowClose();
  drv::stop();
  // Must come before the end of the scope, where dir is destroyed.
  std::filesystem::current_path(start);
}

}  // namespace
