// The dimension file pradex.dim: the four limits that size the engine's
// dynamic arrays, read again before every allocation so that an edited file
// takes effect at the next run; where each limit came from, and what a user
// writes in the file when a limit holds too little.
#include <algorithm>  // min, replace
#include <array>
#include <cstdlib>     // getenv
#include <filesystem>  // exists, preferred_separator
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"  // keyword_value_words, keyword_number

namespace tlvr::engine {

namespace su = tlvr::string_utilities;

namespace {

constexpr const char* dimension_file_name = "pradex.dim";
// Only the first 80 characters of a line count.
constexpr std::size_t dimension_line_width = 80;

// The four limits in the order of the file's lines, with their warning pairs.
struct Limit_Row {
  int Dimension_Limits_Type::*limit;
  int standard;
  const char* warning;
  const char* adopted;
};
const std::array<Limit_Row, 4> limit_rows = {{
    {&Dimension_Limits_Type::MaxPOINT, Standard_MaxPOINT, "=>       WARNING: error reading MaxPOINT in file pradex.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Dimension_Limits_Type::MaxREFLX, Standard_MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file pradex.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Dimension_Limits_Type::MaxPARAM, Standard_MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file pradex.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Dimension_Limits_Type::MaxOVERL, Standard_MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file pradex.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

// What each line of the file holds, as the advice writes it.
constexpr std::array<const char*, 4> limit_names = {"MaxPOINT", "MaxREFLX", "MaxPARAM", "MaxOVERL"};
constexpr std::array<const char*, 4> limit_comments = {
    "! points of one pattern", "! reflections of one pattern", "! refinable parameters",
    "! reflections that reach one point"};

void set_standard_limits() {
  for (const Limit_Row& row : limit_rows) Dimension_Limits.*row.limit = row.standard;
}

std::size_t limit_index(Dimension_Limit limit) { return static_cast<std::size_t>(limit) - 1; }

// The dimension file read, as a user finds it.
std::string shown_path() {
  return Dimension_Source.path == dimension_file_name ? std::string(dimension_file_name) + " in the working directory"
                                                      : Dimension_Source.path;
}

std::string limit_line(std::size_t k, long long value) {
  return std::string(limit_names[k]) + " = " + std::to_string(value) + "  " + limit_comments[k];
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The dimension file: pradex.dim in the current directory, else in the
// directory that PRADEX names (with the running system's separator between
// the two); empty when neither exists.
std::string dimension_file_path() {
  if (file_exists(dimension_file_name)) return dimension_file_name;
  const char* pradex = std::getenv("PRADEX");
  if (pradex == nullptr) return {};
  std::string directory(text::trimmed(pradex));
  if (text::stripped(directory).empty()) return {};
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (directory.back() != separator) directory += separator;
  const std::string path = directory + dimension_file_name;
  return file_exists(path) ? path : std::string();
}

// One line as written, a tab read as a blank: the name before its first "="
// (blank when it has none) and the number between that "=" (or the line's
// start) and its first "!" or its end. The number reads as the control file
// reads its numbers (4602, 4602., 4.602e3, 4.602D3) and must be a whole
// number an integer holds. No value when the "!" stands before the "=", the
// text there is not such a number, or it holds more than one value (the
// reason then kept for the warning).
struct Limit_Line {
  std::string name;
  std::optional<int> value;
  std::string problem;
};
Limit_Line limit_line_read(std::string_view raw) {
  Limit_Line read;
  std::string line(raw.substr(0, dimension_line_width));
  std::replace(line.begin(), line.end(), '\t', ' ');
  const std::size_t bang = std::min(line.find('!'), line.size());
  const std::size_t equals = line.find('=');
  std::size_t from = 0;
  if (equals != std::string::npos) {
    if (equals > bang) return read;
    read.name = std::string(text::stripped(line.substr(0, equals)));
    from = equals + 1;
  }
  const std::vector<std::string> words = su::keyword_value_words(line.substr(from, bang - from));
  if (words.empty()) return read;
  if (words.size() > 1) {
    read.problem = "it gives " + std::to_string(words.size()) + " values (" + words[0] + " " + words[1] +
                   (words.size() > 2 ? " ..." : "") + "), a limit is one";
    return read;
  }
  if (!su::keyword_number(words[0])) return read;
  read.value = su::keyword_whole_number(words[0]);
  if (!read.value) read.problem = "its value " + words[0] + " is no whole number a limit can be";
  return read;
}

// The limit a line sets: the one it names (whatever its place), else the
// one of its place; nothing for a name that is no limit.
std::optional<std::size_t> limit_of_line(const Limit_Line& read, std::size_t place) {
  if (read.name.empty()) return place;
  for (std::size_t k = 0; k < limit_names.size(); ++k)
    if (text::equal_nocase(read.name, limit_names[k])) return k;
  return std::nullopt;
}

}  // namespace

int Limit_Value(Dimension_Limit limit) { return Dimension_Limits.*limit_rows[limit_index(limit)].limit; }

bool Limit_From_Dimension_File(Dimension_Limit limit) { return Dimension_Source.line[limit_index(limit)] != 0; }

long long Advised_Limit(Dimension_Limit limit, long long needed) {
  // The parameters of a run are as many as its control file numbers; the
  // points, reflections and overlaps of a refinement change as its cell,
  // zero and widths move, and its lists are remade: a quarter more holds
  // them.
  if (limit == Dimension_Limit::MaxPARAM || needed <= 0) return needed;
  const long long room = std::max(needed / 4, 1LL);
  return needed > std::numeric_limits<int>::max() - room ? needed : needed + room;
}

std::vector<std::string> Dimension_Limit_Advice(Dimension_Limit limit, long long needed, std::string_view counted) {
  const std::size_t k = limit_index(limit);
  const long long advised = Advised_Limit(limit, needed);
  // The line a limit of the file came from (a named line may stand out of
  // its place), else the line of its place.
  const int line = Limit_From_Dimension_File(limit) ? Dimension_Source.line[k] : static_cast<int>(k) + 1;
  const std::string name = limit_names[k];
  const std::string value = std::to_string(Limit_Value(limit));
  const std::string need =
      std::to_string(needed) + " needed" + (counted.empty() ? std::string() : " (" + std::string(counted) + ")");
  std::vector<std::string> lines;
  if (Limit_From_Dimension_File(limit)) {
    lines.push_back(" => " + name + " = " + value + " (line " + std::to_string(line) + " of the dimension file " +
                    shown_path() + ") holds fewer than the " + need);
    lines.push_back(" => Write that line as:  " + limit_line(k, advised));
    return lines;
  }
  lines.push_back(" => " + name + " is the standard " + value + ", fewer than the " + need);
  if (!Dimension_Source.path.empty()) {
    lines.push_back(" => Line " + std::to_string(line) + " of the dimension file " + shown_path() +
                    " does not give it; write that line as:  " + limit_line(k, advised));
    return lines;
  }
  lines.push_back(" => Write a dimension file pradex.dim (in the working directory or the directory PRADEX names)");
  lines.push_back("    of four lines, MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL (standard 70000, 20000, 500, 2024), its line " +
                  std::to_string(line) + ":  " + limit_line(k, advised));
  return lines;
}

void Read_Dimension_File() {
  Dimension_Source = Dimension_Source_Type{};
  const std::string path = dimension_file_path();
  if (path.empty()) {
    set_standard_limits();
    return;
  }
  std::error_code ec;
  std::ifstream file;
  if (!std::filesystem::is_directory(path, ec)) file.open(path);
  if (!file.is_open()) {
    Write_Screen_Line("=>       WARNING: error opening file pradex.dim");
    Write_Screen_Line("                  Standard dimensions are adopted");
    set_standard_limits();
    return;
  }
  Dimension_Source.path = path;
  std::array<bool, limit_rows.size()> given{};
  std::array<std::string, limit_rows.size()> problems{};
  std::string line;
  for (std::size_t place = 0; place < limit_rows.size() && std::getline(file, line); ++place) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const Limit_Line read = limit_line_read(line);
    const std::optional<std::size_t> k = limit_of_line(read, place);
    if (k && !read.problem.empty())
      problems[*k] = "                  line " + std::to_string(place + 1) + " of " + path + ", \"" +
                     std::string(text::stripped(line)) + "\": " + read.problem;
    if (!k || !read.value) continue;
    Dimension_Limits.*limit_rows[*k].limit = *read.value;
    Dimension_Source.line[*k] = static_cast<int>(place) + 1;
    given[*k] = true;
  }
  // A limit no line gives, or whose line does not read, gets its warning
  // pair and its standard value (a file shorter than four lines is read as
  // far as it goes).
  for (std::size_t k = 0; k < limit_rows.size(); ++k) {
    if (given[k]) continue;
    const Limit_Row& row = limit_rows[k];
    Write_Screen_Line(row.warning);
    if (!problems[k].empty()) Write_Screen_Line(problems[k]);
    Write_Screen_Line(row.adopted);
    Dimension_Limits.*row.limit = row.standard;
  }
}

}  // namespace tlvr::engine
