// The limit lines of the dimension file pradex.dim, one grammar for the
// engine that reads them and the toolbar that edits them, their values read
// by the keyword-number rule of tlvr_string_utilities.h.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tlvr::string_utilities {

// The first four lines count, each to its 80th character, a tab read as a
// blank. A line is
// "name = value ! comment": the name before its first "=" (none when it has
// no "="; a "!" before the "=" makes the line a remark), the value between
// that "=" (or the line's start) and its first "!" or its end, one word read
// by the keyword-number rule and a whole number an int holds
// (4602, 4602., 4.602e3, 4.602D3). A named line sets the limit it names
// (any case) wherever it stands among the four; a line without a name sets
// the limit of its place; a name that is no limit sets nothing. A later line
// for the same limit wins.
inline constexpr std::size_t dimension_limit_count = 4;
inline constexpr std::size_t dimension_line_width = 80;
inline constexpr std::array<std::string_view, dimension_limit_count> dimension_limit_names{"MaxPOINT", "MaxREFLX",
                                                                                          "MaxPARAM", "MaxOVERL"};
// The values the engine takes for a limit the file does not give.
inline constexpr std::array<int, dimension_limit_count> dimension_standard_limits{70000, 20000, 500, 2024};
// One line: its name (blank when none), its value, and why a line that
// gives a value gives none that reads ("it gives 2 values (1 2), a limit is
// one", "its value 2.5 is no whole number a limit can be"; empty otherwise).
struct Dimension_Line {
  std::string name;
  std::optional<int> value;
  std::string problem;
};
Dimension_Line dimension_line_read(std::string_view line);
// The limit (0 MaxPOINT .. 3 MaxOVERL) a line at `place` (0 to 3) sets;
// nullopt for a name that is no limit.
std::optional<std::size_t> dimension_line_limit(const Dimension_Line& read, std::size_t place);
// The limits the first four of the lines give: each one's value and the
// line (1 to 4) it came from, 0 when none gives it; for a limit whose line
// does not read, that line (1 to 4) and the reason.
struct Dimension_Limits_Read {
  std::array<std::optional<int>, dimension_limit_count> value;
  std::array<int, dimension_limit_count> line{};
  std::array<int, dimension_limit_count> problem_line{};
  std::array<std::string, dimension_limit_count> problem;
};
Dimension_Limits_Read read_dimension_limits(std::span<const std::string> lines);

}  // namespace tlvr::string_utilities
