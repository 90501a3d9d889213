// What the units of dravik share besides its public records: the console
// unit, the banner, and the constants that the reader and the search must
// agree on.
#pragma once

#include <string_view>

#include "tlvr_fortran_io.h"

namespace dravik {

inline constexpr int console_unit = 6;

inline constexpr std::string_view credit_line =
    "    Propagation vectors from satellite positions, release January 2009";

// The banner of the console and of the listing: two empty lines, the program
// line between two rules, the credit line and an empty line.
inline void write_banner(int unit, std::string_view rule, std::string_view program_line) {
  namespace fio = tlvr::fortran_io;
  for (const std::string_view line : {std::string_view(), std::string_view(), rule, program_line, rule, credit_line,
                                      std::string_view()})
    fio::write_record(unit, line);
}

// An axis whose k range is shorter than this has one grid point.
inline constexpr float degenerate_range = 1e-6f;
// Points of the k grid searched at most (the default grid holds 8,120,601).
inline constexpr long long max_grid_points = 100000000;

inline constexpr float rad_to_deg = 57.29578f;  // 180/pi

}  // namespace dravik
