// vantor: the plotting program of the suite.
#include <string>
#include <vector>

#include "start_up.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.emplace_back(argv[k]);
  return vantor::vantor_main(arguments);
}
