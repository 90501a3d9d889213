// sorvan: the space groups compatible with observed reflections.
#include <string>
#include <vector>

#include "sorvan_program.h"
#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = sorvan::Sorvan_Main(arguments);
  tlvr::gui_kit::WTerminate();
  return status;
}
