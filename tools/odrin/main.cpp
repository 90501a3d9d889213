// odrin: raw numors of the facility's instruments turned into patterns,
// information files, detector images and reciprocal-space grids.
#include <string>
#include <vector>

#include "odrin.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return odrin::Odrin_Main(args);
}
