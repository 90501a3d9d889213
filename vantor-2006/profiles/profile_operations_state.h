// Stand-ins for the profile operations still to come: every call is noted;
// the status-pair operations answer as a test asks (Stand_In_Failures).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plot_state.h"
#include "profile_list.h"
#include "profile_record.h"
#include "engine_runs.h"
#include "peak_detection.h"
#include "excluded_regions.h"
#include "offsets_and_scaling.h"
#include "smoothing.h"
#include "efficiency.h"
#include "profile_operations.h"
#include "profile_fit_setup.h"
#include "profile_fit_run.h"
#include "x_space.h"
#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

// The path the run of the engine on a control file keeps; blanked at start.
inline std::string Engine_Control_Path;

// Profiles of different scattering variables were loaded.
inline bool Different_Scat_Var = false;
// The loaded profiles share one grid (set by the numor loaders); the
// monitor normalisation refuses non-uniform profiles.
inline bool Uniform_Profiles = false;

using Status = std::string;

}  // namespace vantor2006
