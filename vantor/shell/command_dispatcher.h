// The command dispatcher, the handlers of every command group, the journal
// and the close routine. rw_control itself (the kit calls it by name) is
// declared by the kit's item-record face.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The handler of a File command (101 to 134); false for an identifier that
// has no handler.
bool file_command(int command);
// The handlers of the Plot, Options, Points selection and X space commands
// (201-220, 302-316, 401-419, 501-512); false for a slot without a handler.
bool plot_command(int command);
// The Calculations, Rietveld plot options, Text and External applications
// commands (601-627, 701-709, 800-820, 901-949).
bool calculation_command(int command);
// The Tools and Help commands and the toolbar buttons (1001-1009,
// 1101-1139, 2001-2033).
bool tools_command(int command);
// The main window painted again with the start-screen routine (and a new
// brush of the background colour when asked).
void redefine_main_window(bool new_brush);
// The status bar's first field shows the text (the mouse mode's help).
void set_status_text(const std::string& text);
// The answer of the default branch: the kit's own commands go back to the
// kit (false); any other shows "Command not yet implemented" (true).
bool default_command(int command);
// The text window of the last "&View file".
int scroll_window();

// One line of the journal: shown in the "Log file:" window (made again when
// the user closed it) and appended to vp.log_file_name. A text whose first
// character is ">" names a user command and follows a blank line. Callers
// test vp.log_file first; log_command does it for them.
void write_log_file(std::string_view text);
void log_command(std::string_view text);
// The line " Date: dd/mm/yyyy     Time: hh:mm:ss" of now, with the date and
// time texts of general_parameters taken.
std::string date_time_log_line();

// The close routine of the main window: asks (unless skip_exit_message),
// offers to save the picked points, writes vantor.dir, removes the scratch
// files, ends the log and saves the last plot; false when the user answers
// No (nothing changes), true when the program is to end.
bool shutdown_check(int& window);

}  // namespace vantor
