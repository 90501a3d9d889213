// What the windowed engine's tests share: each test runs under the GUI kit's
// test driver in a scratch directory of its own, with HOME pointing at an
// empty installation directory inside it and the engine's program-wide data
// as at the start of the program; helpers write files, copy the bundled demo
// and end a scripted session with Exit.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>  // getpid

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"

namespace wpx2k_test {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace en = tlvr::engine;

inline void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << '\n';
}

inline std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> file_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the screen text window's text (each ended by CR LF).
inline std::vector<std::string> screen_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

inline bool has_text(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// The windowed program and the engine as at the start of the program: every
// record fresh (the reset each job starts from, and the program's records).
inline void reset_program_data() { en::Reset_Program_State(); }

class Windowed_Test : public testing::Test {
 protected:
  void SetUp() override {
    static int made = 0;
    dir = fs::temp_directory_path() / ("wpx2k test " + std::to_string(getpid()) + " " + std::to_string(++made));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    keep = fs::current_path();
    fs::current_path(dir);
    if (const char* h = std::getenv("HOME")) saved_home = h;
    if (const char* p = std::getenv("PRADEX")) saved_pradex = p;
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("PRADEX");
    reset_program_data();
    drv::start();
  }
  void TearDown() override {
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
    drv::stop();
    tlvr::fortran_io::close_unit(en::windowed_log_unit);
    for (int unit : {1, 4, 7, 8}) tlvr::fortran_io::close_unit(unit);
    reset_program_data();
    fs::current_path(keep);
    if (saved_home) setenv("HOME", saved_home->c_str(), 1);
    if (saved_pradex) setenv("PRADEX", saved_pradex->c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The scratch directory emptied (its installation directory kept), the
  // driver and the program's data fresh: the next case of a table.
  void next_case() {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "home") fs::remove_all(entry.path());
    drv::start();
    reset_program_data();
    stop_screen.clear();
  }

  // Copies the bundled demo (its control file and its pattern) into the
  // scratch directory as <stem>.pcr and <data_stem>.dat.
  void copy_demo(const std::string& stem, const std::string& data_stem) const {
    const fs::path demo(WPX2K_DEMO_DIR);
    fs::copy_file(demo / "silicon.pcr", dir / (stem + ".pcr"), fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "silicon.dat", dir / (data_stem + ".dat"), fs::copy_options::overwrite_existing);
  }

  // The user's last step: the screen text is kept in `screen`, then Exit.
  static void then_exit(std::string* screen = nullptr) {
    drv::user_step([screen] {
      if (screen) *screen = drv::editor_text(en::Text_Window);
      drv::select_menu(en::command_exit);
    });
  }

  // Every stop box is answered; the screen text at the first is kept.
  void answer_stop_boxes() {
    drv::answer(
        "Stop/Warning Box",
        [this](const drv::Prompt_Info&) {
          if (stop_screen.empty()) stop_screen = drv::editor_text(en::Text_Window);
          return drv::Prompt_Reply(1);
        },
        true);
  }

  // The messages of the boxes shown with that title, in order.
  static std::vector<std::string> box_messages(const std::string& title) {
    std::vector<std::string> messages;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox && p.title == title) messages.push_back(p.message);
    return messages;
  }

  static int run(const std::vector<std::string>& arguments) { return en::Windowed_Main(arguments); }

  fs::path dir;
  fs::path keep;
  std::optional<std::string> saved_home, saved_pradex;
  std::string stop_screen;
};

}  // namespace wpx2k_test
