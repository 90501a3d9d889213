// The refinement engine run from the plot: a control file chosen (a .NEW
// copied to its .pcr first), its data file found, the engine's working-folder
// file rewritten, the run started by argument vector and waited for, the new
// profile plotted and the editors and the structure viewer started as the
// settings ask; the status file the engine shares with the stop boxes.
#pragma once

#include <string>

namespace vantor {

// A regular file of that path exists (a blank path names none).
bool regular_file_exists(const std::string& path);
// A name in the working directory data_directory (blank: the current one).
std::string in_data_directory(const std::string& name);

// "> Run Rietveld Pradex program".
void run_pradex();
// The control file and the profile file of the last run from the engine's
// working-folder file: file_name(PCR) and current_file_name; Lecture_ok.
void get_dernier_fichier_pcr();
// Loads and draws current_file_name as the engine's profile file when it
// exists.
void trace_dernier_fichier_prf();
// The structure viewer on the run's scene file: "auto" after a run (nothing
// without the file), "manu" from its command (the file chosen).
void launch_px_studio(const std::string& mode);
// The first line of the status file: 1 a normal end, -1 an interrupted or
// failed run, 0 a run going on, a missing or an empty file.
void lecture_pradex_tmp(int& status);

}  // namespace vantor
