// tesklar: molecules of a QZF file turned into rigid-body blocks for the
// engine's control file.
#include <string>
#include <vector>

#include "tesklar.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tesklar::Tesklar_Main(args);
}
