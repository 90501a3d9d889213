// The main window of vantor-2006: its handler (menu and toolbar commands,
// mouse routing by plot mode, repaint, resize and close), the starts of the
// suite's and outside programs, the help pages, the About box and the exit
// sequence; with the small handlers of the text-editor child window and of
// the reflection log dialog, and the main program's start-up and loop.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_gui_kit.h"

namespace vantor2006 {

inline constexpr int first_command = 40002, last_command = 40222;
inline constexpr int dialog_about = 103;
// The About box's picture field and the bitmap it shows.
inline constexpr int picture_about = 1288, about_picture = 2001;

// What the main window's commands keep between messages.
struct Win_Root_State_Type {
  bool peak_insert = false, peak_delete = false;
  bool bkg_insert = false, bkg_delete = false;
  bool spectral_lines = false;
  std::array<bool, 4> line_flags{};  // K-alpha1, K-alpha2, K-beta, L-alpha1 (W)
  bool numor_dir_taken = false;
  std::string numor_dir;
  std::vector<int> profile_selection;
  int editor_window = -1;  // handle of the text-editor child window; -1 none
  int quick_view_window = -1;
  int header_window = -1;      // the numor headers' listing window; -1 none
  std::string header_listing;  // its file, deleted when the window closes
  bool program_ended = false;  // the exit sequence has run: the loop ends
};

inline Win_Root_State_Type Win_Root;

// The main window's handler of one message.
void ihand_winroot(int kind, const tlvr::gui_kit::Win_Message& message);
// The text-editor child window: a push button 2 or a close request closes it.
void ihand_wineditor(int kind, const tlvr::gui_kit::Win_Message& message);
// The reflection log dialog 128: "Close" or a close request unloads it,
// "Clear" blanks its text.
void ihand_clipboard(int kind, const tlvr::gui_kit::Win_Message& message);

// One menu or toolbar command of the main window.
void Root_Command(int command);
// The exit sequence: "vantor.dir", the question when asked for, the
// recent-file list, and the end of the program.
void Exit_Program();

// The program's start-up from its arguments (argv[0] the program), without
// the loop; then the loop until the exit sequence has run.
void Start_Up(const std::vector<std::string>& arguments);
// Hands every message to its window's handler until the program ends.
void Event_Loop();
// Start-up and loop; the exit status.
int vantor2006_main(int argc, char** argv);

// The program starts of the Ext. Applications and Help menus.
// A name under the installation directory.
std::string under_inst(std::string_view name);
// A file in the installation's docs folder.
std::string in_docs(std::string_view name);
// Starts a program with its argument vector; a program that cannot be
// started is reported in an error box naming it.
void Start_Program(const std::vector<std::string>& argv, int flags = 0);
// The console prefix as words, then the rest.
std::vector<std::string> with_console_prefix(std::vector<std::string> argv);
// The companion of the current control file with the ending, when it exists.
std::string companion_file(std::string_view ending);
// The commands that start programs or open help pages; false for the others.
bool Program_Start_Command(int command);
// The About box.
void About_Box();

}  // namespace vantor2006
