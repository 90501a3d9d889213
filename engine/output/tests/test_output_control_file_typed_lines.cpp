// Every data line of a control file typed as users type it (single blanks,
// tabs, indentation and wide gaps) reads to the same model as the engine's
// own layout: a table over the lines of a few files in the writer's layout,
// each line retyped in turn.
#include <gtest/gtest.h>

#include <algorithm>  // find, min
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control_file_writer_test_files.h"

namespace {

using namespace control_file_writer_tests;

std::string one_per_line(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The line's words (blank-separated, before a "#" remark, which is kept as
// it stands) typed after `indent` and separated by `gap`.
std::string retyped(std::string_view line, std::string_view indent, std::string_view gap) {
  const std::size_t hash = std::min(line.find('#'), line.size());
  std::string out(indent);
  bool first = true;
  for (const std::string& word : tlvr::engine::detail::Data_Words(line.substr(0, hash))) {
    if (!first) out += gap;
    out += word;
    first = false;
  }
  if (hash < line.size()) out += std::string(gap) + std::string(line.substr(hash));
  return out;
}

// A line whose spacing is its content: the title, comments and the free
// texts (phase names, file names) the corpus gives.
bool free_text(const std::string& line, std::size_t index, const std::vector<std::string>& texts) {
  const std::string_view t = tlvr::text::stripped(line);
  if (index == 0 || t.empty() || t[0] == '!' || t[0] == '#') return true;
  return std::find(texts.begin(), texts.end(), std::string(t)) != texts.end();
}

struct Typing {
  const char* name;
  std::string_view indent, gap;
};
constexpr Typing typings[] = {
    {"single blanks", "", " "},
    {"tabs", "\t", "\t"},
    {"indented, wide gaps", "    ", "     "},
    {"blanks and tabs", " \t", " \t "},
};

struct Typed_File {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> free_texts;
};

// The text with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::vector<Typed_File> corpus() {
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
bool command_line(const std::vector<std::string>& lines, std::size_t k) {
  if (tlvr::string_utilities::u_case(tlvr::text::stripped(lines[k])).starts_with("END")) return false;
  for (std::size_t j = k; j-- > 0;) {
    const std::string word = tlvr::string_utilities::u_case(tlvr::text::stripped(lines[j]));
    if (word.starts_with("END")) return false;
    if (word.starts_with("COMMANDS")) return true;
  }
  return false;
}

class TypedLines : public Writer_Test {};

TEST_F(TypedLines, EveryDataLineTypedAnotherWayReadsToTheSameModel) {
  for (const Typed_File& file : corpus()) {
    SCOPED_TRACE(file.name);
    // The engine's own layout of the file, and the model it reads to.
    ASSERT_EQ(read_control_file(file.lines), 0) << one_per_line(error_lines());
    const std::vector<std::string> own = text_lines(Updated_Control_File_Text());
    ASSERT_EQ(read_control_file(own), 0) << one_per_line(error_lines());
    const Engine_State_Snapshot model = engine_state_snapshot();
    const Phase_Reading phases;
    const std::string text = Updated_Control_File_Text();
    ASSERT_EQ(Dimension_Limits.NPATT, file.name == std::string("two patterns") ? 2 : 1);

    for (std::size_t k = 0; k < own.size(); ++k) {
      if (free_text(own[k], k, file.free_texts)) continue;
      for (const Typing& typing : typings) {
        std::vector<std::string> lines = own;
        lines[k] = retyped(own[k], typing.indent, typing.gap);
        if (lines[k] == own[k]) continue;
        SCOPED_TRACE("line " + std::to_string(k + 1) + " typed with " + typing.name + ": \"" + lines[k] + "\"");
        if (read_control_file(lines) != 0) {
          ADD_FAILURE() << "refused:\n" << one_per_line(error_lines());
          continue;
        }
        Engine_State_Snapshot typed = engine_state_snapshot();
        typed.findfmt_line_number = model.findfmt_line_number;
        const std::vector<std::string> d = differences(model, typed);
        EXPECT_TRUE(d.empty()) << one_per_line(d);
        EXPECT_TRUE(Phase_Reading{} == phases);
        // A command line is written back as typed, its tabs made blanks.
        std::string expected = text;
        if (command_line(own, k)) {
          std::string as_read = lines[k];
          std::replace(as_read.begin(), as_read.end(), '\t', ' ');
          expected = replaced(text, "\n" + own[k] + "\n", "\n" + as_read + "\n");
        }
        EXPECT_EQ(Updated_Control_File_Text(), expected);
      }
    }
  }
}

}  // namespace
