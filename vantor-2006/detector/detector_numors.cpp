// Instrument choices, numor panel texts, largest counts, the year list, the
// UB text and the listing of a data directory.
#include "detector_numors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace vantor2006::detector {

namespace nd = tlvr::numor_data;
namespace fio = tlvr::fortran_io;

Detector_Setting Instrument_Detector(std::string_view name) {
  const std::string_view n = tlvr::text::trimmed(name);
  // Names are compared whole, so "ks8new" does not fall into this case. The values stand in the
  // order of Detector_Setting: distance, two spacings, two pixel counts, type. A name that matches
  // none of the tests gets the same setting as this one.
  if (n == "ks8" || n == "KS8" || n == "kr4" || n == "KR4") return {488.0f, 2.0f, 2.0f, 32, 32, 2};
  if (n == "ks8new" || n == "KS8NEW" || n == "KS8new") return {488.0f, 1.0f, 1.0f, 128, 128, 2};
  if (n == "kp1" || n == "KP1") return {760.0f, 2.5f, 1.56f, 640, 256, 3};
  return {488.0f, 2.0f, 2.0f, 32, 32, 2};
}

std::string Reflection_Text(const nd::Crystal_Scan_Type& scan) {
  if (tlvr::text::trimmed(scan.scan_type) == "q-scan") {
    return fio::fmt("(2(a,3f5.1),a)", " => Q-scan: (", scan.hkl_min[0], scan.hkl_min[1], scan.hkl_min[2],
                    ") --> (", scan.hkl_max[0], scan.hkl_max[1], scan.hkl_max[2], ")");
  }
  // Rounds to the nearest integer, so 1.98 gives 2 and -1.6 gives -2. The clamp comes before the
  // cast because converting a float beyond the int range is undefined.
  const auto nint = [](float v) { return static_cast<int>(std::clamp(std::round(v), -1.0e9f, 1.0e9f)); };
  return fio::fmt("(a,3i4,a)", " ===> hkl: (", nint(scan.hkl_min[0]), nint(scan.hkl_min[1]), nint(scan.hkl_min[2]),
                  ")");
}

std::string Frame_Angles_Text(const nd::Crystal_Scan_Type& scan, int frame) {
  float phi = scan.angles[0], chi = scan.angles[1], omega = scan.angles[2], gamma = scan.angles[3];
  const std::string_view kind = tlvr::text::trimmed(scan.scan_type);
  // Takes the frame's own angle where the table holds that row and frame, otherwise the numor's
  // fixed angle. A frame out of range therefore still yields a complete line of four angles.
  const auto value = [&](int row, float fallback) {
    return scan.frame_values.holds(row, frame) ? scan.frame_values(row, frame) : fallback;
  };
  // Row 4 holds whichever angle was scanned, so its meaning depends on the scan type. A q-scan
  // moves all four, in rows 4 to 7 as gamma, omega, chi, phi. Other types keep the fixed angles.
  if (kind == "omega") {
    omega = value(4, omega);
  } else if (kind == "phi") {
    phi = value(4, phi);
  } else if (kind == "q-scan") {
    gamma = value(4, gamma);
    omega = value(5, omega);
    chi = value(6, chi);
    phi = value(7, phi);
  }
  std::string text = fio::fmt("(4f12.4)", gamma, omega, chi, phi);
  return std::string(tlvr::text::trimmed(text));
}

int Frame_Of_Largest_Count(const nd::Crystal_Scan_Type& scan) {
  // Starting at minus infinity lets a numor of zero counts still be compared normally. The strict
  // comparison below keeps the first frame on ties.
  float best = -std::numeric_limits<float>::infinity();
  int frame = 1;
  for (int f = 1; f <= scan.counts.columns; ++f)
    for (int p = 1; p <= scan.counts.rows; ++p)
      if (scan.counts(p, f) > best) {
        best = scan.counts(p, f);
        frame = f;
      }
  return frame;
}

int Cut_Of_Largest_Cell(const Reciprocal_Grid& grid, View_Axis view) {
  float best = -std::numeric_limits<float>::infinity();
  // The whole position is kept, not just the wanted index, since the view picks its component only
  // at the end. The start at 1, 1, 1 is the answer for an empty grid.
  std::array<int, 3> at{1, 1, 1};
  for (int l = 1; l <= grid.n_l; ++l)
    for (int k = 1; k <= grid.n_k; ++k)
      for (int h = 1; h <= grid.n_h; ++h)
        if (grid.at(h, k, l) > best) {
          best = grid.at(h, k, l);
          at = {h, k, l};
        }
  return view == View_Axis::l ? at[2] : (view == View_Axis::k ? at[1] : at[0]);
}

std::vector<std::string> Year_List(int year) {
  std::vector<std::string> list{"----"};
  // Entry 1 of the menu is "----", so entry 2 is 1973; Search_Numor relies on this order. A year
  // before 1973 leaves only "----".
  for (int y = 1973; y <= year; ++y) list.push_back(std::to_string(y));
  return list;
}

std::string UB_Text(const std::array<std::array<float, 3>, 3>& ub) {
  // There is no line end after the third row. Read_UB_Text splits at the first and last line end
  // and needs exactly this form to find the three rows again.
  return fio::fmt("(3F10.6)", ub[0][0], ub[0][1], ub[0][2]) + "\n" + fio::fmt("(3F10.6)", ub[1][0], ub[1][1], ub[1][2]) +
         "\n" + fio::fmt("(3F10.6)", ub[2][0], ub[2][1], ub[2][2]);
}

bool Read_UB_Text(std::string_view text, std::array<std::array<float, 3>, 3>& ub) {
  const std::size_t first = text.find('\n'), last = text.rfind('\n');
  std::array<std::string_view, 3> rows{};
  if (first == std::string_view::npos) {
    rows = {text, {}, {}};
  } else if (first == last) {
    // With a single line end the middle row stays empty, so its read fails and the result is
    // false, while the first and third rows can still be taken.
    rows = {text.substr(0, first), {}, text.substr(first + 1)};
  } else {
    rows = {text.substr(0, first), text.substr(first + 1, last - first - 1), text.substr(last + 1)};
  }
  bool ok = true;
  fio::Runtime_Error_Kept kept;
  for (int r = 0; r < 3; ++r) {
    std::array<float, 3> row{};
    // A row with less than three values fails, as does a bad value.
    if (fio::read_list(rows[r], row[0], row[1], row[2]) == 0) {
      // A row is copied only once all three values are read. The other rows are still tried after
      // a failure, so on a false result `ub` can hold a mix of new and former rows.
      ub[r] = row;
    } else {
      ok = false;
    }
  }
  return ok;
}

std::optional<Numor_Listing> List_Numor_Directory(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  // A directory that cannot be opened gives no listing at all, unlike an empty one, which gives a
  // listing without files.
  if (ec) return std::nullopt;
  Numor_Listing out;
  for (const fs::directory_entry& e : it) {
    if (!e.is_regular_file(ec)) continue;
    out.files.push_back(e.path().filename().string());
  }
  // Sorting comes before the numbers are taken, so files[i] and numbers[i] belong together. The
  // order is by characters: "1000" comes before "999".
  std::sort(out.files.begin(), out.files.end());
  for (const std::string& name : out.files) {
    int value = -1;
    const std::string_view t = tlvr::text::trimmed(name);
    const char* end = t.data() + t.size();
    const auto [p, err] = std::from_chars(t.data(), end, value);
    // The whole name must be the number: "1502" gives 1502, while "1502.txt" stops at the dot and
    // gives -1, as does a number too large for an int.
    if (err != std::errc{} || p != end) value = -1;
    out.numbers.push_back(value);
    if (value >= 1) {
      out.any_numor = true;
      out.smallest = std::min(out.smallest, value);
    }
    // Unlike `smallest`, this takes in every value, so a directory with only other names shows -1
    // as its largest.
    out.largest = std::max(out.largest, value);
  }
  // The range proposed is that of the numors present: files of other names
  // have no number to propose.
  if (out.any_numor) {
    out.proposed_first = out.smallest;
    out.proposed_last = out.largest;
  }
  return out;
}

std::vector<std::string> Missing_Numors_Text(const std::vector<int>& numbers, int first, int last,
                                             const std::string& directory) {
  std::vector<int> present;
  // Dropping values below 1 removes the -1 marks of names that are not numbers.
  for (const int n : numbers)
    if (n >= 1 && n >= first && n <= last) present.push_back(n);
  std::sort(present.begin(), present.end());
  present.erase(std::unique(present.begin(), present.end()), present.end());
  // The runs of numbers between those present, from first to last.
  std::vector<std::array<long long, 2>> runs;
  // Counted in long long, since one past the largest int would overflow. For the range 1500 to
  // 1519 with 1500, 1501 and 1510 present, the runs are 1502 to 1509 and 1511 to 1519.
  long long next = std::max(first, 1);
  for (const int n : present) {
    if (n > next) runs.push_back({next, static_cast<long long>(n) - 1});
    next = static_cast<long long>(n) + 1;
  }
  if (next <= last) runs.push_back({next, last});
  std::vector<std::string> lines;
  long long more = 0;
  for (const auto& [a, b] : runs) {
    // The last line is kept free for the count only when there are too many runs. Twenty runs give
    // twenty lines; 25 runs give 19 lines and one more with the total of numors in the other six.
    if (lines.size() + 1 >= max_missing_lines && runs.size() > max_missing_lines) {
      more += b - a + 1;
      continue;
    }
    lines.push_back(a == b ? " Numor " + std::to_string(a) + " is not in the data directory " + directory
                           : " Numors " + std::to_string(a) + " to " + std::to_string(b) +
                                 " are not in the data directory " + directory);
  }
  if (more > 0)
    lines.push_back(" " + std::to_string(more) + (more == 1 ? " more numor of the range is" : " more numors of the range are") +
                    " not in it");
  return lines;
}

}  // namespace vantor2006::detector
