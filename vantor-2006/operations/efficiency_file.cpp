// The writer and the reader of the efficiency file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "efficiency.h"

namespace vantor2006 {

namespace {

// The numbers of one line: fields separated by blanks, tabs or commas.
std::vector<std::string> fields_of(std::string_view line) {
  // Separators in a row count as one, since a word is stored only when it holds characters: "1,,2"
  // gives the two fields "1" and "2".
  std::vector<std::string> out;
  std::string word;
  for (const char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has unspecified content, so it must be cleared before the next field
      // is gathered.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// The whole text must be an integer: "12.0" fails because strtol stops at the point. errno is set
// to 0 first because strtol sets it on overflow but does not clear it.
bool integer_of(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size();
}

// A finite real; a Fortran exponent letter D is taken as E.
bool real_of(std::string text, float& value) {
  if (text.empty()) return false;
  std::replace(text.begin(), text.end(), 'd', 'e');
  std::replace(text.begin(), text.end(), 'D', 'e');
  // Keeps out the "inf", "nan" and hexadecimal forms that strtod would accept.
  if (text.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The bound lies below the largest float, so the cast that follows cannot overflow.
  if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  value = static_cast<float>(v);
  return true;
}

}  // namespace


bool Write_Efficiency_File(const std::string& file, const std::vector<float>& shifts,
                           const std::vector<float>& divisors) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return false;
  // The shorter of the two lists sets the number of lines.
  for (std::size_t k = 0; k < shifts.size() && k < divisors.size(); ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%5d%14.5f%14.5f\n", static_cast<int>(k + 1), static_cast<double>(shifts[k]),
                  static_cast<double>(divisors[k]));
    out << line;
  }
  // Flushing before the state is tested lets a failed write show up in the return value.
  out.flush();
  return static_cast<bool>(out);
}

bool Read_Efficiency_File(const std::string& file, int n, Efficiency_Table& table) {
  table.shifts.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  table.divisors.assign(table.shifts.size(), 1.0f);
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  for (int read = 0; read < n; ++read) {
    std::vector<std::string> values;
    // "1 0.5" followed by "2.0 7" gives 1, 0.5, 2.0; the 7 is dropped.
    while (values.size() < 3 && std::getline(in, line))
      for (auto& v : fields_of(line))
        if (values.size() < 3) values.push_back(std::move(v));
    if (values.size() < 3) break;
    long index = 0;
    float shift = 0.0f, divisor = 0.0f;
    if (!integer_of(values[0], index) || !real_of(values[1], shift) || !real_of(values[2], divisor)) break;
    // A skipped index still uses up one of the n reads. When an index occurs twice, the later read
    // wins.
    if (index < 1 || index > n) continue;
    table.shifts[static_cast<std::size_t>(index - 1)] = shift;
    table.divisors[static_cast<std::size_t>(index - 1)] = divisor;
  }
  // Zero and negative divisors are replaced here too.
  for (float& d : table.divisors)
    if (d < 0.0001f) d = 1.0f;
  return true;
}

}  // namespace vantor2006
