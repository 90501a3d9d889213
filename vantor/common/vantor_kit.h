// Where the program meets the GUI kit: the program's texts are Latin-1 (as
// its files are), the kit takes UTF-8; every text crosses here. Also the
// small wrappers the program calls the kit through for message boxes and
// file choosers, and the end of the program.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// Latin-1 bytes to UTF-8, and back (a character outside Latin-1 becomes "?").
std::string kit_text(std::string_view latin1);
std::string program_text(std::string_view utf8);

// A message box of the kit; its answer (IDOK, IDYES, ...). In an unattended
// run nobody answers: the box's title and text go to the standard error
// stream and the answer is the one that commits to nothing (OK of a box
// with one button, else No or Cancel), unless a session that drives the kit
// answers its prompts.
int message_box(const std::string& text, const std::string& title, int style = 0);
// A run of a command file is unattended until it hands the plot over to
// the user.
void set_unattended(bool unattended);
bool unattended();

// The file chooser for an existing file; false when cancelled. `file` holds
// the start name and receives the path chosen.
bool get_open_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter);

// Ends the program with an exit status (0 a normal close, non-zero a failed
// start or a fatal error).
[[noreturn]] void end_program(int status);

// The system's path separator, the one "\" of the program's texts stands for.
inline constexpr char separator = '/';

}  // namespace vantor
