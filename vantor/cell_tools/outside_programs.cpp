// Outside programs started from the menus. A console program of the run
// table gets its file arguments through choosers and starts as an argument
// vector in the data directory (when the program's own directory is known),
// so that blanks, "&", "|", "%" or ";" in a folder or a file name reach it as
// text; no batch file is written and no command interpreter runs. Programs
// whose results the plot knows are waited for and their result loaded.
#include "outside_programs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "screen_drawing.h"
#include "engine_run.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fs = std::filesystem;
namespace rw = tlvr::realwin;

In_Directory::In_Directory(const std::string& directory) {
  std::error_code ec;
  previous_ = fs::current_path(ec).string();
  const std::string d = trimmed(directory);
  if (!d.empty() && fs::is_directory(d, ec)) {
    fs::current_path(d, ec);
    changed_ = !ec;
  }
}

In_Directory::~In_Directory() {
  std::error_code ec;
  if (changed_) fs::current_path(previous_, ec);
}

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string bare_name(const std::string& path) {
  const std::size_t k = path.rfind(separator);
  return k == std::string::npos ? path : path.substr(k + 1);
}

// The directory of a path with its final separator; blank without one.
std::string directory_of(const std::string& path) {
  const std::size_t k = path.rfind(separator);
  return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}

// A name of a directory: a bare name lies in it, a path stays as it is.
std::string in_directory(const std::string& directory, const std::string& name) {
  const std::string d = trimmed(directory);
  if (d.empty() || name.find(separator) != std::string::npos) return name;
  return d.back() == separator ? d + name : d + separator + name;
}

// The user program that took run-table entry `entry`; 0 none.
int user_of_entry(int entry) {
  for (int u = 1; u <= 12 && u <= vp.user_progr_num.size(); ++u)
    if (vp.user_progr_num(u) == entry && entry > 0) return u;
  return 0;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The four leading lines of the structure-solution program's configuration
// file set for the data directory; the lines after them kept as read. A
// missing file is left alone; the file is replaced only once the new text
// is written whole (a failure is reported and leaves it as it was).
void rewrite_configuration(const std::string& file, bool v2004) {
  std::vector<std::string> lines;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::string line;
    while (read_line(in, line) == 0) lines.push_back(line);
  }
  auto line_of = [&](std::size_t k) { return k < lines.size() ? trimmed(lines[k]) : std::string(); };
  const std::string directory = trimmed(vp.data_directory);
  std::vector<std::string> head =
      v2004 ? std::vector<std::string>{line_of(0), line_of(1), line_of(2), directory}
            : std::vector<std::string>{line_of(0), directory, "expo.in", "expo.out"};
  std::string text;
  for (const std::string& l : head) text += l + "\n";
  for (std::size_t k = 4; k < lines.size(); ++k) text += trimmed(lines[k]) + "\n";
  write_output_file(file, text);
}

// A result of a program loaded as a new file is: the plot reset, the file
// read with its format, the menus updated when asked and, when it read, the
// zoom released and the plot drawn.
void load_result(const std::string& name, int format, bool menus) {
  reinitialisation();
  vp.Num_file_format = format;
  vp.current_file_name = name;
  lecture_fichier();
  if (menus) modification_menus();
  if (!vp.Lecture_ok) return;
  vp.zoom = vp.focus = false;
  dessin();
}

// An I/O failure of an exchange file, reported with its name.
bool exchange_failed(const std::string& file) {
  vp.ier = 1;
  gestion_des_erreurs(file);
  return true;
}

// The summing utilities' answer: the file they wrote and, for the second,
// its format on the next line. False (reported) when it does not read.
bool read_sum_file(const std::string& file, bool with_format, std::string& result, int& format) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return !exchange_failed(file);
  std::string line;
  if (read_line(in, line, 256) != 0) return !exchange_failed(file);
  result = trimmed(adjustl(line));
  format = 7;
  if (with_format) {
    std::string second;
    int value = 0;
    if (read_line(in, second) != 0 || !read_integer(second, value)) return !exchange_failed(file);
    format = value;
  }
  vp.ier = 0;
  gestion_des_erreurs(file);
  return true;
}

// A name up to (not including) its last "."; the whole name without one.
std::string before_last_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The indexing programs: a chosen input file, kept as the last of its kind;
// its folder becomes the data directory.
bool choose_input(std::string& last, const std::string& filter, const std::string& title, std::string& file) {
  file = trimmed(last);
  if (!get_open_file_name(file, title, vp.data_directory, filter)) return false;
  last = file;
  std::string name, directory;
  get_name_directory(file, name, directory);
  vp.data_directory = directory;
  return true;
}

std::string own_executable() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vantor") : self.string();
}

}  // namespace

void get_dos_arguments(int entry, std::string& command, std::vector<std::string>& arguments) {
  const int count = entry >= 1 && entry <= vp.nb_dos_arg.size() ? std::clamp(vp.nb_dos_arg(entry), 0, 3) : 0;
  arguments.assign(static_cast<std::size_t>(count), std::string());
  if (count == 0) {
    vp.click_on_ok = true;
    return;
  }
  const int user = user_of_entry(entry);
  const std::string label = user > 0 ? adjustl(vp.user_progr_name(user)) : std::string();
  const bool stem_only = starts_with(label, "INEL") || starts_with(label, "MCMAILLE");
  for (int i = 1; i <= count; ++i) {
    std::string file;
    const std::string title = "Select argument " + std::to_string(i) + " for " + trimmed(command) + ": ";
    if (!get_open_file_name(file, title, vp.data_directory, "")) {
      vp.click_on_ok = false;
      return;
    }
    std::string name, directory;
    get_name_directory(file, name, directory);
    vp.data_directory = directory;
    if (stem_only) {
      const std::size_t dot = name.rfind('.');
      name = dot == std::string::npos ? std::string() : name.substr(0, dot);
    }
    arguments[static_cast<std::size_t>(i - 1)] = name;
    vp.click_on_ok = true;
  }
  command = trimmed(command) + " ";
  for (const std::string& a : arguments) command += " " + trimmed(a);
}

Prepared_Start execute_dos_progr(const std::string& command, const std::vector<std::string>& program,
                                 const std::vector<std::string>& arguments) {
  Prepared_Start start;
  start.argv = program;
  for (const std::string& a : arguments)
    if (!trimmed(a).empty()) start.argv.push_back(trimmed(a));
  if (!trimmed(vp.vantor_path_name).empty()) start.directory = trimmed(vp.data_directory);
  if (vp.log_file) write_log_file(trimmed(command));
  return start;
}

bool start_prepared(const Prepared_Start& start, bool wait, int* status) {
  if (start.argv.empty()) return false;
  In_Directory here(start.directory);
  return rw::spawn(start.argv, wait, status);
}

void run_progr(int n) {
  // The route of the last windowed or console start (a kind of neither
  // letter keeps it).
  static bool windowed = false;
  if (n < 1 || n > 12 || n > vp.user_progr.size()) return;
  const std::string path = trimmed(adjustl(vp.user_progr(n)));
  const std::string label = adjustl(vp.user_progr_name(n));
  const std::string vantor_directory = trimmed(vp.vantor_path_name);
  const int entry = n <= vp.user_progr_num.size() ? vp.user_progr_num(n) : 0;

  // The first summing utility is told the multi-detector file loaded.
  if (starts_with(path, "korbalt") && !vantor_directory.empty()) {
    const std::string file = vantor_directory + separator + "hc6_mpd.tmp";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out && exchange_failed(file)) return;
    if (vp.file_type.MPD) out << trimmed(vp.current_file_name) << '\n';
    out.flush();
    if (!out && exchange_failed(file)) return;
  }

  const std::string name = bare_name(path);
  // The structure-solution program: its configuration file names the data
  // directory, and it runs in its own directory.
  if (starts_with(name, "expo") && !starts_with(name, "expo2009")) {
    const bool v2004 = starts_with(name, "expo2004");
    const std::string directory = directory_of(path);
    rewrite_configuration(directory + (v2004 ? "expo2004.cfg" : "sirware.cfg"), v2004);
    if (!path.empty() && path.front() == separator)
      start_prepared({{directory + (v2004 ? "expo2004" : "expo")}, directory}, false);
    return;
  }

  std::string command = "\"" + path + "\"";
  std::vector<std::string> arguments;
  Prepared_Start start{{path}, std::string()};
  const std::string kind = entry >= 1 && entry <= vp.version.size() ? adjustl(vp.version(entry)) : std::string();
  const char route = kind.empty() ? ' ' : kind.front();
  if (route == 'W') {
    windowed = true;
    get_dos_arguments(entry, command, arguments);
  } else if (route == 'D') {
    windowed = false;
    get_dos_arguments(entry, command, arguments);
    if (!vp.click_on_ok) return;
    if (starts_with(label, "MCMAILLE")) {
      test_mcmaille_files();
      if (!vp.Lecture_ok) return;
    }
    start = execute_dos_progr(command, {path}, arguments);
  }
  const std::string first = arguments.empty() ? std::string() : trimmed(arguments.front());
  // A bare result name lies where the program worked.
  auto result = [&](const std::string& file) { return in_directory(start.directory, file); };

  if (n <= vp.pradex_progr.size() && vp.pradex_progr(n)) {
    if (!start_prepared(start, true)) return;
    if (windowed) {
      get_dernier_fichier_pcr();
      trace_dernier_fichier_prf();
    } else if (!first.empty() && vp.click_on_ok) {
      const std::string stem = result(before_last_dot(first));
      vp.current_file_name = stem + ".PRF";
      // The engine names its profile in lower case on a system that tells
      // the cases apart.
      if (!exists(vp.current_file_name) && exists(stem + ".prf")) vp.current_file_name = stem + ".prf";
      trace_dernier_fichier_prf();
    }
    return;
  }
  if (starts_with(name, "korbalt") || starts_with(name, "trevlin")) {
    if (!start_prepared(start, true) || vantor_directory.empty()) return;
    std::string file;
    int format = 7;
    if (!read_sum_file(vantor_directory + separator + "sum_dat.tmp", starts_with(name, "trevlin"), file, format))
      return;
    load_result(file, format, true);
    return;
  }
  if (starts_with(name, "inel")) {
    if (!start_prepared(start, true)) return;
    load_result(result(first + ".uxd"), 9, true);
    return;
  }
  if (starts_with(name, "dovrek")) {
    if (!start_prepared(start, true)) return;
    const std::size_t dot = first.rfind('.');
    load_result(result(dot == std::string::npos ? first + ".txt" : first.substr(0, dot + 1) + "txt"), 2, false);
    return;
  }
  start_prepared(start, false);
}

void calcul_dicvol() {
  std::string file;
  if (!choose_input(vp.dicvol_file, "DICVOL input files|*.DIC;*.DIC04;*.in|", "Select DICVOL input file:", file))
    return;
  std::vector<std::string> arguments;
  execute(vp.num_dicvol, vp.dicvol, arguments, file);
}

void calcul_treor() {
  std::string file;
  if (!choose_input(vp.treor_file, "TREOR input files|*.INP|", "Select TREOR input file:", file)) return;
  std::vector<std::string> arguments;
  execute(vp.num_treor, vp.treor, arguments, file);
}

void calcul_ito() {
  std::string file;
  if (!choose_input(vp.ito_file, "ITO input files|*.ITO|", "Select ITO input file:", file)) return;
  // The program reads its input under a fixed name in the current folder.
  rw::copy_file(file, "ito_inp.dat");
  std::vector<std::string> arguments;
  execute(vp.num_ito, vp.ito, arguments);
}

void calcul_supercell() {
  std::vector<std::string> arguments;
  execute(vp.num_supercell, vp.supercell, arguments);
}

void select_exe_file_to_run(const std::string& kind) {
  struct Pick {
    const char* kind;
    const char* filter;
    const char* title;
    const char* log;
  };
  // The executables and scripts of this system carry no fixed extension:
  // every file can be chosen besides the kind's own pattern.
  static const Pick picks[] = {
      {"exe", "executable file|*.exe|All files|*|", "Select an .EXE file to run", "> Selected and launch .EXE file:"},
      {"bat", "script file|*.bat|All files|*|", "Select a script .bat file to run", "> Selected and launch .bat file:"},
      {"cmd", "Vantor command file|*.cmd|", "Select a Vantor .CMD command file to run",
       "> Selected and run Vantor command file .CMD:"},
  };
  const Pick* pick = nullptr;
  for (const Pick& p : picks)
    if (kind == p.kind) pick = &p;
  if (!pick) return;
  std::string file;
  if (!get_open_file_name(file, pick->title, vp.data_directory, pick->filter)) return;
  vp.selected_file_name = file;
  std::string name, directory;
  get_name_directory(file, name, directory);
  vp.data_directory = directory;
  // A command file is run by a second instance of the plotting program.
  const std::vector<std::string> argv =
      kind == "cmd" ? std::vector<std::string>{own_executable(), file} : std::vector<std::string>{file};
  rw::spawn(argv);
  if (vp.log_file) {
    write_log_file(pick->log);
    write_log_file(file);
  }
}

void mcmaille_hkl_exist(const std::string& path, bool& found) {
  found = exists(path);
  const std::size_t k = path.rfind(separator);
  if (k == std::string::npos) {
    vp.Lecture_ok = false;
    return;
  }
  if (!found) {
    vp.info_box = message_box("! " + path.substr(k + 1) + " file is missing in the current directory!",
                              "Vantor message: launching McMaille");
    vp.Lecture_ok = false;
    return;
  }
  vp.Lecture_ok = true;
}

void test_mcmaille_files() {
  for (const char* name : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
    bool found = false;
    mcmaille_hkl_exist(in_directory(vp.data_directory, name), found);
    if (!vp.Lecture_ok) return;
  }
}

}  // namespace vantor
