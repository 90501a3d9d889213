// vantor-2006's drawing/: the pictures of the main window: the plot state and
// modes with the picture frame, the 2-D plot, the multi-file grid with its
// contour and 3-D graphs and the model window, the generic graphics, the
// quick view, printing and export, and the mouse of the plot (pointer and
// zoom, drag tools, reflection labels, spectral lines). It uses the profiles
// it draws and the configuration, preferences and main window of shell/.
#pragma once

#include "generic_graphics.h"
#include "graph_and_calculation_mouse.h"
#include "model_window.h"
#include "picture_frame.h"
#include "plot_drag_tools.h"
#include "plot_pointer.h"
#include "plot_state.h"
#include "quick_view.h"
#include "reflection_labels.h"
#include "spectral_lines.h"
