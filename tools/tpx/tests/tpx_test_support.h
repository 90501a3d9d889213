// What the toolbar's tests share: a temporary HOME and working directory per
// test, PRADEX set to a made-up suite directory, a console prefix of our own
// in tpx.set, the kit's test driver started, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace tpx_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
using Argv = std::vector<std::string>;

using tool_tests::file_text;

inline std::vector<std::string> file_lines(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  tool_tests::write_file(file, text);
}

inline void touch(const fs::path& file) { tool_tests::write_file(file, ""); }

inline std::vector<std::string> box_messages(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
  return out;
}

inline std::vector<Argv> started() {
  std::vector<Argv> out;
  for (const auto& p : drv::processes()) out.push_back(p.argv);
  return out;
}

// A program of that name in the folder, which does nothing.
inline void install_program(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  write_file(folder / name, {"#!/bin/sh", "exit 0"});
  fs::permissions(folder / name, fs::perms::owner_all);
}

// A test in a working directory of its own with a HOME of its own, PRADEX
// set to /opt/px and the console prefix "my-term -x" in tpx.set, its
// terminal installed in the first folder of the search path.
class Tpx_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("tpx_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + tool_tests::scratch_tag());
    fs::remove_all(root);
    home = root / "home";
    dir = root / "work";
    fs::create_directories(home / ".pxs");
    fs::create_directories(dir);
    start = fs::current_path();
    fs::current_path(dir);
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("PRADEX", "/opt/px", 1);
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    programs = root / "bin";
    install_program(programs, "my-term");
    setenv("PATH", (programs.string() + ":" + old_path).c_str(), 1);
    write_file(settings_file(), {"  Prefix = my-term -x"});
    drv::start();
    drv::answer_button("Error Message", 1, true);
    drv::answer_button("Information Message", 1, true);
    tpx::Reset_Toolbar();
    tpx::fixed_date = std::array<int, 3>{7, 3, 2011};
  }
  void TearDown() override {
    drv::stop();
    fs::current_path(start);
    setenv("HOME", old_home.c_str(), 1);
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("PRADEX");
    std::error_code error;
    fs::permissions(home / ".pxs", fs::perms::owner_all, error);
    fs::remove_all(root);
  }
  fs::path settings_file() const { return home / ".pxs" / "tpx.set"; }
  // Settings read and the window opened on the working directory, as at start.
  void open_toolbar(const std::vector<std::string>& arguments = {}) {
    tpx::Read_Tpx_Settings();
    tpx::Set_Working_Directory(arguments);
    tpx::Open_Toolbar_Window();
    tpx::Refresh_File_Menu();
    tpx::Set_External_Menu();
  }
  // The toolbar on the code x of the working directory.
  void open_on_code(const std::string& name = "x.pcr") { open_toolbar({(dir / name).string()}); }
  fs::path root, home, dir, start, programs;
  std::string old_home, old_path;
};

// Serves the messages queued so far as the loop does; false when it would end.
inline bool serve_queued() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessagePeek(kind, message);
    if (kind == 0) return true;
    if (!tpx::Toolbar_Handle_Message(kind, message.win, message.value1)) return false;
  }
}

}  // namespace tpx_test
