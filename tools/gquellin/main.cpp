// gquellin: the windowed front end of the representation analysis quellin.
#include <string>
#include <vector>

#include "gquellin.h"
#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tlvr::gquellin::Gquellin_Main(arguments);
}
