// The windowed refinement engine wpx2k.
#include <string>
#include <vector>

#include "tlvr_engine_windowed.h"
#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  // Skips the program name; with argc 0 the range is empty instead of starting past its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tlvr::engine::Windowed_Main(arguments);
}
