// vantor's analysis/: the operations on the loaded patterns: x-space
// conversions, arithmetic, smoothing and Fourier filtering, the peak and
// background searches, shifts and wavelength changes, the instrumental
// resolution, the measures of a peak, and the mouse modes of the plot. It
// uses common/, the dialogs and the drawing, the pattern files, the fit data
// of fit/, the engine's profiles whose marks it follows, and the journal,
// menu states and program services of shell/.
#pragma once

#include "background.h"
#include "instrument_resolution.h"
#include "mouse_modes.h"
#include "mouse_pick.h"
#include "mouse_point_collection.h"
#include "mouse_point_lists.h"
#include "pattern_arithmetic.h"
#include "pattern_shifts.h"
#include "peak_measures.h"
#include "peak_search.h"
#include "smoothing_and_filters.h"
#include "wavelength_and_scaling.h"
#include "x_space.h"
