// quorin's start-up: the settings file that remembers the working directory,
// the command line, the main window with its status bar, and the file picker.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "quorin.h"
#include "tlvr_gui_kit.h"

namespace quorin {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;

namespace {

// Sets up the state that the event loop starts from and stores the working directory when it ends.
// LOAD_SETTINGS_QUOR fills the platform fields of shell and moves to the remembered directory, so
// it has to run before LINE_ARGUMENTS, which splits its argument with the separator found there.
// SAVE_SETTINGS_QUOR writes the current directory back and returns to the one the program started
// in. The status bar writers fill the even parts beside the labels that CREATE_STATUSBAR puts in
// the odd ones.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string left_adjusted(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Also strips a trailing carriage return, so text from files with CRLF line ends compares and
// joins cleanly.
std::string trimmed(const std::string& s) {
  std::string t = left_adjusted(s);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  return t;
}

// Returns an empty string on failure instead of throwing; change_dir does nothing with an empty
// name.
std::string current_dir() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

// Changes the working directory; a directory that does not exist is ignored.
void change_dir(const std::string& dir) {
  // Passing ec selects the overload that does not throw, so a bad directory leaves the current one
  // in place.
  std::error_code ec;
  if (!dir.empty()) fs::current_path(dir, ec);
}

}  // namespace

// Reads os_code, install_dir and dir_sep, which must be set before the call.
std::string settings_file_name() {
  const std::string sep(1, shell.dir_sep);
  if (shell.os_code == "WIND") {
    return trimmed(shell.install_dir).empty() ? std::string("quor.set") : trimmed(shell.install_dir) + sep + "quor.set";
  }
  return env("HOME") + sep + ".pxs" + sep + "quor.set";
}

void LOAD_SETTINGS_QUOR() {
  shell.install_dir = env("PRADEX");
  shell.os_code = gk::InfoOpSystemName() == "WIND" ? "WIND" : "UNIX";
  shell.dir_sep = gk::InfoOpSystemSeparator();
  shell.settings_path = left_adjusted(settings_file_name());
  // Taken before any change of directory below, since SAVE_SETTINGS_QUOR returns here at the end.
  shell.start_dir = current_dir();
  std::ifstream in(shell.settings_path);
  // With no settings file the program simply stays in the directory it was started in.
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // The whole line: a directory of more than 80 characters is kept whole.
    line = left_adjusted(line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    // Only the first five letters count, in either case: "LastDirectory = /data/run" gives the key
    // lastd and the value /data/run. If the key is repeated, the last line decides last_dir.
    std::string key = line.substr(0, 5);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != "lastd") continue;
    const std::size_t eq = line.find('=');
    shell.last_dir = eq == std::string::npos ? line : trimmed(line.substr(eq + 1));
    if (!trimmed(shell.last_dir).empty()) change_dir(trimmed(shell.last_dir));
  }
}

void SAVE_SETTINGS_QUOR() {
  shell.last_dir = current_dir();
  // Worked out again because LINE_ARGUMENTS cleared the path after the settings were loaded.
  shell.settings_path = left_adjusted(settings_file_name());
  if (shell.os_code != "WIND") {
    std::error_code ec;
    // An existing folder is no error here, and a failure to create it does not throw; the stream
    // below then fails to open and nothing is written.
    fs::create_directories(fs::path(env("HOME")) / ".pxs", ec);
  }
  {
    // The enclosing block closes the file before the working directory is changed back.
    std::ofstream out(shell.settings_path, std::ios::trunc);
    if (out) {
      out << "! Last Working Directory \n";
      // The leading blanks do no harm on reading, where each line is left-adjusted before its key
      // is taken.
      out << "  LastDirectory = " << trimmed(shell.last_dir) << '\n';
      out << "   \n";
    }
  }
  if (!trimmed(shell.start_dir).empty()) change_dir(shell.start_dir);
}

void LINE_ARGUMENTS(const std::vector<std::string>& arguments) {
  shell.cmd_dir.clear();
  shell.input_code.clear();
  shell.settings_path.clear();
  // Without an argument input_code stays empty, and Open_Command_Line_File then returns at once.
  // Arguments after the first are not used.
  if (arguments.empty()) return;
  const std::string arg = trimmed(arguments[0]);
  const std::size_t sep = arg.rfind(shell.dir_sep);
  if (sep == std::string::npos) {
    shell.input_code = arg;
  } else {
    // For /data/run/a.qzf the folder is /data/run and the code a.qzf; the extension is cut off
    // later, in Open_Command_Line_File.
    shell.cmd_dir = arg.substr(0, sep);
    // A file directly under the root, such as /a.qzf, leaves an empty folder name, so the
    // separator itself stands for the root.
    if (shell.cmd_dir.empty()) shell.cmd_dir = std::string(1, shell.dir_sep);
    shell.input_code = trimmed(arg.substr(sep + 1));
  }
  if (!trimmed(shell.cmd_dir).empty()) change_dir(shell.cmd_dir);
}

void MAIN_WINDOW() {
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, gk::KitDefault, gk::KitDefault, 900, 700, menu_main, "Quorin Program", toolbar_main);
  CREATE_STATUSBAR();
  // Negative means that no map window is open yet.
  shell.contour_window = -1;
}

void CREATE_STATUSBAR() {
  // The parts' widths in pixels (a tenth of the kit units they were made in).
  gk::WindowSelect(gk::MainWindow);
  gk::WindowStatusBarParts({90, 500, 72, 85, 29, 60, -1},
                           {gk::StatusFlat, gk::StatusSunken, gk::StatusFlat, gk::StatusSunken, gk::StatusFlat,
                            gk::StatusSunken, gk::StatusFlat});
  gk::WindowOutStatusBar(1, "Cell Parameters:");
  gk::WindowOutStatusBar(3, "Space group:");
  gk::WindowOutStatusBar(5, "HKL:");
}

void WRITE_CELL_STATUSBAR(const tlvr::crystal_metrics::Cell_Type& cell) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += format_f(cell.Lengths[i], 12, 4);
  for (int i = 0; i < 3; ++i) text += format_f(cell.Angles[i], 8, 2);
  gk::WindowSelect(gk::MainWindow);
  // Trimming touches only the ends, so the fixed column widths still separate the six numbers.
  gk::WindowOutStatusBar(2, trimmed(text));
}

void WRITE_SPGR_STATUSBAR(const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group) {
  // The Hermann-Mauguin symbol is preferred, then the Hall symbol, then the word Unknown; the cuts
  // at 20 and 16 characters keep the text short.
  std::string text = trimmed(group.HM_Symbol.substr(0, 20));
  if (text.empty()) text = trimmed(group.Hall_Symbol.substr(0, 16));
  if (text.empty()) text = "Unknown";
  gk::WindowSelect(gk::MainWindow);
  gk::WindowOutStatusBar(4, text);
}

void WRITE_HKL_STATUSBAR(const Vec3<int>& h) {
  // Each index is trimmed before joining, so 1, -2, 10 reads "1  -2  10". Longer text is cut to 20
  // characters.
  std::string text = trimmed(format_i(h[0], 5)) + "  " + trimmed(format_i(h[1], 5)) + "  " + trimmed(format_i(h[2], 5));
  if (text.size() > 20) text.resize(20);
  gk::WindowSelect(gk::MainWindow);
  gk::WindowOutStatusBar(6, text);
}

bool SELECT_FILE() {
  // Goes in as the folder and pattern to start from and comes back as the chosen file.
  std::string path = current_dir() + shell.dir_sep + "*.qzf";
  gk::WSelectFile("Quorin File|*.qzf|", gk::LoadDialog | gk::PromptOn | gk::DirChange, path, "Quorin Files");
  // A cancelled chooser changes nothing.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  const std::size_t sep = path.rfind(shell.dir_sep);
  // Only the bare name is kept, which works because the working directory moves to the file's
  // folder just below.
  model.input_file = trimmed(sep == std::string::npos ? path : path.substr(sep + 1));
  // The folder of the chosen file becomes the working directory.
  if (sep != std::string::npos && sep > 0) change_dir(path.substr(0, sep));
  if (!model.input_file.empty()) {
    const std::size_t dot = model.input_file.rfind('.');
    // Cut at the last dot, so a.b.qzf gives the code a.b.
    shell.input_code = dot == std::string::npos ? model.input_file : model.input_file.substr(0, dot);
  }
  return true;
}

}  // namespace quorin
