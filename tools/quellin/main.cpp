// quellin: representation analysis of magnetic and displacive structures.
#include <string>
#include <vector>

#include "quellin.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return quellin::Quellin_Main(args);
}
