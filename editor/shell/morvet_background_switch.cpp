// A change of the background kind of a pattern: the new kind starts from
// values that mean something for it, since every kind keeps its numbers in
// the same global slots of the pattern (14 on) and a polynomial's
// coefficients read as Fourier-cosine terms or as point heights are
// nonsense. The caller shows what was done.
#include <algorithm>  // max, min
#include <cmath>      // abs
#include <string>
#include <vector>

#include "morvet_patterns.h"
#include "tlvr_engine_profile.h"  // Background_Model_Value
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace fio = tlvr::fortran_io;

namespace {

// The families of background kinds by the (signed) code: those whose
// numbers mean the same thing are one family.
enum class Background_Family { polynomial, cosine, chebyshev, file, filtered, points };

Background_Family family_of(int nba) {
  if (nba == 0 || nba == -1 || nba == -3) return Background_Family::polynomial;
  if (nba == -4) return Background_Family::cosine;
  if (nba == -5) return Background_Family::chebyshev;
  if (nba == 1) return Background_Family::file;
  if (nba == -2) return Background_Family::filtered;
  return Background_Family::points;
}

// The coefficients each kind keeps, from slot 14 on.
int coefficient_count(int nba) {
  switch (nba) {
    case 0: return 6;
    case -1: return 24;  // 12 polynomial and 12 Debye-like
    case -3: return 12;
    case -4: return 18;
    case -5: return 24;
    case 1: return 4;
    default: return std::min(std::abs(nba), en::Max_Background_Points);
  }
}

float& number(int k, int pattern) {
  return en::Global_Parameters.Global_Value(en::Background_Slot_Offset + k, pattern);
}
float& code(int k, int pattern) { return en::Global_Parameters.Global_Code(en::Background_Slot_Offset + k, pattern); }

// The analytic background of the pattern at x as the engine calculates it;
// the editor's model holds Nba with its sign, the engine's routine reads its
// magnitude with the sign flag.
float analytic_background(int pattern, float x) {
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  const int held = s.Nba, held_sign = s.Nba_Sign;
  s.Nba = std::abs(held);
  s.Nba_Sign = held < 0 ? -1 : 1;
  const float value = en::Background_Model_Value(pattern, x);
  s.Nba = held;
  s.Nba_Sign = held_sign;
  return value;
}

// The level of the background the pattern has now: an analytic kind's value
// in the middle of the range, the mean height of points, 0 for a curve read
// from a file (the editor does not read it).
float level_of(int pattern, Background_Family family) {
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  switch (family) {
    case Background_Family::polynomial:
    case Background_Family::cosine:
    case Background_Family::chebyshev:
      return analytic_background(pattern, 0.5f * (s.Thmin + s.Thmax));
    case Background_Family::points: {
      const int n = coefficient_count(s.Nba);
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += number(k, pattern);
      return n > 0 ? static_cast<float>(sum / n) : 0.0f;
    }
    case Background_Family::file:
    case Background_Family::filtered:
      break;
  }
  return 0.0f;
}

std::string kind_text(int nba) {
  switch (family_of(nba)) {
    case Background_Family::polynomial:
      return nba == 0 ? "a 6-coefficient polynomial" : nba == -3 ? "a 12-coefficient polynomial"
                                                                 : "a polynomial with Debye-like terms";
    case Background_Family::cosine: return "a Fourier-cosine series";
    case Background_Family::chebyshev: return "a Chebyshev series";
    case Background_Family::file: return "the curve of the background file transformed by 4 coefficients";
    case Background_Family::filtered: return "a Fourier-filtered background";
    case Background_Family::points: break;
  }
  return std::to_string(std::abs(nba)) + (nba > 0 ? " points with linear interpolation" : " points with cubic splines");
}

}  // namespace

std::string Start_Background_Kind(int pattern, int nba) {
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  const int old_nba = s.Nba;
  if (nba == old_nba) return {};
  const Background_Family from = family_of(old_nba), to = family_of(nba);
  const std::string now = "The background of pattern " + std::to_string(pattern) + " is now " + kind_text(nba) +
                          " (Nba " + std::to_string(nba) + ")";
  if (from == to && to == Background_Family::points) return {};  // the points stay, the interpolation changes
  if (from == to && to == Background_Family::polynomial) {
    // The polynomial terms mean the same in every kind of the family; terms
    // the new kind has not are cleared, the Debye-like ones start at 0.
    const int kept = std::min(coefficient_count(nba), 12);
    for (int k = kept + 1; k <= std::max(coefficient_count(old_nba), coefficient_count(nba)); ++k)
      number(k, pattern) = code(k, pattern) = 0.0f;
    return now + ": it keeps the coefficients of the previous polynomial" +
           (nba == -1 ? ", and its Debye-like terms start at 0." : ".");
  }
  if (to == Background_Family::filtered) return {};  // found from the data by the engine
  const float level = level_of(pattern, from);
  const float level_code = code(1, pattern);
  const int clear = std::max(coefficient_count(old_nba), coefficient_count(nba));
  if (to == Background_Family::points) {
    const int n = coefficient_count(nba);
    const float first = s.Thmin, last = s.Thmax;
    const bool analytic = from == Background_Family::polynomial || from == Background_Family::cosine ||
                          from == Background_Family::chebyshev;
    // The heights from the old coefficients, all of them before the first
    // is overwritten.
    std::vector<float> x(static_cast<std::size_t>(n)), height(static_cast<std::size_t>(n), 0.0f);
    for (int k = 1; k <= n; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      x[i] = n > 1 ? first + (last - first) * static_cast<float>(k - 1) / static_cast<float>(n - 1) : first;
      if (analytic) height[i] = analytic_background(pattern, x[i]);
    }
    for (int k = 1; k <= clear; ++k) number(k, pattern) = code(k, pattern) = 0.0f;
    for (int k = 1; k <= n; ++k) {
      en::Background_Points.Background_Position(k, pattern) = x[static_cast<std::size_t>(k - 1)];
      number(k, pattern) = height[static_cast<std::size_t>(k - 1)];
    }
    return now + ", placed evenly from" + fio::fmt("(f9.3)", first) + " to" + fio::fmt("(f9.3)", last) +
           (analytic ? " at the heights of the previous background" : " at height 0") +
           "; their heights are not refined until you tick them (Refinement, Background).";
  }
  for (int k = 1; k <= clear; ++k) number(k, pattern) = code(k, pattern) = 0.0f;
  if (to == Background_Family::file) {
    number(1, pattern) = 1.0f;
    return now + ": the curve is taken as it is (scale 1, no offset or shift).";
  }
  if (from == Background_Family::file || from == Background_Family::filtered)
    return now + ": its coefficients start at 0 (the level of a background read from a file is not known here).";
  number(1, pattern) = level;
  code(1, pattern) = level_code;
  return now + ": its first coefficient is the level of the previous background (" +
         std::string(tlvr::text::stripped(fio::fmt("(g12.5)", level))) + ") and the others start at 0.";
}

}  // namespace tlvr::editor
