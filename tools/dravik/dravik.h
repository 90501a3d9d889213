// dravik, the propagation-vector search: the satellites file (".sat") and the
// listing header, the search over the special and grid propagation vectors,
// and the program shell that ties them to the listing (".kup").
//
// The program works on module data, one set per run:
//   Search_Settings, Observation_List   set by Read_Sat_File
//   Parent_List, Satellite_List,
//   Satellite_Matches, Solution_List,
//   Search_Results                      built by Search_Propagation_Vectors
//   Input_File_Name, Listing_Unit       set by Dravik_Main
// Console output goes to unit 6, the listing to Listing_Unit, both through
// the Fortran-style runtime. Arithmetic is single precision throughout.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

using Vec3f = std::array<float, 3>;

// ---------------------------------------------------------------- capacities
inline constexpr int max_observations = 80;
inline constexpr int max_parents = 50000;
// A harmonic order puts the harmonic satellite of parent j at P + j.
inline constexpr int max_satellites = 2 * max_parents;
inline constexpr int max_matches = 24;  // satellites kept per observation
inline constexpr int max_solutions = 6000;
inline constexpr int special_k_count = 90;
// R of an empty entry of the solution list; candidates at or above it are
// never ranked.
inline constexpr float empty_r = 30.0f;
// Lines of the satellites file count up to this column.
inline constexpr std::size_t sat_line_width = 132;

// ---------------------------------------------------- settings and the input
enum class Output_Level { long_output, short_output, no_output };

// Lattice codes: 1 P, 2 R (hexagonal axes), 3 F, 4 I, 5 C, 6 A, 7 B.
struct Search_Settings_Type {
  std::string title;  // upper case, as it follows TITLE (up to 132 characters)
  int lattice_code = 1;
  int harmonic = 0;  // harmonic order n_h, 0: none
  Output_Level output_level = Output_Level::short_output;
  bool commensurate_only = false;
  int nsol = 10;  // solutions kept
  // Constant wavelength (2theta tolerance, wavelength) or, when false, time
  // of flight (microsecond tolerance, TOF = dtt1 * d).
  bool constant_wavelength = true;
  float wavelength = 1.0f;
  float dtt1 = 0.0f;
  float tolerance = 0.3f;
  bool cell_given = false;
  Vec3f cell_lengths{};  // a, b, c (angstrom)
  Vec3f cell_angles{};   // alpha, beta, gamma (degrees)
  // Box of the grid: Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax.
  std::array<float, 6> k_range{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  std::array<int, 3> divisions{200, 200, 200};  // nx, ny, nz
};

struct Observation_Type {
  float value = 0.0f;    // as read, in the unit of its list
  float s_obs = 0.0f;    // S = 1/d (1/angstrom)
  float x_obs = 0.0f;    // 2theta (degrees) or TOF (microseconds)
  float delta_s = 0.0f;  // tolerance in S
};

struct Observation_List_Type {
  bool list_given = false;
  std::vector<Observation_Type> items;  // in the order of the search (n of them)
  float r_exp = 0.0f;  // R of a solution off by its tolerance at every observation
  float r_acc = 0.0f;  // acceptance limit, 2 R_exp
};

inline Search_Settings_Type Search_Settings;  // program-start values until read
inline Observation_List_Type Observation_List;

// ------------------------------------------------------- the satellites file
// Name of the satellites file and unit of the open listing.
inline std::string Input_File_Name;
inline int Listing_Unit = 0;

// Error state of the reader: the first error's console text.
inline bool sat_error = false;
inline std::string sat_error_message;

// Reads Input_File_Name into Search_Settings and Observation_List and, on
// success, writes the listing header to Listing_Unit. error is 0 on success
// and 1 when the file could not be used; its message is then on the console
// and the listing has received nothing.
void Read_Sat_File(int& error);
// Read_Sat_File without the header: the listing is opened only for an input
// that was read, so a refused one leaves no listing (and an earlier one of
// the same name as it was).
void Read_Sat_Input(int& error);

// The work of Read_Sat_File on lines already read (each cut to 132
// characters): keywords, conversions and checks. False with sat_error and
// its message on the first error. file_name goes into the messages.
bool read_sat_lines(const std::vector<std::string>& lines, std::string_view file_name);

// The listing header of the settings and observations read.
void write_listing_header(int unit);

// ------------------------------------------------------------------ search
struct Parent_Type {
  int h = 0, k = 0, l = 0;
};

struct Match_Type {
  int count = 0;
  std::array<int, max_matches> index{};  // satellite positions from 0, in the order found
};
using Match_Table = std::array<Match_Type, max_observations>;

struct Solution_Type {
  Vec3f k{};
  float r = empty_r;
};

// The 90 special propagation vectors in their fixed order (thirds as the
// decimals 0.33333 and 0.66667).
extern const std::array<Vec3f, special_k_count> Special_K_Table;

inline std::vector<Parent_Type> Parent_List;  // in generation order
// Satellite positions S: position j from 0 belongs to parent j; with a
// harmonic, P + j to its harmonic satellite. Sized to max_satellites.
inline std::vector<float> Satellite_List;
inline Match_Table Satellite_Matches;
inline std::vector<Solution_Type> Solution_List;  // NSOL entries, ascending R

// What the search leaves for its report (and for whoever reads it after).
struct Search_Results_Type {
  float r_best = empty_r;
  long long matched_count = 0;   // candidates with a satellite for every observation
  long long accepted_count = 0;  // of those, the ones with R <= R_acc
  int probable_special = 0;      // number in Special_K_Table, 0: none
  float probable_r = 0.0f;
  // The matches and satellites at the last new top of the solution list.
  bool best_saved = false;
  Match_Table best_matches{};
  std::vector<float> best_satellites;
};
inline Search_Results_Type Search_Results;

// The whole search on Search_Settings and Observation_List, with its lines
// on the console and on Listing_Unit.
void Search_Propagation_Vectors();

// Matches every observation with the satellites 0..n_calc-1 of
// Satellite_List into Satellite_Matches. False as soon as one observation
// has no satellite within its tolerance, or when n_calc is 0.
bool Match_Satellites(int n_calc, int n_obs);

// R in percent over Satellite_Matches: the closest matched satellite of each
// observation, relative to S_obs, summed.
float Satellite_R_Factor(int n_obs);

// Rule that makes a new top of the solution list: special vectors must beat
// the best (strict), grid points may tie with it (non_strict).
enum class Top_Rule { strict, non_strict };

// Ranks a candidate. A new top shifts the list down, updates r_best and
// saves Satellite_Matches and Satellite_List in Search_Results; otherwise the
// candidate goes behind every entry whose R is not greater than its own.
void Insert_Solution(float r, float& r_best, const Vec3f& k, std::vector<Solution_Type>& list,
                     Top_Rule rule = Top_Rule::strict);

// ------------------------------------------------------------ program shell
struct File_Names {
  std::string input;
  std::string listing;
};

// The names of a command-line argument: with a dot in its last path
// component, the argument itself and the part before that dot with ".kup";
// otherwise the argument with ".sat" and with ".kup".
File_Names names_from_argument(std::string_view argument);

// The program: banner, names, listing, reading, search, processor time, and
// the final wait for Enter. args are the command-line arguments after the
// program name. Returns the exit status: 0 when the search ran, 1 when the
// input could not be used.
int Dravik_Main(const std::vector<std::string>& args);

}  // namespace dravik
