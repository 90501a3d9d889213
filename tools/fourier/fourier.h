// fourier, the Fourier-map program: the program driver with its command
// line, files, banner and end message; the Fourier input file (".inp") read
// into the Fourier job; the reflection and atoms files, the sin(theta)/lambda
// and sigma limits, the grid of the map and the Fourier coefficients of the
// six syntheses.
//
// The program works on module data, one set per run:
//   Fourier_Error, version_text ...    the driver's (Fourier_Main)
//   Fourier_Job                        set by Init_Fourier_Data, the command
//                                      line and Read_Fourier_Input, completed
//                                      by Read_Fourier_Reflections
//   reflections, n_reflections,
//   index_range                        set by Read_Fourier_Reflections
//   Fourier_Map, peaks                 the map and the peaks of the later steps
// Messages go through the console message routines: to the console before
// the listing is open, into the listing afterwards. Text output goes through
// the Fortran-style runtime.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_density_maps.h"
#include "tlvr_reflections_utilities.h"

namespace fourier {

using Cell_Type = tlvr::crystal_metrics::Cell_Type;
using Group_Symmetry_Type = tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using Structure_Atom_List_Type = tlvr::atom_lists::Structure_Atom_List_Type;
using Hkl_Record_Type = tlvr::reflections_utilities::Hkl_Record_Type;

// ---------------------------------------------------------------- capacities
inline constexpr int max_atoms = 800;
inline constexpr int max_reflections = 100000;
// The largest map: 2^24 points (a 256^3 grid), 64 MiB of density and twice
// that of work grid while it is computed.
inline constexpr long long max_map_points = 1LL << 24;
// The most peaks a scan lists.
inline constexpr int max_scan_peaks = 10000;
// The largest distance (angstrom) the distance list searches up to.
inline constexpr float max_list_distance = 50.0f;
// Lines of the input and reflection files count up to this column.
inline constexpr std::size_t input_line_width = 80;
inline constexpr std::size_t title_width = 80;
inline constexpr std::size_t group_symbol_width = 12;
inline constexpr std::size_t directive_label_width = 4;   // labels of atom directives
inline constexpr std::size_t atoms_file_label_width = 10;  // labels of the atoms file
// Numbers read from one line (getnum).
inline constexpr std::size_t numbers_per_line = 15;

// Synthesis codes of Fourier_Job_Type::synthesis.
enum Synthesis_Code : int {
  fobs_synthesis = 1,
  fcalc_synthesis = 2,
  difference_synthesis = 3,
  patterson_fobs = 4,
  patterson_fcalc = 5,
  ab_synthesis = 6
};

// Positions of the quantities in Fourier_Job_Type::columns.
enum Column_Index : int { col_h, col_k, col_l, col_fobs, col_fcalc, col_sigma, col_phase, col_a, col_b };

// ------------------------------------------------------------------ the job
// One Fourier job as the directives of the input file give it.
struct Fourier_Job_Type {
  std::string title;         // lower case, at most 80 characters
  std::string written_title;  // the same in the case written
  Cell_Type cell;
  std::string group_symbol;  // upper case, at most 12 characters
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;  // room for max_atoms; natoms in use
  float f000 = 0.0f;
  float scale = 1.0f;
  int synthesis = fobs_synthesis;
  bool signed_fobs = false;       // the Fobs column holds signed values
  bool list_reflections = false;  // the listing lists the reflections read
  bool use_mem_density = false;   // the map comes from a maximum-entropy density file
  std::string mem_file;
  std::array<std::array<float, 3>, 3> transform{};  // rows of the tran matrix; kept, not used
  float s_min = 0.0f;
  float s_max = 0.0f;
  bool s_max_given = false;  // a refl directive set s_max (otherwise the data decide)
  float sigma_cut = 0.0f;
  std::array<int, 3> grid{};
  std::array<int, 9> columns{};  // by Column_Index; 1-based column, 0 absent
  int n_peaks = 0;
  int list_kind = 0;  // 0 nothing, 1 atoms of the cell, 2 distances, 3 both
  float dist_min = 1.0f;
  float dist_max = 2.5f;
  float angle_max = 0.0f;
  int file_kind = 0;  // 0 none, 1 reflection file named, 2 atoms file named, 3 both

  // Directive flags, 0 or 1.
  int has_title = 0, has_cell = 0, has_group = 0, has_grid = 0, has_atoms = 0, has_synthesis = 0,
      has_transform = 0, has_limits = 0, has_scan = 0, write_binary = 0, has_form = 0;

  // File names as given.
  std::string input_file, listing_file, reflection_file, atoms_file, peaks_file, binary_file;
};

// The density map of the unit cell.
struct Fourier_Map_Type {
  std::array<int, 3> grid{};
  // rho(i, j, k), each index from 1, at ((i-1)/Nx, (j-1)/Ny, (k-1)/Nz);
  // empty while no map exists.
  tlvr::density_maps::Density_Map rho;
  std::array<std::array<float, 2>, 3> map_limits{};
  std::array<float, 3> map_step{};
  float rho_max = 0.0f, rho_min = 0.0f, rho_mean = 0.0f, rho_sigma = 0.0f;
  int n_used = 0;
};

// --------------------------------------------------------------- the driver
inline bool Fourier_Error = false;
inline constexpr std::size_t version_width = 32;
inline std::string version_text;           // set by Init_Fourier_Data
inline const std::string release_text = "04.06";
inline std::string file_stem;              // the input name without its extension
inline std::string short_title;            // the title cut for headings and the end block
inline float cpu_start = 0.0f, cpu_end = 0.0f;

inline Fourier_Job_Type Fourier_Job;
inline Fourier_Map_Type Fourier_Map;
// Peak i (from 1) is peaks[i-1]: x, y, z, the occupancy factor of its site
// and its density.
inline std::vector<std::array<float, 5>> peaks;
inline int n_peaks_found = 0;

// Units of the open files, 0 when closed.
inline int input_unit = 0;
inline int listing_unit = 0;
inline int reflection_unit = 0;
inline int atoms_unit = 0;

// The occupancy of each atom of the job as the input gave it (as the factor
// m/M of its site times its chemical occupancy; the factor of its site when
// none was given), kept for the structure export: the job's atoms carry the
// site factors of their positions from step 3 on.
inline std::vector<float> given_occupancies;

// ---------------------------------------------------------- the reflections
// Records 1..n_reflections are in use (reflections[0..n_reflections-1]);
// Aux_1 and Aux_2 hold the Fourier coefficient pair AA, BB.
inline std::vector<Hkl_Record_Type> reflections;
inline int n_reflections = 0;
// Minimum and maximum of h, k and l over the list.
inline std::array<std::array<int, 2>, 3> index_range{};

// ------------------------------------------------------------------ routines
// The program: its arguments (after the program name). Returns the exit
// status: 0 after "Fourier Program finished OK", 1 after "... in Error".
int Fourier_Main(const std::vector<std::string>& args);

// The defaults of the run.
void Init_Fourier_Data();
// The job of the defaults, with room for its atoms (part of
// Init_Fourier_Data).
void Reset_Fourier_Job();
// The file names from the arguments, or from two prompts when there is none.
void Get_Fourier_Command_Line(const std::vector<std::string>& args);
// Opens the input and the listing; writes the banner into the listing.
void Open_Fourier_Files();
// Closes every file of the run that is still open, the listing last.
void Close_Fourier_Files();
// The banner, to the unit (the console by default).
void Fourier_Banner(int unit = 6);
// The end block, to the unit (the console by default).
void Fourier_End_Message(int unit = 6);
// Releases the map and the peaks.
void Deallocate_Fourier_Arrays();
// The title cut for headings: its first 75 characters, "..." from column 73
// when it is longer than 72.
void Set_Short_Title();

// Step 2: the input file into Fourier_Job.
void Read_Fourier_Input();
// The directives of an input file as Read_Fourier_Input reads them, from a
// text a front end hands (the file `file_name`, named in the messages), into
// Fourier_Job reset by Reset_Fourier_Job: Fourier_Error on the first line
// refused. The messages are kept in `messages`, in order (the error, what
// the line holds instead, the line named), instead of shown; the files the
// directives name are not opened, and the atoms keep the occupancies given.
void Read_Fourier_Directives(std::istream& text, const std::string& file_name, std::vector<std::string>& messages);
// Step 3: the job checked, the atoms file and the reflection file read, the
// limits and the grid set.
void Read_Fourier_Reflections();
// The coefficient pair (AA, BB) of every reflection for the job's synthesis.
void Set_Fourier_Coefficients();

// Step 4: the map by FFT from the reflections within the limits:
// rho(x) = scale / V (F000 + 2 Re sum C(h) exp(-2 pi i h.x)), the sum over
// the coefficients and their equivalents placed once in the half of
// reciprocal space with l > 0 (h > 0 on l = 0, k >= 0 on h = l = 0), each
// counting for itself and its Friedel mate, so that the map is the density
// of the whole sphere; F000 only when a reflection was used.
void Calc_Density_FFT();
// Grids of more points than a map may have are refused before anything is
// allocated: the text saying so, empty for a grid within the limit.
std::string grid_refusal(const std::array<int, 3>& grid);

// Step 5: the peaks of the map (maxima of its absolute value) and the peaks
// file.
void Write_Peaks_File();
// The peak list, as the peaks file and the listing show it.
void Write_Peak_List(int unit);
// The Patterson group of a space group: its Laue group (the rotations
// without translations, with the inversion) on its lattice. False, with the
// error raised, when it cannot be built.
bool patterson_group(const Group_Symmetry_Type& group, Group_Symmetry_Type& patterson);
// The job's atoms merged with the peaks found: the atoms a peak lies near
// marked with its number, the other atoms, then each peak near no atom as
// "Pk_" with the occupancy factor of its site as occupancy. Without peaks,
// the atom list.
tlvr::atom_lists::Structure_Atom_List_Type atoms_merged_with_peaks();

// Step 4 for a map computed elsewhere: the maximum-entropy density file,
// completed by the symmetry when it covers a fraction of the cell.
void Read_Mem_Density();

// Step 6: the sections of the listing.
void Write_Fourier_Listing(int unit = 6);
// The block of the synthesis, the grid, the reflections and the densities.
void Write_Fourier_Statistics(int unit = 6);

// Step 7: the binary map file.
void Write_Map_Binary();

// The smallest 2^p (3 <= p <= 20) not below n; n itself above 2^20.
int power_of_two_division(long long n);

}  // namespace fourier
