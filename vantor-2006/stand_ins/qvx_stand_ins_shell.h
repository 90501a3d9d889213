// Stand-ins for the shell services still to come, each noting its call (none
// at present); the header brings in what their callers use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvx_io_patterns.h"
#include "qvx_mouse_calc.h"
#include "qvx_mousebehavior.h"
#include "qvx_mouse_tools.h"
#include "stand_ins/qvx_stand_in_log.h"
