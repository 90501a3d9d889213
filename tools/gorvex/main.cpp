// gorvex: the windowed front end of the Fourier-map program.
#include <string>
#include <vector>

#include "gorvex.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = gorvex::Gorvex_Main(arguments);
  tlvr::gui_kit::WTerminate();
  return status;
}
