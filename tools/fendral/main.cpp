// fendral: powder and selected-area diffraction patterns of layered crystals
// with stacking faults.
#include <string>
#include <vector>

#include "fendral.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return fendral::Stacking_Fault_Main(args);
}
