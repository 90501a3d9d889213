// The engine's INSTRM text formats: free format, the instrument layouts, a
// counting time per point and the normalised banks.
#include <algorithm>
#include <array>
#include <cmath>

#include "pattern_loader.h"
#include "program_dialogs.h"
#include "small_routines.h"
#include "reader_support.h"
#include "tlvr_powder_patterns.h"
#include "raw_data_readers.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace pp = tlvr::powder_patterns;

namespace {

// Intensities, sigmas and cell counts at or below about this value are replaced in the readers
// that use it, since a zero would later stand as a divisor or a zero sigma.
constexpr float FLOOR = 1.0e-5f;
const char* const RANGE_LINE = " Error reading the \"2Theta_min step 2Theta_max\" line";

// Zero and negative values become 1, not the floor itself; 0.5 is returned unchanged.
float floored(float v) { return v <= FLOOR ? 1.0f : v; }

// THmin, step, THmax in free format from the next line(s).
bool range_header(const char* message) {
  // The three values may spread over several lines. The header fields are written after the three
  // have read, so a failure leaves the previous range in place.
  std::vector<double> v;
  int read = 0;
  const int status = read_free(v, 3, read);
  if (!report(status != 0 ? 1 : 0, message + not_finite_part(status))) return false;
  vp.THmin = v[0];
  vp.step = v[1];
  vp.THmax = v[2];
  return true;
}

// The grid of the header: count checked against the store and below 2.
bool grid_points(int& n) {
  // Needs THmin, step and THmax set beforehand, by range_header or by the caller. The size is
  // tested against the store before the lower limit, so callers can allocate n points as soon as
  // this returns true.
  n = grid_count(vp.THmin, vp.step, vp.THmax);
  if (!fits(n)) return false;
  return enough_points(n);
}

// Pairs of counters and intensities: Y and cells floored, sigma from the
// counts per cell; the mean of the cells is nb_det_moy.
void cells_and_counts(Scan& scan, const std::vector<double>& pairs, bool strict) {
  // The scan must already have its size, and pairs must hold two values per point, the counters
  // first. With 400 counts over 4 cells sigma is sqrt(400 / 4) = 10. Flooring comes before the
  // division, so a zero cell count acts as 1 and also enters the mean as 1.
  double cells_sum = 0.0;
  for (int i = 0; i < scan.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    float cells = pairs[2 * k], y = pairs[2 * k + 1];
    // Strict compares with vp.eps instead of FLOOR; both calls in this file pass false.
    if (strict) {
      if (y < vp.eps) y = 1.0f;
      if (cells < vp.eps) cells = 1.0f;
    } else {
      y = floored(y);
      cells = floored(cells);
    }
    scan.y[k] = y;
    scan.s[k] = std::sqrt(std::fabs(y) / cells);
    cells_sum += cells;
  }
  if (scan.size() > 0) vp.nb_det_moy = static_cast<float>(cells_sum / scan.size());
}

// Cuts one blank-separated field per turn and returns what is left: "10 0.05 120 Sample A" gives
// "Sample A". With three fields or fewer the result is empty. Tabs are not separators here, so the
// caller replaces them first.
std::string title_after_three_fields(const std::string& line) {
  std::string s = line;
  for (int k = 0; k < 3; ++k) {
    s = adjustl(s);
    const std::size_t blank = s.find(' ');
    s = blank == std::string::npos ? std::string() : s.substr(blank + 1);
  }
  return adjustl(s);
}

}  // namespace

// Finds the range line among leading text, then reads the n intensities of the grid in free format
// and derives sigmas from the counts. The title and the success flag are set after commit has
// accepted the scan.
void lecture_fichier_instrm0() {
  std::string line, title;
  bool found = false, with_title = false;
  float a = 0, b = 0, c = 0;
  // The range line: the first line whose first three values read. Lines of
  // text before it (a title the loader did not take for a comment) are
  // passed, at most 15; a line whose values begin as numbers but do not
  // read (pp::Range_Line_Damaged), or read as no finite numbers, is the
  // range line damaged, not a comment: the data after it would be taken
  // for it.
  for (int k = 0; k < 15 && !found; ++k) {
    if (next_line(line) != 0) break;
    replace_car(line, "\t", " ");
    if (adjustl(line).empty()) continue;
    const int fields = nombre_de_colonnes(line);
    // nombre_de_colonnes reports a failure through Lecture_ok rather than its result, so the flag
    // is tested right after the call.
    if (!vp.Lecture_ok) {
      vp.info_box = message_box(RANGE_LINE, "Vantor message: ERROR in file " + trimmed(vp.current_file_name));
      vp.Lecture_ok = false;
      return;
    }
    const int status = list_values(line, a, b, c);
    // Three outcomes: a line that reads is the range line, a line of plain text is passed, and a
    // damaged range or a non-finite value falls through to the error below.
    if (status != 0 && status != NOT_FINITE && !pp::Range_Line_Damaged(line)) continue;  // a line of text
    if (status != 0)
      return void(report(1, RANGE_LINE + std::string(" at line ") + std::to_string(lines_before()) + ": \"" +
                                pp::Point_Line_Shown(line) + "\"" + not_finite_part(status)));
    found = true;
    // A fourth field means that text follows the three numbers on the same line.
    if (fields > 3) {
      with_title = true;
      title = title_after_three_fields(line);
    }
  }
  if (!found) {
    report(99, RANGE_LINE);
    return;
  }
  vp.THmin = a, vp.step = b, vp.THmax = c;
  // The order of the limits is checked before they are used to count the grid.
  if (!range_in_order(vp.THmin, vp.THmax, " => Problem: ! THmin <= THmax !")) return;
  int n = 0;
  if (!grid_points(n)) return;
  Scan scan;
  scan.resize(n);
  if (!read_free_points(scan.y, n)) return;
  fill_grid(scan, vp.THmin, vp.step);
  for (int i = 0; i < n; ++i) scan.s[static_cast<std::size_t>(i)] = count_sigma(scan.y[static_cast<std::size_t>(i)]);
  if (!commit(vp.Npat, scan)) return;
  if (with_title) vp.legend_main.text = title;
  vp.Lecture_ok = true;
}

// Points come as cell count and intensity in pairs of 2 + 6 columns, ten pairs to a line. The
// number of points follows from the header range, so the header has to be read and checked first.
void lecture_fichier_instrm1() {
  if (!range_header(" Error reading the \"2Theta_min step 2theta_max\" line")) return;
  if (!range_in_order(vp.THmin, vp.THmax, " => Problem: THmin <= THmax !")) return;
  int n = 0;
  if (!grid_points(n)) return;
  std::vector<double> pairs;
  if (!read_fixed_groups(pairs, n, 10, "(F2.0,F6.0)", 2, 8)) return;
  Scan scan;
  scan.resize(n);
  fill_grid(scan, vp.THmin, vp.step);
  cells_and_counts(scan, pairs, false);
  if (!commit(vp.Npat, scan)) return;
  // Marks the pattern as having its sigmas from the reader; set for the pattern just committed.
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

void lecture_fichier_instrm3() {
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  if (!header_line(line, "Error reading line 2")) return;
  // The title starts at column 33. The length test comes first because substr throws when its
  // start lies beyond the end of the string.
  const std::string title = line.size() > 32 ? trimmed(line.substr(32, 256)) : std::string();
  if (!header_line(line, "Error reading line 3")) return;
  std::vector<double> v;
  int read = 0;
  const int status = read_free(v, 9, read);
  if (!report(status != 0 ? 1 : 0, "Error reading line 4" + not_finite_part(status))) return;
  vp.THmin = v[2];
  vp.step = v[8];
  if (vp.THmin > 180.0f)
    return void(own_message("! Erroneous format: THmin > 180.00 !", file_caption(),
                            " => ! Erroneous format: THmin > 180.00 !"));
  int npts = 0;
  if (!header_line(line, "Error reading line 5")) return;
  // A count of zero or less is treated like an unreadable one. This also guarantees a last point
  // for scan.x.back() below.
  if (!report(formatted_values(line, "(I4)", npts) != 0 || npts < 1 ? 1 : 0, "Error reading line 5")) return;
  if (!fits(npts)) return;
  std::vector<double> pairs;
  // The same pairs as in lecture_fichier_instrm1 but with intensities of eight columns, so a pair
  // takes ten.
  if (!read_fixed_groups(pairs, npts, 10, "(F2.0,F8.0)", 2, 10)) return;
  Scan scan;
  scan.resize(npts);
  fill_grid(scan, vp.THmin, vp.step);
  cells_and_counts(scan, pairs, false);
  // This layout gives a number of points instead of an end angle, so the upper limit can be tested
  // once the grid is filled, and before the commit.
  if (scan.x.back() > 180.0f)
    return void(own_message("! Erroneous format: THmax > 180.00 !", file_caption(),
                            " => ! Erroneous format: THmax > 180.00 !"));
  if (!commit(vp.Npat, scan)) return;
  vp.legend_main.text = title;
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

void lecture_fichier_instrm4() {
  if (!range_header("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  // grid_points is not used because this layout accepts a single point; a count below 1 is refused
  // with its own message.
  const int n = grid_count(vp.THmin, vp.step, vp.THmax);
  if (!fits(n)) return;
  if (n < 1)
    return void(own_message("! Problem with THmin, step & THmax !", file_caption(),
                            " => ! Problem with THmin, step & THmax !"));
  Scan scan;
  scan.resize(n);
  std::string line;
  // Blocks of a line of ten intensities and a line of their ten sigmas.
  for (int first = 0; first < n; first += 10) {
    // The last block may be short: 23 points make blocks of 10, 10 and 3, the last read with
    // "(3F8.0)" and "(3F8.1)".
    const int g = std::min(10, n - first);
    std::vector<double> y(static_cast<std::size_t>(g)), s(static_cast<std::size_t>(g));
    const std::string fy = "(" + std::to_string(g) + "F8.0)", fs = "(" + std::to_string(g) + "F8.1)";
    // A missing line is given status -1, so the end of the file and a bad value go through the
    // same error branch.
    int status = next_line(line) != 0 ? -1 : formatted_values(line, fy, y);
    // Tested after a successful reading, since a line with missing fields can still read, with
    // zeros in their place.
    if (status == 0 && !holds_fields(line, first + 1, g, 8, 8)) return;
    // The point number counts from 1 over the whole scan: in the second block, where first is 10,
    // a non-finite third value is reported as point 13.
    if (status != 0) return void(data_error(first + 1 + (status == NOT_FINITE ? first_not_finite(y) : 0), status));
    status = next_line(line) != 0 ? -1 : formatted_values(line, fs, s);
    if (status == 0 && !holds_fields(line, first + 1, g, 8, 8)) return;
    if (status != 0) return void(data_error(first + 1 + (status == NOT_FINITE ? first_not_finite(s) : 0), status));
    for (int k = 0; k < g; ++k) {
      const auto i = static_cast<std::size_t>(first + k);
      float yi = y[static_cast<std::size_t>(k)];
      // An intensity below the floor takes the previous point's; point 1
      // keeps its value.
      if (yi < FLOOR && i > 0) yi = scan.y[i - 1];
      scan.y[i] = yi;
      const float si = s[static_cast<std::size_t>(k)];
      scan.s[i] = si < FLOOR ? 1.0f : si;
    }
  }
  fill_grid(scan, vp.THmin, vp.step);
  if (!commit(vp.Npat, scan)) return;
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

void lecture_fichier_instrm5() {
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  const std::string title = trimmed(line);
  if (!header_line(line, "Error reading lines 2 & 3") || !header_line(line, "Error reading lines 2 & 3")) return;
  if (!header_line(line, "Error reading line 4")) return;
  int count = 0, k = 0;
  float u1 = 0, u2 = 0, a = 0, b = 0;
  const int status = formatted_values(line, "(I6,1X,2F10.3,I5,2F10.1)", count, u1, u2, k, a, b);
  if (!report(status != 0 ? 1 : 0, "Error reading line 4" + not_finite_part(status))) return;
  if (!range_header("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  if (!range_in_order(vp.THmin, vp.THmax, " => ! THmin <= THmax !")) return;
  int n = 0;
  if (!grid_points(n)) return;
  Scan scan;
  scan.resize(n);
  if (!read_free_points(scan.y, n)) return;
  // With k not zero the file holds its own sigmas, ten to a line in eight columns, and they must
  // be read right after the intensities.
  if (k != 0) {
    std::vector<double> s;
    if (!read_fixed_groups(s, n, 10, "(F8.2)", 1, 8)) return;
    scan.s = s;
  } else {
    // Without sigmas in the file they are sqrt(f * y) with f = (a / b) squared: a = 30 and b = 20
    // give f = 2.25, so an intensity of 400 gets a sigma of 30. If either value is 1 or less the
    // factor is 1, which also keeps b from being a zero divisor.
    const float f = a > 1.0f && b > 1.0f ? (a / b) * (a / b) : 1.0f;
    for (int i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(i);
      const float s = std::sqrt(std::fabs(f * scan.y[j]));
      scan.s[j] = s <= FLOOR ? 1.0f : s;
    }
  }
  fill_grid(scan, vp.THmin, vp.step);
  if (!commit(vp.Npat, scan)) return;
  vp.legend_main.text = title;
  // Set when the sigmas came from the file, not when they were computed above.
  if (k != 0) vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

// The number of points is not announced in this layout: lines of ten pairs are collected until an
// end mark. The header values stay in locals, so a failure before the commit leaves THmin, step
// and the legend as they were.
void lecture_fichier_instrm6() {
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  const std::string title = trimmed(line);
  float step = 0, thmin = 0, m1 = 0, m2 = 0;
  // A header value on its line, or the message naming it.
  const auto parameter = [&line](const char* message, std::string_view format, auto&... values) {
    if (!header_line(line, message)) return false;
    const int status = formatted_values(line, format, values...);
    return report(status != 0 ? 1 : 0, message + not_finite_part(status));
  };
  // The three header lines are read in file order, because || evaluates from left to right and
  // stops at the first failure.
  if (!parameter("Error reading the \"Step\" parameter", "(16X,F8.3)", step) ||
      !parameter("Error reading the \"2Theta_min\" parameter", "(F8.3)", thmin) ||
      !parameter("Error reading the \"Monitor\" parameter", "(2F8.3)", m1, m2))
    return;
  // The ratio scales the variance of the points. A second monitor below 1 gives a factor of 1
  // instead of a division by a value near zero.
  const float f = m2 >= 1.0f ? m1 / m2 : 1.0f;
  // Lines of ten pairs up to the line whose first intensity is -1000; the
  // last full line before it is not used.
  std::vector<double> pairs;
  // One line more than the store holds, because the last line is dropped: with MaxPoints 2000, 201
  // lines are allowed and 2010 - 10 = 2000 points remain.
  const int max_lines = vp.MaxPoints / 10 + 1;
  int lines = 0;
  bool ended = false;
  while (next_line(line) == 0) {
    std::vector<double> part(20);
    // The line is read as a whole first. If that fails, its pairs are read again one by one to
    // find the bad point: in the third line, with lines at 2, a bad fourth pair is reported as
    // point 24.
    if (formatted_values(line, "(10(F2.0,F6.0))", part) != 0) {
      for (int k = 0; k < 10; ++k) {
        std::vector<double> one(2);
        const std::size_t at = static_cast<std::size_t>(8 * k);
        // A short line has no text at the later pairs; the test keeps substr within the string.
        const int status = formatted_values(at < line.size() ? line.substr(at, 8) : "", "(F2.0,F6.0)", one);
        if (status > 0) return void(data_error(10 * lines + k + 1, status));
      }
      return void(data_error(10 * lines + 1));
    }
    // part[0] is the first cell count and part[1] the first intensity. This test stands before the
    // check for ten pairs, so the end line itself may be shorter.
    if (std::fabs(part[1] + 1000.0f) < 0.001f) {
      ended = true;
      break;
    }
    // A line of fewer than ten pairs would read its missing ones as 0.
    if (!holds_fields(line, 10 * lines + 1, 10, 8, 8)) return;
    if (lines >= max_lines) return increase_maxpoints(10 * lines);
    pairs.insert(pairs.end(), part.begin(), part.end());
    ++lines;
  }
  // A file without the end mark is refused as cut short. Two lines are the minimum, as one of them
  // is dropped.
  if (!ended || lines < 2) return void(erroneous_format());
  // Five lines read give 40 points.
  const int n = 10 * lines - 10;
  if (!fits(n)) return;
  Scan scan;
  scan.resize(n);
  fill_grid(scan, thmin, step);
  double cells_sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    float cells = pairs[2 * k], y = pairs[2 * k + 1];
    // Floored before the division: y = 450 with f = 2 and 9 cells gives a sigma of sqrt(900 / 9) =
    // 10. The same eps limit is used as in the strict branch of cells_and_counts, with the monitor
    // factor added.
    if (y < vp.eps) y = 1.0f;
    if (cells < vp.eps) cells = 1.0f;
    scan.y[k] = y;
    scan.s[k] = std::sqrt(std::fabs(y) * f / cells);
    cells_sum += cells;
  }
  if (!commit(vp.Npat, scan)) return;
  vp.nb_det_moy = static_cast<float>(cells_sum / n);
  vp.step = step;
  vp.THmin = thmin;
  vp.legend_main.text = title;
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

void lecture_fichier_instrm8() {
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  const std::string title = trimmed(line);
  if (!header_line(line, "Error reading line 2")) return;
  if (!range_header("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  int n = 0;
  if (!grid_points(n)) return;
  Scan scan;
  scan.resize(n);
  if (!read_free_points(scan.y, n)) return;
  std::vector<double> s;
  int read = 0;
  const int status = read_free(s, n, read);
  // read holds the number of values obtained before the failure, so the message names the next
  // point.
  if (status != 0) return void(data_error(read + 1, status));
  // A sigma of zero or below becomes 1.
  for (int i = 0; i < n; ++i) scan.s[static_cast<std::size_t>(i)] = floored(s[static_cast<std::size_t>(i)]);
  fill_grid(scan, vp.THmin, vp.step);
  if (!commit(vp.Npat, scan)) return;
  vp.legend_main.text = title;
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

// Reads pairs of counting time and intensity, five to a line in 6 + 10 columns. The user chooses
// whether to normalise by time; a command-line run skips the dialog and normalises.
void lecture_fichier_instrm11() {
  bool normalised = true;
  if (!vp.run_Vantor_by_command_line) {
    instrm11_data_type(normalised);
    // Cancel in the dialog ends the reading before a line of the file is taken.
    if (!vp.click_on_ok) {
      vp.Lecture_ok = false;
      return;
    }
  }
  std::string line;
  for (int k = 0; k < 4; ++k)
    if (!header_line(line, "Error reading lines 1-4")) return;
  if (!range_header("Error reading the \"2Theta_min step 2Theta_max\" line")) return;
  if (!range_in_order(vp.THmin, vp.THmax, " => Problem: ! THmin <= THmax !")) return;
  int n = 0;
  if (!grid_points(n)) return;
  std::vector<double> pairs;
  if (!read_fixed_groups(pairs, n, 5, "(F6.0,F10.0)", 2, 16)) return;
  Scan scan;
  scan.resize(n);
  fill_grid(scan, vp.THmin, vp.step);
  // Without normalisation the times are ignored and the sigmas come from the counts as they stand.
  if (!normalised) {
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      scan.y[k] = pairs[2 * k + 1];
      scan.s[k] = count_sigma(scan.y[k]);
    }
  } else {
    // Two passes are needed: the first checks the times and forms their mean, the second scales by
    // it. Times of 10 and 30 have a mean of 20, so intensities 100 and 300 both become 200.
    double t_sum = 0.0;
    for (int i = 0; i < n; ++i) {
      const float t = pairs[2 * static_cast<std::size_t>(i)];
      // A time is a divisor in the second pass, so one near zero ends the reading, with the
      // point's number in the message.
      if (t < 1.0e-6f) {
        vp.info_box = message_box(" ! Zero time at " + fio::fmt("(I5)", i + 1) + "point !", "");
        vp.Lecture_ok = false;
        return;
      }
      t_sum += t;
    }
    const float t_mean = static_cast<float>(t_sum / n);
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      scan.y[k] = t_mean * pairs[2 * k + 1] / pairs[2 * k];
      scan.s[k] = std::sqrt(std::fabs(scan.y[k]));
    }
  }
  if (!commit(vp.Npat, scan)) return;
  vp.raw_sigma(vp.Npat) = true;
  vp.Lecture_ok = true;
}

// Collects the banks in memory, then checks them, and commits them last to consecutive patterns
// starting at the current one. A damaged line, an empty bank or a non-finite value in a later bank
// is thus found before the first bank is committed.
void lecture_fichier_instrm14() {
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  std::vector<Scan> banks;
  bool ralf = false;
  const int first = vp.Npat;
  // Starts from the lines already read and must be raised for every line taken, before the comment
  // test, or the error messages would name the wrong line.
  int line_number = lines_before();
  while (next_line(line) == 0) {
    ++line_number;
    const std::string a = adjustl(line);
    if (!a.empty() && (a.front() == '!' || a.front() == '#')) continue;
    if (line.rfind("BANK", 0) == 0) {
      // With first = 1 and room for 4 patterns, the fifth BANK line gives 1 + 4 > 4: a warning is
      // shown and the four banks read so far are kept.
      if (first + static_cast<int>(banks.size()) > vp.MaxCourbes) {
        max_patterns_warning();
        break;
      }
      banks.emplace_back();
      // One such bank line is enough to set the treatment for the whole file.
      if (line.find("RALF") != std::string::npos) ralf = true;
      continue;
    }
    if (banks.empty()) continue;  // numeric lines before the first bank belong to none
    // Each line of a bank a point (x, y, sigma) by the rule of every column
    // file: blank and comment lines are passed, a line cut short (the last
    // one too) or damaged is refused at its line, never taken as the end of
    // the file, which would lose the points and banks after it.
    std::array<double, 3> v{};
    const pp::Point_Line_Reading r = pp::Read_Point_Line(line, v);
    if (r.kind == pp::Point_Line::passed) continue;
    if (r.kind != pp::Point_Line::point)
      return void(report(1, "Error reading the data of bank " + std::to_string(banks.size()) + " at line " +
                                std::to_string(line_number) + ": \"" + pp::Point_Line_Shown(line) + "\" (" +
                                pp::Point_Line_Problem(r, 3) + ")"));
    // Zero is accepted as a sigma; a negative value is refused at its line.
    if (v[2] < 0.0)
      return void(report(1, "Error reading the data of bank " + std::to_string(banks.size()) + " at line " +
                                std::to_string(line_number) + ": \"" + pp::Point_Line_Shown(line) +
                                "\" (its sigma is below zero)"));
    Scan& b = banks.back();
    if (b.size() >= vp.MaxPoints) return increase_maxpoints(b.size() + 1);
    b.x.push_back(v[0]);
    // Intensity and sigma are scaled alike, which keeps their ratio.
    b.y.push_back(pp::Scaled_Value(v[1], 1000.0));
    b.s.push_back(pp::Scaled_Value(v[2], 1000.0));
  }
  if (banks.empty())
    return void(own_message(" ! No BANK line in the file !", file_caption(), " => ! No BANK line in the file !"));
  // Divides each point by the distance to the next x: x = 100, 102, 105 with y = 10, 30, 8 gives 5
  // and 10. The last point has no right neighbour and is dropped. Two equal neighbouring x values
  // would make the divisor zero and are refused.
  if (ralf) {
    for (Scan& b : banks) {
      const int n = b.size();
      for (int i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float width = b.x[k + 1] - b.x[k];
        if (width == 0.0f) return void(erroneous_format());
        b.y[k] /= width;
        b.s[k] /= width;
      }
      if (n > 0) b.resize(n - 1);
    }
  }
  // A bank line without a point after it holds no pattern: read as one,
  // the file would show an empty bank as if it had read.
  for (std::size_t q = 0; q < banks.size(); ++q)
    if (banks[q].size() < 1) {
      const std::string text = " ! Bank " + std::to_string(q + 1) + " of the file holds no point !";
      return void(own_message(text, file_caption(), " =>" + text));
    }
  for (std::size_t q = 0; q < banks.size(); ++q)
    if (!finite_points(banks[q], " of bank " + std::to_string(q + 1))) return;
  for (std::size_t q = 0; q < banks.size(); ++q) {
    // With first = 3, two banks become patterns 3 and 4, named BANK_3 and BANK_4: the name carries
    // the pattern number, not the position in the file.
    const int p = first + static_cast<int>(q);
    if (!commit(p, banks[q])) return;
    vp.PX_format(p) = 14;
    vp.raw_sigma(p) = true;
    vp.sigma(p) = true;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
    vp.data_file(p).name = "BANK_" + std::to_string(p);
  }
  // The number of the last pattern committed; with first = 3 and two banks it is 4.
  vp.Npat = first - 1 + static_cast<int>(banks.size());
  vp.nb_pattern_to_plot = vp.Npat;
  vp.data_tof = true;
  vp.data_2theta = vp.data_energy = false;
  vp.Lecture_ok = true;
}

}  // namespace vantor
