// Outside programs, the environment and the small services.
#include "program_services.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "program_dialogs.h"
#include "store_setup.h"
#include "small_routines.h"
#include "outside_programs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_system_helpers.h"  // find_on_path, suite_program
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// Gives 'D' when the entry lies inside vp.version and its text, leading blanks dropped, starts
// with a capital D. Everything else is 'W': entry 0, a number past the end, a blank text or a
// lower-case "d". The table is 1-based, so the bounds are tested before it is indexed.
char route_of(int entry) {
  const std::string kind = entry >= 1 && entry <= vp.version.size() ? adjustl(vp.version(entry)) : std::string();
  return !kind.empty() && kind.front() == 'D' ? 'D' : 'W';
}

// Starts argv by the route of the entry (waiting for its end when asked).
void start_by_route(int entry, std::vector<std::string> argv, std::vector<std::string>& arguments,
                    bool wait = false) {
  if (route_of(entry) == 'W') {
    rw::spawn(argv, wait);
    return;
  }
  // A console program: the file arguments it takes are asked and it starts
  // with them where it works; a cancelled choice starts nothing.
  std::string command_line;
  // Each word is put in quotes and joined by one blank: {"prog", "a b"} becomes "prog" "a b", so a
  // blank inside a word does not split it. This text goes along with argv; it does not replace it.
  for (const std::string& w : argv) command_line += (command_line.empty() ? "\"" : " \"") + w + "\"";
  get_dos_arguments(entry, command_line, arguments);
  // The answer to the question comes back through the shared vp.click_on_ok, so it has to be
  // tested before another dialog can change it.
  if (!vp.click_on_ok) return;
  start_prepared(execute_dos_progr(command_line, argv, arguments), wait);
}

}  // namespace

void execute(int num, const std::string& program, std::vector<std::string>& arguments,
             std::optional<std::string> argument) {
  std::vector<std::string> argv{trimmed(program)};
  if (argument) argv.push_back(trimmed(*argument));
  start_by_route(num, argv, arguments);
}

void start_program_by_route(int entry, const std::vector<std::string>& argv, const std::string& directory,
                            bool wait) {
  // The object needs its name: an unnamed temporary would be destroyed at the semicolon, before
  // start_by_route runs in the directory.
  In_Directory here(directory);
  std::vector<std::string> arguments;
  start_by_route(entry, argv, arguments, wait);
}

void edition_fichier(const std::string& file) {
  std::vector<std::string> arguments;
  start_by_route(vp.num_edit, {trimmed(vp.my_editor), trimmed(file)}, arguments);
}

void open_dos_window() {
  In_Directory here(vp.data_directory);
  rw::spawn({"x-terminal-emulator"});
}

void get_environment_variables() {
  // An unset variable becomes an empty string, since getenv returns null for it. One trailing
  // separator is dropped because other code builds paths as directory + separator + name; a value
  // that is the separator alone ends up empty and counts as not defined.
  auto variable = [](const char* name) {
    const char* v = std::getenv(name);
    std::string s = v ? trimmed(v) : std::string();
    if (!s.empty() && s.back() == separator) s.pop_back();
    return s;
  };
  std::string line1, line2;
  vp.vantor_path_name = variable("VANTOR");
  vp.vantor_getenv = !vp.vantor_path_name.empty();
  line1 = vp.vantor_getenv ? " VANTOR:   " + vp.vantor_path_name : std::string(" VANTOR:  not defined");
  vp.pradex_path_name = variable("PRADEX");
  vp.pradex_getenv = !vp.pradex_path_name.empty();
  line2 = vp.pradex_getenv ? " PRADEX:   " + vp.pradex_path_name : std::string(" PRADEX:  not defined");
  std::string text = "\n" + trimmed(line1) + "\n" + trimmed(line2);
  // The limit applies to the text of the box only; the two path names in vp stay whole.
  if (text.size() > 1024) text.resize(1024);
  vp.info_box = message_box(text, "Vantor message: Environment variables:");
}

void get_operating_system() {
  // The kit reports none of the older systems' flags.
  vp.info_box = message_box("Your operating system is", "Vantor message: OS Information");
}

void start_suite_program(const std::string& name) {
  const std::string program = trimmed(name);
  const std::string found = tlvr::system_helpers::suite_program(program);
  rw::spawn({found.empty() ? program : found});
}

void start_calculator() {
  static const char* calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
  for (const char* c : calculators) {
    // The order of the list is the order of preference: the first name found on the path is
    // started and the search stops.
    const std::string found = tlvr::system_helpers::find_on_path(c);
    if (!found.empty()) {
      rw::spawn({found});
      return;
    }
  }
  rw::spawn({calculators[0]});  // the kit reports that it cannot start
}

void start_command_line(const std::string& command) {
  const std::vector<std::string> argv = tlvr::gui_kit::command_line_words(trimmed(command));
  // A blank command splits into no words, and argv needs at least the program name.
  if (argv.empty()) return;
  rw::spawn(argv);
}

void create_buffer_file() {
  std::string extension;
  get_extension_box(extension);
  if (!vp.Lecture_ok) return;
  extension = trimmed(adjustl(extension));
  // The pattern becomes part of a file name: it may not name a folder.
  if (extension.find(separator) != std::string::npos || extension.find("..") != std::string::npos ||
      extension.size() < 3) {
    vp.info_box = message_box("! The extension " + extension +
                                  " is refused: give a pattern of the current folder such as *.dat !",
                              "Vantor");
    return;
  }
  // Drops the first two characters of the pattern, so "*.dat" gives "data_dat.buf". The length
  // test above guarantees that at least one character is left.
  const std::string buffer = "data_" + extension.substr(2) + ".buf";
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty range instead of an
  // exception, and the function goes on as if nothing matched.
  for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) {
    std::error_code e2;
    if (!e.is_regular_file(e2)) continue;
    const std::string n = e.path().filename().string();
    // The list left by an earlier run can match the pattern itself (*.buf writes data_buf.buf),
    // and it must not list itself.
    if (n == buffer) continue;
    // Flags of 0 keep the match case-sensitive: *.dat does not take A.DAT.
    if (::fnmatch(extension.c_str(), n.c_str(), 0) == 0) names.push_back(n);
  }
  // A directory is walked in no defined order; sorting makes the list the same on each run.
  std::sort(names.begin(), names.end());
  {
    // The block closes the stream at its end, so the names are written out before the file is
    // removed or opened in the editor below.
    std::ofstream out(buffer, std::ios::trunc);
    if (!out) {
      vp.info_box = message_box("! The buffer file " + buffer + " cannot be created !", "Vantor");
      return;
    }
    for (const std::string& n : names) out << n << '\n';
  }
  // The file was created before this test, so with no match the empty list is removed again and
  // the editor is not offered.
  if (names.empty()) {
    vp.info_text = " no data file with " + extension + " extension in the current folder !";
    fs::remove(buffer, ec);
  } else {
    vp.info_text = " data.buf buffer file has been created (" + fio::fmt("(I4)", static_cast<int>(names.size())) +
                   " with files extension = " + extension + ").";
  }
  vp.info_box = message_box(trimmed(vp.info_text), "Vantor");
  if (names.empty()) return;
  if (message_box("Edit buffer file ?", "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDYES)
    edition_fichier(buffer);
}

void remove_empty_lines() {
  std::string file;
  if (!get_open_file_name(file, "Select a particular file:", vp.data_directory, "All files|*.*|")) return;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  std::string name, directory;
  get_name_directory(file, name, directory);
  const std::size_t dot = name.rfind('.');
  // The suffix goes before the last dot only: "run.1.dat" gives "run.1_noemptylines.dat", and a
  // name without a dot gets it at the end.
  const std::string new_name = dot == std::string::npos
                                   ? name + "_noemptylines"
                                   : name.substr(0, dot) + "_noemptylines" + name.substr(dot);
  const std::string target = directory + new_name;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    vp.info_box = message_box("! The file " + file + " cannot be opened !", "Vantor");
    return;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) {
    vp.info_box = message_box("! The file " + target + " cannot be created !", "Vantor");
    return;
  }
  // Whole lines are copied (none is cut to a width).
  std::string line;
  while (read_line(in, line) == 0) {
    // A line of blanks alone counts as empty. The trimmed text is what is written, so the kept
    // lines lose their trailing blanks too.
    const std::string t = trimmed(line);
    if (!t.empty()) out << t << '\n';
  }
  // Closed by hand so that the copy is complete on disk while the box announcing it is open.
  out.close();
  vp.info_box = message_box(new_name + " has been created (all empty lines have been removed).", "Vantor");
}

// For example 1 h 2 min 3 s 500 ms gives 3600 + 120 + 3 + 0.5 = 3723.5. In single precision the
// values from 65536 s on (18:12:16) are 1/128 s apart, so differences of a few milliseconds are
// lost late in the day.
float seconds_of_day(int hours, int minutes, int seconds, int milliseconds) {
  return 3600.0f * static_cast<float>(hours) + 60.0f * static_cast<float>(minutes) + static_cast<float>(seconds) +
         0.001f * static_cast<float>(milliseconds);
}

void get_time(float& t) {
  // The time of day (not monotonic over midnight: short timings only).
  const auto now = std::chrono::system_clock::now();
  // The seconds and the milliseconds come from the same clock reading; two readings could fall on
  // either side of a full second.
  const std::time_t s = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&s, &local);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  t = seconds_of_day(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// The limits are copied as they stand, so Xmini, Xmaxi, Ymini and Ymaxi have to be up to date
// before the call.
void init_grad() {
  vp.zoom_Xmin = vp.Xmini;
  vp.zoom_Xmax = vp.Xmaxi;
  vp.zoom_Ymin = vp.Ymini;
  vp.zoom_Ymax = vp.Ymaxi;
  vp.zoom = false;
  vp.grad_auto_X = vp.grad_auto_Y = true;
  vp.auto_first_grad_X = vp.auto_first_grad_Y = vp.auto_last_grad_X = vp.auto_last_grad_Y = true;
}

void use_font(rw::Paint& paint, int font, int angle) { rw::use_font(paint, font, static_cast<float>(angle)); }

void create_selected_hkl_file(int i, int& n) {
  // Counted before any test, so n is the number of points selected and can exceed the number
  // stored.
  ++n;
  if (!vp.sup_file) return;
  vp.sup = 1;
  // The supplementary pattern follows the loaded ones: the last of those
  // (the list the points come from, in a microstructure plot) stays whole.
  const int p = vp.Npat + 1, from = vp.num_file_on_screen;
  // Both columns and both rows are checked against the 1-based arrays before anything is written.
  // With Npat = 2, pattern 2 on screen and n = 0 on entry, point i goes from column 2 to row 1 of
  // column 3.
  if (p < 1 || p > vp.X.columns() || p > vp.MIC_pattern.size() || from < 1 || from > vp.X.columns() ||
      from > vp.MIC_pattern.size() || n > vp.X.rows() || i < 1 || i > vp.X.rows())
    return;
  vp.X(n, p) = vp.X(i, from);
  vp.Y(n, p) = vp.Y(i, from);
  vp.MIC_pattern(p).color = 255;
  vp.MIC_pattern(p).marker = vp.MIC_pattern(from).marker;
  vp.MIC_pattern(p).size = vp.MIC_pattern(from).size;
  vp.MIC_pattern(p).style = 0;
}

}  // namespace vantor
