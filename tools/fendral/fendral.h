// fendral, the stacking-fault program: the stacking model and the reader of
// its ".flts" input, the copy of the model into the intensity engine, the
// input echo of the listing, and the program driver with its outputs.
//
// Module data, one set per run:
//   Model    the Stacking_Model record, filled by Read_Flts_File
//   Engine   the engine's working state (engine/fendral_engine.h), filled
//            from Model by Load_Model_Into_Engine
// Console output goes to unit 6 of the Fortran-style runtime, the listing to
// listing_unit. Values read from the input are single precision, as the
// refined input file writes them back.
//
// Units: the model, the frame of the input and its line rules
// (fendral_model.cpp), the INSTRUMENTAL and STRUCTURAL sections
// (fendral_crystal_sections.cpp), the LAYER, STACKING and TRANSITIONS
// sections (fendral_layer_sections.cpp), the CALCULATION and EXPERIMENTAL
// sections (fendral_calculation_sections.cpp), the copy into the engine
// (fendral_engine_copy.cpp), the echo (fendral_echo.cpp) and the driver
// (fendral_program.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fendral_engine.h"
#include "tlvr_one_based.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_optimization_lsq.h"
#include "tlvr_powder_patterns.h"

namespace fendral {

// ---------------------------------------------------------------- capacities
inline constexpr int max_layer_types = tlvr::fendral::max_layer_types;  // LAYER sections, distinct layers
inline constexpr int max_layer_atoms = tlvr::fendral::max_layer_atoms;  // atoms of one distinct layer
inline constexpr int max_sequence_length = tlvr::fendral::max_sequence_length;
inline constexpr int global_slot_count = 56;
inline constexpr int fixed_global_slots = 17;
inline constexpr int max_chebyshev = 24;
inline constexpr int max_background_patterns = 15;
inline constexpr int max_refined_slots = tlvr::fendral::max_refined_slot_entries;
inline constexpr int max_param_number = 32767;  // parameter numbers are held in 16 bits
inline constexpr int max_pxt_commands = 40;
inline constexpr int max_aver_vectors = 31;
// The finite layer widths of LWIDTH, angstrom.
inline constexpr float smallest_layer_width = 1.0f;
inline constexpr float largest_layer_width = 1.0e7f;
inline constexpr std::size_t flts_line_width = 132;
inline constexpr std::size_t keyword_width = 25;
inline constexpr std::size_t error_message_width = 200;
// Fractional positions of layer atoms and transition vectors beyond this
// many cells are refused: the engine's phases of them overflow.
inline constexpr float max_layer_coordinate = 100.0f;
// Displacement parameters outside these (square angstrom) overflow the
// Debye-Waller factors.
inline constexpr float min_biso = -100.0f;
inline constexpr float max_biso = 1000.0f;
// The extent a powder pattern is calculated over, in the reciprocal rows
// (h, k) within the largest Q and in c times that Q: beyond these a run does
// not end in any useful time.
inline constexpr double max_reciprocal_rows = 1.0e5;
inline constexpr double max_c_extent = 1.0e4;

inline constexpr int listing_unit = 20;

// Profile kinds shared with the engine.
inline constexpr int profile_pseudo_voigt = 3;
inline constexpr int profile_gaussian = 4;
inline constexpr int profile_lorentzian = 5;

// Calculation modes and pattern kinds.
inline constexpr int mode_simulation = 0;
inline constexpr int mode_local_optimizer = 3;
inline constexpr int mode_lma = 4;
inline constexpr int pattern_powder = 3;
inline constexpr int pattern_sadp = 4;

// ------------------------------------------------------------------ the model
struct Flts_Atom {
  std::string name = "    ";  // four characters, upper case
  int number = 0;
  std::array<float, 3> pos{};
  float biso = 0.0f;
  float occ = 0.0f;
  std::array<float, 5> values{};  // x, y, z, Biso, Occ as read
  std::array<float, 5> codes{};
  std::array<std::int16_t, 5> param_no{};
};

struct Distinct_Layer {
  int symmetry = 0;  // 1 centrosymmetric, 0 none
  std::vector<Flts_Atom> atoms;  // at most max_layer_atoms
  float high_z = 0.0f;
  float low_z = 0.0f;
};

// One transition from layer type i to layer type j.
struct Flts_Transition {
  float alpha = 0.0f;
  std::array<float, 3> t{};   // tx, ty, tz
  std::array<float, 6> fw{};  // FW_11, FW_22, FW_33, FW_12, FW_31, FW_23
  std::array<float, 10> values{};  // alpha, tx, ty, tz, the six FW
  std::array<float, 10> codes{};
  std::array<std::int16_t, 10> param_no{};
};

struct Local_Optimizer_Options {
  std::string method;
  int mxfun = 0;
  float eps = 0.0f;
  int iout = 0;
  float acc = 0.0f;
};

struct Stacking_Model {
  // Input frame
  std::vector<std::string> flts_lines;
  int flts_line_count = 0;
  int title_line = 0, instrumental_line = 0, structural_line = 0, layer_line = 0, stacking_line = 0,
      transitions_line = 0, calculation_line = 0, experimental_line = 0;
  bool input_error = false;
  std::string input_error_message;
  std::string title;

  // Instrument
  int radiation = 0;
  float lambda1 = 0.0f, lambda2 = 0.0f, ratio = 0.0f;
  int profile_type = 0;
  float zero_shift = 0.0f, sycos = 0.0f, sysin = 0.0f;
  float u = 0.0f, v = 0.0f, w = 0.0f, x = 0.0f, Dg = 0.0f, Dl = 0.0f;
  bool trim = false;
  bool use_aberrations = false;

  // Structure
  float cell_a = 0.0f, cell_b = 0.0f, cell_c = 0.0f, cell_gamma = 0.0f;  // gamma in radians
  float diameter_a = 0.0f, diameter_b = 0.0f;
  bool finite_width = false;
  std::string symm_text;
  int symm_code = 0;
  float symm_tolerance = 0.0f;
  int num_layer_types = 0;
  std::string spgr_symbol;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type spgr;
  bool spgr_given = false;
  std::array<float, 3> aver_cell_lengths{}, aver_cell_angles{};
  tlvr::crystal_metrics::Cell_Type aver_cell;
  bool aver_cell_given = false;
  bool calc_aver_cell = false;
  int n_aver_vectors = 0;
  std::array<int, max_aver_vectors + 1> aver_vector_list{};
  int pxt_command_count = 0;
  std::vector<std::string> pxt_commands;
  bool pxt_seq = false;

  // Layers: per layer type (element t - 1 for type t) and per distinct layer
  std::array<int, max_layer_types> layer_equiv{};
  std::vector<bool> layer_defined;
  std::vector<int> layer_equal_to;
  int num_distinct_layers = 0;
  int max_layer_atoms = 0;
  std::array<Distinct_Layer, max_layer_types> layers;

  // Stacking
  bool explicit_stacking = false, recursive_stacking = false, infinite_thickness = false;
  bool random_sequence = false, semirandom_sequence = false, specific_sequence = false;
  bool draws_random_sequence = false;  // RANDOM or SEMIRANDOM: GETLAY draws the sequence
  float num_layers = 0.0f;
  int seq_first = 0, seq_last = 0, seq_layer_1 = 0, seq_layer_2 = 0;
  std::array<int, max_sequence_length> explicit_sequence{};  // element p - 1 is position p

  // Transitions, element (j - 1) + 20 (i - 1) for i -> j
  std::array<Flts_Transition, max_layer_types * max_layer_types> transitions;

  // Calculation
  int calc_mode = 0;
  int pattern_kind = 0;
  bool replace_files = false;
  float th2_min = 0.0f, th2_max = 0.0f, d_theta = 0.0f;
  double engine_th2_min = 0.0, engine_th2_max = 0.0, engine_theta_step = 0.0;  // radians
  int calc_points = 0;
  int i_plane = 0;
  double l_upper = 0.0;
  int loglin = 0;
  double brightness = 0.0;
  tlvr::optimization_lsq::Fit_Controls_Type fit_controls;
  Local_Optimizer_Options local_optimizer;

  // Experimental
  std::string pattern_file, pattern_format;
  float Scale_Factor = 0.0f;
  int n_excluded_regions = 0;
  std::vector<float> excluded_low, excluded_high;
  bool bgr_interpolated = false, bgr_chebyshev = false, bgr_from_patterns = false;
  std::string background_file, background_kind;
  int n_cheb = 0;
  std::array<float, max_chebyshev> cheb_coeffs{};
  int n_bgr_patterns = 0;
  std::array<std::string, max_background_patterns> bgr_pattern_file, bgr_hkl_file;
  std::array<float, max_background_patterns> bgr_pattern_scale{};
  int n_global_slots = 0;

  // Refinement codes (slot k at element k - 1)
  std::array<float, global_slot_count> global_values{}, global_codes{};
  std::array<std::int16_t, global_slot_count> global_param_no{};
  int max_explicit_param_no = 0;
  int n_refined_slots = 0;
  std::array<float, max_refined_slots> refined_value{}, refined_multiplier{}, param_value{};
  std::array<int, max_refined_slots> refined_param_no{};
  std::array<std::string, max_refined_slots> refined_name;
  tlvr::optimization_lsq::Fit_Parameters_Type fit_vector;

  Flts_Transition& transition(int i, int j) { return transitions[transition_index(i, j)]; }
  const Flts_Transition& transition(int i, int j) const { return transitions[transition_index(i, j)]; }
  Distinct_Layer& layer(int d) { return tlvr::at1(layers, d); }
  const Distinct_Layer& layer(int d) const { return tlvr::at1(layers, d); }

 private:
  static std::size_t transition_index(int i, int j) {
    if (i < 1 || i > max_layer_types || j < 1 || j > max_layer_types)
      throw std::out_of_range("transition outside the 20 x 20 table");
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * max_layer_types;
  }
};

inline Stacking_Model Model;
inline tlvr::fendral::Engine_Data Engine;
// The observed pattern of the optimisation modes, with its background.
inline tlvr::powder_patterns::Powder_Pattern_Type Observed_Pattern;

// ------------------------------------------------------ input file and frame
// Reads the whole input file into Model; false with input_error and
// input_error_message set, or after a section printed its own line.
bool Read_Flts_File(std::string_view file_name);
// The same from lines already in memory (the name is used in messages).
bool Read_Flts_Lines(const std::vector<std::string>& lines);
void Init_Stacking_Model();
bool Load_Flts_Lines(std::string_view file_name);
void Find_Flts_Sections();
bool Read_Title_Section();

// What names the outputs of the job, taken from its lines once the sections
// are found and before any is read: REPLACE_FILES and the mode (the last of
// SIMULATION, LMA and LOCAL_OPTIMIZER) of the CALCULATION section, and a
// PXT_CMD line holding SEQ in the STRUCTURAL section (replace_files,
// calc_mode, pxt_seq). A run refused at any line thus knows the names it
// would have written. The section readers check these lines and leave the
// values to this routine.
void Read_Output_Naming();

// The section readers, in the order in which Read_Flts_File calls them.
void Read_Instrumental_Section(bool& ok);
void Read_Structural_Section(bool& ok);
void Read_Layer_Section(bool& ok);
void Read_Stacking_Section(bool& ok);
void Read_Transitions_Section(bool& ok);
void Read_Calculation_Section(bool& ok);
void Read_Experimental_Section(bool& ok);

// A real written as a number or as a fraction n/m, from the first 20
// characters of text. On failure read_error and read_error_message are set
// (and never cleared here).
void Read_Real_Or_Fraction(std::string_view text, float& value);
inline bool read_error = false;
inline std::string read_error_message;

// Position of the first blank minus one; without a blank, the length without
// trailing blanks.
int Leading_Word_Length(std::string_view text);

// ------------------------------------------------------- refinement codes
// The codes of every refinable value become multipliers and parameter
// numbers 1..NP without gaps; the result is NP. A number beyond 16 bits
// fails the reading (input_error, ok cleared).
int Number_Refinement_Codes(bool& ok);
// The refined slot lists of the numbered codes, ordered by parameter; more
// entries than the lists hold fail the reading.
void Name_Refined_Slots(int np, bool& ok);
// The name of a refined slot: global slot s (1..n_global_slots), value k
// (1..5) of atom a of distinct layer l, value k (1..10) of transition i -> j.
std::string Global_Slot_Name(int s);
std::string Atom_Slot_Name(int k, int a, int l);
std::string Transition_Slot_Name(int k, int i, int j);
// Value k of the slot lists goes to the place its name gives, in the model
// or the engine; false with a message for a name of no place.
bool Apply_Refined_Values(std::span<const float> values);
// The groups of the calculation the refined names touch.
struct Refined_Groups {
  bool refines_t_or_alpha = false;
  bool refines_cell = false;
  bool refines_alpha = false;
  bool refines_num = false;
  bool refines_Biso = false;
  bool refines_structure = false;
};
inline Refined_Groups Groups;
void Mark_Refined_Groups();
// The final parameters of fit_vector become the slot values, the model's and
// the engine's.
void Apply_Final_Shifts();

// ------------------------------------------------------- the cost function
// The state of the one fit of a run and the background-pattern tables.
struct Refinement_State {
  std::string input_file;
  std::vector<float> prev_params;                         // element p - 1 for parameter p
  std::array<float, max_refined_slots> param_shift{};     // per parameter
  std::array<float, max_refined_slots> trial_value{};     // per slot entry
  int eval_count = 0;
  int iteration_no = -1;
  float best_chi2 = 1.0e35f;
  float last_chi2 = 0.0f;
  float last_rfactor = 0.0f;
  // The calculated spectrum at the observed points (element i - 1 for point i).
  std::vector<double> spectrum;
  // Background patterns: intensity of pattern j at point i at element
  // (i - 1) + npoints (j - 1); reflection lists of room `list_room` each.
  std::vector<float> bgr_pattern_table;
  std::vector<int> bgr_reflection_count;
  int list_room = 0;
  std::vector<std::array<int, 3>> bgr_hkl;  // element (r - 1) + list_room (j - 1)
  std::vector<float> bgr_position;
};
inline Refinement_State Refinement;

// lm_dif's model: flag 1 a new trial point, 2 a derivative point, 0 the
// progress lines.
void Flts_Refinement_Cost(int m, int n, std::span<const float> x, std::span<float> fvec, int& flag);
// The values into the model and the engine, and the spectrum recomputed as
// far as the refined groups ask.
void Evaluate_Model(std::span<const float> values, bool& ok);
// The calculated spectrum moved from the calculation grid onto the observed
// points, corrected by the zero shift and the two aberrations.
void Interpolate_To_Observed(float zero_shift, float sycos, float sysin);
void Calc_Pattern_And_Residuals(tlvr::powder_patterns::Powder_Pattern_Type& pattern, float& chi2,
                                std::span<float> fvec, float& rfactor);
// bk(i): the Chebyshev sum of degrees 1..n_cheb at every observed point.
void Chebyshev_Background(std::span<float> bk);
// The background-pattern files and their reflection lists; false after a
// message naming a file that is missing or short.
bool Read_Background_Patterns();
// The refinement job of the driver.
void Run_Refinement(const std::string& input_file, const std::string& root, bool& run_ok);

// --------------------------------------------------------------- outputs
// The average cell (when asked for), the Bragg positions of the average
// crystal and the profile file on the open unit.
void Calc_Average_Cell(const tlvr::powder_patterns::Powder_Pattern_Type& pattern, int unit);
// The model back in code form, and the refined input file on the open unit.
void Restore_Refinement_Codes(Stacking_Model& model);
void Write_New_Flts(Stacking_Model& model, int unit);
// The scene file of the SEQ layers on the open unit; false (with its message)
// when no file is to remain.
bool Write_Flts_Pxt(int unit);

// ---------------------------------------------------- engine copy and echo
void Load_Model_Into_Engine(const Stacking_Model& model);
void Write_Flts_Output(std::string_view input_file, int unit);

// ------------------------------------------------------------------ program
// Ends the run: thrown by Wait_And_Stop and caught by the main program.
struct Program_Stop {
  int status = 0;
};

// Prints " => Press <Enter> to finish ...", reads one line and ends the
// program with the status (end of input ends it at once).
[[noreturn]] void Wait_And_Stop(int status);

// The root of the output names: the whole input name without the extension
// of its file part (the text from its last "."), cut before a "_new" that
// ends it.
std::string Root_Name(std::string_view input_file);
// Whether the powder pattern of the model, over its known 2theta range, can
// be calculated (max_reciprocal_rows, max_c_extent); when not, input_error
// and its message are set. A range not known yet passes.
bool Check_Pattern_Extent();
// The input a name stands for: a name without an extension that names no
// file stands for its ".flts" file; any other name for itself.
std::string Input_File_Name(std::string_view given);
// Whether the name is a file that can be read (not a folder).
bool Is_Input_File(std::string_view name);
// The path of data.sfc from the value of PRADEX (nullopt: unset): in the
// folder it names, or the working directory when it is unset or blank. When
// no file stands there and a program folder is given, the data.sfc of that
// folder when it has one: the build and the install put the file beside
// the program.
std::string Scattering_File_Path(std::optional<std::string_view> pradex, std::string_view program_directory = {});
// The end line of the processor time.
std::string Cpu_Time_Line(double seconds);
// The calculated powder pattern file.
bool Write_Powder_Pattern(const std::string& file_name);

// Loads the observed pattern of the EXPERIMENTAL section into
// Observed_Pattern (without a range from the input the calculation takes the
// pattern's) and, with BGRINTER, its background from the points file; a file
// that cannot be read is told on the console, and the result is false (the
// run ends in error: a fit needs its pattern).
bool Load_Observed_Pattern();

// The whole run; the exit status.
int Stacking_Fault_Main(const std::vector<std::string>& args);

}  // namespace fendral
