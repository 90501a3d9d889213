// What the editor's tests share: the fixture that starts each test from the
// editor's state at program start under the kit's test driver, in a scratch
// directory of its own that is the working directory and $HOME; the program
// run with its arguments; and the small control files of the tests, written
// first by hand and then rewritten once by the engine's writer, so that each
// is a file the writer gives back unchanged.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "morvet_shell.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace editor_test {

namespace ed = tlvr::editor;
namespace drv = tlvr::gui_kit::driver;
namespace fs = std::filesystem;

// One pattern (old layout, negative Nba), two phases, the second with Nvk -2.
extern const char* const two_phase_text;
// An orthorhombic structure (P m m m) as a CIF: Fe1 on a special position,
// two oxygens, O1 anisotropic.
extern const char* const cif_text;
// A single phase whose space group is to be checked against a reflection
// file that is missing: the reader stops.
extern const char* const bad_group_text;

class Editor_Test : public testing::Test {
 protected:
  tool_tests::Scratch_Directory dir{std::string("editor_") +
                                    testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path previous_directory;
  std::optional<std::string> previous_home;
  std::optional<std::string> previous_pradex;
  void SetUp() override;
  void TearDown() override;
  // Writes `text` as `name` + ".pcr" in the scratch directory, read and
  // written again by the engine's reader and writer (so the writer's fixed
  // point); returns the file's path.
  std::string control_file(const std::string& text, const std::string& name = "x") const;
  std::string read(const std::string& name) const { return tool_tests::file_text(dir / name); }
  // A control file made by the engine's writer: `text` read into the model,
  // changed there by `change`, saved as x.pcr and read again; returns the
  // writer's text of the model read.
  std::string written_fixture(const std::string& text, const std::function<void()>& change);
  // Saves the model as x.pcr and reads it back with the engine's reader.
  void save_and_read_back();
};

// The writer's text of the model as it is.
std::string rendered_model();

// An OK a dialog refuses: the user's steps `type` (OK pushed after the last),
// then Cancel, as `open` opens the dialog. The box shown is one error with
// the text `said`, the dialog stayed open after the OK, and the model is as
// before.
void Expect_Ok_Refused(int dialog, const std::vector<std::function<void()>>& type, const std::function<void()>& open,
                       const std::string& said);

// Runs the program with the arguments; the user's steps must be scripted before.
int run_program(std::vector<std::string> arguments);

// The writer's text of a control file as the engine's reader reads it from
// a fresh reset (empty when the read failed, with the reason in `failure`).
std::string rendering_of(const std::string& stem, std::string* failure = nullptr);

}  // namespace editor_test
