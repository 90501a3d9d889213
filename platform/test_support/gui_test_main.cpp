// Runs the kit's tests on the offscreen platform: no display is needed and
// nothing is shown.
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>  // setenv

#include "tlvr_gui_kit.h"

namespace {

// The offscreen platform's notes on what it cannot do say nothing about the
// kit; other toolkit messages are shown.
void toolkit_message(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (text.contains("propagateSizeHints") || text.contains("XDG_RUNTIME_DIR")) return;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(toolkit_message);
  testing::InitGoogleTest(&argc, argv);
  // A death test runs in a fresh process of its own, toolkit and all.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tlvr::gui_kit::WInitialise(argc, argv);
  int result = RUN_ALL_TESTS();
  tlvr::gui_kit::WTerminate();
  return result;
}
