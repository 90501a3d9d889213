// The structure viewer px_studio: the main program with its window (menu,
// two toolbars, the view panel with its OpenGL field), the splash picture,
// the scene file of the command line, and the one event loop that hands
// every message to its handler and redraws the scene after it; with the
// dialogs of the view panel (101), the symmetry (102) and the splash (119).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::viewer {

// Resource numbers.
inline constexpr int Main_Menu = 30001;
inline constexpr int File_Toolbar = 30102;
inline constexpr int Display_Toolbar = 30101;
inline constexpr int View_Panel = 101;
inline constexpr int Symmetry_Dialog = 102;
inline constexpr int Box_Dialog = 103;
inline constexpr int Operators_Dialog = 104;
inline constexpr int Cell_Dialog = 105;
inline constexpr int Axes_Dialog = 106;
inline constexpr int Atoms_Dialog = 107;
inline constexpr int About_Dialog = 108;
inline constexpr int Atom_General_Page = 109, Atom_Display_Page = 114, Atom_Thermal_Page = 113;
inline constexpr int Kvector_Dialog = 110;
inline constexpr int Magnetic_Operators_Dialog = 111;
inline constexpr int Bonds_Dialog = 112;
inline constexpr int Bond_General_Page = 115, Bond_Display_Page = 116;
inline constexpr int Graphics_Dialog = 117;
inline constexpr int Lamp_Dialog = 118;
inline constexpr int Splash_Dialog = 119;
inline constexpr int Moment_Dialog = 120;
inline constexpr int Atom_List = 1069, Bond_List = 1139, Kvector_List = 1113;
inline constexpr const char* New_Atom_Entry = "-New atom-";
inline constexpr const char* New_Bond_Entry = "-New bond-";
inline constexpr const char* New_Kvector_Entry = "-New k vector-";
inline constexpr int View_Field = 1001;
inline constexpr int Rotate_Radio = 1002, Zoom_Radio = 1003, Translate_Radio = 1004;
inline constexpr int Centre_Button = 1005;
inline constexpr int File_Field = 1006;
inline constexpr int Continuous_Box = 1208;
inline constexpr int Exit_Command = 40007;
inline constexpr int Help_Button = 9;
inline constexpr const char* Main_Title = "PxStudio Ver-2.0";
inline constexpr const char* Continuous_Text = "READ CONTINUOUS";
// How often the continuous mode looks at the file, milliseconds, and its timer.
inline constexpr int Continuous_Period = 250;
inline constexpr int Continuous_Timer = 1;

// The run state of the program.
struct Run_State {
  std::string scene_file_name;  // blank when no file is current
  std::string install_dir;      // PRADEX, for the help file only
  std::string os_kind = "LINU";
  char path_separator = '/';
  int mouse_mode = 1;
  bool continuous_read = false;
  bool editing_flag = false;
  bool running = false;
  // The editor child window of the scene file and the file it holds, and
  // the window of the moment listing; 0 when not open.
  int editor_window = 0;
  std::string edited_file;
  int listing_window = 0;
  // The private folder of the run that holds the listing "temp.dat";
  // blank until the first listing, removed at the end.
  std::string listing_folder;
  // Continuous mode: the size and time of the file as last read, and the
  // change seen at the last look, read once it has stayed for one look.
  struct File_Stamp {
    long long size = -1;
    std::filesystem::file_time_type time{};
    friend bool operator==(const File_Stamp&, const File_Stamp&) = default;
  };
  File_Stamp read_stamp, pending_stamp;
  bool pending = false;
  long continuous_reads = 0;
  // The scene as its file holds it (the writer's lines, the view aside),
  // taken when it was last read, saved or emptied: an edit since is what a
  // way out of the scene asks about.
  std::vector<std::string> settled_scene;
};
Run_State& run_state();

// The command-line argument as the program takes it: quotes at both ends
// removed, left-justified, ".pxt" appended unless the upper-case name holds
// ".PXT" or ".QZF" anywhere.
std::string Scene_File_From_Argument(std::string_view argument);

// The whole program: start-up, the loop until Exit or the close request of
// the main window, and the end. Returns the exit status (0).
int px_studio_main(int argc, char** argv);

// The parts of the program the loop and the tests use.
void Load_Dialogs();
void Refresh_Dialogs();
void Fill_Symmetry_Dialog();
void Fill_Atom_Pages();
void Fill_Bond_Pages();
void Fill_Kvector_List();
// A field-changed message and a push button of a dialog (the dialog that
// holds a tab page for the page's controls).
void Handle_Field_Change(int dialog, int field);
void Handle_Push_Button(int dialog, int button);
// A menu or toolbar command.
void Handle_Command(int command);
// The fault of a scene file that is not to be read (it cannot be opened or
// read, or is no text), naming it; blank for a file that reads.
std::string Scene_File_Fault(const std::string& file_name);
// The help page of the viewer in the help viewer (nothing without PRADEX).
void Show_Help();
// The private folder of the listing and what it holds, removed.
void Remove_Listing_Folder();
// Reads the scene file of an explicit open (the command line): an error box
// names the file, and the line of a read error. False when the file was
// refused as no scene (the scene is as it was): it is then no name to save
// the scene under.
bool Open_Scene_File(const std::string& file_name);
// Continuous mode: one look at the file; it is read again when its size or
// time changed and stayed so since the last look. A version of the file
// that is refused (told in an error box) or cannot be opened leaves the
// scene, its group and whether it holds an edit as they were, and is not
// read again until the file changes again.
void Look_At_Continuous_File();
// The scene taken as settled: what it holds now is what its file holds.
void Settle_Scene();
// Whether the scene holds an edit since it was last read, saved or emptied
// (the orientation, pan and zoom of the view are no edit).
bool Scene_Changed();
// Before a way out of the scene (Exit, the close box, Close): when it holds
// an edit, the question "Do you want to save the changes ?"; Yes saves (to
// the name Save As asks for when there is none), No lets the edit go,
// Cancel stays. True when the way out goes on: nothing to lose, No, or a
// save that wrote the file.
bool Scene_May_Be_Left();
// The view field as the GL target and its pixel size as the viewport.
void Select_View_Field();
// The scene drawn into a bitmap of that size, saved as an image (PNG, or BMP
// by the name); the view field is the GL target again afterwards.
bool Export_Scene_Image(const std::string& file_name, int width = 600, int height = 480);

}  // namespace tlvr::viewer
