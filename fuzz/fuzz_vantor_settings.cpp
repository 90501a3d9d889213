// vantor's settings file over the bytes: read into a fresh store as the
// program starts, written, read again into a fresh store and written again:
// the two written files must be the same text (what the writer writes, the
// reader reads back to the same options).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings_reader.h"
#include "store_setup.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "vantor_params.h"

namespace {

void start_kit() {
  static const bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_vantor_settings";
    static char* argv[] = {name, nullptr};
    tlvr::gui_kit::WInitialise(argc, argv);
    tlvr::gui_kit::driver::start();
    return true;
  }();
  (void)started;
}

// The store started from the settings file as the program starts; the
// settings written back.
std::string started_and_written(const std::string& settings) {
  using vantor::vp;
  vp = vantor::Vantor_Params{};
  vp.vantor_file_setup = settings;
  vantor::read_dimensions();
  vantor::allocate_arrays();
  vantor::allocate_tmp_arrays();
  vantor::init_param();
  bool report = false;
  vantor::read_vantor_set(report);
  vantor::definition_couleurs();
  return vantor::settings_file_text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_kit();
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".set");
  const std::string once = started_and_written(input.name());
  const tlvr::fuzz::Scratch_File again(once, ".set");
  if (started_and_written(again.name()) != once) std::abort();  // read back to other options
  return 0;
}
