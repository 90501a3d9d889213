// Fraction texts of the string utilities.
#include "tlvr_string_utilities_fractions.h"

#include <cmath>  // fabs, lround

#include "tlvr_fixed_text.h"       // trimmed
#include "tlvr_fortran_io.h"      // fmt: I and F edit descriptors
#include "tlvr_math_general.h"    // zbelongn, negligibler
#include "tlvr_string_utilities.h"  // pack_string

namespace tlvr::string_utilities {
namespace {
// The text with every blank removed.
std::string packed(const std::string& s) { return std::string(text::trimmed(pack_string(s))); }
}  // namespace

std::string get_fraction_2dig(float value) {
  namespace mg = tlvr::math_general;
  namespace fio = tlvr::fortran_io;
  if (mg::zbelongn(value)) {
    const int n = static_cast<int>(std::lround(value));
    if (value > 0.0f) return "+" + packed(fio::fmt("(I3)", n));
    return packed(fio::fmt("(I4)", n));
  }
  const float magnitude = std::fabs(value);
  for (int p = 1; p <= 24; ++p)
    for (int q = 2; q <= 24; ++q)
      if (mg::negligibler(static_cast<float>(p) / static_cast<float>(q) - magnitude))
        return (value > 0.0f ? "+" : "-") + std::to_string(p) + "/" + std::to_string(q);
  if (value > 0.0f) return "+" + packed(fio::fmt("(F9.4)", value));
  return packed(fio::fmt("(F10.4)", value));
}

}  // namespace tlvr::string_utilities
