// A 2theta pattern recalculated for another wavelength (a new pattern and a
// ".NWL" file), the plotted patterns scaled to a given highest intensity, and
// the crystallinity rate of a polymer from background points drawn by the
// user.
#pragma once

namespace vantor {

// The current pattern at the wavelength asked for: pattern Npat + 1
// ("new_wave_length") and the file of its points beside the pattern's file.
// Only in the raw 2theta space; click_on_ok when a pattern was made.
void change_wave_length();
// "Enter normalization rate: [100]:": each plotted pattern whose largest
// intensity is positive scaled so that it becomes the rate.
void data_normalization();
// Starts the selection of background points for the crystallinity rate.
void crystallinity_procedure();
// 1 - (area under the background points) / (area under pattern 1), shown
// in a box and appended to the background-points window; false when no
// point of pattern 1 lies inside the background points.
bool crystallinity_rate();

}  // namespace vantor
