// The main program of vantor-2006: the command line, the configuration and
// the preferences, the main window with its menu, toolbar and status bar,
// the start screen, the file named on the command line, and the loop that
// hands every message to the handler of its window.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "plot_state.h"
#include "hkl_generator.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "preferences.h"
#include "quick_view.h"
#include "main_window.h"
#include "pattern_loading.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

// A size argument read as one integer; false when it does not read. The
// text cut to its 30 characters is kept while its stripped view is read.
bool read_size(std::string_view text, int& value) {
  const std::string cut = tlvr::text::cut_to(text, 30);
  const std::string_view t = tlvr::text::stripped(cut);
  int v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return false;
  value = v;
  return true;
}

// The file name of the command line: a double quote as its first and as its
// last non-blank character becomes a blank, and the name is left-adjusted.
std::string command_line_file(std::string name) {
  name = tlvr::text::cut_to(name, 256);
  if (!name.empty() && name.front() == '"') name.front() = ' ';
  const auto last = tlvr::text::trimmed_length(name);
  if (last > 0 && name[last - 1] == '"') name[last - 1] = ' ';
  return std::string(trimmed(tlvr::text::stripped(name)));
}

void information_box(const std::string& text, const std::string& caption) {
  gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, text, caption);
}

std::string lines(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += message_line_break;
    out += p;
  }
  return out;
}

void open_command_line_file(const std::string& file) {
  gk::IOsDirChange(Startup_Config.start_dir);
  const auto dot = file.rfind('.');
  if (dot == std::string::npos) {
    information_box("ERROR: Unknown Data File format", "Vantor-2006");
    return;
  }
  const std::string ext = tlvr::string_utilities::l_case(file.substr(dot + 1, 6));
  // The pattern files of the open command's chooser; the format dialog asks
  // for the format of those whose extension does not give it.
  if (ext == "prf") {
    Open_Prf_File(file);
    Plot_ReMake();
  } else if (std::find(pattern_file_extensions.begin(), pattern_file_extensions.end(), ext) !=
             pattern_file_extensions.end()) {
    Open_Pattern_Files(file);
    Plot_ReMake();
  } else {
    information_box(lines({"ERROR: Unknown Data File format", file}), "Vantor-2006");
  }
}

}  // namespace

void Start_Up(const std::vector<std::string>& arguments) {
  Win_Root = Win_Root_State_Type{};
  const int nargs = static_cast<int>(arguments.size()) - 1;
  std::string file;
  if (nargs >= 1) file = command_line_file(arguments[1]);
  gk::WInitialise();
  init_configure();
  int width = Startup_Config.window_width, height = Startup_Config.window_height;
  if (nargs > 2) {
    read_size(arguments[2], width);
    read_size(arguments[3], height);
  }
  std::string start;
  gk::IOsDirName(start);
  Startup_Config.start_dir = std::string(trimmed(start));
  Read_Config_Dirs();
  Init_MultiFile_Styles();

  // The preferences file.
  const auto& c = Startup_Config;
  const std::string sep(1, c.path_sep);
  std::string prefs;
  if (c.os_code == "WIND") {
    std::string here;
    gk::IOsDirName(here);
    prefs = std::string(trimmed(here)) + sep + c.prefs_file_name;
    if (!gk::IOsExists(prefs)) prefs = std::string(trimmed(c.install_dir)) + sep + c.prefs_file_name;
  } else {
    std::string home;
    gk::IOsVariable("HOME", home);
    prefs = std::string(trimmed(home)) + sep + ".pxs" + sep + c.prefs_file_name;
  }
  const bool prefs_exist = gk::IOsExists(prefs);
  bool prefs_failed = false;
  std::string prefs_message;
  if (prefs_exist) {
    int ierr = -1;
    Read_Preferences(prefs, ierr, prefs_message);
    if (ierr == 0) {
      width = Startup_Config.window_width;
      height = Startup_Config.window_height;
    } else {
      prefs_failed = true;
      Init_MultiFile_Styles();
    }
  } else {
    Init_MultiFile_Styles();
  }

  if (width < 1) width = gk::WInfoScreen(gk::ScreenWidth) * 8 / 10;
  if (height < 1) height = gk::WInfoScreen(gk::ScreenHeight) * 8 / 10;
  gk::WindowOpen(gk::StatusBar, gk::KitDefault, gk::KitDefault, width, height, main_menu, Program_Version_Text(),
                 toolbar_none);
  // Parts of 45 %, 15 %, 15 % and 15 % of the window's width, and the rest.
  const auto part = [width](int ten_thousandths) { return width * ten_thousandths / 10000; };
  gk::WindowStatusBarParts({part(4500), part(1500), part(1500), part(1500), -1});
  Read_Recent_Files();
  Update_Recent_Menu();
  // A first start (no installation directory named, no preferences saved
  // yet) is said in the status bar's first part, short enough to show
  // whole there; a preferences file that does not read is a fault and
  // gets its box.
  std::string first_start;
  if (c.install_dir_not_found && !prefs_exist) {
    first_start = "Pradex path not found, no preferences file: defaults used";
  } else if (c.install_dir_not_found) {
    first_start = "Pradex path not found...";
  } else if (!prefs_exist) {
    first_start = "No preferences file: default preferences used";
  }
  if (!first_start.empty()) gk::WindowOutStatusBar(1, first_start);
  if (prefs_failed)
    information_box(lines({"ERROR: loading preferences file.", std::string(trimmed(prefs_message)),
                           "Default preferences will be used"}),
                    "Loading preferences file");
  Draw_Welcome_Screen();
  Reset_All();
  Set_Mode_None();
  Draw_Welcome_Screen();
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  if (nargs >= 1) open_command_line_file(file);
}

void Event_Loop() {
  while (!Win_Root.program_ended) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (message.win == gk::MainWindow) {
      ihand_winroot(kind, message);
    } else if (message.win == Win_Root.quick_view_window) {
      ihand_winqvprf(kind, message);
    } else if (message.win == Win_Root.editor_window) {
      ihand_wineditor(kind, message);
    } else if (message.win == Win_Root.header_window) {
      if (kind == gk::CloseRequest) Close_Header_Window();
    } else if (message.win == dialog_clipboard) {
      ihand_clipboard(kind, message);
    } else if (message.win == dialog_hkl_generator) {
      HKLGen_Handler(kind, message);
    }
  }
}

int vantor2006_main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  gk::WInitialise(argc, argv);
  Start_Up(arguments);
  Event_Loop();
  return 0;
}

}  // namespace vantor2006
