// vantor-2006's profiles/: the loaded profiles and what is done to them: the
// profile record and the profile list with the readers of profile files and
// raw two-axis files, the x-space, offsets and scaling, excluded regions,
// smoothing and efficiency, the peak detection with its lists, the profile
// fit, the HKL generator and the runs of the engine. It uses the plot state
// of drawing/ and the configuration, preferences and main window of shell/.
#pragma once

#include "efficiency.h"
#include "engine_runs.h"
#include "excluded_regions.h"
#include "hkl_generator.h"
#include "offsets_and_scaling.h"
#include "peak_detection.h"
#include "peak_lists.h"
#include "profile_fit_irf.h"
#include "profile_fit_model.h"
#include "profile_fit_names.h"
#include "profile_fit_roots.h"
#include "profile_fit_run.h"
#include "profile_fit_setup.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "profile_operations_state.h"
#include "profile_record.h"
#include "smoothing.h"
#include "x_space.h"
