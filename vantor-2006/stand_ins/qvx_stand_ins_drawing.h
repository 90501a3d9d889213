// Stand-ins for the window of the detector: each notes its call.
#pragma once

#include <string>

#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

}  // namespace vantor2006
