// What quorin's tests share: a fresh working directory and HOME per test, the
// model reset, the kit's test driver started with the message boxes
// answered, the console captured, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorin.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace quorin_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace q = quorin;

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << '\n';
}

inline void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> box_messages(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
  return out;
}
inline std::vector<std::string> error_messages() { return box_messages("Error Message"); }

// A test in a directory of its own with its own HOME and no PRADEX.
class Quorin_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("quorin_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + tool_tests::scratch_tag());
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    start = fs::current_path();
    fs::current_path(dir);
    const char* h = std::getenv("HOME");
    old_home = h ? h : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("PRADEX");
    drv::start();
    drv::answer_button("Error Message", 1, true);
    q::set_console(&console);
    q::model = q::Quorin_Input{};
    q::ed = q::ED_Settings{};
    q::shell = q::Shell_State{};
    q::dyn = q::Dynamic_Cell_State{};
    q::INIT_GLOBAL_PARAMETERS();
  }
  void TearDown() override {
    q::set_console(nullptr);
    drv::stop();
    setenv("HOME", old_home.c_str(), 1);
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // Reads a .qzf file of the test's directory into the model.
  int read(const std::string& name) {
    q::model.input_file = name;
    q::READ_INPUT_FILE();
    return q::model.input_error;
  }
  fs::path dir;
  fs::path start;
  std::string old_home;
  std::ostringstream console;
};

// The program started on an input file of the test's directory and its
// loop run until the messages run out, with field-changed and mouse-move
// messages on as the program's own loop has them.
inline void open_session(const fs::path& qzf) {
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS({});
  q::MAIN_WINDOW();
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  drv::answer_file("Quorin Files", qzf.string());
  drv::select_menu(40007);
  q::EVENT_LOOP();
}

// A cubic F structure of two species at 0 0 0 and 1/2 1/2 1/2.
inline const std::vector<std::string> nacl_lines = {
    "TITLE NaCl rock salt",
    "CELL 5.64 5.64 5.64 90 90 90",
    "SPGR F m -3 m",
    "ATOM Na Na 0.0 0.0 0.0 0.5 0.0208333",
    "ATOM Cl Cl 0.5 0.5 0.5 0.5 0.0208333",
    "D_MIN 1.0",
    "WAVE 1.5406",
};

}  // namespace quorin_test
