// The toolbar's shell: start-up from the settings and the command line, the
// thin window with its menu, button bar and eight-part status line, the
// message loop that asks before it quits, and the table of commands.
#include <ctime>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tpx {

namespace gk = tlvr::gui_kit;
using tlvr::message_boxes::show_info_box;
using tlvr::text::trimmed;

namespace {

// Status widths in hundredths of a percent of the window width; the eighth
// part takes the rest.
constexpr int window_width = 1024;
constexpr std::array<int, 7> status_widths{1200, 4350, 650, 1400, 410, 560, 425};

std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string current_directory() {
  std::string dir;
  gk::IOsDirName(dir);
  return std::string(trimmed(dir));
}

std::string left_stripped(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

// Cancelling leaves the state, the status line and the settings file as they were. After a choice
// the folder gets its closing separator before it is shown, and Write_Tpx_Settings records the
// current directory of the process.
void select_working_directory() {
  std::string directory = state.working_directory;
  gk::WSelectDir(gk::DirChange | gk::DirCreate, directory, "Select Working Directory");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  state.working_directory = std::string(trimmed(directory));
  if (!state.working_directory.empty() && state.working_directory.back() != settings.separator)
    state.working_directory += settings.separator;
  Refresh_File_Menu();
  Show_Working_Directory();
  Write_Tpx_Settings();
}

// A suite program on the file of the code, then the File menu refreshed.
void start_and_refresh(const std::string& program, const std::string& extension, bool console) {
  Launch_On_Code(program, extension, console);
  Refresh_File_Menu();
}

bool windows_system() { return settings.os_kind == "WIND"; }

}  // namespace

// Gives the date as day/month/year. A fixed_date, held in that same order, replaces the clock,
// which makes the text repeatable.
std::string Today_Text() {
  int day = 0;
  int month = 0;
  int year = 0;
  if (fixed_date) {
    day = (*fixed_date)[0];
    month = (*fixed_date)[1];
    year = (*fixed_date)[2];
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    day = local.tm_mday;
    // The C library counts months from 0 and years from 1900, so 5 March 2024 arrives as month 2
    // and year 124 and is shown as 05/03/2024.
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
  }
  return two_digits(day) + "/" + two_digits(month) + "/" + std::to_string(year);
}

void Reset_Toolbar() {
  settings = Toolbar_Settings_Type{};
  state = Toolbar_State_Type{};
}

// Shortens a path of 76 characters or more to 75: its first 5, three dots and its last 67. A path
// of 75 characters is returned whole. The result is for display and no longer names a folder.
std::string Directory_Display_Form(const std::string& directory) {
  const std::string d(trimmed(directory));
  if (d.size() >= 76) return d.substr(0, 5) + "..." + d.substr(d.size() - 67);
  return d;
}

void Show_Working_Directory() {
  // The status line calls carry no window, so the main window is selected first in case a child
  // window was the current one.
  gk::WindowSelect(gk::MainWindow);
  gk::WindowOutStatusBar(2, Directory_Display_Form(state.working_directory));
}

void Show_Code_And_Type() {
  gk::WindowSelect(gk::MainWindow);
  gk::WindowOutStatusBar(4, std::string(trimmed(state.code)));
  gk::WindowOutStatusBar(6, std::string(trimmed(state.type)));
}

// Sets the folder, code and type from the command line. With "/home/user/pbso4.pcr" the folder
// becomes "/home/user/", the code "pbso4" and the type "pcr". One or two arguments are accepted
// and the first is used; with none, or more than two, the toolbar starts in the current directory
// without a code.
void Set_Working_Directory(const std::vector<std::string>& arguments) {
  state.working_directory.clear();
  state.code.clear();
  state.data_file.clear();
  state.type.clear();
  state.current_file.clear();
  if (arguments.size() == 1 || arguments.size() == 2) {
    const std::string& argument = arguments[0];
    const std::size_t slash = argument.find_last_of(settings.separator);
    if (slash != std::string::npos) {
      state.working_directory = left_stripped(argument.substr(0, slash + 1));
      state.current_file = argument.substr(slash + 1);
    } else {
      state.current_file = argument;
    }
  }
  if (!trimmed(state.working_directory).empty()) {
    // The launch functions test names such as the code plus ".pcr" without a folder, so the
    // process itself must stand in the working directory.
    gk::IOsDirChange(state.working_directory);
  } else {
    state.working_directory = current_directory();
    if (state.working_directory.empty() || state.working_directory.back() != settings.separator)
      state.working_directory += settings.separator;
  }
  const std::string name(trimmed(state.current_file));
  // An argument that ends in a separator names a folder alone; code and type then stay empty.
  if (!name.empty()) {
    // The name is split at its first dot and the type is limited to five characters:
    // "sample.v2.pcr" gives the code "sample" and the type "v2.pc".
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
      state.code = name;
    } else {
      state.code = name.substr(0, dot);
      state.type = name.substr(dot + 1, 5);
    }
  }
}

// Needs the settings read and the working directory set beforehand, since it takes the window
// behaviour from the one and fills the status line from the other. Odd parts of that line hold
// labels, and the even part after each holds its value.
void Open_Toolbar_Window() {
  gk::WInitialise();
  int flags = gk::StatusBar;
  if (settings.behaviour == "onTop") flags |= gk::AlwaysOnTop;
  gk::WindowOpen(flags, 10, 10, window_width, 1, menu_main, "Pradex Suite ToolBar", toolbar_main);
  std::vector<int> widths;
  // Integer division rounds down: 4350 of 10000 in a width of 1024 gives 445.
  for (int w : status_widths) widths.push_back(w * window_width / 10000);
  widths.push_back(0);
  gk::WindowStatusBarParts(widths);
  gk::WindowOutStatusBar(1, "Working Directory:");
  Show_Working_Directory();
  gk::WindowOutStatusBar(3, "Code File:");
  gk::WindowOutStatusBar(5, "Type:");
  Show_Code_And_Type();
  gk::WindowOutStatusBar(7, "Date:");
  gk::WindowOutStatusBar(8, Today_Text());
}

// The position in external_commands, the entry in settings.external and the number given to
// Run_External, less one, must agree, or a menu item would start another item's program. Items
// without an entry are disabled and get a neutral text.
void Set_External_Menu() {
  for (int i = 0; i < 3; ++i) {
    const int command = external_commands[static_cast<std::size_t>(i)];
    if (i < settings.external_count) {
      gk::WMenuSetState(command, gk::ItemEnabled, 1);
      gk::WMenuSetString(command, std::string(trimmed(settings.external[static_cast<std::size_t>(i)].label)));
    } else {
      gk::WMenuSetState(command, gk::ItemEnabled, 0);
      gk::WMenuSetString(command, "---- Not Defined ----");
    }
  }
}

// Runs one menu or button command. Programs started through start_and_refresh, Launch_On_Code or
// Launch_Program take their console flag from here, and several have a different name and flag on
// Windows.
void Toolbar_Command_Dispatch(int command) {
  const std::string code(trimmed(state.code));
  switch (command) {
    case command_editor: Open_In_Editor(state.current_file); break;
    case command_search_input:
      Select_Code_File();
      Write_Tpx_Settings();
      break;
    case command_norlen: start_and_refresh("gnorlen", ".red", false); break;
    case command_sorvan: Launch_Program("sorvan", wait_none); break;
    case command_dicvol_item:
    case command_dicvol:
      if (windows_system()) start_and_refresh("wdicvol06", ".dic", false);
      else start_and_refresh("dicvol06", ".dic", true);
      break;
    // The flag is all that is set here; Toolbar_Handle_Message sees it after the dispatch and ends
    // the loop, without the question asked on closing the window.
    case command_exit: state.exit_flag = true; break;
    case command_settings: Settings_Dialog(); break;
    case command_dimensions: Write_Dimension_File(); break;
    case command_script: Run_Script(); break;
    case command_help_button: show_info_box("Sorry, It is under construction!"); break;
    case command_updates: Open_In_Browser(download_address); break;
    case command_about: About_Toolbar(); break;
    case command_news_web: Open_In_Browser(news_address); break;
    case command_select_directory: select_working_directory(); break;
    case command_fendral: start_and_refresh("fendral", ".flts", true); break;
    case command_clear_file:
      Clear_Current_File();
      Refresh_File_Menu();
      break;
    case command_semrikc: start_and_refresh("semrikc", ".qzf", true); break;
    case command_semrikcon: start_and_refresh("semrikcon", ".qzf", true); break;
    case command_kelvra: start_and_refresh("gkelvra", ".qzf", false); break;
    case command_morvet: Launch_On_Code("morvet", ".pcr", false); break;
    case command_engine: Run_Engine(); break;
    case command_gorvex: Run_Gorvex(); break;
    case command_semrikc_web: Open_In_Browser(calculator_address); break;
    case command_px_studio:
      if (code.empty()) Launch_Program("px_studio", wait_none);
      else Run_Px_Studio(true);
      break;
    // With no code the program starts bare; going through Run_Vantor(true) would first show its
    // message about a missing file.
    case command_vantor:
      // Our vantor runs on every system the kit runs on.
      if (code.empty()) Launch_Program("vantor", wait_none);
      else Run_Vantor(true);
      break;
    case command_treor:
      if (windows_system()) start_and_refresh("wtreor90", ".inp", false);
      else start_and_refresh("treor90", ".inp", true);
      break;
    case command_quellin: start_and_refresh("gquellin", ".smb", false); break;
    case command_vantor_2006:
      if (code.empty()) Launch_Program("vantor-2006", wait_none);
      else Run_Vantor_2006(true);
      break;
    case command_external_1: Run_External(1); break;
    case command_external_2: Run_External(2); break;
    case command_external_3: Run_External(3); break;
    case command_semrik: Launch_Program("semrik", wait_none); break;
    case command_zevvo: Launch_Program("zevvo", wait_none); break;
    case command_vesta:
      if (code.empty()) Launch_Program(settings.vesta, wait_none, {}, false, Program_Kind::configured);
      else Run_Vesta(true);
      break;
    case command_dravik: start_and_refresh("dravik", ".sat", true); break;
    case command_nmorvet: {
      const std::string name = windows_system() ? "nmorvet.exe" : "nmorvet";
      // The file is looked for in the suite directory first, so that its absence brings this
      // message and no start is tried.
      if (!File_Exists(std::string(trimmed(settings.suite_directory)) + name))
        show_info_box("Sorry, this version of Morvet is not implemented yet!");
      else
        Launch_On_Code("nmorvet", ".pcr", false);
      break;
    }
    default:
      // File kinds are tried before documents. A match returns at once, so Open_Document receives
      // just the commands that neither a case nor a file kind has claimed.
      for (const File_Kind& kind : File_Kinds())
        if (kind.command == command) {
          Select_Suite_Files(kind.filter);
          return;
        }
      Open_Document(command);
      break;
  }
}

// Returns whether the event loop should go on; false comes from the exit command or from a
// confirmed close of the main window. Other kinds of message are passed over.
bool Toolbar_Handle_Message(int kind, int window, int value) {
  if (kind == gk::MenuSelect) {
    Toolbar_Command_Dispatch(value);
    return !state.exit_flag;
  }
  if (kind == gk::CloseRequest) {
    if (window != gk::MainWindow) {
      // Of the child windows, the recorded editor window is closed here and its number set to -1,
      // so a later request with the old number does not match. A close request from another child
      // changes nothing.
      if (window == state.editor_window) {
        gk::WindowCloseChild(window);
        state.editor_window = -1;
        gk::WindowSelect(gk::MainWindow);
      }
      return true;
    }
    gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "Do you really want to quit the Pradex Suite toolbar ?", "Exit");
    // Answer 1 ends the loop; with any other the toolbar stays open.
    return gk::WInfoDialog(gk::ExitButtonCommon) != 1;
  }
  return true;
}

void Toolbar_Event_Loop() {
  // A flag left set from an earlier loop would end this one after its first menu command.
  state.exit_flag = false;
  Refresh_File_Menu();
  Set_External_Menu();
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!Toolbar_Handle_Message(kind, message.win, message.value1)) return;
  }
}

// The order of the steps matters: the reset comes before the settings, the settings before the
// arguments, whose paths are split at the configured separator, and the arguments before the
// window that displays them.
int Tpx_Main(int argc, char** argv) {
  Reset_Toolbar();
  Read_Tpx_Settings();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  Set_Working_Directory(arguments);
  gk::WInitialise(argc, argv);
  Open_Toolbar_Window();
  Toolbar_Event_Loop();
  // Saved while the window is still open, since a failed write brings up an error box; the exit
  // code is 0 either way.
  Write_Tpx_Settings();
  gk::WindowClose();
  return 0;
}

}  // namespace tpx
