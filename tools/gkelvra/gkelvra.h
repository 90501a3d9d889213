// gkelvra, the windowed front end of the bond-valence program kelvra: the
// job (a structure with kelvra's instructions) and its dialog 101 with three
// grids (gkelvra_job.cpp), the keyword file read and written and the CIF
// import (gkelvra_file.cpp), and the main window with its commands, the runs
// of kelvra and of the outside structure viewer and the result files shown
// (gkelvra_program.cpp).
//
// One job lives for the whole run as module data; every routine reports its
// failures in the library's message boxes.
#pragma once

#include <string>
#include <vector>

#include "tlvr_gui_kit.h"  // Win_Message
#include "tlvr_structure_files.h"

namespace gkelvra {

// ---- Resources ----------------------------------------------------------------
inline constexpr int menu_main = 30001;
inline constexpr int toolbar_main = 30101;
inline constexpr int dialog_job = 101;
inline constexpr int dialog_running = 105;

inline constexpr int command_run = 40002;
inline constexpr int command_help = 40003;
inline constexpr int command_quit = 40004;
inline constexpr int command_new = 40005;
inline constexpr int command_open = 40006;
inline constexpr int command_bvs_files = 40007;
inline constexpr int command_save = 40008;
inline constexpr int command_save_as = 40009;
inline constexpr int command_tpcr_files = 40010;
inline constexpr int command_exit = 40011;
inline constexpr int command_view_results = 40012;
inline constexpr int command_import_cif = 40013;
inline constexpr int command_summary = 40014;
inline constexpr int command_run_viewer = 40015;
inline constexpr int command_edit_input = 40102;

inline constexpr int button_help = 9;  // the common help identifier

// Controls of dialog 101.
inline constexpr int field_code = 1002;
inline constexpr int field_title = 1004;
inline constexpr int field_group = 1006;
inline constexpr int field_distances = 1009;
inline constexpr int field_restraints = 1011;
inline constexpr int field_cell = 1012;
inline constexpr int grid_atoms = 1013;
inline constexpr int field_dmax = 1014;
inline constexpr int grid_bvs = 1015;
inline constexpr int field_tolerance = 1016;
inline constexpr int field_natoms = 1020;
inline constexpr int field_directory = 1022;
inline constexpr int button_browse = 1023;
inline constexpr int field_nbvs = 1025;
inline constexpr int radio_energy_map = 1028;
inline constexpr int field_map = 1029;
inline constexpr int radio_bvs_map = 1031;
inline constexpr int radio_no_map = 1032;
inline constexpr int grid_pxt = 1033;
inline constexpr int field_npxt = 1035;
inline constexpr int field_softbvs = 1036;
inline constexpr int radio_no_output = 1037;
inline constexpr int radio_xyz_output = 1038;
inline constexpr int radio_gorv_output = 1039;

// ---- The job --------------------------------------------------------------------
inline constexpr std::size_t code_width = 150;
inline constexpr std::size_t directory_width = 256;
inline constexpr std::size_t title_width = 80;
inline constexpr std::size_t long_text_width = 130;  // cell, Dmax, tolerance, atom rows, map text
inline constexpr std::size_t row_width = 80;         // bond-valence and scene rows
inline constexpr int max_atoms = 450000;
inline constexpr int max_table_rows = 15;
inline constexpr const char* default_dmax = "  3.200  0.000";
inline constexpr const char* default_tolerance = "   30.00";

struct Kelvra_Job {
  std::string code;        // stem of the job's files, no directory, no extension
  std::string input_stem;  // the file last loaded, without extension, with its directory
  std::string working_directory;
  std::string title;
  std::string space_group;
  std::string cell;
  int distances = 0;
  int restraints = 0;
  int natoms = 0;
  std::string dmax_text = default_dmax;
  std::string tolerance_text = default_tolerance;
  std::vector<std::string> atoms;
  std::string map_text;
  int map_kind = 0;     // 1 bond-valence map, 2 energy landscape, 3 no map; 0 never set
  int softbvs = 0;
  int map_output = 0;   // 1 none, 2 x,y,z,Energy, 3 Gorvex; 0 never set
  int nbvs = 0;
  std::vector<std::string> bvs;
  int npxt = 0;
  std::vector<std::string> pxt;
  tlvr::structure_files::File_Lines_Type lines;  // the last file read
  // The lines of the file read that the form does not show, written back as
  // they stand: the instructions for kelvra (VDIST, BVELPAR, ...), and per
  // atom row the anisotropic line that follows its Atom line (U_ij, B_ij or
  // Beta).
  std::vector<std::string> kept_instructions;
  std::vector<std::vector<std::string>> kept_after_atom;
  bool check_failed = false;
};

inline Kelvra_Job job;

// Program-wide settings of the window.
inline std::string os_tag = "LINU";
inline char directory_separator = '/';
inline std::string suite_directory;  // PRADEX
inline std::string viewer_path;      // the "VESTA" line of the launcher's settings

// The job and the settings as at program start (for a new session).
void Reset_Gkelvra_State();

// ---- The dialog -----------------------------------------------------------------
// The empty job: blank texts, no atoms or rows, the default Dmax and
// tolerance. New keeps the map kind and map output kind chosen (kept); the
// job of a file to be read starts without them (cleared).
enum class Map_Choice { kept, cleared };
void Clear_Kelvra_Job(Map_Choice map_choice = Map_Choice::kept);
// After a file's job has read: a file that names no map and no map output
// asks for none, as the dialog starts ("No Map", no output), whatever the
// job shown before chose; then the job is shown.
void Show_File_Job();
void Show_Kelvra_Job();
// Reacts to a field change of a count field; other fields are ignored.
void Resize_Kelvra_Grids(int field);
void Select_Working_Directory();
// Dialog -> job with its checks; sets and returns job.check_failed.
bool Check_Kelvra_Grids();

// ---- The keyword file -----------------------------------------------------------
void Open_Kelvra_Qzf();
// Reads the job's keyword file into the job, its DMAX and TOL lines through
// kelvra's own routines. False, the error shown and the job's texts kept,
// when the file is missing, its structure is refused or a DMAX or TOL line
// is one kelvra refuses.
bool Read_Kelvra_Qzf();
// The lines Write_Kelvra_Qzf writes.
std::vector<std::string> Kelvra_Qzf_Lines();
// Writes code.qzf in the current directory; false (with an error box naming
// the file) when it cannot be written.
bool Write_Kelvra_Qzf();
bool Save_Kelvra_Qzf_As();
void Import_Cif_To_Qzf();
// Fortran-like Fw.d: asterisks across the field when the value does not fit.
std::string Fixed_Field(double value, int width, int decimals);

// ---- Runs and results -----------------------------------------------------------
void Run_Kelvra(const std::string& program);
// Shows code.extension, or the given file, in the editor window until it is closed.
void View_Text_File(const std::string& extension, const std::string& file_name = "");
void Run_Vesta_Viewer();
// The path of the "VESTA" line of a settings file; blank when none.
std::string Read_Viewer_Setting(const std::string& settings_file);

// ---- The program ----------------------------------------------------------------
// Input stem and code from the first command-line argument (blank without).
void Get_Code_From_Command_Line(const std::vector<std::string>& arguments);
// The window open, the settings read and the job of the arguments loaded.
void Gkelvra_Open_Window(const std::vector<std::string>& arguments);
// One message of the loop; false when the program is to end.
bool Gkelvra_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);
int Gkelvra_Main(const std::vector<std::string>& arguments);

}  // namespace gkelvra
