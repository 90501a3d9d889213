// The console engine's front end with a recording double of the run: each
// run writes one message line with the codes it was given, so that the tests
// of the command line, the prompts, the log and the exit statuses do not
// depend on a control file the engine can refine.
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;

void recorded_run() {
  Write_Screen_Line(" Run of " + Control_Code + ": data code [" + tlvr::at1(Data_Codes, 1) + "], extension [" +
                    tlvr::at1(Data_Extensions, 1) + "]");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  return Engine_Main_Console(arguments, recorded_run);
}
