// Runs vantor-2006's tests on the offscreen platform: no display is needed
// and nothing is shown.
#include <gtest/gtest.h>

#include <cstdlib>  // setenv

#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  tlvr::gui_kit::WInitialise(argc, argv);
  const int result = RUN_ALL_TESTS();
  tlvr::gui_kit::WTerminate();
  return result;
}
