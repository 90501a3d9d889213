// Helpers the string-utility units share: raising the module's error, the
// digit test of the number readers, and powers of ten as they build them.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

namespace tlvr::string_utilities::detail {

// Sets string_error and its message.
void set_string_error(std::string_view message);

// A decimal digit, whatever the locale.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One word of getnum (digits, ".", "-", an exponent letter in either case
// with its sign): its value and the integer part of its mantissa, or the
// message of the fault found.
struct Number_Word {
  float value = 0.0f;
  int integer_part = 0;
  std::string_view error;
};
Number_Word read_number_word(std::string_view word);

// 10^|p| as n single-precision products of ten (infinite from 10^39 on),
// |p| held at 64; for negative p its reciprocal. The tables are built once,
// the reciprocals as the division would give them.
struct Powers_Of_Ten {
  std::array<float, 65> up{}, down{};
  constexpr Powers_Of_Ten() {
    float r = 1.0f;
    for (std::size_t i = 0; i < up.size(); ++i) {
      up[i] = r;
      down[i] = r == std::numeric_limits<float>::infinity() ? 0.0f : 1.0f / r;
      // A product beyond the largest float is infinite.
      const bool overflows = r == std::numeric_limits<float>::infinity() ||
                             static_cast<double>(r) * 10.0 > static_cast<double>(std::numeric_limits<float>::max());
      r = overflows ? std::numeric_limits<float>::infinity() : r * 10.0f;
    }
  }
};
inline constexpr Powers_Of_Ten powers_of_ten{};
inline float power_of_ten(int p) {
  const std::size_t i = static_cast<std::size_t>(p < 0 ? (p < -64 ? 64 : -p) : (p > 64 ? 64 : p));
  return p < 0 ? powers_of_ten.down[i] : powers_of_ten.up[i];
}

}  // namespace tlvr::string_utilities::detail
