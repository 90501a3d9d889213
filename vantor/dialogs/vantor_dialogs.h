// vantor's dialogs/: the program's own dialogs over the kit's item-built
// ones: the formats and files, the patterns drawn, the plot window, frame,
// legends, styles and options, the saves, the settings of the searches, the
// instrumental resolution, and the boxes shown while something runs. It uses
// common/, the drawing it redraws, the files, analysis/ and fit/ values it
// edits, the engine run its boxes follow, and the journal and menu states of
// shell/.
#pragma once

#include "frame_dialogs.h"
#include "legend_dialogs.h"
#include "plot_option_dialogs.h"
#include "plot_window_dialog.h"
#include "program_dialogs.h"
#include "resolution_dialogs.h"
#include "run_boxes.h"
#include "save_dialogs.h"
#include "style_dialogs.h"
