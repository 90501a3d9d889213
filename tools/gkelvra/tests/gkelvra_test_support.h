// What gkelvra's tests share: a fresh working directory and HOME per test,
// the job reset, the kit's test driver started, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gkelvra.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tool_tests.h"

namespace gkelvra_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace g = gkelvra;

// Files of the test's directory through the tools' shared test helpers.
inline std::vector<std::string> file_lines(const fs::path& file) {
  return tool_tests::lines_of(tool_tests::file_text(file));
}

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  tool_tests::write_file(file, text);
}

inline std::vector<std::string> box_messages(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
  return out;
}
inline std::vector<std::string> error_messages() { return box_messages("Error Message"); }
inline std::vector<std::string> info_messages() { return box_messages("Information Message"); }

// A small job of our own: SrTiO3 in Pm-3m.
inline const std::vector<std::string> srtio3_job = {
    "Title SrTiO3 perovskite",
    "Cell  3.905 3.905 3.905 90 90 90",
    "Spgr  P m -3 m",
    "Atom  Sr  Sr+2  0.5 0.5 0.5 0.5 1.0",
    "Atom  Ti  Ti+4  0.0 0.0 0.0 0.4 1.0",
    "Atom  O   O-2   0.5 0.0 0.0 0.6 1.0",
    "DISTANCE",
    "DMAX 3.2 0.0",
};

// A test in a directory of its own with its own HOME and no PRADEX.
class Gkelvra_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("gkelvra_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + tool_tests::scratch_tag());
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
    drv::answer_button("Information Message", 1, true);
    drv::answer_button("Info_Message", 1, true);
    g::Reset_Gkelvra_State();
  }
  void TearDown() override {
    drv::stop();
    setenv("HOME", old_home.c_str(), 1);
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // The window opened as the program starts with these arguments.
  void open(const std::vector<std::string>& arguments = {}) { g::Gkelvra_Open_Window(arguments); }
  fs::path dir;
  fs::path start;
  std::string old_home;
};

// Serves the queued messages as the loop does; false when the program would end.
inline bool serve_queued() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessagePeek(kind, message);
    if (kind == 0) return true;
    if (!g::Gkelvra_Dispatch(kind, message)) return false;
  }
}

// The editor window is read and closed when the program shows it.
struct Editor_Seen {
  std::string title, text;
  bool shown = false;
};
inline void close_editor_when_shown(Editor_Seen& seen) {
  drv::user_step([&seen] {
    seen.shown = true;
    seen.title = drv::window_title(1);
    seen.text = drv::editor_text(1);
    drv::request_close(1);
  });
}

}  // namespace gkelvra_test
