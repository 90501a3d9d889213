// Stand-ins of the pattern-file writers not built yet (the readers are in
// jzx_readers.h and jzx_file.h): each records its call.
#pragma once

#include <string>

#include "pattern_writers.h"
#include "raw_data_readers.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {


}  // namespace vantor
