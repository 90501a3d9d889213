// Every data line of a control file typed as users type it (single blanks,
// tabs, indentation and wide gaps, a space-group symbol spread past its 20
// columns) reads to the same model as the engine's own layout: a table over
// the lines of a few files in the writer's layout, each line retyped in turn.
#include <gtest/gtest.h>

#include <algorithm>  // find, min
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "typed_control_files.h"

namespace {

using namespace control_file_writer_tests;

struct Typing {
  const char* name;
  std::string_view indent, gap;
};
constexpr Typing typings[] = {
    {"single blanks", "", " "},
    {"tabs", "\t", "\t"},
    {"indented, wide gaps", "    ", "     "},
    {"blanks and tabs", " \t", " \t "},
    // Gaps that carry the last words of a space-group symbol past column 20.
    {"six-column gaps of blanks and tabs", " \t", "\t  \t  "},
};

class TypedLines : public Writer_Test {};

TEST_F(TypedLines, EveryDataLineTypedAnotherWayReadsToTheSameModel) {
  for (const Typed_File& file : typed_lines_corpus()) {
    SCOPED_TRACE(file.name);
    // The engine's own layout of the file, and the model it reads to.
    ASSERT_EQ(read_control_file(file.lines), 0) << one_per_line(error_lines());
    const std::vector<std::string> own = text_lines(Updated_Control_File_Text());
    ASSERT_EQ(read_control_file(own), 0) << one_per_line(error_lines());
    const Engine_State_Snapshot model = engine_state_snapshot();
    const Phase_Reading phases;
    const std::string text = Updated_Control_File_Text();
    ASSERT_EQ(Dimension_Limits.NPATT, file.name == "two patterns" ? 2 : 1);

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
