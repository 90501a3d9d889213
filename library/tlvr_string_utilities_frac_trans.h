// Vectors of fractional coordinates written as "(1/2,0,1/4)" texts.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace tlvr::string_utilities {

// "(" the three components separated by "," ")", no blanks: integers as
// integers, values within 1e-4 of a fraction with one-digit numerator and
// denominator as that fraction ("2/3"), others as decimals with four places;
// negative components carry "-", positive ones no sign. Cut to width.
std::string frac_trans_1dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);

// The same with denominators 2 to 24 and a "+" before positive components
// ("(+1/2,0,-1/12)").
std::string frac_trans_2dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);

}  // namespace tlvr::string_utilities
