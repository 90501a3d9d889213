// The ordinary mouse of the main window's plot: the pointer read-out, the
// zoom by a dragged band and the full view, the spectral-line markers that
// follow the pointer, the pattern under a click and the calculation tools'
// clicks.
#pragma once

namespace vantor2006 {

// A pointer in the window's graphics units to data units and back, with the
// drawn limits of the plot as the user units.
void Plot_To_Data(float gx, float gy, float& x, float& y);
void Data_To_Plot(float x, float y, float& gx, float& gy);

// One mouse message of the main window (Root_Mouse) in plot modes "single"
// and "multi" without a drag tool, and "calculation".
void MouseBehavior_Main();
// 2 asind((lambda / lambda1) sind(two_theta / 2)); beyond the arc sine's
// range the marker stands at 180 degrees.
float Spectral_Line_Position(float two_theta, float lambda1, float lambda);
// The profile whose intensity at x is nearest to y among those covering x
// (the lower number on a tie); `pattern` is left as it was when none does.
void Search_Pointed_Pattern(float x, float y, int& pattern);

}  // namespace vantor2006
