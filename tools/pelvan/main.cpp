// pelvan: the pair distribution function G(r) of a crystal described in a
// QZF file.
#include <string>
#include <vector>

#include "pelvan.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return pelvan::Pdf_Main(args);
}
