// Runs the plotting program's tests on the offscreen platform (or, for the
// real-window test, on the display it is given).
#include <gtest/gtest.h>

#include <cstdlib>  // setenv, getenv

#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  if (!std::getenv("VANTOR_REAL_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  tlvr::gui_kit::WInitialise(argc, argv);
  const int result = RUN_ALL_TESTS();
  tlvr::gui_kit::WTerminate();
  return result;
}
