// vantor's engine_runs/: the engine's results and runs: the profile files in
// their layouts and the powder CIF profiles, the graphics file, the
// microstructure files with the linear fit of their plots, the run of the
// engine from the plot and the sequential refinements with their series. It
// uses common/, the pattern files, the dialogs, drawing and analysis it shows
// results with, the fit data, and the journal, menu states, settings and
// program services of shell/.
#pragma once

#include "engine_run.h"
#include "graphics_file.h"
#include "linear_fit_points.h"
#include "microstructure_files.h"
#include "microstructure_linear_fit.h"
#include "powder_cif_profiles.h"
#include "profile_file_reader.h"
#include "sequential_refinements.h"
#include "sequential_series.h"
