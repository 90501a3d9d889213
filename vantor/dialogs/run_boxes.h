// The small boxes that stay on screen while something runs: the box that
// tells a file is being read or processed, and the stop, question and
// waiting boxes of an engine run, which talk to the engine through its
// run-request file (one line, replaced at every write).
#pragma once

#include <string>

namespace vantor {

// The run-request file the engine polls: "pradex.tmp" in the engine's
// installation directory when that is known from the environment, in the
// working directory otherwise.
std::string pradex_tmp_path();
// Replaces the run-request file by the one line given.
void write_pradex_tmp(const std::string& line);

// "Vantor is reading the data" ("read"), "Processing data for plot. Please
// wait ..." ("process"), in a box titled with the file name; one at a time.
void create_reading_data_box(const std::string& mode);
// The button "Stop Pradex refinement"; asks the engine to wait.
void stop_dialog_box();
// Asks the engine to stop and closes the stop and waiting boxes.
void stop_refinement();
// "Press button to continue", then waits for the engine's answer in the
// run-request file, serving the window meanwhile.
void waiting_box();
// Closes the stop and waiting boxes.
void waiting_proc();
// "Stop Pradex refinement ?": YES asks the engine to stop; then waits for
// its answer.
void stop_refinement_dialog_box();

}  // namespace vantor
