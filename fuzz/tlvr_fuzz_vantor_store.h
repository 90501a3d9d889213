// What the fuzz targets of vantor's files share: the kit started once on the
// offscreen platform under its test driver (which answers any prompt), and
// the store started as the program starts it, from the settings file named
// by vp.vantor_file_setup.
#pragma once

#include <cstdlib>

#include "settings_reader.h"
#include "store_setup.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "vantor_params.h"

namespace tlvr::fuzz {

inline void start_vantor_kit() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_vantor";
    static char* argv[] = {name, nullptr};
    tlvr::gui_kit::WInitialise(argc, argv);
    tlvr::gui_kit::driver::start();
    return true;
  }();
  (void)started;
}

// The arrays made to the dimensions of the store, the options set to their
// start values and the settings file read, as the program reads its
// settings again.
inline void read_vantor_settings() {
  vantor::allocate_arrays();
  vantor::allocate_tmp_arrays();
  vantor::init_param();
  bool report = false;
  vantor::read_vantor_set(report);
  vantor::definition_couleurs();
}

inline void start_vantor_store() {
  vantor::read_dimensions();
  read_vantor_settings();
}

}  // namespace tlvr::fuzz
