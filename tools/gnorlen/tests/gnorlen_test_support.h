// What gnorlen's tests share: each test runs under the GUI kit's test
// driver in a scratch directory of its own (the current directory), with
// PRADEX unset, the program's state as at its start, the status bar's date
// fixed, and every message box answered and kept for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gnorlen.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace gnorlen_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace gn = tlvr::gnorlen;

using tool_tests::file_text;

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  tool_tests::write_file(file, text);
}

inline std::vector<std::string> file_lines(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }

inline const char* const fixed_date = "27/12/2026";

class Gnorlen_Test : public testing::Test {
 protected:
  void SetUp() override {
    keep = fs::current_path();
    dir = fs::temp_directory_path() /
          ("gnorlen_test_" + tool_tests::scratch_tag() + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    if (const char* p = std::getenv("PRADEX")) saved_pradex = p;
    unsetenv("PRADEX");
    gn::Reset_Gnorlen_State();
    gn::Date_Source = [] { return std::string(fixed_date); };
    drv::start();
    answer_boxes();
  }
  void TearDown() override {
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
    drv::stop();
    gn::Reset_Gnorlen_State();
    fs::current_path(keep);
    if (saved_pradex) setenv("PRADEX", saved_pradex->c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A fresh driver and program state for the next case of a table.
  void next_case() {
    drv::start();
    answer_boxes();
    gn::Reset_Gnorlen_State();
    gn::Date_Source = [] { return std::string(fixed_date); };
  }

  static void answer_boxes() {
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
  }

  // The messages of the boxes shown with that title, in order.
  static std::vector<std::string> box_messages(const std::string& title) {
    std::vector<std::string> messages;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox && p.title == title) messages.push_back(p.message);
    return messages;
  }
  static std::vector<std::string> errors() { return box_messages("Error Message"); }
  static std::vector<std::string> infos() { return box_messages("Information Message"); }

  // The prompts of a kind, in order.
  static std::vector<drv::Prompt_Info> prompts_of(int kind) {
    std::vector<drv::Prompt_Info> out;
    for (const auto& p : drv::prompts())
      if (p.kind == kind) out.push_back(p);
    return out;
  }

  // The window and its form, as the program opens them (for tests of the
  // form without the message loop).
  static void open_form() {
    gn::Set_Gnorlen_Os_Code();
    gn::Read_Red_Command_Line({});
    gn::Open_Gnorlen_Window();
    gk::WMessageEnable(gk::FieldChanged, 1);
    gn::Show_Red_Data();
  }

  // Runs the program with its arguments; the steps scripted before run.
  static int run(const std::vector<std::string>& arguments) { return gn::Gnorlen_Main(arguments); }
  static void then_exit() {
    drv::user_step([] { drv::select_menu(gn::cmd_exit); });
  }

  fs::path dir;
  fs::path keep;
  std::optional<std::string> saved_pradex;
};

}  // namespace gnorlen_test
