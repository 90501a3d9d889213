// Stand-ins for the shell services still to come: the exports, the quick-view window and the peak and
// background files. Each notes its call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvx_io_patterns.h"
#include "qvx_mouse_calc.h"
#include "qvx_mousebehavior.h"
#include "qvx_mouse_tools.h"
#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

inline void QuickViewPrf_Open() { stand_in("QuickViewPrf_Open"); }
// The quick-view plot drawn again, over the full range of its file, with the
// present preferences.
inline void QuickViewPrf_Plot_Again() { stand_in("QuickViewPrf_Plot"); }

}  // namespace vantor2006

namespace vantor2006 {

// The handler of the quick-view window.
inline void ihand_winqvprf() { stand_in("ihand_winqvprf"); }

}  // namespace vantor2006
