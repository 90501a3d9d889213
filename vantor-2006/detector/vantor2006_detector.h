// vantor-2006's detector/: the viewer of two-dimensional detector images: the
// detector mode's window and its numors, the image view and its mouse, the
// reciprocal-space grid with its cuts, the sections and the zone surface with
// their windows. It uses the plot state and picture frame of drawing/ and the
// configuration, preferences and pattern loading of shell/.
#pragma once

#include "detector_mode.h"
#include "detector_numors.h"
#include "detector_windows.h"
#include "reciprocal_grid.h"
#include "sections_and_surface.h"
