// Machinery the output units share: the engine's stop box, declared here for
// the filter until the run folder declares the message routines.
#pragma once

#include <string_view>

namespace tlvr::engine {

// Shows the text without its trailing blanks in the box titled
// "Stop/Warning Box"; when `stop` is not 0 the program then ends (a normal end
// of process), otherwise the routine returns.
void Stop_Warning_Box(std::string_view text, int stop);

}  // namespace tlvr::engine
