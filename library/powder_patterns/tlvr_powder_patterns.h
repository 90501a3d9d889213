// The diffraction-pattern module: one powder pattern in a record, sized,
// cleared and trimmed (tlvr_powder_patterns_record.cpp); read from a file by
// the mode keyword of its format (tlvr_powder_patterns_load.cpp); the default
// free format (tlvr_powder_patterns_free_format.cpp); XYSigma files read,
// re-gridded on request and written (tlvr_powder_patterns_xysigma.cpp); and
// the counter formats KX7, old KX7 and NLS (tlvr_powder_patterns_counters.cpp).
//
// Points are numbered from 1 in files and messages; point i of a pattern is
// element i - 1 of its arrays. Arithmetic is single precision. `sigma` holds
// variances (squared standard deviations) in every record: readers square
// what a file gives, writers write the square root.
//
//     Powder_Pattern_Type pat;
//     Load_Powder_Pattern("scan.dat", pat, "XYSIGMA");
//     if (Err_Patterns) ... Err_Patterns_Message ...
//     Trim_Powder_Pattern(pat, "DATA");
//
// Every routine clears the error state on entry, except New_Powder_Pattern
// and Trim_Powder_Pattern; a failing one sets Err_Patterns and its message
// and returns. Nothing here prints or stops the program.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::powder_patterns {

// ---------------------------------------------------------------------------
// Module error state, shared by every routine of the module.
inline bool Err_Patterns = false;
inline std::string Err_Patterns_Message;  // at most 150 characters

// Clears the flag and the message.
void Init_Err_Patterns();

// ---------------------------------------------------------------------------
// The pattern record. Texts are held without trailing blanks and cut to the
// widths below when they are set; a fresh record has empty texts, zero
// numbers, false flags and no arrays.
inline constexpr std::size_t title_width = 180;
inline constexpr std::size_t kind_width = 20;                 // kind, scattering_variable, instrument
inline constexpr std::size_t legend_width = 30;               // x_legend, y_legend
inline constexpr std::size_t file_name_width = 512;           // file_name, file_path

struct Powder_Pattern_Type {
  std::string title;
  std::string kind;                 // "neutrons_cw", "neutrons_tof", "xrays_cw", "constant_wavelength", "unknown"
  std::string scattering_variable;  // "2theta", "TOF", or the text an XYSigma header gives
  std::string x_legend;             // "2theta(degrees)", "TOF(micro-seconds)"
  std::string y_legend;             // "Intensity (arb. units)"
  std::string instrument;           // format number and mode keyword: "  3  - KW3"
  std::string file_name;            // data file without its directory
  std::string file_path;            // its directory, up to and including the last separator
  float x_min = 0.0f;               // x of the first point
  float x_max = 0.0f;               // x of the last point
  float y_min = 0.0f;
  float y_max = 0.0f;
  float spare = 0.0f;               // set to 0 by the readers, read by nothing
  float monitor = 0.0f;             // monitor count (0 when the file gives none)
  float norm_monitor = 0.0f;        // monitor the counts were normalised to
  float count_time = 0.0f;          // counting time, seconds
  float step = 0.0f;
  float t_sample = 0.0f;            // sample temperature (0 when not given)
  float t_setting = 0.0f;           // set-point temperature (0 when not given)
  int npoints = 0;
  bool constant_step = false;
  bool has_y = false;
  bool has_calc = false;
  bool has_background = false;
  bool has_sigma = false;
  bool alloc_x = false;
  bool alloc_y = false;
  bool alloc_calc = false;
  bool alloc_background = false;
  bool alloc_sigma = false;
  bool alloc_status = false;
  // Angle-dispersive data: wavelengths K-alpha1, K-alpha2, their intensity
  // ratio, K-beta. Time of flight: Dtt1, Dtt2. The fifth is not used.
  std::array<float, 5> conversion{};
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> sigma;         // variances
  std::vector<int> status;          // 1 after allocation
  std::vector<float> calc;          // calculated intensity
  std::vector<float> background;
  std::vector<int> merged_count;    // patterns averaged into each point
};

// Largest number of points a pattern may have: every point number is then
// exact in single precision, as the x = x_min + (i - 1) step grids need.
inline constexpr int max_pattern_points = 16'777'216;

// Sizes and clears the seven per-point arrays: y, calc, background, x, sigma
// and merged_count 0, status 1, and every has_/alloc_ flag true. A given
// count is stored in npoints first; without one npoints is used. A count of
// 0 or less raises " Attempt to allocate Diffraction_Pattern with 0-dimension ",
// a count above max_pattern_points or memory running out raises a message
// of its own; the arrays are then left as they were. The error state is not
// cleared on entry.
void New_Powder_Pattern(Powder_Pattern_Type& pattern, std::optional<int> npoints = std::nullopt);

// Frees the arrays a use does not need; the mode is compared without regard
// to case, the scalars are never touched:
//   "DATA"   keeps x, y, merged_count   (has_/alloc_ of calc, background, sigma false)
//   "DATAS"  keeps x, y, sigma, merged_count (has_/alloc_ of calc, background false)
//   "RIETV"  frees status only (no flag changes)
//   "GRAPH"  frees calc and background (their has_/alloc_ flags false)
//   any other mode changes nothing.
void Trim_Powder_Pattern(Powder_Pattern_Type& pattern, std::string_view mode);

// ---------------------------------------------------------------------------
// Loading one pattern by the mode keyword of its format (upper-cased and cut
// to 12 characters before it is compared; absent means the free format):
//   KW3, KU9                 neutrons_cw   "  3  - "   not read yet
//   NLS                      xrays_cw      "  4  - "
//   HB4                      neutrons_cw   "  5  - "   not read yet
//   KX7, KV5, HE3, HC6       neutrons_cw   "  6  - "
//   KX7OLD, KV5OLD, OLDKX7, OLDKV5 neutrons_cw "  1  - "
//   DMC, HRPT                neutrons_cw   "  8  - "   not read yet
//   SOCABIM                  xrays_cw      "  9  - "   not read yet
//   XYSIGMA                  unknown       " 10  - "
//   GSAS                     constant_wavelength " 12  - " not read yet
//   GSASTOF, GSASTOFn        neutrons_tof  " 12  - "   not read yet
//   PANALYTICAL (.CSV .UDF .JCP .XRDML) xrays_cw " 13  - " not read yet
//   TIMEVARIABLE             xrays_cw      " 11  - "   not read yet
//   anything else            the free format, "  0  - Free format"
// The label in `instrument` is the row's prefix and the keyword as the caller
// wrote it, cut to 20 characters. The file is opened, its name split into
// file_name and file_path, read by the row's reader and closed on every
// path; kind, axis texts and label are set also after a failed read (not in
// the free-format row). Rows marked "not read yet" report that their format
// is not read. Errors: " The file <name> doesn't exist", " Error opening the
// file: <name>", the reader's message, " Problems closing the data file: <name>".
void Load_Powder_Pattern(std::string_view filename, Powder_Pattern_Type& pattern,
                         std::optional<std::string_view> mode = std::nullopt);

// ---------------------------------------------------------------------------
// Readers of a file the caller opened on a unit of the text runtime,
// positioned at its start; none of them closes it.

// The free format: a header of at most 7 lines (comments starting "!" or
// "#" do not count; in them the keywords Legend_X, Legend_Y, "Scattering
// variable:", TSAMP and TITLE set their fields), then a range line "first x,
// step, last x [title]" or a BANK line, then the intensities in free format.
// Variances are the intensities; more than 10 points are required.
void Parse_Free_Format_File(int unit, Powder_Pattern_Type& pattern);

// XYSigma files: the "XYDATA" header of six lines (its INTER line scales x
// and y and asks for re-gridding onto the step StepIn with code 1), or a
// first title line and a free header of keywords and comments; then one
// point per line: x, y, standard deviation, calculated intensity.
void Parse_XYSigma_File(int unit, Powder_Pattern_Type& pattern);

// The KX7 family: title, step, first angle and the two monitors on lines 1
// to 4, then ten (I2,F6.0) pairs of counter number and intensity per line up
// to a first intensity of -1000; the line before the marker is not kept.
void Parse_KX7_File(int unit, Powder_Pattern_Type& pattern);

// The old KX7 format: first angle, step and last angle in free format, then
// ten (I2,F6.0) pairs per line.
void Parse_KX7_Old_File(int unit, Powder_Pattern_Type& pattern);

// The NLS format: a title, "!" comments, the range line, then blocks of a
// line of ten intensities and a line of their ten deviations (10F8.0).
void Parse_Nls_File(int unit, Powder_Pattern_Type& pattern);

// ---------------------------------------------------------------------------
// Writers.

// Writes the pattern as an XYSigma file: the nine header lines (interpolation
// code 2 when the step is constant, otherwise 0; line 7 shows npoints) and
// x, y and the standard deviation of every point in 3F14.5, except the points
// i whose excluded[i - 1] is true (an empty or shorter list excludes nothing
// beyond its end). Errors: " Error opening the file: <name> for writing!",
// " Error writing the file: <name>".
void Save_Pattern_XYSigma(std::string_view filename, const Powder_Pattern_Type& pattern,
                          const std::vector<bool>& excluded = {});

}  // namespace tlvr::powder_patterns
