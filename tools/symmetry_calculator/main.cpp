// symmetry_calculator: a space group by symbol, number or generators, in a
// setting of the user's, with its operators, special positions, reflection
// conditions, orbits and the metrics of a cell.
#include "symmetry_calculator_program.h"
#include "tlvr_gui_kit.h"

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  const int status = symmetry_calculator::Symmetry_Calculator_Main();
  tlvr::gui_kit::WTerminate();
  return status;
}
