/*
 * Opens a main window under the headless driver and checks that window 0 exists.
 */
#include <gtest/gtest.h>
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
TEST(GuiSmoke, Opens) {
  tlvr::gui_kit::driver::start();
  tlvr::gui_kit::WindowOpen(tlvr::gui_kit::StatusBar, -1, -1, 400, 300, 30001, "x");
  EXPECT_TRUE(tlvr::gui_kit::driver::window_open(0));
  tlvr::gui_kit::driver::stop();
}
