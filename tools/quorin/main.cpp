// quorin: the reciprocal-space viewer.
#include <string>
#include <vector>

#include "quorin.h"
#include "tlvr_gui_kit.h"

// Hands the toolkit the raw arguments first, then runs the viewer without the program name.
int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return quorin::Quorin_Main(arguments);
}
