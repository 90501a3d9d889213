// The dimension file pradex.dim: the four limits that size the engine's
// dynamic arrays, read again before every allocation so that an edited file
// takes effect at the next run; where each limit came from, and what a user
// writes in the file when a limit holds too little.
#include <algorithm>  // max
#include <array>
#include <cstdlib>     // getenv
#include <filesystem>  // exists, preferred_separator
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities_dimension.h"  // read_dimension_limits, dimension_limit_names

namespace tlvr::engine {

namespace su = tlvr::string_utilities;

namespace {

constexpr const char* dimension_file_name = "pradex.dim";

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
constexpr const auto& limit_names = su::dimension_limit_names;
constexpr std::array<const char*, 4> limit_comments = {
    "! points of one pattern", "! reflections of one pattern", "! refinable parameters",
    "! reflections that reach one point"};

// The toolbar shows the library's standard values for the limits a file
// does not give: they are the engine's.
static_assert(Standard_MaxPOINT == su::dimension_standard_limits[0] &&
              Standard_MaxREFLX == su::dimension_standard_limits[1] &&
              Standard_MaxPARAM == su::dimension_standard_limits[2] &&
              Standard_MaxOVERL == su::dimension_standard_limits[3]);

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
  const std::string name(limit_names[k]);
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
  std::vector<std::string> lines;
  for (std::string line; lines.size() < su::dimension_limit_count && std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const su::Dimension_Limits_Read read = su::read_dimension_limits(lines);
  for (std::size_t k = 0; k < limit_rows.size(); ++k) {
    if (!read.value[k]) continue;
    Dimension_Limits.*limit_rows[k].limit = *read.value[k];
    Dimension_Source.line[k] = read.line[k];
  }
  // A limit no line gives, or whose line does not read, gets its warning
  // pair and its standard value (a file shorter than four lines is read as
  // far as it goes).
  for (std::size_t k = 0; k < limit_rows.size(); ++k) {
    if (read.value[k]) continue;
    const Limit_Row& row = limit_rows[k];
    Write_Screen_Line(row.warning);
    if (read.problem_line[k] != 0) {
      const std::size_t at = static_cast<std::size_t>(read.problem_line[k]) - 1;
      Write_Screen_Line("                  line " + std::to_string(at + 1) + " of " + path + ", \"" +
                        std::string(text::stripped(lines[at])) + "\": " + read.problem[k]);
    }
    Write_Screen_Line(row.adopted);
    Dimension_Limits.*row.limit = row.standard;
  }
}

}  // namespace tlvr::engine
