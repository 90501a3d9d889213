// The .jzx plot file: the whole plot (X space, legends, limits and
// graduations, shifts, grid, frame, the shown patterns with their formats,
// features, titles, coefficients and offsets, the colours, fonts and legend
// positions) as keyed text lines for a person to read and edit.
#pragma once

#include <string>

namespace vantor {

// Asks for a name and writes the plot; refused outside the diffraction
// space (with its message), nothing written when the file cannot be opened.
void save_as_jzx();
// Writes the plot file of the current plot to `path` (the save without its
// chooser and boxes); false when the file cannot be written.
bool write_jzx_file(const std::string& path);
// Reads the plot file vp.current_file_name into the plot settings and the
// list of the patterns to load (their paths, formats and features). On
// failure Lecture_ok is false, vp.message_line names the line it stopped at,
// and the store is as it was before the call.
void lecture_fichier_jzx();

}  // namespace vantor
