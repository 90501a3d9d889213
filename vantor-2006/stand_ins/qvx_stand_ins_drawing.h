// Stand-ins for the window of the detector: each notes its call.
#pragma once

#include <string>

#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

inline void Detector2D_Main() { stand_in("Detector2D_Main"); }

}  // namespace vantor2006
