// The start-up configuration: defaults by operating system, the directories
// and directory files read at start, and the recent-file items of the menu.
#include "start_up_configuration.h"

#include <filesystem>
#include <fstream>

#include "program_stop.h"
#include "profile_operations_state.h"  // Engine_Control_Path
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fs = std::filesystem;
using tlvr::text::trimmed;

constexpr std::size_t tpx_line_width = 132;
constexpr std::size_t dir_line_width = 512;

// The outside programs and program names of one operating system.
struct System_Defaults {
  char path_sep;
  const char* text_editor;
  const char* file_explorer;
  const char* web_browser;
  const char* pdf_reader;
  const char* compress_prog;
  const char* terminal_prog;
  const char* console_prefix;
  std::array<const char*, 12> exe_names;
};

const System_Defaults* defaults_of(std::string_view os) {
  static const System_Defaults windows{
      '\\', "notepad.exe", "explorer.exe", "C:\\Program Files\\Internet Explorer\\iexplore.exe", "", "7zFM",
      "cmd.exe", "cmd /t:0e /c",
      {"wpx2k.exe", "morvet.exe", "px_studio.exe", "gkelvra.exe", "gquellin.exe", "gorvex.exe", "wdicvol06.exe",
       "dravik.exe", "wtreor90.exe", "odrin", "wito15.exe", "Pelvan"}};
  // The retrieval program is "odrin" here: the suite's programs are named in
  // lower case, and these file systems tell case.
  static const System_Defaults linux{
      '/', "gedit", "konqueror", "firefox", "acroread", "gzip", "xterm", "xterm -e",
      {"wpx2k", "morvet", "px_studio", "gkelvra", "gquellin", "gorvex", "dicvol06", "dravik", "treor90", "odrin",
       "ito15", "pelvan"}};
  static const System_Defaults macos{
      '/', "bbedit", "open .", "open -a firefox", "open -a acroread", "", "xterm", "xterm -e",
      {"wpx2k", "morvet", "px_studio", "gkelvra", "gquellin", "gorvex", "dicvol06", "dravik", "treor90", "odrin",
       "ito15", "pelvan"}};
  if (os == "WIND") return &windows;
  if (os == "LINU") return &linux;
  if (os == "MACO") return &macos;
  return nullptr;
}

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(trimmed(value));
}

std::string current_directory() {
  std::string dir;
  gk::IOsDirName(dir);
  return std::string(trimmed(dir));
}

// A line of a directory file as the fixed-length read takes it: the line
// end and anything past `width` characters dropped.
bool read_line(std::ifstream& in, std::string& line, std::size_t width) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > width) line.resize(width);
  return true;
}

// Opens a directory file that exists; an error box and false when it cannot
// be opened (a folder of that name, a file the user may not read).
bool open_directory_file(const std::string& path, const char* name, std::ifstream& in) {
  std::error_code error;
  if (!fs::is_directory(path, error)) in.open(path);
  if (in.is_open()) return true;
  tlvr::message_boxes::show_error_box(std::string("The file: ") + name + ", cannot be opened!");
  return false;
}

// The current directory becomes `dir` when it names one; otherwise it stays
// as it was, without a message.
void change_directory(const std::string& dir) {
  const std::string target(trimmed(dir));
  if (target.empty()) return;
  gk::IOsDirChange(target);
  gk::InfoError(1);  // a directory that does not exist: the kit's error, read and cleared
}

void drop_final_separator(std::string& dir) {
  dir = std::string(trimmed(dir));
  if (!dir.empty() && dir.back() == Startup_Config.path_sep) dir.pop_back();
}

// The last working directory of the toolbar's settings: the first line that
// does not begin with "!" or a blank and whose first five characters are
// "LASTD" in any case; the text after its first "=" (the whole line without
// one), blanks before it dropped. False when the file could not be opened.
bool read_tpx_settings(const std::string& path) {
  std::ifstream in;
  if (!open_directory_file(path, "tpx.set", in)) return false;
  std::string line;
  while (read_line(in, line, tpx_line_width)) {
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    if (!tlvr::text::starts_with_nocase(line, "LASTD")) continue;
    const std::size_t eq = line.find('=');
    Startup_Config.last_dir = std::string(tlvr::text::stripped(eq == std::string::npos ? line : line.substr(eq + 1)));
    change_directory(Startup_Config.last_dir);
    break;
  }
  return true;
}

bool read_vantor_dir(const std::string& path) {
  std::ifstream in;
  if (!open_directory_file(path, "vantor.dir", in)) return false;
  std::string line;
  if (read_line(in, line, dir_line_width)) {
    Startup_Config.last_dir = std::string(trimmed(line));
    change_directory(Startup_Config.last_dir);
  }
  return true;
}

// The engine's working-directory file: a directory on line 1 and the file
// on line 2, joined unless line 2 holds a separator of its own.
void read_pradex_dir(const std::string& path) {
  std::ifstream in;
  if (!open_directory_file(path, "pradex.dir", in)) return;
  std::string first, second;
  if (!read_line(in, first, dir_line_width)) return;
  Startup_Config.last_file = std::string(trimmed(first));
  if (!read_line(in, second, tpx_line_width) || trimmed(second).empty()) {
    Startup_Config.last_file.clear();
  } else if (second.find(Startup_Config.path_sep) != std::string::npos) {
    Startup_Config.last_file = std::string(trimmed(second));
  } else {
    Startup_Config.last_file = std::string(trimmed(first)) + std::string(trimmed(second));
  }
}

}  // namespace

std::string& exe_name(int role) { return tlvr::at1(Startup_Config.exe_names, role); }
std::string& recent_file(int slot) { return tlvr::at1(Startup_Config.recent_files, slot); }

std::string preferences_file_name(std::string_view version) {
  const std::size_t point = version.rfind('.');
  if (point == std::string_view::npos) return {};
  std::string name = "jzxplot";
  if (point > 0) name += version[point - 1];
  name += version.substr(point + 1, 2);
  return name + ".set";
}

void init_configure() {
  Startup_Config_Type& c = Startup_Config;
  c.about = About_Texts{};
  c.window_width = 800;
  c.window_height = 500;
  c.welcome_back_colour = gk::IRGB(130, 200, 130);
  c.welcome_text_colour = gk::IRGB(0, 0, 255);
  c.confirm_exit = true;

  c.os_code = gk::InfoOpSystemName();
  const System_Defaults* d = defaults_of(c.os_code);
  if (d == nullptr) {
    c.os_code = "UNKN";
    tlvr::message_boxes::show_error_box("Fault: Unknown Operating System");
    Program_Stop("Fault: Unknown Operating System");
  }
  c.path_sep = d->path_sep;
  c.line_break = "\r\n";
  c.text_editor = d->text_editor;
  c.file_explorer = d->file_explorer;
  c.web_browser = d->web_browser;
  c.pdf_reader = d->pdf_reader;
  c.cif_viewer.clear();
  c.ps_viewer.clear();
  c.compress_prog = d->compress_prog;
  c.terminal_prog = d->terminal_prog;
  c.console_prefix = d->console_prefix;
  for (int role = 1; role <= 12; ++role) exe_name(role) = tlvr::at1(d->exe_names, role);

  c.clipboard_dialog_open = false;
  c.start_dir = current_directory();

  c.prefs_file_name = preferences_file_name(c.about.version);
  if (c.prefs_file_name.empty()) Program_Stop("Fault: /qvx_initialize/init_configure/03 bad setfilename");
  c.recent_list_name = "vantor.mlf";
  c.recent_files.fill("-");
}

void Read_Config_Dirs() {
  Startup_Config_Type& c = Startup_Config;
  const std::string sep(1, c.path_sep);

  if (!tlvr::system_helpers::test_directory(c.install_dir)) c.install_dir = environment("PRADEX");
  if (!tlvr::system_helpers::test_directory(c.install_dir)) {
    gk::WMessageBox(gk::OKOnly, gk::ExclamationIcon, 1, "Pradex path not found...", "Warning");
    c.install_dir.clear();
  }

  if (c.os_code == "WIND") {
    c.user_dir = c.install_dir;
  } else {
    c.user_dir = environment("HOME") + sep + ".pxs";
    if (!tlvr::system_helpers::test_directory(c.user_dir)) {
      gk::IOsDirMake(c.user_dir);
      gk::InfoError(1);
    }
  }

  c.last_file.clear();
  c.last_dir.clear();
  Engine_Control_Path.clear();

  if (trimmed(c.install_dir).empty()) return;
  drop_final_separator(c.install_dir);
  drop_final_separator(c.user_dir);

  std::error_code error;
  const std::string tpx = c.user_dir + sep + "tpx.set";
  const std::string vantor_dir = c.user_dir + sep + "vantor.dir";
  if (fs::exists(tpx, error)) {
    if (!read_tpx_settings(tpx)) return;
  } else if (fs::exists(vantor_dir, error)) {
    if (!read_vantor_dir(vantor_dir)) return;
  }

  const std::string pradex = c.user_dir + sep + "pradex.dir";
  if (fs::exists(pradex, error)) read_pradex_dir(pradex);
}

void Update_Recent_Menu() {
  for (int n = 1; n <= recent_file_slots; ++n) {
    const int command = tlvr::at1(recent_file_commands, n);
    const std::string number = std::to_string(n) + ". ";
    const std::string slot(trimmed(recent_file(n)));
    if (slot == "-") {
      gk::WMenuSetString(command, number + "<Empty>");
      gk::WMenuSetState(command, gk::ItemEnabled, 0);
    } else {
      gk::WMenuSetString(command, number + slot);
      gk::WMenuSetState(command, gk::ItemEnabled, 1);
    }
  }
}

void Push_Recent_File(std::string_view name) {
  const std::string file = tlvr::text::cut_to(name, recent_file_width);
  int found = 0;
  for (int k = recent_file_slots; k >= 1 && found == 0; --k)
    if (trimmed(recent_file(k)) == file) found = k;
  if (found == 1) return;
  if (found > 1) {
    recent_file(found) = recent_file(1);
  } else {
    for (int k = recent_file_slots; k >= 2; --k) recent_file(k) = recent_file(k - 1);
  }
  recent_file(1) = file;
}

}  // namespace vantor2006
