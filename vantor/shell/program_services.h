// Outside programs and the environment, and the small services: the buffer
// list of the data files of one extension, a copy of a text file without its
// blank lines, the time of day, the reset of the zoom and graduations, a
// rotated font and the collection of points into the supplementary pattern.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tlvr_realwin.h"

namespace vantor {

// Starts entry `num` of the run-program table: [program] or [program,
// argument], by the entry's run kind. A windowed program starts at once; a
// console program is given the file arguments it asks for (in `arguments`)
// and starts in the data directory; a cancelled choice starts nothing.
void execute(int num, const std::string& program, std::vector<std::string>& arguments,
             std::optional<std::string> argument = std::nullopt);
// Opens the file in the configured editor: [editor, file].
void edition_fichier(const std::string& file);
// Starts a program of the [RUN PROGRAMS] entry by its route (a console one
// through its arguments and batch file) in the directory, waiting for its
// end when asked.
void start_program_by_route(int entry, const std::vector<std::string>& argv, const std::string& directory,
                            bool wait);
// A terminal window in the data directory.
void open_dos_window();
// The VANTOR and PRADEX directories in a box (vantor_path_name,
// pradex_path_name and their flags taken again from the environment).
void get_environment_variables();
// The operating-system report (no command calls it).
void get_operating_system();

// A program of the suite by its name: beside vantor's executable, else on
// the path; a name holding a directory is started as it is.
void start_suite_program(const std::string& name);
// The desktop's calculator.
void start_calculator();
// A command text split once into the program and its arguments (a
// double-quoted part one word), started as an argument vector.
void start_command_line(const std::string& command);

// "Create buffer file": data_<ext>.buf of the current folder's files
// matching the typed pattern.
void create_buffer_file();
// "Remove blank lines in a file": <name>_noemptylines[.<ext>].
void remove_empty_lines();
// Seconds since midnight of the time of day.
void get_time(float& t);
float seconds_of_day(int hours, int minutes, int seconds, int milliseconds);
// The whole data range with automatic graduations.
void init_grad();
// Selects into the paint record a font like `font`, turned by `angle`.
void use_font(tlvr::realwin::Paint& paint, int font, int angle);
// Point i of the pattern shown becomes point n + 1 of the supplementary
// pattern Npat + 1 (when there is room for it); n counts up in every case.
void create_selected_hkl_file(int i, int& n);

}  // namespace vantor
