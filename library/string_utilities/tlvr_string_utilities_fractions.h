// Fractions, axis-code combinations and setting transformations of the
// string utilities: reals written as fraction texts and read back, linear
// combinations such as "2a-b" or "x+1/2", and transformations such as
// "a+b,-a+b,c;1/2,0,0" read into a matrix and an origin shift. Failures set
// the module's error state (string_error, string_error_message).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tlvr::string_utilities {

// ---------------------------------------------------------------------------
// Fraction texts. A value integral within epsg is written as an integer; else
// as the first fraction n/d within epsg of its magnitude, numerators tried in
// the outer loop and denominators in the inner (one-digit rules: n 1..9, d
// 2..9; two-digit rules: n 1..24, d 2..24), so 0.5 is 1/2 and never 2/4; else
// as a decimal. Numbers too wide for their fields are asterisks.
//
//               integral            fraction    decimal
//   one-digit   "+" I2  |  I3       +n/d, -n/d  "+" F7.3 (v >= 0) | F8.4
//   two-digit   "+" I3  |  I4       +nn/dd      "+" F9.4 (v > 0)  | F10.4
//   (first form for v > 0, second for v <= 0; blanks removed)
//       get_fraction_1dig(0.1f)  -> "+0.100"     get_fraction_1dig(-0.1f) -> "-0.1000"
//       get_fraction_2dig(-7/24) -> "-7/24"      get_fraction_1dig(0.f)   -> "0"

// The number text of the one-digit rules, "+" kept.
void get_fraction_1dig(float value, std::string& text);
std::string get_fraction_1dig(float value);
// The number text of the two-digit rules, "+" kept.
void get_fraction_2dig(float value, std::string& text);
std::string get_fraction_2dig(float value);

// The three components in parentheses, separated by commas, without "+"
// signs and blanks: (0.5, 0, -1/3) -> "(1/2,0,-1/3)", (0.1, 0, 0) -> "(0.100,0,0)".
void frac_trans_1dig(const std::array<float, 3>& v, std::string& text);
// The same by the two-digit rules: (0.1, 0, 0) -> "(1/10,0,0)".
void frac_trans_2dig(const std::array<float, 3>& v, std::string& text);
// Both texts returned, cut to `width` characters.
std::string frac_trans_1dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);
std::string frac_trans_2dig(const std::array<float, 3>& v, std::size_t width = std::string::npos);

// ---------------------------------------------------------------------------
// Reading fractions and combinations.

// The value of a fraction or decimal text: "3/4" 0.75, "-0.25", a blank text
// 1, "+" 1, "-" -1. A part that is not a number (or a zero denominator)
// gives 0 and " The provided symbol is illegal: " with that part. The error
// state is not cleared first.
void read_fract(std::string_view text, float& value);

// Positions (from 1) of the separator character in the text, outside parts
// in double quotes. Positions beyond the capacity of the array are not
// recorded; count is the number recorded.
void get_separator_pos(std::string_view text, char separator, std::span<int> positions,
                       int& count);

// The coefficients of a linear combination of the three codes (such as
// "abc" or "xyz"): "2a-b" -> (2, -1, 0), "-a+1/2c" -> (-1, 0, 0.5),
// "x+1/2" -> (1, 0, 0) (constants add nothing). A code met twice, or more
// than three signs, sets " The provided symbol is illegal: " with the text.
void get_num_string(std::string_view text, std::array<float, 3>& v, std::string_view codes);

// The matrix whose row k holds the coefficients of the k-th comma-separated
// part of the symbol ("a+b,-a+b,c"). Clears the error state first.
void get_mat_from_symb(std::string_view symbol, std::array<std::array<float, 3>, 3>& matrix,
                       std::string_view codes);

// Matrix and origin shift of a setting transformation, the matrix part and
// the origin part separated by the fourth code ("abc;" when none is given),
// in either order: "a+b,-a+b,c;1/2,0,0" and "0,0,1/4;b,c,a" both read.
// Errors: " No appropriate separator (;) is present in the input string:"
// with the text (nothing written); " Bad matrix setting...: " with the
// matrix error (the origin is still read); " Bad origing setting...: " with
// the error of a component, " :: " and the origin part; " Bad origin
// setting...: " with the origin part when it has not exactly two commas (the
// origin left as it was).
void get_transf(std::string_view text, std::array<std::array<float, 3>, 3>& matrix,
                std::array<float, 3>& origin, std::optional<std::string_view> codes = std::nullopt);

}  // namespace tlvr::string_utilities
