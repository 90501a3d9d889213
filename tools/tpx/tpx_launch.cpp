// Program starts of the toolbar: the one builder of argument vectors, the
// command rule on the file of the current code, the refinement run with its
// choice of a data file, and the programs that follow it.
#include <unistd.h>  // access

#include <cstdlib>  // std::strtol, std::getenv
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tpx {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

// The terminals looked for, in this order, when the console prefix is the
// system's default and its program is not installed: the desktop's own
// choice first, then the usual ones; each with the option after which it
// takes the program and its arguments as words of their own.
struct Terminal {
  const char* program;
  const char* run_option;
};
constexpr Terminal usual_terminals[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"}, {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},       {"terminator", "-x"},     {"alacritty", "-e"}, {"xterm", "-e"},
};

// A program that can be started by that name: a path that is an executable
// file, or a name found so in a folder of the search path.
bool installed(const std::string& program) {
  if (program.empty()) return false;
  auto runnable = [](const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program);
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (runnable(std::filesystem::path(folder.empty() ? "." : std::string(folder)) / program)) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

std::string without_quotes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

std::string left_stripped(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string code() { return std::string(trimmed(state.code)); }

// The first of the code's files with these extensions that exists; blank when none.
std::string first_existing(const std::vector<std::string>& extensions) {
  for (const auto& extension : extensions) {
    const std::string name = code() + extension;
    if (File_Exists(name)) return name;
  }
  return std::string();
}

std::vector<std::string> one_or_none(const std::string& name) {
  if (name.empty()) return {};
  return {name};
}

// A plotting or viewing program on the first candidate that exists; with
// none, a menu command starts it without argument (after its message, when
// it has one) and an automatic run starts nothing.
void run_on_candidates(const std::string& program, Program_Kind kind, const std::vector<std::string>& extensions,
                       bool menu_mark, const std::string& missing_message) {
  const std::string name = code().empty() ? std::string() : first_existing(extensions);
  if (!name.empty()) {
    Launch_Program(program, wait_none, {name}, false, kind);
    return;
  }
  if (!menu_mark) return;
  if (!missing_message.empty()) tlvr::message_boxes::show_error_box(missing_message);
  Launch_Program(program, wait_none, {}, false, kind);
}

// Whether the engine's control file says the run needs no data file: a line
// among the first five holding "NPATT", or a "!Job" line followed by a line
// that begins with an integer of absolute value above 1.
bool control_file_names_its_data(const std::string& control_file) {
  std::ifstream in(control_file);
  if (!in) return false;
  for (int i = 0; i < 5; ++i) {
    std::string line;
    if (!std::getline(in, line)) return false;
    line = line.substr(0, 20);
    if (line.find("NPATT") != std::string::npos) return true;
    if (line.find("!Job") != std::string::npos) {
      std::string next;
      if (!std::getline(in, next)) return false;
      const char* begin = next.c_str();
      char* end = nullptr;
      const long value = std::strtol(begin, &end, 10);
      // No integer at the start of the line is no mark.
      if (end == begin) return false;
      if (value > 1 || value < -1) return true;
    }
  }
  return false;
}

}  // namespace

bool File_Exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

std::vector<std::string> Console_Prefix(std::string& missing) {
  missing.clear();
  std::vector<std::string> words = gk::command_line_words(std::string(trimmed(settings.prefix)));
  // Windows gives every console program a window of its own through cmd.
  if (words.empty() || settings.os_kind == "WIND" || installed(words.front())) return words;
  if (std::string(trimmed(settings.prefix)) != unix_console_prefix) {
    missing = "the terminal " + words.front() + " of the console prefix \"" + std::string(trimmed(settings.prefix)) +
              "\" is not installed: install it or set the prefix for console programs in the Settings";
    return {};
  }
  for (const Terminal& t : usual_terminals)
    if (installed(t.program)) return {t.program, t.run_option};
  std::string names;
  for (std::size_t i = 0; i < std::size(usual_terminals); ++i)
    names += std::string(i == 0 ? "" : i + 1 == std::size(usual_terminals) ? " or " : ", ") + usual_terminals[i].program;
  missing = "no terminal is installed (" + names +
            "): install one or set the prefix for console programs in the Settings";
  return {};
}

std::vector<std::string> Launch_Vector(const std::string& program, const std::vector<std::string>& arguments,
                                       bool console, Program_Kind kind) {
  const std::string name(trimmed(left_stripped(program)));
  if (name.empty()) return {};
  std::vector<std::string> argv;
  if (console) {
    std::string missing;
    argv = Console_Prefix(missing);
    if (!missing.empty()) return {};
  }
  // A path in double quotes is the user's quoting of one path: it stays whole.
  const std::string path = without_quotes(name);
  argv.push_back(kind == Program_Kind::suite ? std::string(trimmed(settings.suite_directory)) + path : path);
  for (const auto& argument : arguments) argv.push_back(argument);
  return argv;
}

void Launch_Program(const std::string& program, int wait, const std::vector<std::string>& arguments, bool console,
                    Program_Kind kind) {
  if (std::string(trimmed(left_stripped(program))).empty()) return;
  std::string missing;
  if (console) Console_Prefix(missing);
  if (!missing.empty()) {
    tlvr::message_boxes::show_error_box("The console program " + std::string(trimmed(left_stripped(program))) +
                                        " cannot be started: " + missing);
    return;
  }
  const std::vector<std::string> argv = Launch_Vector(program, arguments, console, kind);
  if (argv.empty()) return;
  // The program path stands after the prefix words and before the arguments.
  const std::string shown = argv[argv.size() - 1 - arguments.size()];
  gk::IOsCommand(argv, wait);
  const std::string failure = gk::command_failure_text(shown);
  if (!failure.empty()) tlvr::message_boxes::show_error_box(failure);
}

void Launch_On_Code(const std::string& program, const std::string& extension, bool console) {
  std::string name;
  if (!code().empty() && File_Exists(code() + extension)) name = code() + extension;
  Launch_Program(program, wait_none, one_or_none(name), console);
}

void Run_Fourier() {
  const std::string name = code() + ".inp";
  if (File_Exists(name)) Launch_Program("fourier", wait_hidden, {name});
}

void Run_Gorvex() {
  const std::string name = code().empty() ? std::string() : first_existing({".inp", ".bin"});
  Launch_Program("gorvex", wait_none, one_or_none(name));
}

void Run_Vantor(bool menu_mark) {
  run_on_candidates("vantor", Program_Kind::suite, {".prf", "_1.prf", ".dat"}, menu_mark,
                    "Sorry, good file for Vantor not found!");
}

void Run_Vantor_2006(bool menu_mark) {
  run_on_candidates("vantor-2006", Program_Kind::suite, {".prf", "_1.prf", ".dat", ".xys", ".xy"}, menu_mark,
                    "Sorry, good file for Vantor-2006 not found!");
}

void Run_Px_Studio(bool menu_mark) {
  run_on_candidates("px_studio", Program_Kind::suite, {".pxt", "1.pxt", ".qzf"}, menu_mark, "");
}

void Run_Vesta(bool menu_mark) {
  run_on_candidates(settings.vesta, Program_Kind::configured, {".vesta", ".cif", ".pgrid"}, menu_mark, "");
}

void Run_External(int number) {
  if (number < 1 || number > settings.external_count) return;
  Launch_Program(settings.external[static_cast<std::size_t>(number - 1)].path, wait_none, {}, false,
                 Program_Kind::configured);
}

void Run_Engine() {
  const std::string engine(trimmed(settings.engine));
  const bool console = !(engine.size() > 0 && (engine[0] == 'w' || engine[0] == 'W'));
  if (code().empty()) {
    Launch_Program(engine, wait_none, {}, console);
    Refresh_File_Menu();
    return;
  }
  if (!File_Exists(code() + ".pcr")) {
    // The code is forgotten until a new file is chosen; the status line stays.
    state.code.clear();
    Launch_Program(engine, wait_none, {}, false);
    Refresh_File_Menu();
    return;
  }
  std::string data_file;
  const bool has_data = !first_existing({".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"}).empty();
  if (!has_data && !control_file_names_its_data(code() + ".pcr")) {
    std::string chosen = state.data_file;
    gk::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                    gk::LoadDialog | gk::PromptOn | gk::DirChange, chosen, "Select data file");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(chosen).empty()) return;
    const std::string path(trimmed(chosen));
    const std::size_t slash = path.find_last_of(settings.separator);
    state.data_file = left_stripped(slash == std::string::npos ? path : path.substr(slash + 1));
    data_file = state.data_file;
  }
  std::vector<std::string> arguments{code()};
  if (console) {
    arguments.push_back(data_file.empty() ? code() : data_file);
    arguments.push_back("lprompt");
  } else if (!data_file.empty()) {
    arguments.push_back(data_file);
  }
  Launch_Program(engine, wait_end, arguments, console);
  if (!code().empty()) {
    if (settings.run_fourier) Run_Fourier();
    if (settings.run_vantor_2006) Run_Vantor_2006(false);
    if (settings.run_vantor) Run_Vantor(false);
    if (settings.run_px_studio) Run_Px_Studio(false);
    if (settings.run_vesta) Run_Vesta(false);
  }
  Refresh_File_Menu();
}

}  // namespace tpx
