// The text windows beside the plot: the loaded files with their formats,
// point counts and extrema, and the point lists of the background, peak and
// point-selection tools. Each window's marked text goes to the clipboard.
#pragma once

#include <string>

namespace vantor {

// The window of the loaded files, built again at each call.
void display_file_infos();
// The first n background points, in a window built again at each call
// (nothing in the peak mode of the automatic search); BG_num becomes n.
void write_background_window(int n);
// The first n peaks found, and the first n points selected, each list with
// its header below those already in the one window they share.
void write_peaks_window(int n);
void write_selected_points_window(int n);
// One line below those of the peaks' window, opened first when it is not.
void write_peaks_window_line(const std::string& text);

}  // namespace vantor
