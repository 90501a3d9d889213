// odrin: the retrieval of raw numors. One execution performs one run for the
// options of the command line, or one run per command of a directive file
// (-fil); a run finds, extracts and loads the numors of a range, lists their
// headers or groups and sums them into patterns, and for the single-crystal
// instruments builds a reciprocal-space grid.
//
//     odrin -ins KW3 -num 100 110 -dir data -add -fmt 1
//     odrin -fil directives
//
// Everything it says goes to the console (unit 6) and to the run log
// "odrin.log"; every end goes through " => Press <enter> to finish ", which
// the end of standard input answers. Failures end with status 1.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_numor_data.h"
#include "tlvr_powder_patterns.h"

namespace odrin {

inline constexpr int console_unit = 6;
inline constexpr int keyboard_unit = 5;
inline constexpr int excluded_detector_count = 128;
inline constexpr int excluded_cell_count = 6400;
inline constexpr int largest_numor = 999999;

// One numor block of -num: first and last numor, both included.
struct Numor_Block {
  int first = 0;
  int last = 0;
  friend bool operator==(const Numor_Block&, const Numor_Block&) = default;
};

// The settings of a run. Reset_Run_Settings sets the first group at every
// parse; the second group carries over from one command of a directive file
// to the next.
struct Run_Settings {
  std::string instrument;          // 4 characters, as typed
  bool powder = true;              // false for KS8, KR4, KP1
  std::vector<Numor_Block> blocks;  // at most 5
  int step = 1;
  bool skip = false;
  int skip_value = 0;
  std::string directory;           // ends in the system's separator
  std::string calibration_file;
  std::string code;                // 40 characters
  bool information = false;
  bool version = false;
  bool add = false;
  float add_width = 0.0f;
  bool label = false;
  bool format_given = false;
  int format = 1;
  int detector = 0;
  bool detector_given = false;     // -det, whatever its number
  int year = 0;
  int cycle = 0;
  bool year_cycle_valid = false;
  float normalisation = -1.0f;

  // Not reset.
  float signed_normalisation = 0.0f;
  int add_count = 0;
  float zero_shift = 0.0f;
  bool angular_positions = false;
  bool permutation = false;
  std::vector<bool> excluded_detectors = std::vector<bool>(excluded_detector_count, false);
  std::vector<bool> excluded_cells = std::vector<bool>(excluded_cell_count, false);
  float cell_percent = 100.0f;
  std::string ub_file;
  tlvr::numor_data::Matrix3 ub{};
  bool ub_given = false;
  float ub_wavelength = 0.0f;
  bool ub_wavelength_given = false;
};

// Sets the settings that every parse resets.
void Reset_Run_Settings(Run_Settings& settings);

// Parses one option set into the settings; 0 on success, 1 on failure, whose
// message (if any) has been shown on the console.
int Parse_Odrin_Arguments(std::string_view command_line, Run_Settings& settings);

// The usage text, on the console.
void Odrin_Usage();

// The program's arguments as one command line: the words joined by blanks, a
// word holding a blank, or a "-" inside it that is not a number's sign, in
// double quotes so that the parser keeps it whole.
std::string Joined_Command_Line(const std::vector<std::string>& args);

// The directive file, read one command at a time.
struct Directive_Reader {
  int unit = 0;
  int processed = 0;  // completed commands
};
enum class Directive_Result { command, finished, failed };
// The next command: lines joined until one without "&" completes it.
// finished at the end of the file, a "!" or "#" line or a blank line with
// nothing gathered; failed when the file ends before the first command.
Directive_Result Next_Directive(Directive_Reader& reader, std::string& command);

// The unpack command (program and options, blank-separated); the archive's
// path is added as its last argument and it runs in a private folder.
inline std::string unpack_command = "7z e -y";
void Set_Unpack_Command(std::string_view command = {});

// The whole program; its exit status.
int Odrin_Main(const std::vector<std::string>& args);

// Writes " => Press <enter> to finish ", reads one line (end of input
// answers it) and gives the status back.
int Press_Enter_To_Finish(int status);

// The detector image of the active KV5 numors ("kv5.bin") and the pattern
// integrated over a band of central cells. Failures set the numor module's
// error state; then no image is written and the pattern stays in its default.
void Write_Detector_Image(const std::vector<tlvr::numor_data::Powder_Scan_Type>& numors, int n_numors,
                          const std::vector<bool>& active, const std::vector<bool>& excluded_detectors,
                          tlvr::powder_patterns::Powder_Pattern_Type& pattern,
                          std::optional<float> monitor_norm = std::nullopt,
                          std::optional<float> cell_percent = std::nullopt,
                          const tlvr::numor_data::Calibration_Detector_Type* calibration = nullptr);

// The image of the KV5 calibration ("calib_kv5.bin"): nint(1000 efficiency)
// of the cells in use, 0 elsewhere.
void Write_Calibration_Image(const tlvr::numor_data::Calibration_Detector_Type& calibration);

// The I(h,k,l) grid of the single-crystal numors, after a dialogue on the
// console for the box and the divisions, written to
// "Z_hkl_<first>_<last>.bin". The instrument's UB and detector must be set.
// False when the dialogue ended with the input (no file then).
bool Write_Zhkl_Grid(const std::vector<tlvr::numor_data::Crystal_Scan_Type>& numors, int n_numors);

// Every interior cell of the grid (h fastest, then k, then l) whose value is
// below 0.001 takes the mean of its six neighbours as they were before any
// cell was filled; cells on the faces are kept.
void Fill_Empty_Interior_Cells(std::vector<float>& grid, const std::array<int, 3>& divisions);

}  // namespace odrin
