// The numor side of the two-dimensional detector mode, as data and texts:
// the instrument choices with their pixel counts, the detector geometry of
// an instrument name, the texts of the numor panel (reflection or q-scan,
// angles of a frame), the frame of the largest count, the cut of the
// largest grid cell, the year list, the UB text and the listing of a data
// directory with its proposed read range.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reciprocal_grid.h"
#include "tlvr_numor_data.h"

namespace vantor2006::detector {

// An entry of the instrument combo: text shown, stored name, pixels along
// x and y, whether h, k, l can be computed.
struct Instrument_Choice {
  const char* text;
  const char* name;
  int npix_x, npix_y;
  bool hkl_available;
};
inline constexpr std::array<Instrument_Choice, 8> instrument_choices{{
    {"*** Select Instrument ***", "", 0, 0, false},
    {"KV5", "KV5", 3200, 128, true},
    {"KS8", "KS8", 32, 32, true},
    {"KS8new", "KS8", 128, 128, true},
    {"KR4", "KR4", 32, 32, true},
    {"KP1", "KP1", 640, 256, true},
    {"Tundra", "Tundra", 0, 0, false},
    {"2D_MATRIX", "2DMatrix", 0, 0, false},
}};

// The detector of an instrument name (case-sensitive, trailing blanks
// ignored): distance, pixel spacings along x and y, pixels along x and y,
// detector type.
struct Detector_Setting {
  float distance, gx, gy;
  int nx, ny, type;
};
Detector_Setting Instrument_Detector(std::string_view name);

// " => Q-scan: (  h  k  l) --> (  h  k  l)" for a q-scan, else
// " ===> hkl: (   h   k   l)" of the nearest integers of hkl_min.
std::string Reflection_Text(const tlvr::numor_data::Crystal_Scan_Type& scan);
// The angles of a frame: the numor's phi, chi, omega, gamma with the
// frame's scanned angle (or all four of a q-scan), as gamma, omega, chi,
// phi in (4F12.4).
std::string Frame_Angles_Text(const tlvr::numor_data::Crystal_Scan_Type& scan, int frame);

// The frame (from 1) holding the largest count, the first one on ties; 1
// for a numor without counts.
int Frame_Of_Largest_Count(const tlvr::numor_data::Crystal_Scan_Type& scan);
// The cut along the viewing axis holding the grid's largest cell, the first
// one (l outer, then k, then h) on ties; 1 for an empty grid.
int Cut_Of_Largest_Cell(const Reciprocal_Grid& grid, View_Axis view);

// "----" and the years 1973 up to `year`.
std::vector<std::string> Year_List(int year);

// The UB as three rows of (3F10.6) separated by line ends.
std::string UB_Text(const std::array<std::array<float, 3>, 3>& ub);
// The three rows of a UB text split at its first and its last line end;
// rows read go into `ub`. False when a row cannot be read (a matrix on one
// or two lines).
bool Read_UB_Text(std::string_view text, std::array<std::array<float, 3>, 3>& ub);

// A data directory's files and their numbers (-1 for a name that is not an
// integer), in name order, with the smallest positive and largest number
// and the proposed read range: from the smallest to the largest numor
// present (0 to 0 when no name is a numor).
struct Numor_Listing {
  std::vector<std::string> files;
  std::vector<int> numbers;
  int smallest = 2147483647;   // shown when no name is a number
  int largest = -2147483647 - 1;
  bool any_numor = false;      // a positive number exists
  int proposed_first = 0, proposed_last = 0;
};
// Nothing for a directory that cannot be listed.
std::optional<Numor_Listing> List_Numor_Directory(const std::string& directory);
// The numors of a read range first..last that no file of the listing's
// numbers holds, said as the Read says a damaged numor: one line per run of
// them (" Numor 1502 is not in the data directory <dir>", " Numors 1502 to
// 1519 are ..."), at most max_missing_lines, the rest counted on a last
// line. None when every numor of the range is there.
inline constexpr std::size_t max_missing_lines = 20;
std::vector<std::string> Missing_Numors_Text(const std::vector<int>& numbers, int first, int last,
                                             const std::string& directory);

}  // namespace vantor2006::detector
