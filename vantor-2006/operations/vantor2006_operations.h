// vantor-2006's operations/: what is done to the loaded profiles: the
// x-space with the conversions between 2theta, time of flight, d, Q and s,
// offsets and scaling, excluded regions, smoothing and efficiency, and the
// operations on the profile list as a whole (sum, average, difference,
// delete, sort, show) with what they keep between commands. It uses the
// profile list of profiles/, the plot state of drawing/ and the
// configuration, preferences and main window of shell/.
#pragma once

#include "efficiency.h"
#include "excluded_regions.h"
#include "offsets_and_scaling.h"
#include "profile_operations.h"
#include "profile_operations_state.h"
#include "smoothing.h"
#include "x_space.h"
