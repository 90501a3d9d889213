// Control files in the writer's layout whose data lines are typed again as
// users type them: the retyping of a line's words, the lines whose spacing
// is their content, and a corpus of files for the tests of the updated
// control file that retype them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>  // find, min
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control_file_writer_test_files.h"

namespace control_file_writer_tests {

inline std::string one_per_line(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The line's words (blank-separated, before a "#" remark, which is kept as
// it stands) typed after `indent`, gaps[k] before word k + 1 and the last
// gap before the remark; the gaps used in turn, the last one again when
// they run out.
inline std::string retyped(std::string_view line, std::string_view indent, const std::vector<std::string>& gaps) {
  const std::size_t hash = std::min(line.find('#'), line.size());
  std::string out(indent);
  std::size_t used = 0;
  const auto next_gap = [&]() -> std::string {
    if (gaps.empty()) return " ";
    return gaps[std::min(used++, gaps.size() - 1)];
  };
  bool first = true;
  for (const std::string& word : tlvr::engine::detail::Data_Words(line.substr(0, hash))) {
    if (!first) out += next_gap();
    out += word;
    first = false;
  }
  if (hash < line.size()) out += next_gap() + std::string(line.substr(hash));
  return out;
}
// The same with one gap between all the words.
inline std::string retyped(std::string_view line, std::string_view indent, std::string_view gap) {
  return retyped(line, indent, std::vector<std::string>{std::string(gap)});
}

// A line whose spacing is its content: the title, comments and the free
// texts (phase names, file names) the corpus gives.
inline bool free_text(const std::string& line, std::size_t index, const std::vector<std::string>& texts) {
  const std::string_view t = tlvr::text::stripped(line);
  if (index == 0 || t.empty() || t[0] == '!' || t[0] == '#') return true;
  return std::find(texts.begin(), texts.end(), std::string(t)) != texts.end();
}

struct Typed_File {
  std::string name;
  std::vector<std::string> lines;
  std::vector<std::string> free_texts;
};

// The text with its first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline std::vector<Typed_File> typed_lines_corpus() {
  // One pattern in the single-pattern layout, its weighting scheme, points
  // and regions; a sulphate whose atoms have one-letter labels.
  Single_File single;
  single.title = "COMM lead sulphate, one pattern";
  single.flags.Nba = 3;
  single.flags.Nex = 1;
  single.flags.Iwg = 3;
  single.after_flags = {"WGHT  0.05  0.0  0.0  0.0  0.0  0.3333  refine"};
  Phase_File_Block sulphate;
  sulphate.name = "PbSO4";
  sulphate.symbol = "P n m a";
  sulphate.Nat = 3;
  sulphate.cell = "  8.4790  5.3980  6.9590  90.0  90.0  90.0";
  sulphate.commands = {"CONTENT Pb 4 S 4 O 16"};
  sulphate.atoms = {"P    PB  0.18754 0.25000 0.16709 1.400 0.5 0 0 0 0", "  11.0  0.0  21.0  0.0  0.0",
                    "S    S   0.06296 0.25000 0.68400 0.600 0.5 0 0 0 0", "  0.0  0.0  0.0  0.0  0.0",
                    "O    O   0.90800 0.25000 0.59500 1.500 0.5 0 0 0 0", "  0.0  0.0  0.0  0.0  0.0"};
  single.rest = phase_lines({sulphate}, true);

  // Two patterns, the second excluded, with their weights and weighting
  // schemes, points and regions, and two phases.
  Multi_File two;
  two.title = "Iron and copper, two patterns";
  two.npatt = npatt_line(2, "1 0");
  two.weights = "W_PAT  0.3  0.7";
  Pattern_Lines first, second;
  first.Nba = 2;
  first.Nex = 1;
  first.Iwg = 3;
  second.Nba = -5;
  second.Iwg = 3;
  second.data_file = "b.dat";
  two.patterns = {first, second};
  two.after_flags = {"WGHT  0.1  0.0  0.0  0.0  0.0  0.3333  refine", "WGHT  0.2  0.1  0.0  0.0  0.0  0.25  fixed"};
  two.Nph = 2;
  Phase_File_Block iron;
  iron.patterns = {{0, 5, 1}, {0, 7, 1}};
  Phase_File_Block copper;
  copper.name = "Copper";
  copper.symbol = "F m -3 m";
  copper.cell = "  3.6150  3.6150  3.6150  90.0  90.0  90.0  # room temperature";
  copper.Nat = 1;
  copper.atoms = {"Cu  Cu  0.0 0.0 0.0 0.5 1.0 0 0 0 0", "  0.0  0.0  0.0  0.0  0.0"};
  copper.patterns = {{0, 5, 1}, {0, 5, 0}};
  two.rest = phase_lines({iron, copper}, false);

  return {{"single pattern", single.lines(), {"PbSO4"}},
          {"two patterns", two.lines(), {"Iron", "Copper", "a.dat", "b.dat"}}};
}

// What the snapshot leaves out of a reading: the cell content and the phase
// commands, whose lines are kept as typed (and so left out here).
struct Phase_Reading {
  Cell_Content_Type content = Cell_Content;
  std::array<Phase_Commands_Type, Max_Phases> commands = Phase_Commands;
  std::array<Phase_Symmetry_Type, Max_Phases> symmetry = Phase_Symmetry;
  Phase_Reading() {
    for (Phase_Commands_Type& c : commands) c.Command_Lines.clear();
  }
  bool operator==(const Phase_Reading&) const = default;
};

// Line k is a line inside a COMMANDS block, whose text the rewritten file
// keeps as typed.
inline bool command_line(const std::vector<std::string>& lines, std::size_t k) {
  if (tlvr::string_utilities::u_case(tlvr::text::stripped(lines[k])).starts_with("END")) return false;
  for (std::size_t j = k; j-- > 0;) {
    const std::string word = tlvr::string_utilities::u_case(tlvr::text::stripped(lines[j]));
    if (word.starts_with("END")) return false;
    if (word.starts_with("COMMANDS")) return true;
  }
  return false;
}

}  // namespace control_file_writer_tests
