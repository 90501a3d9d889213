// Vectors of fractional coordinates written as "(1/2,0,1/4)" texts.
#include "tlvr_string_utilities_frac_trans.h"

#include <cmath>  // fabs, lround

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"  // fmt
#include "tlvr_string_utilities.h"

namespace tlvr::string_utilities {

namespace {

// Absolute tolerance, applied alike to integers and fractions.
constexpr float fraction_tolerance = 1.0e-4f;

std::string component_text(float value, int max_denominator, bool plus_sign) {
  const float a = std::fabs(value);
  const std::string sign = value < 0.0f ? "-" : (plus_sign ? "+" : "");
  const long whole = std::lround(a);
  // Near-integers are settled first, and zero never carries a sign: -0.00005 gives "0" even with
  // plus_sign.
  if (std::fabs(a - static_cast<float>(whole)) <= fraction_tolerance)
    return whole == 0 ? std::string("0") : sign + std::to_string(whole);
  // The numerator limit follows the digits of the denominator limit: 5.5 becomes "11/2" with limit
  // 24, but "5.5000" with limit 9.
  const int max_numerator = max_denominator < 10 ? 9 : 99;
  // Rising denominators find the lowest terms first, 1/2 before 2/4. For 0.6667, d = 2 gives 1/2,
  // too far off, and d = 3 gives 2/3.
  for (int d = 2; d <= max_denominator; ++d) {
    const long n = std::lround(a * static_cast<float>(d));
    if (n < 1 || n > max_numerator) continue;
    if (std::fabs(a - static_cast<float>(n) / static_cast<float>(d)) <= fraction_tolerance)
      return sign + std::to_string(n) + "/" + std::to_string(d);
  }
  // The magnitude is formatted without its sign, which goes in front once the blanks are gone.
  return sign + std::string(text::trimmed(pack_string(fortran_io::fmt("(F12.4)", a))));
}

std::string vector_text(const std::array<float, 3>& v, int max_denominator, bool plus_sign, std::size_t width) {
  std::string s = "(" + component_text(v[0], max_denominator, plus_sign) + "," +
                  component_text(v[1], max_denominator, plus_sign) + "," +
                  component_text(v[2], max_denominator, plus_sign) + ")";
  // The cut ignores the structure of the text, so a small width can lose the closing parenthesis.
  if (s.size() > width) s.resize(width);
  return s;
}

}  // namespace

std::string frac_trans_1dig(const std::array<float, 3>& v, std::size_t width) { return vector_text(v, 9, false, width); }

std::string frac_trans_2dig(const std::array<float, 3>& v, std::size_t width) { return vector_text(v, 24, true, width); }

}  // namespace tlvr::string_utilities
