// The free-format and instrument-format pattern writers: the compact range
// line with integer intensities, and the layout with counting conditions
// and optional deviations that the HB4 reader takes back.
#include <algorithm>  // max, min
#include <cmath>      // lround, sqrt, isfinite
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;

namespace {

// The pattern's arrays hold its npoints points.
bool holds_its_points(const Powder_Pattern_Type& pattern, const std::string& name) {
  const auto held = static_cast<std::size_t>(std::max(pattern.npoints, 0));
  if (pattern.y.size() >= held && pattern.sigma.size() >= held) return true;
  set_error(" Error writing the file: " + name + ", the pattern holds fewer points than npoints");
  return false;
}

// A count as the free format writes it: the nearest integer, halves away
// from zero, held within the range of the field's integers.
long long rounded_count(float y) {
  if (!std::isfinite(y)) return 0;
  return std::llround(std::clamp(static_cast<double>(y), -9.0e18, 9.0e18));
}

// Ten counts a line in I8, a count its field cannot hold apart (one of eight
// digits would run into the one before it, one of nine shows stars) written
// whole with a blank before it.
bool write_count_lines(int unit, std::span<const long long> counts) {
  for (std::size_t first = 0; first < counts.size(); first += 10) {
    const std::span<const long long> line = counts.subspan(first, std::min<std::size_t>(10, counts.size() - first));
    int unwritten = -1;
    if (fio::write_record(unit, fio::fmt_free_read("(10I8)", fio::Free_Read_Numbers::exact, unwritten, line)) != 0)
      return false;
  }
  return true;
}

// The values `per_line` to a line with the format of one line.
template <class T>
bool write_lines(int unit, std::string_view format, std::span<const T> values, std::size_t per_line) {
  for (std::size_t first = 0; first < values.size(); first += per_line) {
    const std::span<const T> line = values.subspan(first, std::min(per_line, values.size() - first));
    if (fio::write_formatted(unit, format, line) != 0) return false;
  }
  return true;
}

}  // namespace

void Save_Pattern_Free(std::string_view filename, const Powder_Pattern_Type& pattern) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  if (!holds_its_points(pattern, name)) return;
  // An intensity that is no number would be written as a count it is not:
  // nothing is written.
  for (int i = 1; i <= pattern.npoints; ++i) {
    if (!fio::within_single_precision(at1(pattern.y, i))) {
      detail::set_not_finite_error(name, i);
      return;
    }
  }
  const int unit = detail::open_for_writing(name);
  if (unit < 0) return;
  std::vector<long long> counts;
  for (int i = 1; i <= pattern.npoints; ++i) counts.push_back(rounded_count(at1(pattern.y, i)));
  bool written = fio::write_formatted(unit, "(3(1X,F14.6),2X,A)", pattern.x_min, pattern.step, pattern.x_max,
                                      text::trimmed(pattern.title)) == 0;
  written = written && write_count_lines(unit, counts);
  if (fio::close_unit(unit) != 0) written = false;
  if (!written) set_error(" Error writing the file: " + name);
}

void Save_Pattern_Instrument(std::string_view filename, const Powder_Pattern_Type& pattern,
                             std::optional<bool> variance) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const std::string name(text::trimmed(filename));
  if (!holds_its_points(pattern, name)) return;
  const int unit = detail::open_for_writing(name);
  if (unit < 0) return;
  const int flag = variance.has_value() ? 1 : 0;
  const std::size_t n = static_cast<std::size_t>(std::max(pattern.npoints, 0));
  bool written =
      fio::write_formatted(unit, "(A)", text::trimmed(pattern.title)) == 0 &&
      fio::write_formatted(unit, "(A,F10.5)",
                           std::string(text::trimmed(pattern.kind)) + " " +
                               std::string(text::trimmed(pattern.scattering_variable)) + ", Wavelength (angstroms): ",
                           at1(pattern.conversion, 1)) == 0 &&
      fio::write_formatted(unit, "(A)",
                           "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor") == 0;
  // Counts beyond what the layout can hold are written with a warning line;
  // the file is still written in full.
  const bool too_high = pattern.y_max > 1.0e9f;
  if (too_high)
    written = written && fio::write_formatted(unit, "(A,F16.1)",
                                              "!  Warning! Maximum number of counts above the allowed format ",
                                              pattern.y_max) == 0;
  written = written &&
            fio::write_formatted(unit, "(I6,1X,2F10.3,I5,2F18.1)", pattern.npoints, pattern.t_sample,
                                 pattern.t_setting, flag, pattern.norm_monitor, pattern.monitor) == 0 &&
            fio::write_formatted(unit, "(3F12.5)", pattern.x_min, pattern.step, pattern.x_max) == 0 &&
            write_lines<double>(unit, "(8F14.2)", std::span<const double>(pattern.y.data(), n), 8);
  if (flag == 1 && written) {
    std::vector<float> deviations(n);
    for (std::size_t i = 0; i < n; ++i) deviations[i] = std::sqrt(pattern.sigma[i]);
    written = write_lines<float>(unit, "(8F14.2)", deviations, 8);
  }
  if (fio::close_unit(unit) != 0) written = false;
  if (!written) {
    set_error(" Error writing the file: " + name);
    return;
  }
  if (too_high) set_error(" Too high counts ... format error in the file: " + name + " at writing!");
}

}  // namespace tlvr::powder_patterns
