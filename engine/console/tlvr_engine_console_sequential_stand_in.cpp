// Stand-in for the console's sequential mode until it is built: it says so,
// with the command text it was given, and ends the program with a non-zero
// status, so that no series is reported as run.
#include <string>

#include "tlvr_engine_console.h"
#include "tlvr_engine_run.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

void Console_Sequential_Run(std::string_view command_text) {
  Write_Screen_Line(" => Command text: " + std::string(text::trimmed(command_text)));
  Stop_Warning_Box(" => The sequential mode is not built yet", 1);
}

}  // namespace tlvr::engine
