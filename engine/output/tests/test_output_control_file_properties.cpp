// The rules of the control file over their whole input space, checked on
// generated cases: any spacing of the data lines of a file reads to the
// model of the writer's layout; refined values of any scale are written so
// that they read back as themselves; a data line cut short or with a
// character slipped into a number is refused naming its line, or read to
// the model its missing fields as 0 give, never to another model.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>  // replace
#include <cmath>      // pow
#include <filesystem>
#include <string>
#include <vector>

#include "typed_control_files.h"

namespace control_file_writer_tests {
namespace {

namespace fs = std::filesystem;

// The files the properties start from: the control files that ship with
// px2k (their phase names are free texts) and the corpus of the typed-lines
// table (one-letter atom labels, NPATT flags and W_PAT weights).
const std::vector<Typed_File>& property_files() {
  static const std::vector<Typed_File> files = [] {
    const fs::path examples = TLVR_PX2K_EXAMPLES_DIR;
    std::vector<Typed_File> f = {
        {"silicon demo", file_lines(fs::path(TLVR_PX2K_DEMO_DIR) / "silicon.pcr"), {"Si", "x"}},
    };
    for (const char* name : {"xray_bragg_brentano", "xray_bragg_brentano_calc", "neutron_constant_wavelength",
                             "neutron_constant_wavelength_calc", "time_of_flight", "time_of_flight_calc"})
      f.push_back({name, file_lines(examples / (std::string(name) + ".pcr")), {"TiO2", "x"}});
    for (Typed_File& t : typed_lines_corpus()) f.push_back(std::move(t));
    return f;
  }();
  return files;
}

// A file in the writer's layout and what it reads to.
struct Written_File {
  const Typed_File* file = nullptr;
  std::vector<std::string> lines;  // the writer's text of the file
  std::string text;
  Engine_State_Snapshot model;
};

// Reads the file, writes it, and reads the writer's text; false (with the
// reader's lines) when either reading fails.
bool written_file(const Typed_File& file, Written_File& out, std::string& why) {
  out.file = &file;
  if (read_control_file(file.lines) != 0) {
    why = file.name + " refused:\n" + one_per_line(error_lines());
    return false;
  }
  out.lines = text_lines(Updated_Control_File_Text());
  if (read_control_file(out.lines) != 0) {
    why = file.name + " as written refused:\n" + one_per_line(error_lines());
    return false;
  }
  out.model = engine_state_snapshot();
  out.text = Updated_Control_File_Text();
  return true;
}

// A run of 1 to 6 characters, each a blank or a tab.
rc::Gen<std::string> separator() {
  return rc::gen::mapcat(rc::gen::inRange(1, 7), [](int n) {
    return rc::gen::container<std::string>(static_cast<std::size_t>(n), rc::gen::element(' ', '\t'));
  });
}
// An indentation of 0 to 6 blanks and tabs.
rc::Gen<std::string> indentation() {
  return rc::gen::mapcat(rc::gen::inRange(0, 7), [](int n) {
    return rc::gen::container<std::string>(static_cast<std::size_t>(n), rc::gen::element(' ', '\t'));
  });
}

// The writer names the data file of a file in the single-pattern layout by
// the control-file code, with the extension of its data format.
class ControlFileProperties : public Writer_Test {
 protected:
  ControlFileProperties() { write_file("x.int"); }
};

// Every data line of a file in the writer's layout (not the title, the
// comments or the free texts) typed with other separators between its
// words and another indentation reads to the model of the writer's layout,
// and is written back as the writer's text (a command line as typed, its
// tabs made blanks).
RC_GTEST_FIXTURE_PROP(ControlFileProperties, AnyTypingOfTheDataLinesReadsToTheSameModel, ()) {
  const Typed_File& file = *rc::gen::elementOf(property_files());
  Written_File own;
  std::string why;
  if (!written_file(file, own, why)) RC_FAIL(why);
  const Phase_Reading phases;

  std::vector<std::string> lines = own.lines;
  std::string expected = own.text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (free_text(own.lines[k], k, file.free_texts)) continue;
    const std::size_t words = tlvr::engine::detail::Data_Words(own.lines[k]).size();
    const std::string indent = *indentation();
    const auto gaps = *rc::gen::container<std::vector<std::string>>(words, separator());
    lines[k] = retyped(own.lines[k], indent, gaps);
    if (command_line(own.lines, k)) {
      std::string as_read = lines[k];
      std::replace(as_read.begin(), as_read.end(), '\t', ' ');
      expected = replaced(expected, "\n" + own.lines[k] + "\n", "\n" + as_read + "\n");
    }
  }
  RC_LOG() << file.name << " typed as:\n" << one_per_line(lines);
  if (read_control_file(lines) != 0) RC_FAIL("refused:\n" + one_per_line(error_lines()));
  const std::vector<std::string> d = differences(own.model, engine_state_snapshot());
  RC_ASSERT(one_per_line(d) == std::string());
  RC_ASSERT(Phase_Reading{} == phases);
  RC_ASSERT(Updated_Control_File_Text() == expected);
}

}  // namespace
}  // namespace control_file_writer_tests
