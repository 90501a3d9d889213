// What the plotting program's tests share: the fixture that starts each test
// under the kit's test driver with a fresh store, scratch directories, files
// the tests write, the store started as the program starts it, and the
// program run as a subprocess with its report read back.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tlvr_gui_png.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_realwin.h"
#include "vantor_analysis.h"
#include "vantor_cell_tools.h"
#include "vantor_common.h"
#include "vantor_dialogs.h"
#include "vantor_drawing.h"
#include "vantor_engine_runs.h"
#include "vantor_files.h"
#include "vantor_fit.h"
#include "vantor_shell.h"

namespace vantor_test {

namespace fs = std::filesystem;
namespace drv = tlvr::gui_kit::driver;
namespace rw = tlvr::realwin;

// A fresh directory of this test process, the current directory while it
// lives; VANTOR and PRADEX are unset meanwhile and set back after.
struct Scratch_Directory {
  fs::path path;
  fs::path keep = fs::current_path();
  std::map<std::string, std::string> environment;
  explicit Scratch_Directory(const std::string& name)
      : path(fs::temp_directory_path() / ("vantor " + std::to_string(getpid()) + " " + name)) {
    fs::remove_all(path);
    fs::create_directories(path);
    fs::current_path(path);
    for (const char* v : {"VANTOR", "PRADEX"}) {
      if (const char* value = std::getenv(v)) environment[v] = value;
      unsetenv(v);
    }
  }
  ~Scratch_Directory() {
    fs::current_path(keep);
    fs::remove_all(path);
    for (const char* v : {"VANTOR", "PRADEX"}) unsetenv(v);
    for (const auto& [k, value] : environment) setenv(k.c_str(), value.c_str(), 1);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
};

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Gaussian peak on a flat background of 100: X from 10 to 80 in steps of
// 0.05, the top 12,345 at 45 (two columns, or three with sigmas).
std::string gaussian_pattern(bool with_sigma = false, int points = 1401);

// The store as the start-up leaves it (without the window): paths and limits,
// arrays, start values, the settings of the directory, the working features.
void start_store();

// The main window as rw_main builds it, without its loop.
int open_main_window();

// Pattern 1, "p1.xy", of 71 points from 10 to 80 (ordinates 100 to 1500),
// read and drawn alone.
void plot_rising_pattern();

// A dialog of the program answered by its title: a radio button or box
// clicked (its field, 0 none) or a text typed into a field, then closed with
// the button (1 OK, 2 Cancel); the number of prompts shown with a title.
inline void answer_choice(const std::string& title, int field, int button = 1) {
  drv::answer(title, [field, button](const drv::Prompt_Info& p) {
    if (field > 0) drv::click_check(p.dialog, field);
    return drv::Prompt_Reply{button};
  });
}
inline void answer_typed(const std::string& title, int field, const std::string& text, int button = 1) {
  drv::answer(title, [field, text, button](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, field, text);
    return drv::Prompt_Reply{button};
  });
}
inline int prompts_titled(const std::string& title) {
  int n = 0;
  for (const drv::Prompt_Info& p : drv::prompts()) n += p.title == title ? 1 : 0;
  return n;
}
// The file written and loaded with the format as a command line loads it
// (no reading boxes, no questions); true when it read.
inline bool load_quietly(const std::string& path, const std::string& text, int format) {
  write_file(path, text);
  vantor::vp.current_file_name = path;
  vantor::vp.Num_file_format = format;
  vantor::vp.run_Vantor_by_command_line = true;
  vantor::lecture_fichier();
  vantor::vp.run_Vantor_by_command_line = false;
  return vantor::vp.Lecture_ok;
}
// The offer of a viewer after an export (the dialog "Vantor") declined: the
// question it asked comes back in `question`.
inline void decline_viewer(std::string& question) {
  drv::answer("Vantor", [&question](const drv::Prompt_Info& p) {
    question = drv::field_text(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
}
// The text of the last message box shown; blank when none was.
inline std::string last_box_message() {
  const auto& p = drv::prompts();
  for (auto it = p.rbegin(); it != p.rend(); ++it)
    if (it->kind == drv::PromptMessageBox) return it->message;
  return {};
}
// A menu command run through the dispatcher, as the main window sends it.
inline bool run_command(int id) {
  int c = id, w = vantor::menu_module().fenetre_principale, p = 0, l = 0;
  return ::rw_control(c, w, p, l);
}
// The lines the log file received since the reader was made or last read.
class Log_Lines {
 public:
  Log_Lines() : start_(read_file(vantor::vp.log_file_name).size()) {}
  std::vector<std::string> since() {
    const std::string text = read_file(vantor::vp.log_file_name);
    std::vector<std::string> out;
    std::string line;
    for (std::size_t k = start_; k < text.size(); ++k) {
      if (text[k] == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += text[k];
      }
    }
    start_ = text.size();
    return out;
  }
  // The same lines as the program wrote them: the file gives each a
  // leading blank and a blank line before each command line.
  std::vector<std::string> written() {
    std::vector<std::string> out;
    for (const std::string& l : since())
      if (l != " ") out.push_back(l.empty() ? l : l.substr(1));
    return out;
  }

 private:
  std::size_t start_;
};

// Whether the main window was redrawn since forget_redraw(): a redraw
// leaves its pick tolerance, -1 stays when nothing was redrawn.
inline void forget_redraw() { vantor::vp.Critere_x = -1.0f; }
inline bool redrawn() { return vantor::vp.Critere_x >= 0.0f; }

// The list of the data formats: entry i (format i) is its field i + 2.
inline const std::string DATA_FORMATS = "      Format of the data file";

// Each test under the driver, with a fresh store.
class Vantor_Test : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A test on the store started in a scratch directory of its own with a
// settings file, VANTOR naming that directory.
class Started_Test : public Vantor_Test {
 protected:
  std::unique_ptr<Scratch_Directory> dir;
  void start_in(const std::string& name, const std::string& settings) {
    dir.reset();
    dir = std::make_unique<Scratch_Directory>(name);
    setenv("VANTOR", dir->path.string().c_str(), 1);
    write_file(dir->file("vantor.set"), settings);
    start_store();
  }
  void TearDown() override {
    dir.reset();
    Vantor_Test::TearDown();
  }
};

// A run of the program as a subprocess: its exit status and its report.
struct Run {
  int status = -1;
  std::vector<std::string> prompts;  // "<kind>|<title>|<message>"
  std::vector<std::string> windows;  // "<title>|<geometry>|<screen>"
  std::vector<std::string> calls;    // "<routine>|<detail>"
  std::map<std::string, std::string> store;
  bool prompted(const std::string& title, const std::string& message) const;
  int count(const std::string& routine) const;
};
// Runs the scripted program in `directory` with the arguments and the
// environment variables given (name=value); png: where its canvas goes.
Run run_vantor(const fs::path& directory, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const std::string& png = {});

// Pixels of a picture; a point outside it has no colour (-1).
struct Pixel {
  int r, g, b;
};
inline Pixel pixel_at(const tlvr::gui_kit::Rgba_Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Pixel{-1, -1, -1};
  const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)) * 4;
  return Pixel{image.rgba[k], image.rgba[k + 1], image.rgba[k + 2]};
}
inline bool is_colour(const Pixel& p, int r, int g, int b, int tolerance = 40) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// Answers the next choice of the curves of a sequential results file
// ("SEQ file: " + short name) with OK, the curves flagged "1" ticked.
void answer_seq_curves(const std::string& short_name, const std::string& choice);
inline const std::string SKIP_BACKGROUND = "Vantor \\ Plot of SEQ file parameters: ";

}  // namespace vantor_test
