// kelvra: distances, bond-length distribution, distortion of coordination
// polyhedra, bond-valence sums and bond-valence maps of a structure.
#include <string>
#include <vector>

#include "kelvra.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return kelvra::Kelvra_Main(args);
}
