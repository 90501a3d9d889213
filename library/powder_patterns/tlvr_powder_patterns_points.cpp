// Judging points of a pattern one by one: isolated spikes replaced by the
// mean of their neighbours (with an analysis file on request), and the full
// width at half maximum of a peak from the points around it.
#include <algorithm>  // min, max, clamp
#include <array>
#include <cmath>  // sqrt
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

constexpr std::string_view analysis_file = "NoisyPoints.inf";

// The description of the test that heads the analysis file, after its first line.
constexpr std::array<std::string_view, 20> analysis_header{
    "",
    "",
    " => A Noisy point means the following:",
    "",
    "        NoMono .and. Iosci = .true. ",
    "",
    " where:",
    "",
    "     ci2 : counts at          left-left position",
    "     ci1 : counts at               left position",
    "     cc  : counts at            current position",
    "     cd1 : counts at              right position",
    "     cd2 : counts at              right position",
    "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
    "     dif1: cc -2.0*ci1+ci2",
    "     dif2: cc -2.0*cd1+cd2",
    "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
    "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
    "  cc(new): 0.5*(ci1+cd1)",
    "",
};

// Half of the default search window of the peak width, in x units.
constexpr float default_half_window = 0.5f;

// The five values ci2, ci1, cc, cd1, cd2 around a point.
using Five = std::array<float, 5>;

bool is_noisy(const Five& c) {
  for (const float v : c)
    if (!(v > 0.0f)) return false;
  bool rising = true, falling = true;
  for (std::size_t k = 1; k < c.size(); ++k) {
    rising = rising && c[k - 1] < c[k];
    falling = falling && c[k - 1] > c[k];
  }
  if (rising || falling) return false;
  const auto [ci2, ci1, cc, cd1, cd2] = c;
  const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
  const float dif1 = cc - 2.0f * ci1 + ci2;
  const float dif2 = cc - 2.0f * cd1 + cd2;
  return dif1 >= sc && dif2 >= sc;
}

// A count as the analysis file shows it: the nearest whole number.
long long counts(float v) { return detail::nearest_count(static_cast<double>(v)); }

// Writes the analysis; false when the file cannot be written.
bool write_analysis(const Powder_Pattern_Type& pattern, const std::vector<std::string>& noisy_lines) {
  int unit = -1;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, std::string(analysis_file), fio::Open_Mode::write,
                                 fio::File_Status::replace) != 0)
    return false;
  bool written =
      fio::write_record(unit, " => Analysis of Noisy points of Pattern " + std::string(text::trimmed(pattern.title))) == 0;
  for (const std::string_view line : analysis_header) written = written && fio::write_record(unit, line) == 0;
  for (const std::string& line : noisy_lines) written = written && fio::write_record(unit, line) == 0;
  written = written && fio::write_record(unit, "") == 0;
  const std::size_t n = noisy_lines.size();
  if (n == 0)
    written = written && fio::write_record(unit, " => No noisy points were found for this Pattern!") == 0;
  else if (n == 1)
    written = written && fio::write_record(unit, " => Only one noisy point was found for this Pattern!") == 0;
  else
    written = written && fio::write_formatted(unit, "(A,I3,A)", " => A ", static_cast<long long>(n),
                                              " noisy points were found for this Pattern!") == 0;
  if (fio::close_unit(unit) != 0) written = false;
  return written;
}

}  // namespace

void Correct_Noisy_Points(Powder_Pattern_Type& pattern, int& count, bool analysis) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  count = 0;
  const int npts = std::clamp(pattern.npoints, 0, static_cast<int>(pattern.y.size()));
  if (npts < 1) {
    set_error("No Pattern points are defined");
    return;
  }
  std::vector<float> work(pattern.y.begin(), pattern.y.begin() + npts);
  std::vector<std::string> noisy_lines;
  for (int i = 3; i <= npts - 2; ++i) {
    const Five c{at1(work, i - 2), at1(work, i - 1), at1(work, i), at1(work, i + 1), at1(work, i + 2)};
    if (!is_noisy(c)) continue;
    const float replaced = 0.5f * (c[1] + c[3]);
    if (analysis)
      noisy_lines.push_back(fio::fmt("(A,2I6,A,I6,A,I6,A,A,2I6)", "   Counts-left: ", counts(c[0]), counts(c[1]),
                                     " Counts: ", counts(c[2]), " (", counts(replaced), ")", " Counts-right: ",
                                     counts(c[3]), counts(c[4])));
    at1(work, i) = replaced;
    ++count;
  }
  std::copy(work.begin(), work.end(), pattern.y.begin());
  if (analysis && !write_analysis(pattern, noisy_lines))
    set_error(" Error writing the file: " + std::string(analysis_file));
}

float Peak_FWHM_Estimate(const Powder_Pattern_Type& pattern, float position, float peak_height, float background,
                         std::optional<float> half_window) {
  Init_Err_Patterns();
  const float h = background + 0.5f * (peak_height - background);
  const int npts = detail::points_held(pattern);
  // The points in single precision, as the width is estimated.
  const std::vector<float> x(pattern.x.begin(), pattern.x.end());
  const std::vector<float> y(pattern.y.begin(), pattern.y.end());
  const int j = math_general::locate_r(x, npts, position);
  if (j < 1 || j > npts) {
    set_error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  if (npts < 2) {
    set_error("The peak width needs at least two points");
    return -1.0f;
  }
  const float dx = at1(x, 2) - at1(x, 1);
  if (dx == 0.0f) {
    set_error("The first two x values are equal: the search window has no width");
    return -1.0f;
  }
  const long long n = detail::nearest_count(static_cast<double>(half_window.value_or(default_half_window) / dx));

  // The crossing of the half level on the line through points a and b; the
  // x of point `stop` when the two intensities are equal.
  const auto crossing = [&](int a, int b, int stop) {
    const float ya = at1(y, a), yb = at1(y, b);
    if (ya == yb) return at1(x, stop);
    return at1(x, a) + (at1(x, b) - at1(x, a)) * (h - ya) / (yb - ya);
  };

  int left = j;
  for (long long i = j; i >= std::max<long long>(1, j - n); --i)
    if (at1(y, static_cast<int>(i)) < h) {
      left = static_cast<int>(i);
      break;
    }
  // The pair is the point and its neighbour towards the peak, or the last
  // two points when the point is the last one.
  const int la = std::min(left, npts - 1);
  const float left_x = crossing(la, la + 1, left);

  int right = j;
  for (long long i = j; i <= std::min<long long>(npts, j + n); ++i)
    if (at1(y, static_cast<int>(i)) < h) {
      right = static_cast<int>(i);
      break;
    }
  const int rb = std::max(right, 2);
  const float right_x = crossing(rb - 1, rb, right);
  return right_x - left_x;
}

}  // namespace tlvr::powder_patterns
