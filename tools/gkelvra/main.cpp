// gkelvra: the windowed front end of the bond-valence program kelvra.
#include <string>
#include <vector>

#include "gkelvra.h"
#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return gkelvra::Gkelvra_Main(arguments);
}
