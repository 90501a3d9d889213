// fourier: density maps of the unit cell from a list of reflections, as a
// Fourier input file describes them.
#include <string>
#include <vector>

#include "fourier.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return fourier::Fourier_Main(args);
}
