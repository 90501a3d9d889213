// The control-file editor morvet: its main window and menus, the editor's
// state, the file commands over the engine's control-file model, the
// settings file, the runs of the engine and of outside programs, and the
// General and simulated-annealing dialogs.
//
// The control file being edited lives in the engine's own global data
// (tlvr_engine_state.h): the engine's reader fills it, the engine's writer
// renders it, and every dialog reads and writes it directly; the editor
// keeps no copy of its own.
//
//     morvet                 the window alone, no file
//     morvet x.pcr           loads x.pcr of the working directory
//     morvet ../d/x.y.pcr    loads ../d/x.y.pcr (the folder kept, the extension cut)
//
// The settings (outside text editor, engine executable, help browser, last
// directory and up to ten user tools) are kept in $HOME/.pxs/morvet.set.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::gui_kit {
struct Win_Message;
}

namespace tlvr::editor {

// ------------------------------------------------------------ resources
inline constexpr int main_menu = 30001;
inline constexpr int main_dialog = 181;
inline constexpr int about_dialog = 102;
inline constexpr int general_dialog = 103;
inline constexpr int annealing_dialog = 146;
inline constexpr int main_picture = 1287;  // control and bitmap of dialog 181
inline constexpr int notice_label = 1389;
inline constexpr int help_command = 9;

// The seven buttons of dialog 181.
inline constexpr int button_general = 1002;
inline constexpr int button_patterns = 1004;
inline constexpr int button_phases = 1005;
inline constexpr int button_refinement = 1030;
inline constexpr int button_constraints = 1457;
inline constexpr int button_restraints = 1006;
inline constexpr int button_output = 1008;
inline constexpr std::array<int, 7> main_buttons = {button_general,     button_patterns,    button_phases, button_refinement,
                                                     button_constraints, button_restraints, button_output};

// Commands of menu 30001.
inline constexpr int cmd_exit_bar = 40005;
inline constexpr int cmd_new = 40006;
inline constexpr int cmd_open = 40007;
inline constexpr int cmd_save = 40008;
inline constexpr int cmd_save_as = 40009;
inline constexpr int cmd_exit = 40012;
inline constexpr int cmd_run_engine = 40013;
inline constexpr int cmd_cif_import = 40015;
inline constexpr int cmd_shelx_import = 40017;
inline constexpr int cmd_template = 40018;
inline constexpr int cmd_manual = 40020;
inline constexpr int cmd_about = 40021;
inline constexpr int cmd_print = 40022;
inline constexpr int cmd_reload = 40036;
inline constexpr int cmd_edit_unsaved = 40037;
inline constexpr int cmd_semrik = 40038;
inline constexpr int cmd_quellin = 40039;
inline constexpr int cmd_moment = 40040;
inline constexpr int cmd_close = 40041;
inline constexpr int cmd_no_tools = 40042;
inline constexpr int cmd_first_tool = 40043;
inline constexpr int cmd_irf_template = 40045;
inline constexpr int cmd_gorvex = 40102;
inline constexpr int cmd_further_tools = 40145;  // tool k >= 2 takes 40145 + k - 2

// The menu items File, Save ... that need a file, in the order they are set.
inline constexpr std::array<int, 9> file_menu_items = {40041, 40008, 40009, 40036, 40022, 40002, 40023, 40025, 40013};

// The Editor menu: extension and item, in the order of the test.
struct Editor_Item {
  std::string_view extension;
  int command;
};
inline constexpr std::array<Editor_Item, 16> editor_items = {{{"pcr", 40023},
                                                              {"dat", 40029},
                                                              {"irf", 40010},
                                                              {"shp", 40011},
                                                              {"cor", 40019},
                                                              {"mic", 40030},
                                                              {"out", 40025},
                                                              {"sym", 40032},
                                                              {"bac", 40026},
                                                              {"sum", 40024},
                                                              {"sub", 40027},
                                                              {"hkl", 40028},
                                                              {"int", 40031},
                                                              {"atm", 40033},
                                                              {"dis", 40034},
                                                              {"inp", 40035}}};

// The texts the editor shows.
inline constexpr std::string_view main_title = "Editor of PCR Files";
inline constexpr std::string_view missing_file_text = "The required input file wasn't found";
inline constexpr std::string_view under_construction_text = "Sorry! This option is under construction!";
inline constexpr std::string_view modified_text = "The PCR File was modified by external program";
inline constexpr std::string_view reload_question = "Re-load PCR File?";
inline constexpr std::string_view save_question = "Do you want to save the changes ?";
inline constexpr std::string_view pcr_filter = "Pradex Input File|*.pcr|";
inline constexpr std::string_view pcr_chooser_title = "Pradex Files (PCR)";
inline constexpr std::string_view data_filter = "Pradex Data File|*.dat;*.int;*.csv|";
inline constexpr std::string_view data_chooser_title = "Pradex Files (DAT, INT, etc)";
inline constexpr std::string_view print_filter = "Pradex Files|*.pcr;*.out|";
inline constexpr std::string_view print_chooser_title = "Print Pradex Files";
inline constexpr std::string_view text_editor_title = "External Morvet Text Editor";
inline constexpr std::string_view unsaved_file_name = "Unsaved.pcr";
inline constexpr std::string_view about_version = "Morvet (version 2.00)";
inline constexpr std::string_view about_date = "Apr-2005";

// ------------------------------------------------------------ editor state
// Pcr_File_Stem: the control file without its extension (its folder kept),
// blank when none is loaded; every derived name is the stem and an
// extension. Pcr_Saved: true only after Save wrote the model. Pcr_Is_New:
// after New. Pcr_File_Stamp: size, year, month, day, hour, minute, second of
// the stem + ".pcr" as last seen (all 0 when none). Read_Failed: the last
// read of the file failed, so the model holds only a part of it and nothing
// writes it (file menus and buttons off). Last_Rendering: the writer's text
// of the model after the last load or save, to tell at exit whether there
// are changes to save (Has_Rendering false when there is none to compare).
struct Editor_State {
  std::string Pcr_File_Stem;
  bool Pcr_Saved = false;
  bool Pcr_Is_New = false;
  std::array<int, 7> Pcr_File_Stamp{};
  bool Read_Failed = false;
  bool Model_Present = false;  // a file loaded, New chosen, or an import made
  std::string Last_Rendering;
  bool Has_Rendering = false;
  // The main window's close request arrived while a window of its own waited.
  bool Main_Close_Pending = false;
  // A structure import named the stem after the structure's file: the first
  // Save asks for the file (on stem + ".pcr") before it writes.
  bool Save_Chooser_Pending = false;
};
inline Editor_State Editor;

// One user tool of the settings: its command, menu text and command line.
struct User_Tool {
  int command = 0;
  std::string text;          // at most 20 characters
  std::string command_line;  // the user's own words
};
inline constexpr int max_user_tools = 10;
inline constexpr std::size_t tool_text_width = 20;

// The settings (Read_Editor_Settings) and what the system says.
struct Editor_Settings {
  std::string os_code = "UNIX";  // "WIND" or "UNIX"
  char separator = '/';
  std::string install_directory;  // $PRADEX
  std::string editor;             // blank: the built-in text editor
  std::string engine;             // the engine's executable
  std::string browser;            // the help browser (UNIX)
  std::string last_directory;
  std::string help_folder;  // install directory + "/morvet_htman/"
  std::vector<User_Tool> tools;
};
inline Editor_Settings Settings;

// Back to the state at program start (tests).
void Reset_Editor_State();

// ------------------------------------------------------------ main program
// The program: settings, main window, the file of the command line, the
// message loop until Exit or the window's close request. argv[1] is the
// optional control file.
int morvet_main(int argc, char** argv);
// The stem of a command-line argument: the extension of its last path
// component cut ("../d/x.y.pcr" gives "../d/x.y"), whatever the length of
// the path.
std::string Stem_From_Argument(std::string_view argument);
// The stem of a chosen file: the name cut before its last "." (of the last
// path component), the whole name when it has none.
std::string Stem_Of_Chosen_File(std::string_view name);
// The folder of a chosen file (the text before its last separator).
std::string Folder_Of(std::string_view name);

void Open_Main_Window();
void Show_Pcr_Summary();
void Show_Code_Picture();
void Show_Resource_Picture();
void Enable_File_Menus(bool on);
void Enable_Main_Buttons(bool on);
void Build_Tools_Menu();
void Update_Editor_Menu();
void About_Editor();
// One menu command or button of the main window; false when the program is
// to end.
bool Serve_Command(int command);
void Serve_Button(int button);
// Exit: the question on unsaved changes (Yes, No, Cancel), then the
// settings file and the window closed; false, with nothing closed, when the
// program is to go on: Cancel, Escape or the close box of the question, or
// a Yes whose save left the edits unwritten.
bool Exit_Editor();

// --------------------------------------------------- control-file model
// Puts the engine's data into its default state (the engine's own reset,
// with its arrays allocated first when they are not).
void Set_Pcr_Defaults();
// The defaults of a model that no file gives (New, Close, an import, the
// template): what the reset leaves to the reader (Opt, Aut, the layout, the
// patterns' weights, the Chi2 of an earlier run) starts where a reading
// starts it, then Set_Pcr_Defaults; nothing of the model before is left.
void Start_New_Model();
// The model of a new control file of one pattern and one phase, from which
// the structure imports and the simple-calculation template start: the
// defaults, no data file, the data-file names written into the file, the
// codes numbered automatically (Aut), the phase contributing to the
// pattern, and the pattern refined with the weight 1.0 that the reader
// gives a file of one pattern.
void Set_One_Pattern_Model();
// The engine's stop/warning routine in the editor: a stop unwinds the
// current read (the engine's stop exception); a warning is not shown.
void Editor_Stop_Warning(std::string_view text, int stop);

// ------------------------------------------------------------ file commands
// The question on unsaved changes before the model is given up (Exit, Open,
// New, a template's OK): Yes saves them, No gives them up. False, with
// nothing done, when the model is to stay: Cancel, Escape or the close box
// of the question, or a Yes whose save left the edits unwritten (refused,
// or its chooser cancelled). True at once when there is nothing to lose.
bool Save_Edits_If_Wanted();
// New: after the question on unsaved changes, an empty model.
void New_Pcr();
// Open: the chooser, then the file read in place of the open model, which
// is given up only once the new file has read (after the question on its
// unsaved changes); a file that does not read is said and the open model
// stays as it was, with its file.
void Open_Pcr();
// Reads stem + ".pcr"; true when the read succeeded.
bool Load_Pcr_File();
void Close_Pcr();
void Reload_Pcr();
void Save_Pcr();
void Save_Pcr_As();
// Whether the model, as the writer would write it now, differs from what the
// last load or save of the file held (edits of the dialogs, which leave
// Pcr_Saved as it is); false without a model that can be written.
bool Model_Changed_Since_File();
// Whether the file on disk must be written before it is used (run, close):
// never saved since it was loaded or made, or changed since.
bool Model_Needs_Saving();
void Print_Pcr_Files();
void Check_Pcr_Modified();

// The read sequence on stem + ".pcr": the engine's reset and reader, the
// codewords decoded and composed again, the signs of Nba put back; Aut as
// the file gives it (codes numbered by hand stay so). Empty when it
// succeeded, else the text to show (the stop message or the reader's error
// lines).
std::string Read_Pcr_Model(const std::string& stem);
// The model as it stands, with the editor's record of it (the stem, whether
// it was saved), kept aside while what may fail takes its place (a file
// opened, a template's structure and resolution file): Put_Back gives it
// back whole, the reader's texts of its values with it, so that the model
// and what a save would write of it are those before.
class Kept_Model {
 public:
  Kept_Model();
  ~Kept_Model();
  Kept_Model(const Kept_Model&) = delete;
  Kept_Model& operator=(const Kept_Model&) = delete;
  void Put_Back();

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};
// A new model (a structure import) made what the reader gives back from the
// writer's text of it, the defaults the reader fills in included, so that
// its first save reads back the same. False, with the model reset, when that
// text does not read: the caller builds it again.
bool Settle_New_Model(const std::string& stem);
// The codewords in their derived state, as the write sequence leaves them:
// the constraint commands and the symmetry applied (Symmetry_Constraints),
// then decoded (automatic numbers given) and composed again, with the
// second table of the atom codewords. A value switched on without a number
// in a file numbered by hand switches the automatic numbering on.
void Rederive_Codewords();
// The write sequence: the writer's text of the model (with the constraints
// and codewords prepared as for a save); `why_not` says why the text would
// not read back (empty when it would).
std::string Render_Pcr_Model(std::string& why_not);
// The write sequence to a file, written beside it and renamed over it; false
// (with an error box naming the file) when it could not be written.
bool Write_Pcr_Model(const std::string& file);
// The file information of a file: size and the six parts of its time; all
// zero when it does not exist.
std::array<int, 7> File_Stamp(const std::string& file);

// ------------------------------------------------------------ settings
std::string Settings_File_Name();
void Read_Editor_Settings();
// Parses the text of a settings file into Settings (tools and keys).
void Parse_Editor_Settings(std::string_view text);
// The engine and the outside editor taken again from the settings file when
// it exists (a line written into it since the start counts at once); the
// other settings stay as they are.
void Refresh_Editor_Settings();
// The text of the settings file as written.
std::string Editor_Settings_Text();
// Writes the file; false (with an error box naming it) when it cannot. The
// editor, engine, browser and tools the file holds at that moment are those
// written (the user may have changed them meanwhile); the last directory is
// the working directory.
bool Write_Editor_Settings();

// --------------------------------------------- engine and outside programs
void Run_Engine_Current();
// The engine the editor runs: the executable of the settings ("px2k" when
// blank) beside the editor's own executable, else on the PATH; a name with
// a folder as it is. Empty when a bare name is found in neither; the text
// says so and how to name it in the settings file (shown when the name
// tried as it is does not start).
std::string Engine_Program();
std::string Engine_Not_Found_Text();
// The manual of Help > Manual: the help folder's "index.htm" when it is
// there, else the user's guide (users_guide.md beside the editor's
// executable or in the help folder); empty when there is none, and the
// text then says where it was looked for.
std::string Manual_Page();
std::string Manual_Not_Found_Text();
void Edit_Code_File(std::string_view extension);
void Edit_Unsaved_Pcr();
// The file of the code with the extension: stem + "." + extension when it
// exists, else the first in name order of stem + "*." + extension; blank
// when none.
std::string Find_Code_File(const std::string& stem, std::string_view extension);
// Shows a file in the built-in editor window until its close request.
void Show_In_Text_Editor(const std::string& file, bool read_only);
// Starts a program without waiting; an error box when it cannot be started.
void Start_Program(const std::vector<std::string>& argv);

// ------------------------------------------------------------ dialogs
// A close request of the main window while a dialog waits: true (and the
// close noted in Editor.Main_Close_Pending), so that the dialog ends as by
// Cancel and the main loop ends the program.
bool Main_Window_Closed(int kind, const gui_kit::Win_Message& message);
// Serves the messages of a shown dialog (the dialog made current before
// each) until `serve` returns false, the dialog's close request, or the main
// window's close request; messages of other windows are passed over.
void Serve_Dialog(int dialog, const std::function<bool(int kind, const gui_kit::Win_Message& message)>& serve);
void General_Dialog();
// The title as the General dialog shows it: a "COMM" at its start is not shown.
std::string Title_Without_Comm(std::string_view title);

// The Output dialog and its three pages; each page takes the mode "F"
// (load), "M" (a change in one of its grids, given) or "S" (store).
inline constexpr int output_dialog = 326;
void Output_Dialog();
void Output_General_Page(std::string_view mode, const gui_kit::Win_Message* change = nullptr);
void Output_Pattern_Page(std::string_view mode, const gui_kit::Win_Message* change = nullptr);
void Output_Phase_Page(std::string_view mode, const gui_kit::Win_Message* change = nullptr);
// The columns of the distance grid: seven fixed ones, then the cation and
// the anion names; with the mode "modify" the rows typed are put back into
// the new columns.
void Distance_Grid_Layout(int phases, int max_cations, int max_anions, std::string_view mode = "");
void Annealing_Options_Dialog();

}  // namespace tlvr::editor
