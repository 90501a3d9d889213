// What the units of dravik share besides its public records: the console
// unit, the credit line of both banners, and the constants that the reader
// and the search must agree on.
#pragma once

#include <string_view>

namespace dravik {

inline constexpr int console_unit = 6;

inline constexpr std::string_view credit_line =
    "    Propagation vectors from satellite positions, release January 2009";

// An axis whose k range is shorter than this has one grid point.
inline constexpr float degenerate_range = 1e-6f;

inline constexpr float rad_to_deg = 57.29578f;  // 180/pi

}  // namespace dravik
