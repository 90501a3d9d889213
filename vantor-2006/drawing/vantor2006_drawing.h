// Stand-ins for the shell services still to come, each noting its call (none
// at present); the header brings in what their callers use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pattern_loading.h"
#include "graph_and_calculation_mouse.h"
#include "plot_pointer.h"
#include "plot_drag_tools.h"
#include "stand_ins/qvx_stand_in_log.h"
