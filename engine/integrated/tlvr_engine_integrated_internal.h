// Inside the integrated-intensity units: the listing of the run, the units
// they read, and the stop of a damaged integrated-intensity file.
#pragma once

#include <string>
#include <string_view>

#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

inline constexpr int integrated_listing_unit = 7;
inline constexpr int integrated_file_unit = 15;

// Writes a record by the format to the run's listing when it is open.
template <class... T>
void integrated_listing(std::string_view format, const T&... items) {
  if (fortran_io::is_unit_open(integrated_listing_unit))
    fortran_io::write_formatted(integrated_listing_unit, format, items...);
}

// Ends the run for an integrated-intensity file that cannot be used: the
// location ("integrated-intensity file x1.hkl, line 7, field h: ...") goes
// to the screen and the listing after " => ", then the stop box shows its
// text. Unit 15 is closed first.
[[noreturn]] void Stop_On_Integrated_File(std::string_view box_text, std::string_view location);

// What the header of an integrated-intensity file gives the reading of its
// reflection lines, and where the reading stands in the file.
struct Integrated_File_Header {
  std::string file;  // the file's name, for the messages
  int line = 0;      // lines read so far
  std::string format;  // of the reflection lines, extended to the reals they need
  float lambda = 0.0f;
  int itypdata = 0;
  int ipow = 0;
  float polarp = 0.0f, polarm = 0.0f;
  int ub_mat = 0;
  int header_ext_type = 0;
  int nuclear_sf_given = 0;
  // Of powder peak clusters: cos^2(2 theta) of the monochromator, the
  // polarisation constant and mu R.
  float cos2_monochromator = 0.0f, polarisation_constant = 0.0f, mur = 0.0f;
  int rest_column = 1;  // first column of a line's remainder (extraSXinfo)
};

// The reals x1 .. xm after the code of a reflection line: 4 for time of
// flight, 5 for flipping ratios of a phase without propagation vectors (6
// with the nuclear structure factor), 3 otherwise.
inline int Reflection_Line_Reals(int jtyp, const Integrated_File_Header& h, bool with_vectors) {
  if (jtyp == -1) return 4;
  if (h.itypdata == 2 && !with_vectors) return h.nuclear_sf_given != 0 ? 6 : 5;
  return 3;
}

// "integrated-intensity file <name>, line <n>" for the location of a message.
std::string Integrated_File_Place(const Integrated_File_Header& h, int line);

// The reflection lines of phase k in pattern n after the header: stores the
// kept reflections at the top of the arrays, gathers and closes their
// statistics and checks the counts (Read_Integrated_Intensities).
void Read_Integrated_Reflections(int n, int k, Integrated_File_Header& h);

}  // namespace tlvr::engine::detail
