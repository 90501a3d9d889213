// The launcher toolbar tpx: a thin window from which the user picks a
// working directory and a file of a code and starts the suite's programs,
// outside programs and documents on that code (tpx_shell.cpp: start-up,
// window, loop and command table; tpx_launch.cpp: program starts, the
// refinement run and the runs after it; tpx_settings.cpp: the settings file
// tpx.set; tpx_files.cpp: the file kinds of the working directory, editor,
// browser and documents).
//
// Every program is started with an argument vector: the console prefix of
// the settings split into words, the program path, then each argument as one
// element; no shell ever sees a command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tpx {

// ---- Resources ----------------------------------------------------------------
inline constexpr int menu_main = 30001;
inline constexpr int toolbar_main = 30101;
inline constexpr int dialog_dimensions = 101;
inline constexpr int dialog_about = 102;
inline constexpr int dialog_script = 103;
inline constexpr int dialog_settings = 108;

inline constexpr int command_editor = 40003;
inline constexpr int command_search_input = 40005;
inline constexpr int command_norlen = 40006;
inline constexpr int command_sorvan = 40007;
inline constexpr int command_dicvol_item = 40008;
inline constexpr int command_exit = 40009;
inline constexpr int command_settings = 40010;
inline constexpr int command_help_button = 40011;
inline constexpr int command_updates = 40013;
inline constexpr int command_about = 40014;
inline constexpr int command_news_web = 40016;
inline constexpr int command_select_directory = 40043;
inline constexpr int command_fendral = 40053;
inline constexpr int command_clear_file = 40055;
inline constexpr int command_semrikc = 40067;
inline constexpr int command_semrikcon = 40069;
inline constexpr int command_script = 40070;
inline constexpr int command_dimensions = 40071;
inline constexpr int command_kelvra = 40101;
inline constexpr int command_dicvol = 40102;
inline constexpr int command_morvet = 40103;
inline constexpr int command_engine = 40104;
inline constexpr int command_gorvex = 40105;
inline constexpr int command_semrikc_web = 40106;
inline constexpr int command_px_studio = 40107;
inline constexpr int command_vantor = 40108;
inline constexpr int command_treor = 40109;
inline constexpr int command_quellin = 40110;
inline constexpr int command_vantor_2006 = 40111;
inline constexpr int command_external_2 = 40112;
inline constexpr int command_semrik = 40113;
inline constexpr int command_external_3 = 40114;
inline constexpr int command_zevvo = 40115;
inline constexpr int command_vesta = 40116;
inline constexpr int command_external_1 = 40117;
inline constexpr int command_dravik = 40118;
inline constexpr int command_nmorvet = 40119;

// The items of the three external programs, in the order of the settings.
inline constexpr std::array<int, 3> external_commands{command_external_1, command_external_2, command_external_3};

// Controls of the About box 102.
inline constexpr int field_about_program = 1021;
inline constexpr int field_about_credit = 1022;
inline constexpr int field_about_version = 1023;

// ---- Settings (tpx.set) -------------------------------------------------------------
struct External_Tool_Type {
  std::string label;  // 20 characters
  std::string path;   // 80 characters
};

struct Toolbar_Settings_Type {
  std::string os_kind = "LINU";
  char separator = '/';
  std::string suite_directory;   // PRADEX with a separator at its end; blank when unset
  std::string dimension_file;    // suite directory + "pradex.dim"
  std::string help_folder;       // suite directory + "Html" + separator
  std::string documents_folder;  // suite directory + "Docs" + separator
  std::string settings_path;     // HOME/.pxs/tpx.set
  bool run_fourier = false;
  bool run_vantor_2006 = false;
  bool run_vantor = false;
  bool run_px_studio = false;
  bool run_vesta = false;
  bool console_engine = false;
  std::string engine = "wpx2k";
  std::string editor;
  std::string vesta;
  std::string browser;
  std::string pdf_viewer;
  std::string ps_viewer;
  std::string behaviour = "Expose";
  std::string prefix;
  std::string last_directory;
  int external_count = 0;
  std::array<External_Tool_Type, 3> external{};
};

inline constexpr std::size_t external_label_width = 20;
inline constexpr std::size_t external_path_width = 80;

// ---- Toolbar state --------------------------------------------------------------------
struct Toolbar_State_Type {
  std::string working_directory;  // ends with the separator once set
  std::string current_file;       // without directory
  std::string code;
  std::string type;               // at most five characters
  std::string data_file;          // the data file chosen last for a refinement run
  int editor_window = -1;         // the built-in editor's child window; -1 while none is open
  bool exit_flag = false;
};

inline Toolbar_Settings_Type settings;
inline Toolbar_State_Type state;

// The date of status part 8: today's local date unless a test sets one
// (day, month, year).
inline std::optional<std::array<int, 3>> fixed_date;
std::string Today_Text();

// Settings and state as at program start, before Read_Tpx_Settings.
void Reset_Toolbar();

// ---- Settings file (tpx_settings.cpp) ---------------------------------------------
// System kind, suite directory, defaults, then tpx.set when it exists; a
// LastDirectory becomes the working and current directory.
void Read_Tpx_Settings();
// Writes tpx.set (into a temporary file renamed over the old one); "dialog_box"
// shows where it went. False, with an error box naming the file, when it
// cannot be written; the old file then stays whole.
bool Write_Tpx_Settings(const std::string& word = "");
// Writes the lines into a temporary file beside `path` and renames it over
// the old file; false (and the old file whole) when that fails.
bool Write_Lines_Whole(const std::string& path, const std::vector<std::string>& lines);
// The lines of tpx.set for the present settings and current directory.
std::vector<std::string> Tpx_Settings_Lines();
// Reads one line of tpx.set into the settings.
void Read_Tpx_Settings_Line(const std::string& line);

// ---- Dialogs (tpx_dialogs.cpp) -------------------------------------------------------
// Dialog 108: filled from the settings, read back by OK and "Save settings".
void Settings_Dialog();
// Dialog 101 on pradex.dim: the four limits and shorten, written back on OK
// with every line of the file kept.
void Write_Dimension_File();
// Dialog 103: a script or program started behind the console prefix.
void Run_Script();

// ---- Shell (tpx_shell.cpp) ----------------------------------------------------------
// The command line (the arguments after the program name).
void Set_Working_Directory(const std::vector<std::string>& arguments);
void Open_Toolbar_Window();
// Enables and labels the three external-program items from the settings.
void Set_External_Menu();
// Returns false when the program is to end.
bool Toolbar_Handle_Message(int kind, int window, int value);
void Toolbar_Event_Loop();
void Toolbar_Command_Dispatch(int command);
int Tpx_Main(int argc, char** argv);
// The display form of a working directory on the status line.
std::string Directory_Display_Form(const std::string& directory);
void Show_Working_Directory();
void Show_Code_And_Type();

// ---- Program starts (tpx_launch.cpp) ------------------------------------------------
inline constexpr int wait_none = 0;
inline constexpr int wait_end = 2;
inline constexpr int wait_hidden = 3;

enum class Program_Kind { suite, configured };

// The console prefix of the systems other than Windows as the settings give
// it by default.
inline constexpr const char* unix_console_prefix = "xterm -e";
// The words of the console prefix that starts a console program in a
// terminal: the prefix of the settings when its program is installed (or on
// Windows); for the default prefix without xterm, the first installed of
// x-terminal-emulator and the usual terminals with its option; otherwise
// none, and `missing` says which terminal is missing and what to do.
std::vector<std::string> Console_Prefix(std::string& missing);
// The argument vector of a start: the console prefix's words (console
// programs; empty without a terminal), the program path (a suite program from the suite directory, a
// configured one by its own path; double quotes in it dropped), then the
// arguments each as one element. Empty when the program name is blank.
std::vector<std::string> Launch_Vector(const std::string& program, const std::vector<std::string>& arguments,
                                       bool console, Program_Kind kind);
// Starts the program; an error box names a program that could not be
// started, or a waited one that ended with a non-zero status.
void Launch_Program(const std::string& program, int wait, const std::vector<std::string>& arguments = {},
                    bool console = false, Program_Kind kind = Program_Kind::suite);
// The command rule: code blank or code + extension missing, no argument.
void Launch_On_Code(const std::string& program, const std::string& extension, bool console);
bool File_Exists(const std::string& name);

void Run_Engine();
void Run_Fourier();
void Run_Gorvex();
void Run_Vantor(bool menu_mark);
void Run_Vantor_2006(bool menu_mark);
void Run_Px_Studio(bool menu_mark);
void Run_Vesta(bool menu_mark);
void Run_External(int number);  // 1 to 3

// ---- Files, editor, browser and documents (tpx_files.cpp) --------------------------
struct File_Kind {
  int command;
  const char* label;
  const char* pattern;  // counted in the current directory
  const char* filter;   // of the kind's picker
};
const std::vector<File_Kind>& File_Kinds();
void Refresh_File_Menu();
void Select_Suite_Files(const std::string& filter);
void Select_Code_File();
void Clear_Current_File();
void Open_In_Editor(const std::string& file);
void Open_In_Browser(const std::string& address);
void About_Toolbar();
// A document command of the Help submenus; false when the command is none.
bool Open_Document(int command);

// The three web addresses the toolbar opens.
inline constexpr const char* news_address = "https://pradex.example.org/news.html";
inline constexpr const char* download_address = "https://pradex.example.org/download.html";
inline constexpr const char* calculator_address = "https://pradex.example.org/semrikc.html";

}  // namespace tpx
