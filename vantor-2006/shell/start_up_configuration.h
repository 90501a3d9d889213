// The start-up configuration of vantor-2006: the operating system and its
// separator, the installation, per-user, start and last working directories
// and the last file of the engine, the outside programs and the names of the
// suite's programs, the about texts, the window defaults and the five slots
// of the recent-file list in the File menu.
//
// At start the main program calls init_configure, reads the window size from
// its command line, calls Read_Config_Dirs, reads the preferences (which
// overwrite many of these defaults) and the recent-file list, and last calls
// Update_Recent_Menu. Texts are held without trailing blanks.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantor2006 {

// The line break inside the texts of message boxes and returned messages.
inline constexpr char message_line_break = '\n';

inline constexpr int recent_file_slots = 5;
inline constexpr std::size_t recent_file_width = 200;
// Command identifiers of the recent-file items 1 to 5 of the File menu.
inline constexpr std::array<int, recent_file_slots> recent_file_commands{40038, 40067, 40068, 40069, 40070};

// Roles of the entries of exe_names (1 to 12).
inline constexpr int exe_engine = 1, exe_editor = 2, exe_viewer = 3, exe_bond_valence = 4,
                     exe_representations = 5, exe_fourier = 6, exe_dicvol = 7, exe_propagation = 8,
                     exe_treor = 9, exe_retrieval = 10, exe_ito = 11, exe_pair_distribution = 12;

struct About_Texts {
  std::string program = "Vantor-2006";
  std::string version = "Version: 0.50";
  std::string date = "June 2013";
  std::string subtitle1 = "a Powder Diffraction graphic tool";
  std::string subtitle2 = "for Windows, Linux and MacOS";
  std::string credits = "The Pradex suite";
  std::string web_site = "https://pradex.example.org";
  std::string download_page = "https://pradex.example.org/download";
  std::string contact = "pradex@example.org";
};

struct Startup_Config_Type {
  std::string install_dir;  // without a trailing separator; empty when unusable
  std::string user_dir;     // where the directory files are sought
  std::string start_dir;    // current directory at start; the recent-file list lives here
  std::string last_dir;     // last working directory
  std::string last_file;    // the file last worked on by the engine
  std::string os_code;      // "WIND", "LINU", "MACO" or "UNKN"
  char path_sep = '/';
  std::string line_break = "\r\n";
  std::string text_editor, file_explorer, web_browser, pdf_reader, cif_viewer, ps_viewer, compress_prog,
      terminal_prog;
  std::string console_prefix;
  std::array<std::string, 12> exe_names{};  // numbered by the roles above, from 1 through exe_name()
  bool use_internal_editor = false;
  bool save_context = false;
  int window_width = 800;
  int window_height = 500;
  int welcome_back_colour = 130 + 256 * 200 + 65536 * 130;
  int welcome_text_colour = 65536 * 255;
  bool confirm_exit = true;
  std::string prefs_file_name;               // "jzxplot050.set"
  std::string recent_list_name = "vantor.mlf";
  std::array<std::string, recent_file_slots> recent_files{"-", "-", "-", "-", "-"};  // slot 1 newest; "-" empty
  About_Texts about;
  bool clipboard_dialog_open = false;
};

inline Startup_Config_Type Startup_Config;

// Entry `role` (1 to 12) of exe_names.
std::string& exe_name(int role);
// Recent-file slot n (1 to 5).
std::string& recent_file(int slot);

// Every default that depends only on the program and the operating system.
// An unknown system, or a version text without ".", stops the program.
void init_configure();

// The installation directory from PRADEX (a warning "Pradex path not
// found..." titled "Warning" when it names no directory), the per-user
// folder ($HOME/.pxs, created when missing), then, with an installation
// directory, the last working directory from "tpx.set" or else "vantor.dir"
// (made the current directory) and the last file from "pradex.dir".
void Read_Config_Dirs();

// The five recent-file items of the File menu from the slots: "n. <Empty>"
// greyed for an empty slot, "n. " and the name otherwise.
void Update_Recent_Menu();

// A file just loaded into the recent-file slots: nothing when it is slot 1;
// exchanged with slot 1 when it is in slot 2 to 5 (the highest such slot);
// otherwise put first, the others moving down and the old slot 5 dropped.
void Push_Recent_File(std::string_view name);

// The name of the preferences file for a version text ("Version: 0.50" gives
// "jzxplot050.set"); empty when the text has no ".".
std::string preferences_file_name(std::string_view version);

}  // namespace vantor2006
