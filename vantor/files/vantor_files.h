// vantor's files/: the pattern files: the loader with its format table and
// the readers of every raw format, the pattern writers, the buffer lists, and
// the .jzx plot file with what it shares with the graphics file. It uses
// common/, the dialogs its readers ask through, the drawing it refreshes, the
// x-space and scales of analysis/, the fit data of the fitting procedure's
// profile, and the journal, menu states and settings of shell/.
#pragma once

#include "pattern_loader.h"
#include "pattern_writers.h"
#include "plot_file.h"
#include "plot_file_values.h"
#include "raw_data_readers.h"
#include "reader_support.h"
