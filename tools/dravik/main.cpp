// dravik: the propagation vector of a magnetic or modulated structure from
// the positions of its satellite peaks.
#include <string>
#include <vector>

#include "dravik.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return dravik::Dravik_Main(args);
}
