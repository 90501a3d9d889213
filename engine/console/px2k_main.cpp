// px2k, the console engine: one refinement (or a sequential series) of a
// control file from a terminal.
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  return tlvr::engine::Engine_Main_Console(arguments, [] { tlvr::engine::Run_Refinement(); });
}
