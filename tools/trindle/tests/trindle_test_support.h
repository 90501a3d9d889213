// What trindle's tests share: a fresh working directory per test, the job
// state reset, the kit's test driver started, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trindle.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace trindle_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

inline std::vector<std::string> file_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const auto& line : lines) out << line << '\n';
}

// The messages of the error boxes shown so far.
inline std::vector<std::string> error_messages() {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == "Error Message") out.push_back(p.message);
  return out;
}

inline std::vector<std::string> info_messages() {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == "Information Message") out.push_back(p.message);
  return out;
}

// A test in a directory of its own, with the job as at program start.
class Trindle_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("trindle_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                                       tool_tests::scratch_tag());
    fs::remove_all(dir);
    fs::create_directories(dir);
    start = fs::current_path();
    fs::current_path(dir);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    trindle::Reset_Trindle_State();
  }
  void TearDown() override {
    drv::stop();
    fs::current_path(start);
    fs::remove_all(dir);
  }
  fs::path dir;
  fs::path start;
};

// The SrTiO3 template as the program writes it, loaded as the job.
inline void load_template(const fs::path& dir) {
  drv::answer_file("Saving Template for Powder Pattern Calculation", (dir / "SrTiO3_Template.qzf").string());
  ASSERT_TRUE(trindle::Write_Template_Qzf());
  trindle::Load_Powder_Pattern_Qzf("SrTiO3_Template.qzf", "SrTiO3_Template");
  ASSERT_EQ(trindle::command_state, 0);
}

}  // namespace trindle_test

namespace trindle_test {

// A test with the main window open as at program start.
class Trindle_Window_Test : public Trindle_Test {
 protected:
  void SetUp() override {
    Trindle_Test::SetUp();
    trindle::Trindle_Open_Window();
  }
};

// Serves the messages the user's actions queued, as the command loop does;
// false when the program would have ended.
inline bool serve_queued() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessagePeek(kind, message);
    if (kind == 0) return true;
    if (!trindle::Trindle_Dispatch(kind, message)) return false;
  }
}

}  // namespace trindle_test
