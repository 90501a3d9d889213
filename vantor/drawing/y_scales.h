// The Y scales: linear, square root, natural logarithm and Y x Q². A scale
// rewrites the stored Y values of every pattern in place (after undoing the
// scale in force) and sets the Y legend; Y x Q² scales each sigma with its
// value, the square root and the logarithm leave the sigmas as they are.
#pragma once

#include <string>

namespace vantor {

// Each takes a mode: starting with "plot" it ends with the full redraw, any
// other text ("no_plot ") changes the values only. A routine called while its
// own scale is in force does nothing.
void linear_y_scale(const std::string& mode);
void sqrt_y_scale(const std::string& mode);
// Refuses (with its message, nothing changed) when a Y value of the last
// extrema is negative, unless the engine's profile is shown.
void log_y_scale(const std::string& mode);
void y_q2_scale(const std::string& mode);
// The Y limits again after a change of the values.
void get_ymin_ymax();

}  // namespace vantor
