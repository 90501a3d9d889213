// Every bank of a multi-bank time-of-flight file, each into its own pattern
// record: a header (title, intensity factor after "fac_y"), then for each
// "BANK" line its (x, y, deviation) lines; RALF files hold counts per bin.
#include <algorithm>  // min, max
#include <cmath>      // fabs
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

namespace fio = fortran_io;
using detail::set_error;
using detail::shifted_left;

namespace {

constexpr std::size_t count_line_width = 120;
constexpr std::size_t data_line_width = 132;
constexpr float default_factor = 1000.0f;
constexpr std::string_view msg_data = " Error reading an ISIS profile DATA file";

// Bank lines are told by "BANK" after any leading blanks, in both passes.
bool is_bank_line(std::string_view line) { return shifted_left(line).starts_with("BANK"); }

// The points of one bank from the lines after its BANK line, up to the next
// BANK line (which is consumed) or the end of the file. A line 0 0 0 (each
// below 0.1), or a blank line in RALF files, ends the points; the lines up
// to the next bank are then passed over. False on a line that does not read.
bool read_bank(int unit, Powder_Pattern_Type& p, float factor, bool ralf) {
  std::string line;
  const int capacity = static_cast<int>(std::min(p.x.size(), std::min(p.y.size(), p.sigma.size())));
  int i = 0;  // points read
  int n = 0;  // steps between them
  double variances = 0.0;
  double differences = 0.0;
  bool ended = false;
  while (detail::read_line(unit, line, data_line_width) == 0) {
    const std::string_view l = shifted_left(line);
    if (l.starts_with("BANK")) break;
    if (ended || l.starts_with("!") || l.starts_with("#")) continue;
    if (ralf && l.empty()) {
      ended = true;
      continue;
    }
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (fio::read_list(l, x, y, s) != 0) {
      set_error(msg_data);
      return false;
    }
    if (i >= capacity) continue;  // more lines than the counting pass saw
    const int k = i + 1;
    at1(p.x, k) = x;
    at1(p.y, k) = y;
    at1(p.sigma, k) = s;
    if (std::fabs(x) < 0.1f && y < 0.1f && s < 0.1f) {
      ended = true;
      continue;
    }
    i = k;
    at1(p.y, k) = y * factor;
    const float v = (factor * s) * (factor * s);
    variances += v;
    at1(p.sigma, k) = v < 0.1f ? factor : v;
    if (k >= 2) {
      ++n;
      differences += at1(p.x, k) - at1(p.x, k - 1);
    }
  }
  if (ralf) {
    // Counts per bin: divided by the bin width; the last point has none.
    for (int m = 1; m <= n; ++m) {
      const float d = at1(p.x, m + 1) - at1(p.x, m);
      if (d == 0.0f) continue;
      at1(p.y, m) /= d;
      at1(p.sigma, m) /= d * d;
    }
    --n;
  }
  p.npoints = capacity > 0 ? std::min(n + 1, capacity) : 0;
  p.x_min = capacity > 0 ? at1(p.x, 1) : 0.0f;
  p.x_max = p.npoints > 0 ? at1(p.x, p.npoints) : p.x_min;
  if (ralf)
    p.step = p.npoints >= 2 ? (p.x_max - p.x_min) / static_cast<float>(p.npoints - 1) : 0.0f;
  else
    p.step = n >= 1 ? static_cast<float>(differences / n) : 0.0f;
  if (variances < 0.1)
    for (int k = 1; k <= p.npoints; ++k) at1(p.sigma, k) = std::fabs(at1(p.y, k));
  detail::set_y_range(p);
  return true;
}

}  // namespace

void Parse_Isis_Banks(int unit, std::span<Powder_Pattern_Type> patterns, int& count) {
  const detail::Runtime_Error_Kept runtime_error_kept;
  Init_Err_Patterns();
  const int capacity = std::min(count, static_cast<int>(patterns.size()));

  // Counting pass: the lines after each BANK line, up to the next.
  std::vector<int> lines_of_bank;
  std::string line;
  while (detail::read_line(unit, line, count_line_width) == 0) {
    if (is_bank_line(line)) {
      lines_of_bank.push_back(0);
      if (static_cast<int>(lines_of_bank.size()) > std::max(capacity, 0)) break;
    } else if (!lines_of_bank.empty()) {
      ++lines_of_bank.back();
    }
  }
  fio::rewind_unit(unit);
  for (Powder_Pattern_Type& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.spare = p.monitor = 0.0f;
  }
  const int banks = static_cast<int>(lines_of_bank.size());
  if (capacity < 1 || capacity < banks) {
    set_error(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  if (banks == 0) {
    set_error(std::string(msg_data) + ": no BANK line");
    return;
  }
  count = banks;
  for (int k = 0; k < banks; ++k) {
    New_Powder_Pattern(patterns[static_cast<std::size_t>(k)], std::max(lines_of_bank[static_cast<std::size_t>(k)], 1));
    if (Err_Patterns) return;
  }

  // Header pass: the title, the intensity factor, the bin type of the file.
  float factor = default_factor;
  bool first = true;
  for (;;) {
    if (detail::read_line(unit, line, count_line_width) != 0) {
      set_error(std::string(msg_data) + ": no BANK line");
      return;
    }
    if (first) patterns[0].title = text::cut_to(line, title_width);
    first = false;
    if (is_bank_line(line)) break;
    if (const std::size_t at = line.find("fac_y"); at != std::string::npos) {
      if (fio::read_list(std::string_view(line).substr(at + 5), factor) != 0) {
        set_error(std::string(msg_data) + ": unreadable fac_y: " + std::string(text::trimmed(line)));
        return;
      }
    }
  }
  const bool ralf = line.find("RALF") != std::string::npos;

  for (int k = 0; k < banks; ++k) {
    Powder_Pattern_Type& p = patterns[static_cast<std::size_t>(k)];
    p.title = patterns[0].title;
    if (!read_bank(unit, p, factor, ralf)) return;
  }
}

}  // namespace tlvr::powder_patterns
