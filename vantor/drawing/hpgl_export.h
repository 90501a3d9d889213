// The HP-GL export: the plot of the last screen redraw as an HP-GL plotter
// file (.HGL) with pen 1: frame, graduations, patterns with their markers,
// lines and error bars, the reference lines and the texts.
#pragma once

#include <string>

namespace vantor {

// The save dialog (".HGL" added to a name without any "."), the file, the
// message that it was made and the viewer offered. False when the file
// could not be written (its box shown); a cancelled dialog writes nothing.
bool create_hpgl_file();

// The whole file for the current plot; the plotter frame fields X1HP ...
// coef_gr_Y_HP are set.
std::string hpgl_plot();

}  // namespace vantor
