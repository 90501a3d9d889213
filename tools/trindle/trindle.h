// The powder-pattern calculator trindle: the job (a structure with
// wavelength, resolution, sizes, background, 2theta range and the optional
// random supercell) and its QZF file (trindle_job.cpp), the constant-
// wavelength X-ray or neutron pattern with its pattern file and listing
// (trindle_calculation.cpp), the job dialog (trindle_dialog.cpp), and the
// main window with its commands (trindle_program.cpp).
//
// The program holds one job, a record shared by the dialog, the commands and
// the calculation; a job read from a file or the dialog is built aside and
// replaces it whole. Every routine reports its failures in the library's
// message boxes and through command_state.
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

// A job: the pattern's values, and beside them the names of its files, its
// structure, the random supercell and the two options of the listing. A job
// is built whole, from its file (or the dialog) and the defaults, and put in
// place by one assignment when everything has read; the window shows it.
struct Powder_Pattern_Job {
  std::string title = "Default Powder Pattern (neutrons)";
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

  std::string job_file_name;      // the job file without folder
  std::string job_code;           // the job file name without its extension
  std::string output_data_name;   // the pattern file to write
  std::string work_directory;     // the text of the work-directory field
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  // For each atom whose file gave no occupancy factor, the chemical
  // occupancy its factor follows: the factor is it times the multiplicity
  // of the atom's site over the general one, whatever site the atom is
  // moved to. Empty for a factor the file (or the user) gave, which is kept.
  std::vector<std::optional<float>> site_occupancy;
  bool supercell_on = false;
  std::array<int, 3> supercell_n{1, 1, 1};
  float random_b = 0.0f;          // side of the displacement box, angstrom
  bool save_all_atoms = false;    // stored, shown and saved; no output depends on it
  bool save_reflections = false;  // the listing ends with the structure-factor list
};

// s_max = sin(theta_max)/lambda, theta_max = min((thmax + 10)/2, 90) degrees.
float Job_S_Max(const Powder_Pattern_Job& j);
// A job of the program's defaults: the neutron values, s_max of them, blank
// names, no structure, the supercell off, both options clear.
Powder_Pattern_Job Default_Pattern_Job();

// The job the window shows.
inline Powder_Pattern_Job job = Default_Pattern_Job();
inline int command_state = 0;  // 0 normal, 1 the command failed, -1 the program ends

// The platform's directory separator, taken at start-up from the kit.
inline char directory_separator = '/';

// Everything back as at program start: the default job, command_state 0,
// the form without edits (for a new session, and for the tests).
void Reset_Trindle_State();

// The occupancy factor an atom's site gives a chemical occupancy in the group.
float Site_Occupancy_Factor(const tlvr::math_3d::Vec3<float>& x, float chemical, const Group_Symmetry_Type& group);

// ---- The job file (QZF) ----------------------------------------------------------
// Writes the job to job_code + ".qzf", or, with a blank code, to the name a
// save picker gives, which becomes the job's file name and code. True when
// the file was written; a cancel writes nothing and changes nothing.
bool Write_Pattern_Qzf();
// The lines of the job file as Write_Pattern_Qzf writes them.
std::vector<std::string> Pattern_Qzf_Lines(const Powder_Pattern_Job& j = job);
// Asks for a name (initially "SrTiO3_Template.qzf") and writes the SrTiO3
// template there with the job's instrument values: the name chosen, or
// nothing after a cancel (nothing written).
std::optional<std::string> Write_Template_Qzf();
// The job of a file: its structure through the library's reader, the job's
// keyword lines of a QZF file, the defaults for everything else; the file
// name and code are the job's. Nothing, after the message box and with
// command_state 1 (-1 for a blank name), when the file is refused.
std::optional<Powder_Pattern_Job> Read_Powder_Pattern_Qzf(const std::string& file_name, const std::string& code);
// The same, put in place as the job when it has read.
void Load_Powder_Pattern_Qzf(const std::string& file_name, const std::string& code);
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
// Dialog -> job: the whole dialog is read into a job aside, which becomes
// the job only when every field has read; command_state 1 at the first field
// group that cannot be read, with the job as it was.
void Load_Powder_Pattern_Dialog();
// Job -> dialog, and the enabling of its controls: every field shows the
// job's own value (the supercell's too while it is off), nothing of a job
// shown before.
void Show_Pattern_Dialog();
// New: the default values and the cleared, enabled dialog.
void Default_Pattern_Data();
// The job commands, the main, supercell and further fields disabled (no job).
void Disable_Job_Controls();
// Whether the user changed the form since the job was last shown or saved
// (the work directory aside: the job file does not keep it).
bool Pattern_Dialog_Edited();
// The form as it is now counts as unedited.
void Settle_Pattern_Dialog();
// Before the job shown is left (a job opened, New, Template, Exit, the close
// box): true when nothing the user typed would be lost, or after the
// question "Do you want to save the changes ?" when the user said No, or
// Yes and the job was saved. Cancel, Escape and the close box of the
// question keep the job and the form.
bool Pattern_Job_May_Be_Left();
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
