// Stand-ins of the program's own later parts: the batch command files. Each
// records its call (stand_in_log.h); the part that builds them replaces
// these bodies and keeps the names.
#pragma once

#include <string>

#include "stand_in_log.h"

namespace vantor {

// A batch command file named on the command line.
inline void run_command_file(const std::string& name) { stand_in::record("run_command_file", name); }

}  // namespace vantor
