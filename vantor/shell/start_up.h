// The entry of the program: its start-up sequence, the main window and its
// message loop, and the command line.
#pragma once

#include <string>
#include <vector>

namespace vantor {

// The start-up sequence and, unless the command line took charge, the
// main window until it is closed; the exit status of the program.
int vantor_main(const std::vector<std::string>& arguments);
// Builds the main window (menus, status bar, toolbars) and, unless the
// command line runs the program, its message loop.
void rw_main();
// The start lines of the log.
void write_log_start_lines();
// The 43-column box of the log's start lines.
std::vector<std::string> log_box_lines();

// The dispatcher (rw_control), which the kit calls by name.
extern bool (*vantor_dispatcher)(int&, int&, int&, int&);

// The command line: the process's argument words after the program name.
void ligne_commande(const std::vector<std::string>& arguments);
// The command line names a batch command file (one word ending in ".cmd",
// not one beginning with "last", the last plot's name).
bool command_file_named(const std::vector<std::string>& arguments);
// The format number of a file name's extension (999 for an unknown one; the
// number is left unchanged when the name holds no ".").
void get_numero_format(const std::string& name, int& format);
bool test_format(int format);
void lecture_fichier_cmd(int format, bool& stop);
void plot_from_cmd(bool ok);
// Runs the batch command file: false when a line failed (its box shown) or
// the file does not exist, true when the file ran to its end or was handed
// over to the user at PLOT.
bool run_command_file(const std::string& name);

}  // namespace vantor
