// The microstructure files: the engine's .MIC file (201), the Williamson-Hall
// (.WHP, 202) and average size-strain (.ASS, 203) plot files and the fitting
// procedure's intrinsic-profile file (.IPC, 204) read into a new pattern slot,
// the loaded data turned from one plot form into the other, and the pattern
// shown written as a .WHP or .ASS file.
#pragma once

namespace vantor {

// Reads vp.current_file_name as kind vp.Num_file_format into the slot after
// the loaded patterns, in the form WHP_plot/ASS_plot ask for (201 and 204)
// or as it stands (202, 203). A file that does not open uses no slot; a
// failed read gives its slot back and leaves the store as it was.
void lecture_mic_file();
// The kind readers on the open data channel, positioned at the first data
// line: the points of pattern Npat, their count and the reflection labels.
void lecture_fichier_pxmic();
void lecture_fichier_whp_ass();
void lecture_fichier_ipc();
// Every loaded pattern from the Williamson-Hall form (d*, beta*) into the
// size-strain form (beta*/d*^2, (beta*/d*)^2), and back; the axis legends
// follow. A point without a real converted value is dropped with its label,
// and one message tells how many were.
void change_from_whp_to_ass();
void change_from_ass_to_whp();
// Asks a file name and writes the pattern shown as a plot file of the form
// shown (nothing without a microstructure form).
void save_as_mic_file();

}  // namespace vantor
