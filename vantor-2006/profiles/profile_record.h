// One loaded profile of vantor-2006 beside the library's pattern record: the
// profile record (where the profile came from, its kind, and for the engine's
// profile files the phases, the reflection marks with their labels, the
// propagation vectors and the excluded regions), the packed reflection code,
// and the reader of the engine's profile files in all their layouts, of the
// single-crystal list and of the pair-distance files (profile_file_reader.cpp).
//
// Texts are held without trailing blanks and cut to the widths below. The
// seven arrays are numbered from 1 like the reflections and phases of the
// files and may be absent (an empty optional); users test the counts first.
//
//     Powder_Pattern_Type pattern;
//     Profile_Type profile;
//     int status = 0;
//     std::string message;
//     Read_Prf_File("run.prf", pattern, profile, status, message);
//     if (status != 0) ... message ...
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_powder_patterns.h"

namespace vantor2006 {

using tlvr::powder_patterns::Powder_Pattern_Type;

inline constexpr std::size_t profile_file_name_width = 250;  // file_name, file_dir
inline constexpr std::size_t profile_kind_width = 10;
inline constexpr std::size_t profile_format_width = 30;
inline constexpr std::size_t reflection_label_width = 60;
inline constexpr int max_profile_phases = 16;
inline constexpr int max_excluded_regions = 100;
inline constexpr int max_pair_files = 16;

// The propagation vectors of the phases: component c (1 to 3) of vector k (1
// to kmax) of phase p (1 to nphases), component fastest in memory.
struct Vector_Table {
  int kmax = 0;
  int nphases = 0;
  std::vector<float> values;

  Vector_Table() = default;
  Vector_Table(int kmax_, int nphases_);
  float& operator()(int c, int k, int p);
  float operator()(int c, int k, int p) const;
};

struct Profile_Type {
  std::string file_name;    // without its directory
  std::string file_dir;     // without the trailing separator; empty when the name had none
  std::string kind;         // "DATA", "RIETV", "RAW", "PRF", "MONO", "SMOO", "SUMM", "AVER", "DIFF"
  std::string data_format;  // reading mode of a measured-data file, a numor's instrument
  int nphases = 0;          // phases (1 to 16); pair files of a pair-distance profile
  int nref = 0;             // reflection marks over all phases
  std::optional<std::vector<int>> nvk;         // vectors of each phase, extent nphases
  std::optional<Vector_Table> vk;              // 3 x kmax x nphases
  std::optional<std::vector<int>> refl_code;   // packed code; pair kind of a pair-distance mark
  std::optional<std::vector<int>> refl_vk;     // vector of the reflection in its phase's list, 0 none
  std::optional<std::vector<int>> refl_phase;  // phase (1 to 16); pair file of a pair-distance mark
  std::optional<std::vector<float>> refl_pos;  // in the profile's x units
  std::optional<std::vector<std::string>> refl_label;  // at most 60 characters each
  int nexcl = 0;                               // excluded regions, 0 to 100
  std::array<float, max_excluded_regions> excl_min{};
  std::array<float, max_excluded_regions> excl_max{};
};

// ---------------------------------------------------------------------------
// The packed reflection code: the phase in the bits from 27 up, phases 9 to
// 16 as negative codes (the magnitude holding phase - 8), a wavelength number
// in bits 24 to 26, and h + 128, k + 128, l + 128 in the three low bytes of
// the magnitude, as the engine packs it.
struct Decoded_Reflection {
  int phase = 0;
  std::array<int, 3> hkl{};
};
Decoded_Reflection decode_reflection_code(int code);
// The code of a reflection of phase 1 to 16 with indices -128 to 127, with
// the wavelength number 1 (2^24) as the profile-file reader builds it.
int encode_reflection_code(int phase, const std::array<int, 3>& hkl, int wavelength = 1);

// The label of a reflection: " (" h k l (3I3) ") ph:" phase (I2), followed
// by ", nvk[" and the three components of its vector (3F7.4) "]" when given.
std::string reflection_label(const std::array<int, 3>& hkl, int phase,
                             const std::array<float, 3>* vector = nullptr);
// The label of a pair-distance mark: " d=" distance (F8.4), a blank, the
// pair name, " mult=" multiplicity (I4), cut to 60 characters.
std::string pair_label(float distance, std::string_view pair_name, int multiplicity);

// ---------------------------------------------------------------------------
// The reader.

// The position correction of a point or a reflection at x (degrees 2theta):
// glb1 + glb8 cos(x/2) + glb9 sin(x/2); only glb1 for time of flight.
float Prf_Shift(float x, float glb1, float glb8, float glb9, bool time_of_flight = false);

// The number of blank-separated values of a text.
int Count_Columns(std::string_view text);

// Reads one profile file into the two records (both reset first). status is
// 0 on success and -1 otherwise; message then holds the error, which begins
// "ERROR 00: File not found" only when the file does not exist. On success
// the message is unchanged, except for a Prf=-3 file with more reflections
// than points, where it says how many reflections were dropped.
//   Second line "3111"  the engine's older layout
//               " Sin"  the single-crystal list                    kind "MONO"
//               "# R "  a pair-distance file with its pair files
//               other   the engine's column layouts Prf=+3 and Prf=-3
// A first line beginning "IGOR" (the engine's text export) is refused.
void Read_Prf_File(std::string_view file, Powder_Pattern_Type& pattern, Profile_Type& profile, int& status,
                   std::string& message);

// Reads a raw two-axis file of n_detectors detectors (two_axis_raw_reader.cpp)
// into slots n_profiles + 1 to n_profiles + n_detectors, one profile of kind
// "RAW" per detector titled "Detector No." and the detector number (I6), " of "
// and the file's name: abscissae the step angles less the detector's shift
// (header line 5), intensities the counts divided by its efficiency (line 4;
// 1.0 for a value of 0 or below, for every detector when line 4 is short,
// and when Plot_State.raw_two_axis_option is off), the wavelength from line 2
// when it holds "lambda :". On success n_profiles grows by n_detectors and
// failed is false; otherwise failed stays true, message names the reason, the
// line and the file, and no slot nor n_profiles is touched. Blank data lines
// are passed over; a data line with fewer numbers than the angle and one
// count per detector is refused; more than 2000 slots in all are refused
// with "The maximum number of profiles has been attained!".
void Read_Raw_TwoAxis(std::string_view file_name, int n_detectors, int& n_profiles, bool& failed,
                      std::string& message);

}  // namespace vantor2006
