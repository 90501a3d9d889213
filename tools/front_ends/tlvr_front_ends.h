// What the windowed front ends of console programs share: an input file
// replaced whole or not at all, the start of the console program with its
// failure reported, and a file shown in an editor window until the user
// closes it.
#pragma once

#include <string>
#include <vector>

namespace tlvr::front_ends {

// Writes the lines to a temporary file beside `file` and renames it over
// `file`: a failed write leaves an old file whole. False when it failed.
bool write_lines_replacing(const std::string& file, const std::vector<std::string>& lines);

// Starts the program from its argument vector with the kit's flags and
// waits for it; a start that fails, or an exit status other than 0, is shown
// in the error box naming the program (and the status, with the program's
// last lines of output, which a hidden program shows nowhere else).
void run_and_report(const std::vector<std::string>& argv, int flags);

// Opens a child window of that title with the kit's editor on the file and
// takes messages until its close request arrives, then closes it. A menu
// command of the main window meanwhile is not carried out, nor is the main
// window's close request, and an information box says so
// (Command_Waits_For_View_Text); other messages are dropped. The window is
// of the kit's default size unless one is given.
void view_until_closed(const std::string& file, const std::string& title, int width = -1, int height = -1);
std::string Command_Waits_For_View_Text(const std::string& title);

}  // namespace tlvr::front_ends
