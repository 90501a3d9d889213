// What vantor-2006's tests share: a temporary tree per test with its own
// HOME, PRADEX and working directory, the kit's test driver started with the
// main window on the File menu of the tests, the program's state back at its
// start values, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>  // getpid

#include "vantor2006_detector.h"
#include "vantor2006_drawing.h"
#include "vantor2006_operations.h"
#include "vantor2006_peaks.h"
#include "vantor2006_profiles.h"
#include "vantor2006_shell.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace vantor2006_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using tool_tests::file_text;

inline void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  tool_tests::write_file(file, text);
}

// The messages of the boxes of that title shown so far.
inline std::vector<std::string> box_messages(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
  return out;
}

// Every slot, the plot state and the configuration back at their start.
inline void reset_program_state() {
  using namespace vantor2006;
  nperfiles = MAX_PROFILES;
  Reset_All();
  Plot_State = Plot_State_Type{};
  Startup_Config = Startup_Config_Type{};
  Plot_Preferences = Plot_Preferences_Type{};
  Data_Format_Index = 1;
  Buffer_Title.clear();
  Peak_Lists = Peak_Lists_Type{};
  Win_Root = Win_Root_State_Type{};
  QuickView_State = QuickView_State_Type{};
  Pdf_Input_State = Pdf_Input_State_Type{};
  Different_Scat_Var = false;
  Uniform_Profiles = false;
  Engine_Data_Path.clear();
  Grid_X.clear();
  Grid_Y.clear();
  Grid_Z.clear();
  Grid_Y_Title.clear();
}

// The kit's test driver started afresh with the boxes of information and
// errors answered, the main window on the File menu of the tests, and the
// program's state at its start values.
inline void start_main_window() {
  drv::start();
  drv::answer_button("Error Message", 1, true);
  drv::answer_button("Information Message", 1, true);
  gk::WindowOpen(gk::StatusBar, 0, 0, 800, 500, vantor2006::main_menu, "vantor-2006 tests");
  reset_program_state();
  vantor2006::init_configure();
}

// A test in a tree of its own: root/home (HOME), root/suite (PRADEX, an
// existing folder), root/work (the current directory).
class Vantor2006_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("v2006_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    home = root / "home";
    suite = root / "suite";
    work = root / "work";
    fs::create_directories(home);
    fs::create_directories(suite);
    fs::create_directories(work);
    start = fs::current_path();
    fs::current_path(work);
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("PRADEX", suite.c_str(), 1);
    start_main_window();
  }
  // The program started as from a terminal with these arguments (the
  // program's name first), the driver fresh and the boxes of information
  // and errors answered.
  void start_program(std::vector<std::string> arguments) {
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    drv::answer_button("Loading preferences file", 1, true);
    drv::answer_button("Vantor-2006", 1, true);
    reset_program_state();
    arguments.insert(arguments.begin(), "vantor-2006");
    vantor2006::Start_Up(arguments);
  }
  void TearDown() override {
    drv::stop();
    reset_program_state();
    fs::current_path(start);
    setenv("HOME", old_home.c_str(), 1);
    unsetenv("PRADEX");
    fs::remove_all(root);
  }
  fs::path root, home, suite, work, start;
  std::string old_home;
};

}  // namespace vantor2006_test
