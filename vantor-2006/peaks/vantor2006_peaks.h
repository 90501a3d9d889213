// vantor-2006's peaks/: the calculation tools over the peaks of the loaded
// profiles: the peak detection with the lists it fills, the least-squares
// profile fit of selected peaks (its set-ups, resolution file, model, run
// and the names of its parameters) and the HKL generator that marks where
// the reflections of a trial cell fall. It uses the profile list of
// profiles/, the x-space of operations/, the plot state of drawing/ and the
// configuration, preferences and main window of shell/.
#pragma once

#include "hkl_generator.h"
#include "peak_detection.h"
#include "peak_lists.h"
#include "profile_fit_irf.h"
#include "profile_fit_model.h"
#include "profile_fit_names.h"
#include "profile_fit_roots.h"
#include "profile_fit_run.h"
#include "profile_fit_setup.h"
