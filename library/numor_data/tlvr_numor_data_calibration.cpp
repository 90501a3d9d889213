// Detector calibration files of the powder instruments KX7, KV5, KT2 and
// KU9: column positions, cell efficiencies and the cells in use.
#include <algorithm>   // fill, reverse_copy
#include <array>
#include <filesystem>  // file_size
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // sort_r
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace fio = tlvr::fortran_io;

namespace {

// Lines of the KX7, KV5 and KT2 files are held with this many characters.
constexpr std::size_t calibration_line_width = 512;
// KT2 lines are used with this many characters, after left adjustment.
constexpr std::size_t kt2_line_width = 80;
// KU9 line 1 is read with this many characters.
constexpr std::size_t ku9_first_line_width = 160;

constexpr int kx7_columns = 25;
constexpr int kv5_columns = 128;
constexpr int kv5_cells = 128;
constexpr int kv5_zone_lines = kv5_columns / 2;
constexpr int kt2_cells = 64;

// The numbers of one line: its words up to the first that is not a number.
// A line of 512 characters holds at most 256 words, so the count is exact.
struct Line_Numbers {
  std::array<float, calibration_line_width / 2> values{};
  std::array<int, calibration_line_width / 2> ints{};
  int count = 0;

  explicit Line_Numbers(std::string_view line) { string_utilities::getnum(line, values, ints, count); }
  float value(int i) const { return values[zero_based(i)]; }
  int integer(int i) const { return ints[zero_based(i)]; }
};

void fail(std::string_view message) {
  raise_error(err_numor, err_numor_message, message);
}

// The same, for the block readers: false.
bool refused(std::string_view message) {
  fail(message);
  return false;
}

// The first steps of every reader: the record emptied, the error state and
// Calibration_Read cleared.
void start_reading(Calibration_Detector_Type& calibration) {
  calibration = Calibration_Detector_Type{};
  Init_Err_Numor();
  Calibration_Read = false;
}

// The record's name, shape and starting values.
void shape(Calibration_Detector_Type& calibration, std::string_view name, int columns, int cells, bool active) {
  calibration.Name_Instrm = std::string(name);
  calibration.NDet = columns;
  calibration.NPVer = cells;
  calibration.PosX.assign(static_cast<std::size_t>(columns), 0.0f);
  calibration.Effic.allocate(cells, columns, 1.0f);
  calibration.Active.allocate(cells, columns, active);
}

// After a failure KV5 and KT2 keep name and counts but no arrays.
void release_arrays(Calibration_Detector_Type& calibration) {
  calibration.PosX.clear();
  calibration.PosX.shrink_to_fit();
  calibration.Effic.release();
  calibration.Active.release();
}

// KX7, KV5 and KT2 switch off only the cells of negative efficiency.
void switch_off_negative(Calibration_Detector_Type& calibration) {
  for (std::size_t k = 0; k < calibration.Effic.data.size(); ++k)
    if (calibration.Effic.data[k] < 0.0f) calibration.Active.data[k] = false;
}

// The whole file as lines of 512 characters; empty when it is missing or
// has no line.
std::vector<std::string> file_lines(std::string_view file_name) {
  int n = 0;
  string_utilities::number_lines(file_name, n);
  if (n < 1) return {};
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  string_utilities::reading_lines(file_name, n, lines, calibration_line_width);
  return lines;
}

// Number (from 1) of the first line holding the keyword, 0 when none does.
int keyword_line(const std::vector<std::string>& lines, std::string_view keyword) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(keyword) != std::string::npos) return one_based(i);
  return 0;
}

const std::string& line_at(const std::vector<std::string>& lines, int number) {
  return lines[zero_based(number)];
}

std::string line_number_text(int number) { return " (line " + std::to_string(number) + ")"; }

// ---- KV5 blocks ------------------------------------------------------------------

constexpr std::string_view kv5_angles_message = " Problems reading Angles positions for Detectors in KV5 Instrument";
constexpr std::string_view kv5_zones_message = " Problems reading Zones values for Detectors in KV5 Instrument";
constexpr std::string_view kv5_active_message = " Problems reading active zones for Detectors in KV5 Instrument";
constexpr std::string_view kv5_effic_message = " Problems reading Efficiencies values for Detectors in KV5 Instrument";

bool read_kv5_angles(const std::vector<std::string>& lines, Calibration_Detector_Type& calibration) {
  const int key = keyword_line(lines, "angles");
  if (key == 0) return refused(kv5_angles_message);
  int stored = 0;
  for (int L = key + 1; L <= static_cast<int>(lines.size()) && stored < kv5_columns; ++L) {
    const Line_Numbers numbers(line_at(lines, L));
    if (numbers.count == 0) return refused(kv5_angles_message);
    if (numbers.count > 6 || stored + numbers.count > kv5_columns)
      return refused(std::string(kv5_angles_message) + ": more than six values on a line or 128 in all" +
                     line_number_text(L));
    for (int i = 1; i <= numbers.count; ++i) at1(calibration.PosX, ++stored) = numbers.value(i);
  }
  return true;
}

bool read_kv5_zones(const std::vector<std::string>& lines, Calibration_Detector_Type& calibration) {
  const int key = keyword_line(lines, "zones");
  if (key == 0) return refused(kv5_zones_message);
  for (int k = 1; k <= kv5_zone_lines && key + k <= static_cast<int>(lines.size()); ++k) {
    const Line_Numbers numbers(line_at(lines, key + k));
    if (numbers.count != 4) return refused(kv5_active_message);
    const int i1 = numbers.integer(1), i2 = numbers.integer(2), i3 = numbers.integer(3), i4 = numbers.integer(4);
    if (i1 < 1 || i2 > kv5_cells || i3 < kv5_cells + 1 || i4 > 2 * kv5_cells)
      return refused(kv5_active_message);
    // Cells are numbered up the odd column and on down the even one.
    for (int n = i1; n <= i2; ++n) calibration.Active(n, 2 * k - 1) = true;
    for (int n = 2 * kv5_cells + 1 - i4; n <= 2 * kv5_cells + 1 - i3; ++n) calibration.Active(n, 2 * k) = true;
  }
  return true;
}

bool read_kv5_efficiencies(const std::vector<std::string>& lines, Calibration_Detector_Type& calibration) {
  const int key = keyword_line(lines, "efficiencies");
  if (key == 0) return refused(kv5_effic_message);
  std::array<float, kv5_cells> buffer{};
  int gathered = 0;
  int column = 1;
  for (int L = key + 1; L <= static_cast<int>(lines.size()) && column <= kv5_columns; ++L) {
    const Line_Numbers numbers(line_at(lines, L));
    if (numbers.count != 2 && numbers.count != 6) return refused(kv5_effic_message);
    if (gathered + numbers.count > kv5_cells)
      return refused(std::string(kv5_effic_message) + ": more than 128 values for column " +
                     std::to_string(column) + line_number_text(L));
    for (int i = 1; i <= numbers.count; ++i) buffer[static_cast<std::size_t>(gathered++)] = numbers.value(i);
    if (numbers.count != 2) continue;
    // The two-number line closes the column; even columns are numbered
    // downwards, as in the zones.
    float* effic = &calibration.Effic(1, column);
    if (column % 2 == 1)
      std::copy(buffer.begin(), buffer.end(), effic);
    else
      std::reverse_copy(buffer.begin(), buffer.end(), effic);
    buffer.fill(0.0f);
    gathered = 0;
    ++column;
  }
  return true;
}

// ---- KT2 blocks ------------------------------------------------------------------

constexpr std::string_view kt2_angles_message = " Problems reading Angles positions for Detectors in KT2 Instrument";
constexpr std::string_view kt2_effic_message = " Problems reading Efficiencies values for Detectors in KT2 Instrument";

// Inside the blocks blank lines and comments are no data.
bool is_kt2_data(const std::string& line) { return !line.empty() && line[0] != '#'; }

bool read_kt2_angles(const std::vector<std::string>& lines, Calibration_Detector_Type& calibration) {
  const int key = keyword_line(lines, "angles");
  if (key == 0) return refused(kt2_angles_message);
  int stored = 0;
  for (int L = key + 1; L <= static_cast<int>(lines.size()) && stored < kt2_banks; ++L) {
    if (!is_kt2_data(line_at(lines, L))) continue;
    const Line_Numbers numbers(line_at(lines, L));
    if (numbers.count != 2) return refused(kt2_angles_message);
    at1(calibration.PosX, ++stored) = numbers.value(2);
  }
  return true;
}

bool read_kt2_efficiencies(const std::vector<std::string>& lines, Calibration_Detector_Type& calibration) {
  const int key = keyword_line(lines, "effic");
  if (key == 0) return refused(kt2_effic_message);
  for (int L = key + 1; L <= static_cast<int>(lines.size()); ++L) {
    if (!is_kt2_data(line_at(lines, L))) continue;
    const Line_Numbers numbers(line_at(lines, L));
    if (numbers.count != 3) return refused(kt2_effic_message);
    const int bank = numbers.integer(1), cell = numbers.integer(2);
    if (!calibration.Effic.holds(cell, bank))
      return refused(std::string(kt2_effic_message) + ": column outside 1..9 or cell outside 1..64" +
                     line_number_text(L));
    calibration.Effic(cell, bank) = numbers.value(3);
  }
  return true;
}

// ---- KU9 -------------------------------------------------------------------------

// The cell count of line 1: the integer between the first "(" and the first
// ")" (from the start of the line without "("); false when there is none.
bool ku9_cell_count(std::string line, int& count) {
  if (line.size() > ku9_first_line_width) line.resize(ku9_first_line_width);
  const std::size_t open = line.find('(');
  const std::size_t close = line.find(')');
  const std::size_t first = open == std::string::npos ? 0 : open + 1;
  if (close == std::string::npos || close <= first) return false;
  count = 0;
  return fio::read_list(std::string_view(line).substr(first, close - first), count) == 0;
}

}  // namespace

void Load_Detector_Calibration(std::string_view file_name, std::string_view instrument,
                               Calibration_Detector_Type& calibration) {
  calibration = Calibration_Detector_Type{};
  Init_Err_Numor();
  const std::string name(text::trimmed(instrument));
  const std::string code = string_utilities::u_case(name);
  if (code == "KX7") return Read_Calibration_KX7(file_name, calibration);
  if (code == "KV5") return Read_Calibration_KV5(file_name, calibration);
  if (code == "KT2") return Read_Calibration_KT2(file_name, calibration);
  if (code == "KU9") return Read_Calibration_KU9(file_name, calibration);
  fail(" Problems reading Calibration File for " + name + " Instrument");
}

void Read_Calibration_KX7(std::string_view file_name, Calibration_Detector_Type& calibration) {
  start_reading(calibration);
  const std::vector<std::string> lines = file_lines(file_name);
  if (lines.empty()) return fail(" Problems reading Calibration File for KX7 Instrument");
  shape(calibration, "KX7", kx7_columns, 1, true);

  const Line_Numbers positions(lines.size() >= 2 ? line_at(lines, 2) : std::string());
  if (positions.count != kx7_columns)
    return fail(" Problems reading Positions of Detectors for KX7 Instrument");
  for (int k = 1; k <= kx7_columns; ++k) at1(calibration.PosX, k) = positions.value(k);

  const Line_Numbers efficiencies(lines.size() >= 3 ? line_at(lines, 3) : std::string());
  if (efficiencies.count != kx7_columns)
    return fail(" Problems reading Efficiency values for Detectors of KX7 Instrument");
  for (int k = 1; k <= kx7_columns; ++k) calibration.Effic(1, k) = efficiencies.value(k);

  switch_off_negative(calibration);
  Calibration_Read = true;
}

void Read_Calibration_KV5(std::string_view file_name, Calibration_Detector_Type& calibration) {
  start_reading(calibration);
  const std::vector<std::string> lines = file_lines(file_name);
  if (lines.empty()) return fail(" Problems reading Calibration File for KV5 Instrument");
  // Every cell starts switched off: the zones switch them on.
  shape(calibration, "KV5", kv5_columns, kv5_cells, false);
  if (!read_kv5_angles(lines, calibration) || !read_kv5_zones(lines, calibration) ||
      !read_kv5_efficiencies(lines, calibration))
    return release_arrays(calibration);
  switch_off_negative(calibration);
  Calibration_Read = true;
}

void Read_Calibration_KT2(std::string_view file_name, Calibration_Detector_Type& calibration) {
  start_reading(calibration);
  std::vector<std::string> lines = file_lines(file_name);
  if (lines.empty()) return fail(" Problems reading Calibration File for KT2 Instrument");
  for (std::string& line : lines) line = text::cut_to(text::stripped(line), kt2_line_width);
  shape(calibration, "KT2", kt2_banks, kt2_cells, true);
  if (!read_kt2_angles(lines, calibration) || !read_kt2_efficiencies(lines, calibration))
    return release_arrays(calibration);
  switch_off_negative(calibration);
  Calibration_Read = true;
}

void Read_Calibration_KU9(std::string_view file_name, Calibration_Detector_Type& calibration) {
  start_reading(calibration);
  const std::string name(text::trimmed(file_name));
  detail::Read_Unit file;
  if (!file.open(name)) return fail(" Problems reading Calibration File: " + name + ", for KU9 Instrument");

  std::string first_line;
  int count = 0;
  if (fio::read_record(file.unit(), first_line) != 0 || !ku9_cell_count(first_line, count))
    return fail(" Problem reading the number of points of the KU9 detector in calibration file: " + name);
  if (count < 1)
    return fail(" The number of cells of the KU9 detector is below 1 in calibration file: " + name);
  // Every value takes at least one character of the file: a damaged count
  // must not claim memory that no file line could fill.
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec || static_cast<unsigned long long>(count) > size)
    return fail(" The number of cells of the KU9 detector exceeds the values of calibration file: " + name);

  KU9_Cell_Order.assign(static_cast<std::size_t>(count), 0);
  shape(calibration, "KU9", count, 1, true);
  if (fio::read_list(file.unit(), calibration.PosX) != 0)
    return fail(" Problem reading cell positions of KU9 detector in calibration file: " + name);
  std::vector<float> efficiencies(static_cast<std::size_t>(count), 1.0f);
  if (fio::read_list(file.unit(), efficiencies) != 0)
    return fail(" Problem reading efficiencies of KU9 detector in calibration file: " + name);
  std::copy(efficiencies.begin(), efficiencies.end(), calibration.Effic.data.begin());

  math_general::sort_r(calibration.PosX, count, KU9_Cell_Order);
  // The summation multiplies by the stored value: reciprocals of the file's
  // efficiencies, and cells of efficiency 0 or less switched off.
  for (int j = 1; j <= count; ++j) {
    float& e = calibration.Effic(1, j);
    if (e <= 0.0f)
      calibration.Active(1, j) = false;
    else
      e = 1.0f / e;
  }
  Calibration_Read = true;
}

}  // namespace tlvr::numor_data
