// The offscreen main window the plotting benchmarks draw in, opened once per
// benchmark program.
#pragma once

#include <cstdlib>

#include "plot_state.h"
#include "tlvr_gui_kit.h"

namespace vantor2006_bench {

inline void open_bench_window(int width, int height) {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tlvr::gui_kit::WInitialise();
  tlvr::gui_kit::WindowOpen(tlvr::gui_kit::StatusBar, 0, 0, width, height, vantor2006::main_menu, "bench",
                            vantor2006::toolbar_none);
}

}  // namespace vantor2006_bench
