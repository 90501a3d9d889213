// The resolution-file reader of the profile-fitting set-ups.
#include "profile_fit_irf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tlvr_engine_control_file.h"  // Resolution_Keyword_Of_Line, Resolution_Job_Of_Values
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace {

namespace en = tlvr::engine;

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The items of a list-directed read: words separated by blanks, tabs or commas.
std::vector<std::string> items(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_separator(text[j])) ++j;
    if (j > i) out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// A whole item as a real: digits with an optional sign, point and exponent
// (E or D); anything else is a failed read.
std::optional<float> real_item(const std::string& item) {
  std::string s = item;
  for (auto& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<int> int_item(const std::string& item) {
  if (item.empty()) return std::nullopt;
  std::size_t k = (item[0] == '+' || item[0] == '-') ? 1 : 0;
  if (k == item.size()) return std::nullopt;
  for (std::size_t i = k; i < item.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(item[i]))) return std::nullopt;
  errno = 0;
  const long v = std::strtol(item.c_str(), nullptr, 10);
  if (errno == ERANGE || v < -2147483647L || v > 2147483647L) return std::nullopt;
  return static_cast<int>(v);
}

// The first n reals of the text into out; false (out untouched) when the
// text holds fewer or one of them is not a number.
bool read_reals(std::string_view text, std::span<float> out, std::size_t n) {
  const auto words = items(text);
  if (words.size() < n || out.size() < n) return false;
  std::vector<float> values(n);
  for (std::size_t k = 0; k < n; ++k) {
    const auto v = real_item(words[k]);
    if (!v) return false;
    values[k] = *v;
  }
  std::copy(values.begin(), values.end(), out.begin());
  return true;
}

std::string_view after(const std::string& line, std::size_t column) {
  // column is 1-based: the text from that column on.
  if (column - 1 >= line.size()) return {};
  return std::string_view(line).substr(column - 1);
}

std::string left_justified(const std::string& line) {
  const auto k = line.find_first_not_of(" \t");
  if (k == std::string::npos) return {};
  std::string out = line.substr(k);
  while (!out.empty() && (out.back() == '\r' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

// The file's kind by its title: a time-of-flight keyword block, a
// constant-wavelength one, or neither known (read with either block's
// keywords).
enum class Block_Kind { constant_wavelength, time_of_flight, either };

Block_Kind block_kind(int ireso) {
  if (ireso == 5 || ireso == 6) return Block_Kind::time_of_flight;
  if (ireso == -1 || (ireso >= 1 && ireso <= 3)) return Block_Kind::constant_wavelength;
  return Block_Kind::either;
}

// The keyword the engine recognises at the start of the line in a block of
// the file's kind.
en::Resolution_Keyword_Line keyword_of(const std::string& line, Block_Kind kind) {
  en::Resolution_Keyword_Line k = en::Resolution_Keyword_Of_Line(line, kind == Block_Kind::time_of_flight);
  if (k.keyword.empty() && kind == Block_Kind::either) k = en::Resolution_Keyword_Of_Line(line, true);
  return k;
}

// The engine's jobs in the order of the record's codes 1 to 6 (XR, CRX,
// NEUT, NEUC, TOF, TOFC), and the job before a JOBT line that stands for
// none known.
constexpr std::array<int, 6> engine_jobs = {0, 2, 1, 3, -1, -3};
constexpr int no_engine_job = 99;

// The record's job after a JOBT line: the job the engine reads from its
// values, from the job before it.
int job_code(std::string_view values, Block_Kind kind, int code) {
  const int before = code >= 1 && code <= 6 ? engine_jobs[static_cast<std::size_t>(code - 1)] : no_engine_job;
  int job = before;
  if (kind != Block_Kind::time_of_flight) job = en::Resolution_Job_Of_Values(values, false, job);
  if (kind != Block_Kind::constant_wavelength && job == before) job = en::Resolution_Job_Of_Values(values, true, job);
  for (std::size_t k = 0; k < engine_jobs.size(); ++k)
    if (engine_jobs[k] == job) return static_cast<int>(k) + 1;
  return 0;
}

int geometry_code(const std::string& w) {
  if (w == "BRAG") return 1;
  if (w == "DEBY") return 2;
  if (w == "SYNC") return 3;
  if (w.substr(0, 3) == "PSD") return 4;
  if (w == "TRMB") return 5;
  if (w == "TRMF") return 6;
  return 0;
}

void keyword_line(Irf_Fit_Type& r, const en::Resolution_Keyword_Line& keyword, const std::string& line) {
  const std::string_view key = keyword.keyword;
  const std::string_view rest = keyword.values;
  if (key == "JOBT") {
    r.job = job_code(rest, block_kind(r.ireso), r.job);
    if (r.job != 0) r.given[irf_jobt] = 1;
  } else if (key == "PROF") {
    const auto words = items(rest);
    if (words.size() < 4) return;
    const auto code = int_item(words[0]);
    std::array<float, 3> v{};
    if (!code) return;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto value = real_item(words[k + 1]);
      if (!value) return;
      v[k] = *value;
    }
    r.profile = *code;
    r.prof_values = v;
    r.given[irf_prof] = 1;
  } else if (key == "THRG" || key == "TOFRG") {
    if (read_reals(rest, r.range, 3)) r.given[key == "THRG" ? irf_thrg : irf_tofrg] = 1;
  } else if (key == "WAVE") {
    if (read_reals(rest, r.wave, 3)) r.given[irf_wave] = 1;
  } else if (key == "GEOM") {
    const auto words = items(rest);
    if (words.empty()) return;
    const std::string w = upper(words[0].substr(0, 4));
    const int code = geometry_code(w);
    if (code != 0) r.geometry = code;
    float v = 0.0f;
    if (r.geometry == 3 || r.geometry == 5) {
      if (read_reals(after(line, 11), std::span<float>(&v, 1), 1)) r.geometry_value = v;
    } else if (r.geometry == 4) {
      if (read_reals(after(line, 10), std::span<float>(&v, 1), 1)) r.geometry_value = v;
    }
    r.given[irf_geom] = 1;
  } else if (key == "CTHM") {
    if (read_reals(rest, std::span<float>(&r.cthm, 1), 1)) r.given[irf_cthm] = 1;
  } else if (key == "RKK") {
    if (read_reals(rest, std::span<float>(&r.rkk, 1), 1)) r.given[irf_rkk] = 1;
  } else if (key == "ASYM") {
    if (read_reals(rest, r.asym, 2)) r.given[irf_asym] = 1;
  } else if (key == "D2TOF") {
    if (read_reals(rest, r.d2tof, r.ireso == 6 ? 2 : 1)) r.given[irf_d2tof] = 1;
  } else if (key == "TWOTH") {
    if (read_reals(rest, std::span<float>(&r.twoth, 1), 1)) r.given[irf_twoth] = 1;
  } else if (key == "D2TOT") {
    if (read_reals(rest, r.d2tot, 4)) r.given[irf_d2tot] = 1;
  } else if (key == "SIGMA") {
    if (read_reals(rest, r.sigma, 3)) r.given[irf_sigma] = 1;
  } else if (key == "GAMMA") {
    if (read_reals(rest, r.gamma, 3)) r.given[irf_gamma] = 1;
  } else if (key == "ALFBE") {
    if (read_reals(rest, r.alfbe, 4)) r.given[irf_alfbe] = 1;
  } else if (key == "ALFBT") {
    if (read_reals(rest, r.alfbt, 4)) r.given[irf_alfbt] = 1;
  }
}

// A line of numbers, which begins with one: a line that begins with a word
// that is no keyword (one in lower case, say) gives nothing.
void number_line(Irf_Fit_Type& r, const std::string& line) {
  const auto words = items(line);
  if (words.empty() || !real_item(words[0])) return;
  std::array<float, 10> values{};
  std::array<int, 10> ints{};
  int count = 0;
  tlvr::string_utilities::getnum(line, values, ints, count);
  if (count == 1) {
    r.npoints = static_cast<int>(values[0]);
  } else if (count == 3) {
    if (r.ntable < irf_max_table_rows) {
      r.table[static_cast<std::size_t>(r.ntable)] = {values[0], values[1], values[2]};
      ++r.ntable;
    }
  } else if (count == 6) {
    if (r.nsix < irf_max_six_lines) {
      for (std::size_t k = 0; k < 6; ++k) r.six[k][static_cast<std::size_t>(r.nsix)] = values[k];
      ++r.nsix;
      r.given[irf_six_numbers] = 1;
    }
  }
}

}  // namespace

void Read_Irf_Fitting(const std::string& name, int& error_flag) {
  Irf_Fit_Record = Irf_Fit_Type{};
  error_flag = 0;
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  const std::string shown = trimmed + ".irf";
  std::string path = shown;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) && std::filesystem::is_regular_file(trimmed + ".IRF", ec))
    path = trimmed + ".IRF";
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    tlvr::message_boxes::show_error_box("Error when openning the IRF File: " + shown);
    error_flag = 1;
    return;
  }
  Irf_Fit_Type r;
  std::string line;
  if (!std::getline(in, line)) {
    tlvr::message_boxes::show_error_box("Error reading IRF File: " + shown);
    error_flag = 1;
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  r.title = line.substr(0, irf_title_width);
  if (const auto k = r.title.find("ireso"); k != std::string::npos) {
    std::string rest = r.title.substr(k);
    tlvr::string_utilities::cutst(rest);
    std::array<float, 10> values{};
    std::array<int, 10> ints{};
    int count = 0;
    tlvr::string_utilities::getnum(rest, values, ints, count);
    if (count == 1) r.ireso = static_cast<int>(values[0]);
  }
  while (std::getline(in, line)) {
    line = left_justified(line);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // Keywords as the engine recognises them; its other keywords are not
    // shown by the set-ups.
    const en::Resolution_Keyword_Line keyword = keyword_of(line, block_kind(r.ireso));
    if (!keyword.keyword.empty())
      keyword_line(r, keyword, line);
    else
      number_line(r, line);
  }
  Irf_Fit_Record = r;
}

}  // namespace vantor2006
