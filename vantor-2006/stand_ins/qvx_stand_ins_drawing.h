// Stand-ins for the windows of the detector and the generic graphics: each
// notes its call.
#pragma once

#include <string>

#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

inline void Detector2D_Main() { stand_in("Detector2D_Main"); }
inline void GenericGraphics_Main(bool sequential_results = false) {
  stand_in(sequential_results ? "GenericGraphics_Main(sequential)" : "GenericGraphics_Main");
}

}  // namespace vantor2006
