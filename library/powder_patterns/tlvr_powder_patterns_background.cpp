// Backgrounds of a pattern: background points read from a file and joined
// by straight lines, a polynomial about an origin, and an estimate from the
// pattern itself by local averaging that never rises above the data.
#include <algorithm>  // min, max, clamp, swap
#include <cmath>      // fabs
#include <cstddef>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // locate_r
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
namespace su = string_utilities;
using detail::set_error;

namespace {

// Width of the lines of a background-points file as they are read.
constexpr std::size_t points_line_width = 132;
// Background points closer than this make a flat segment.
constexpr float flat_segment = 1.0e-4f;
// Origin of the polynomial of a points file in "POL" mode.
constexpr float polynomial_origin = 50.0f;
// A limit this close to the pattern's end is that end.
constexpr float limit_tolerance = 1.0e-4f;

// A background array of at least npoints values.
void give_background_room(Powder_Pattern_Type& p) {
  const auto n = static_cast<std::size_t>(std::max(p.npoints, 0));
  if (p.background.size() < n) {
    p.background.resize(n, 0.0f);
    p.alloc_background = true;
  }
}

// A data line of a points file: not blank, without "!" and "#".
bool is_data_line(std::string_view line) {
  return !text::trimmed(line).empty() && line.find_first_of("!#") == std::string_view::npos;
}

// Reads the (position, value) pairs of the data lines in file order. False
// with the error raised when a data line does not give two numbers.
bool read_points(int unit, std::vector<float>& positions, std::vector<float>& values) {
  std::string line;
  for (;;) {
    const int status = detail::read_line(unit, line, points_line_width);
    if (status < 0) return true;
    if (status == 0 && !is_data_line(line)) continue;
    float p = 0.0f, v = 0.0f;
    if (status > 0 || fio::read_list(line, p, v) != 0) {
      set_error(" Error reading background file!");
      return false;
    }
    positions.push_back(p);
    values.push_back(v);
  }
}

}  // namespace

void Background_By_Interpolation(Powder_Pattern_Type& pattern, std::span<const float> values,
                                 std::span<const float> positions, int n) {
  n = std::min({n, static_cast<int>(values.size()), static_cast<int>(positions.size())});
  const int npts = detail::points_held(pattern);
  if (n < 1 || npts < 1) return;
  give_background_room(pattern);
  // The points, with room for the end point at x_max.
  std::vector<float> p(positions.begin(), positions.begin() + n);
  std::vector<float> v(values.begin(), values.begin() + n);
  // The positions in single precision, as the background is computed.
  const std::vector<float> x(pattern.x.begin(), pattern.x.end());
  auto& bg = pattern.background;

  int start = 1;
  if (!(p.front() - pattern.x_min < 0.0f)) {
    if (pattern.constant_step)
      start = detail::truncated_count(
          static_cast<double>((p.front() - pattern.x_min) / pattern.step + 1.5f));
    else
      start = math_general::locate_r(x, npts, p.front());
    start = std::clamp(start, 1, npts);
    std::fill(bg.begin(), bg.begin() + start, v.front());
  }
  if (p.back() - pattern.x_max <= 0.0f) {
    p.push_back(pattern.x_max);
    v.push_back(v.back());
  }
  const int count = static_cast<int>(p.size());
  int m = 2;
  for (int i = start; i <= npts; ++i) {
    const float xi = at1(x, i);
    int j = m;
    while (j <= count && !(at1(p, j) > xi)) ++j;
    if (j > count) {
      at1(bg, i) = v.back();
      continue;
    }
    const float width = at1(p, j) - at1(p, j - 1);
    const float slope = std::fabs(width) > flat_segment ? (at1(v, j) - at1(v, j - 1)) / width : 0.0f;
    at1(bg, i) = at1(v, j - 1) + (xi - at1(p, j - 1)) * slope;
    m = std::max(j - 1, 2);  // the search never goes back before the second point
  }
}

void Background_By_Polynomial(Powder_Pattern_Type& pattern, float origin, std::span<const float> coefficients,
                              int n) {
  n = std::clamp(n, 0, static_cast<int>(coefficients.size()));
  const int npts = detail::points_held(pattern);
  pattern.background.assign(static_cast<std::size_t>(std::max(pattern.npoints, 0)), 0.0f);
  pattern.alloc_background = pattern.has_background = true;
  for (int i = 1; i <= npts; ++i) {
    const float u = at1(pattern.x, i) / origin - 1.0f;
    float power = 1.0f;  // u^(j - 1), 1 for any u at j = 1
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) {
      sum += at1(coefficients, j) * power;
      power *= u;
    }
    at1(pattern.background, i) = sum;
  }
}

void Load_Background_Points(std::string_view filename, std::string_view mode, Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  detail::Input_File file(name);
  if (!file.is_open()) return;
  std::vector<float> positions, values;
  if (!read_points(file.unit(), positions, values)) return;
  const int n = static_cast<int>(positions.size());

  const std::string kind = su::u_case(mode.substr(0, std::min<std::size_t>(mode.size(), 3)));
  if (kind == "POL") {
    Background_By_Polynomial(pattern, polynomial_origin, positions, n);
  } else if (kind == "INT") {
    if (n < 1) {
      set_error(" No background points in the file: " + name);
      return;
    }
    Background_By_Interpolation(pattern, values, positions, n);
  } else {
    file.close();
    set_error(" Not a valid mode");
    return;
  }
  if (file.close() != 0) set_error(" Problems closing data file");
}

void Background_Estimate(Powder_Pattern_Type& pattern, int iterations, int half_width, std::optional<float> low,
                         std::optional<float> high) {
  Init_Err_Patterns();
  const int npts = detail::points_held(pattern);
  if (npts < 1) {
    set_error("No Pattern points are defined");
    return;
  }
  if (half_width < 1) {
    set_error("The half-width of the averaging window must be at least 1");
    return;
  }
  const float x_low = low.value_or(pattern.x_min);
  const float x_high = high.value_or(pattern.x_max);
  const auto& x = pattern.x;
  const auto& y = pattern.y;

  int n = 0;
  for (int i = 1; i <= npts; ++i)
    if (x_low <= at1(x, i) && at1(x, i) <= x_high) ++n;
  if (n < 1) {
    set_error("No background points was determined into the range");
    return;
  }
  int lo = 1;
  if (std::fabs(x_low - pattern.x_min) > limit_tolerance)
    while (lo < npts && at1(x, lo) < x_low) ++lo;
  int hi = npts;
  if (std::fabs(x_high - pattern.x_max) > limit_tolerance)
    while (hi > 1 && at1(x, hi) > x_high) --hi;
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) {
    set_error("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  if (hi - lo + 1 != n) {
    set_error("Error in total numbers of points into the defined range");
    return;
  }

  // The range's values; beyond its ends the end values stand repeated, so a
  // position of the window outside the range reads the nearest end.
  std::vector<float> a(y.begin() + (lo - 1), y.begin() + hi);
  const auto observed = [&y, lo](int k) { return static_cast<float>(at1(y, lo + k - 1)); };
  float smallest = a.front(), sum = 0.0f;
  for (const float v : a) {
    smallest = std::min(smallest, v);
    sum += v;
  }
  const float mean = sum / static_cast<float>(n);
  const float cut = mean + 2.0f * (mean - smallest);
  for (float& v : a) v = std::min(v, cut);

  std::vector<float> b(a.size());
  const float neighbours = 2.0f * static_cast<float>(half_width);
  const auto at_window = [&a, n](long long k) { return at1(a, static_cast<int>(std::clamp<long long>(k, 1, n))); };
  for (int pass = 1; pass <= iterations; ++pass) {
    for (int k = 1; k <= n; ++k) {
      float s = 0.0f;
      for (long long o = -half_width; o <= half_width; ++o)
        if (o != 0) s += at_window(k + o);
      at1(b, k) = std::min(s / neighbours, observed(k));
    }
    a.swap(b);
  }

  give_background_room(pattern);
  std::fill(pattern.background.begin(), pattern.background.end(), 0.0f);
  std::copy(a.begin(), a.end(), pattern.background.begin() + (lo - 1));
}

}  // namespace tlvr::powder_patterns
