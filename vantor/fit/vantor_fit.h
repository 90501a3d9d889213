// vantor's fit/: the peak profile fitting: the constant-wavelength and
// time-of-flight peak models, the fit drivers over the library's least
// squares with their result files and windows, the fit plots, the fitting
// input file, the single-peak fits, the simulation, the starting-parameter
// dialogs and the mouse selection of the peaks. It uses common/, the pattern
// files, the dialogs, drawing and analysis it shows its results with, the
// profile reader of engine_runs/, and the journal and menu states of shell/.
#pragma once

#include "cw_peak_model.h"
#include "cw_simulation.h"
#include "fit_drivers.h"
#include "fit_input_file.h"
#include "fit_plots.h"
#include "fit_results.h"
#include "peak_selection.h"
#include "single_peak_fits.h"
#include "starting_parameter_dialogs.h"
#include "tch_width_split.h"
#include "tof_peak_model.h"
