// Stand-ins of the drawing parts not built yet: the exports. Each records its
// call.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

// The exports.
inline void create_postscript_file() { stand_in::record("create_postscript_file"); }
inline void create_hpgl_file() { stand_in::record("create_hpgl_file"); }
inline void create_bmp_file() { stand_in::record("create_bmp_file"); }

}  // namespace vantor
