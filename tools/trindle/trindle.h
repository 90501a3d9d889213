// The powder-pattern calculator trindle: the job (a structure with
// wavelength, resolution, sizes, background, 2theta range and the optional
// random supercell) and its QZF file (trindle_job.cpp), the constant-
// wavelength X-ray or neutron pattern with its pattern file and listing
// (trindle_calculation.cpp), the job dialog (trindle_dialog.cpp), and the
// main window with its commands (trindle_program.cpp).
//
// The program holds one job as module data, shared by the dialog, the
// commands and the calculation; every routine reports its failures in the
// library's message boxes and through command_state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_gui_kit.h"  // Win_Message
#include "tlvr_powder_patterns.h"
#include "tlvr_reflections_utilities.h"

namespace trindle {

using tlvr::atom_lists::Structure_Atom_List_Type;
using tlvr::crystal_metrics::Cell_Type;
using tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using tlvr::powder_patterns::Powder_Pattern_Type;
using tlvr::reflections_utilities::Hkl_List_Type;

// ---- Resources ----------------------------------------------------------------
inline constexpr int menu_main = 30001;
inline constexpr int toolbar_main = 30101;
inline constexpr int dialog_job = 102;

inline constexpr int command_open = 40002;
inline constexpr int command_save = 40003;
inline constexpr int command_new = 40004;
inline constexpr int command_close = 40005;
inline constexpr int command_save_as = 40006;
inline constexpr int command_print = 40007;
inline constexpr int command_exit = 40008;
inline constexpr int command_calculate = 40009;
inline constexpr int command_manual = 40011;
inline constexpr int command_about = 40012;
inline constexpr int command_view_results = 40013;
inline constexpr int command_template = 40014;

// Controls of dialog 102.
inline constexpr int field_title = 1002;
inline constexpr int field_cell = 1004;
inline constexpr int field_group = 1013;
inline constexpr int field_xrays = 1014;
inline constexpr int field_neutrons = 1015;
inline constexpr int field_lambda = 1017;
inline constexpr int field_uvwx = 1018;
inline constexpr int field_range = 1019;
inline constexpr int field_background = 1023;
inline constexpr int field_supercell_n = 1028;
inline constexpr int field_random_b = 1031;
inline constexpr int field_natoms = 1033;
inline constexpr int field_atoms = 1034;
inline constexpr int field_save_all_atoms = 1036;
inline constexpr int field_supercell_on = 1037;
inline constexpr int field_size_l = 1038;
inline constexpr int field_size_g = 1039;
inline constexpr int field_work_directory = 1042;
inline constexpr int field_browse = 1044;
inline constexpr int field_output_name = 1045;
inline constexpr int field_save_reflections = 1046;

// ---- The job ----------------------------------------------------------------------
inline constexpr std::size_t title_width = 140;
inline constexpr std::size_t name_width = 80;
inline constexpr std::size_t directory_width = 255;

struct Powder_Pattern_Job {
  std::string title;
  int job_type = 1;          // 0 X-rays, 1 neutrons
  float lambda = 1.56f;      // wavelength, angstrom
  float u = 0.02f;           // Gaussian width^2 = u tan^2 + v tan + w (degrees^2)
  float v = -0.02f;
  float w = 0.12f;
  float x = 0.0015f;         // Lorentzian width: x tan theta (degrees)
  float size_l = 4900.0f;    // crystallite sizes of the two widths, angstrom
  float size_g = 4900.0f;
  float thmin = 1.0f;        // 2theta range and step, degrees
  float thmax = 140.0f;
  float step = 0.05f;
  float rcell_volume = 0.0f; // reciprocal volume of the cell in use, set by the calculation
  float background = 20.0f;  // constant background, counts
  float s_max = 0.0f;        // largest sin(theta)/lambda of the reflections
};

inline Powder_Pattern_Job job;
inline std::string job_file_name;      // the job file without folder
inline std::string job_code;           // the job file name without its extension
inline std::string output_data_name;   // the pattern file to write
inline std::string work_directory;     // the text of the work-directory field
inline Cell_Type job_cell;
inline Group_Symmetry_Type job_group;
inline Structure_Atom_List_Type job_atoms;
inline bool supercell_on = false;
inline std::array<int, 3> supercell_n{1, 1, 1};
inline float random_b = 0.0f;           // side of the displacement box, angstrom
inline bool save_all_atoms = false;     // stored, shown and saved; no output depends on it
inline bool save_reflections = false;   // the listing ends with the structure-factor list
inline int command_state = 0;           // 0 normal, 1 the command failed, -1 the program ends

// The platform's directory separator, taken at start-up from the kit.
inline char directory_separator = '/';

// s_max = sin(theta_max)/lambda, theta_max = min((thmax + 10)/2, 90) degrees.
float Job_S_Max(const Powder_Pattern_Job& j);

// Default values of the job (Default_Pattern_Data without its dialog side):
// the neutron defaults, blank names; the structure, the supercell settings
// and the two options stay as they are.
void Default_Pattern_Values();
// Everything back as at program start: the defaults, an empty structure, the
// supercell off, both options clear, command_state 0 (for a new session).
void Reset_Trindle_State();

// ---- The job file (QZF) ----------------------------------------------------------
// Writes the current job to job_code + ".qzf", or, with a blank code, to the
// name a save picker gives (a cancel writes nothing).
void Write_Pattern_Qzf();
// The lines of the job file as Write_Pattern_Qzf writes them.
std::vector<std::string> Pattern_Qzf_Lines();
// Asks for a name (initially "SrTiO3_Template.qzf") and writes the SrTiO3
// template there; a cancel changes nothing. True when a file was written.
bool Write_Template_Qzf();
// Loads the job named by job_file_name: the structure through the library's
// reader, then the job's keyword lines of a QZF file.
void Load_Powder_Pattern_Qzf();
// job_code from a file name: up to its last "." (the whole name without one).
std::string Code_Of_Name(const std::string& name);

// ---- The calculation ---------------------------------------------------------------
// Working data, rebuilt by every calculation.
inline Structure_Atom_List_Type atoms_in_use;
inline Cell_Type cell_in_use;
inline Group_Symmetry_Type group_in_use;
inline Hkl_List_Type reflections;
inline Powder_Pattern_Type pattern;

// The seed the supercell's displacements are drawn with: none (the clock,
// so that two calculations differ) unless a caller fixes one.
inline std::optional<std::vector<int>> supercell_seed;

// Calculates the job's pattern, writes the pattern file output_data_name and
// the listing job_code + ".powder" in the working directory; on failure a
// message box, command_state 1 and no file.
void Calc_Powder_Pattern();
// The listing's line on the intensity of a reflection: the multiplicity,
// |F|^2 and the Lorentz factor of a powder, without a polarisation factor
// for either radiation.
inline constexpr std::string_view intensity_factor_text =
    " => Peak areas: multiplicity x |F|^2 / (sin^2(Theta) cos(Theta)); no polarisation factor is applied";
// The profile of the reflections into the pattern (no background).
void Calc_Pattern_Profile(const Powder_Pattern_Job& j, const Hkl_List_Type& list, Powder_Pattern_Type& pat);

// ---- The dialog -----------------------------------------------------------------------
// Dialog -> job; command_state 1 at the first field group that cannot be read.
void Load_Powder_Pattern_Dialog();
// Job -> dialog, and the enabling of its controls.
void Show_Pattern_Dialog();
// New: the default values and the cleared, enabled dialog.
void Default_Pattern_Data();
// The job commands, the main, supercell and further fields disabled (no job).
void Disable_Job_Controls();
// The reaction to a field change reported by the kit (field left, entered).
void Pattern_Dialog_Field_Changed(int field_left, int field_entered);
// Browse...: the folder picker for the work directory.
void Browse_Work_Directory();

// ---- The program -------------------------------------------------------------------------
// Opens the main window "Powder Pattern Calculator" with its menu, toolbar
// and dialog 102, and runs the command loop until Exit or a close request.
int Trindle_Main();
// The start-up of the window without its loop (tests drive the loop).
void Trindle_Open_Window();
// The command loop of the open window; returns when the program is to end.
void Trindle_Command_Handler();
// One menu or toolbar command, as the loop runs it.
void Trindle_Command(int command);
// One message of the loop; false when the program is to end.
bool Trindle_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);
// Starts the plotting program on the pattern file, or says it is missing.
void Plot_Pattern_File();

}  // namespace trindle
