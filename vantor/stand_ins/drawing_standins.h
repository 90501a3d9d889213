// Stand-ins of the drawing parts not built yet: the HP-GL export, which
// records its call. The units that include this header get the built
// exports from here too.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "jzx_bmp.h"
#include "jzx_ps.h"
#include "vantor_params.h"

namespace vantor {

inline void create_hpgl_file() { stand_in::record("create_hpgl_file"); }

}  // namespace vantor
