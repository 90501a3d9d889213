// Fraction texts of the string utilities: reals written as signed integers,
// fractions p/q or decimals, as the listings of operators and settings show
// them.
#pragma once

#include <string>

namespace tlvr::string_utilities {

// The value without blanks by the two-digit rules: an integer ("+1", "0",
// "-2") when integral within epsg; else the sign and the first fraction p/q,
// p = 1..24 (outer) and q = 2..24 (inner), within epsg of the magnitude
// ("+1/2", "-7/24", "+3/2"); else "+" and F9.4 or, not positive, F10.4
// ("+0.1230", "-0.1230"). Numbers too wide for their fields are asterisks.
std::string get_fraction_2dig(float value);

}  // namespace tlvr::string_utilities
