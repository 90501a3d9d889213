// Stand-ins of the pattern analysis not built yet: the pick of the zoom
// mode, which records its call.
#pragma once

#include <string>

#include "jzx_X_space.h"
#include "jzx_mous.h"
#include "jzx_mouse_edit.h"
#include "stand_in_log.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

// A left click of the zoom mode (the pick of a point, peak or reflection),
// at window portions: recorded.
inline void mouse_zoom_pick(float x, float y) {
  stand_in::record("mouse_zoom_pick", std::to_string(x) + " " + std::to_string(y));
}

}  // namespace vantor
