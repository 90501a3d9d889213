// The editor's main program: the command line, the main window with its
// status bar and picture, the enabling of menus and buttons, the user tools
// submenu, the About box and the message loop that hands every command and
// button to the routine that serves it.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvet_constraints.h"
#include "morvet_dialogs.h"
#include "morvet_imports.h"
#include "morvet_templates.h"
#include "morvet_patterns.h"
#include "morvet_shell.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_system_helpers.h"  // executable_directory

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

// An argument this long is taken as it is.
// A picture file beside the control file larger than this is not decoded.
constexpr long long picture_byte_limit = 16LL * 1024 * 1024;
constexpr std::string_view notice_text = "Choose a button to edit the control file";

// Pads with a zero for the clock in the status bar: 7 becomes "07", and 12 stays "12".
std::string two_digits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// The folder and the page are joined without a separator, so Settings.help_folder has to end with
// one.
void help_page(std::string_view page) { gk::WHelpFile(Settings.help_folder + std::string(page)); }

constexpr std::string_view guide_file = "users_guide.md";

// Where the manual is looked for, in order.
std::vector<std::string> manual_places() {
  std::vector<std::string> places = {Settings.help_folder + "index.htm"};
  // The executable's folder is joined with a separator added here, unlike help_folder. When that
  // folder is not known the place is left out, so that no path from the root is tried.
  if (const std::string beside = system_helpers::executable_directory(); !beside.empty())
    places.push_back(beside + Settings.separator + std::string(guide_file));
  places.push_back(Settings.help_folder + std::string(guide_file));
  return places;
}

// The import ending, after a template accepted: with a pattern and a phase
// the file commands and the buttons come on.
void end_import() {
  // Both a pattern and a phase are needed; with either missing the menus, the buttons and
  // Model_Present stay as they were.
  if (en::Dimension_Limits.NPATT < 1 || en::Run_Flags.Nph < 1) return;
  Editor.Model_Present = true;
  Enable_File_Menus(true);
  Enable_Main_Buttons(true);
  Show_Pcr_Summary();
}

// Compares with the numbers that Build_Tools_Menu stored in the tools, so that must have run
// first. A command line without any words is skipped, as there is no program to start.
void run_user_tools(int command) {
  for (const User_Tool& tool : Settings.tools) {
    if (tool.command != command) continue;
    const std::vector<std::string> words = gk::command_line_words(tool.command_line);
    if (words.empty()) continue;
    Start_Program(words);
  }
}

}  // namespace

// The first existing place wins. An empty result means that none exists, and Serve_Command then
// shows Manual_Not_Found_Text.
std::string Manual_Page() {
  for (const std::string& place : manual_places())
    if (gk::IOsExists(place)) return place;
  return {};
}

// Takes its list from the same manual_places as the search, so the message names exactly the
// places that were tried.
std::string Manual_Not_Found_Text() {
  std::string where;
  for (const std::string& place : manual_places()) where += (where.empty() ? "" : ", ") + place;
  return "The manual was not found (looked for " + where + "). It is the user's guide docs/" +
         std::string(guide_file) + " of the sources; set PRADEX to the folder that holds morvet_htman to see the " +
         "help pages.";
}

// Replaces the editor's own state, settings and screen lines with fresh ones. The engine's data
// are not touched; Set_Pcr_Defaults resets those.
void Reset_Editor_State() {
  Editor = Editor_State{};
  Settings = Editor_Settings{};
  Engine_Screen_Lines.clear();
}

// Returns the part before the last separator, without that separator, and an empty string for a
// name that has no folder.
std::string Folder_Of(std::string_view name) {
  const std::size_t cut = name.find_last_of(Settings.separator);
  return cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut));
}

// Cuts at the last dot only if it lies in the file's name: with "/" as separator,
// "run.1/sample.pcr" gives "run.1/sample", while "run.1/sample" stays whole because its dot
// belongs to the folder. Just one extension goes, so "a.b.pcr" gives "a.b".
std::string Stem_Of_Chosen_File(std::string_view name) {
  name = text::stripped(name);
  const std::size_t slash = name.find_last_of(Settings.separator);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string Stem_From_Argument(std::string_view argument) {
  return Stem_Of_Chosen_File(argument);
}

// The kit is initialised before the window is opened, and the dialog is loaded and selected before
// its text is set. The summary and the picture come last, because they write into the window and
// the dialog made here.
void Open_Main_Window() {
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, gk::KitDefault, gk::KitDefault, gk::KitDefault, gk::KitDefault, main_menu,
                 std::string(main_title));
  gk::WDialogLoad(main_dialog);
  gk::WindowClientDialog(main_dialog);
  gk::WDialogSelect(main_dialog);
  gk::WDialogPutString(notice_label, std::string(notice_text));
  const int width = gk::WInfoWindow(gk::WindowWidth);
  // Five parts, one for each text of Show_Pcr_Summary: a width of 1000 gives 640 for the file's
  // stem and 90 for each of the other four, which fills the bar.
  const int small = width * 9 / 100;
  gk::WindowStatusBarParts({width * 64 / 100, small, small, small, small});
  Show_Pcr_Summary();
  Show_Code_Picture();
}

void Show_Pcr_Summary() {
  const std::string stem(text::trimmed(Editor.Pcr_File_Stem));
  // The main window is selected first so that the texts go to its status bar, whichever window was
  // in use before.
  gk::WindowSelect(gk::MainWindow);
  gk::WindowOutStatusBar(1, stem.empty() ? std::string(" ") : stem);
  gk::WindowOutStatusBar(2, "Profiles: " + std::to_string(en::Dimension_Limits.NPATT));
  gk::WindowOutStatusBar(3, "Phases: " + std::to_string(en::Run_Flags.Nph));
  // Date and time are taken at each call and no timer runs here, so the clock shows the moment of
  // the last refresh.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  gk::IOsDate(year, month, day);
  gk::IOsTime(hour, minute, second);
  gk::WindowOutStatusBar(4, std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year));
  gk::WindowOutStatusBar(5, two_digits(hour) + ":" + two_digits(minute) + ":" + two_digits(second));
}

// The same number names both the dialog's field and the picture in the resources.
void Show_Resource_Picture() {
  gk::WDialogSelect(main_dialog);
  gk::WDialogPutImage(main_picture, main_picture);
}

void Show_Code_Picture() {
  // Without a stem, or without a picture file beside the control file, the picture shown stays as
  // it is. A .png is preferred to a .bmp of the same stem.
  if (Editor.Pcr_File_Stem.empty()) return;
  std::string file;
  for (const char* extension : {".png", ".bmp"})
    if (gk::IOsExists(Editor.Pcr_File_Stem + extension)) {
      file = Editor.Pcr_File_Stem + extension;
      break;
    }
  if (file.empty()) return;
  gk::WDialogSelect(main_dialog);
  const long long size = gk::IOsFileSize(file);
  // Takes away an error left by an earlier call, so that the check after the loading sees only
  // this picture's. A file that is empty or above the limit is never handed to the decoder.
  gk::InfoError(1);
  if (size > 0 && size <= picture_byte_limit) gk::WDialogPutImageFile(main_picture, file);
  // A damaged or oversized picture leaves the resource's.
  if (size <= 0 || size > picture_byte_limit || gk::InfoError(1) != gk::ErrNone) Show_Resource_Picture();
}

void Enable_File_Menus(bool on) {
  for (int command : file_menu_items) gk::WMenuSetState(command, gk::ItemEnabled, on ? 1 : 0);
  gk::InfoError(1);  // 40002 names no item
}

void Enable_Main_Buttons(bool on) {
  // Field states are set in the selected dialog, so the main one is selected before the loop.
  gk::WDialogSelect(main_dialog);
  for (int button : main_buttons) gk::WDialogFieldState(button, on ? gk::FieldEnabled : gk::FieldDisabled);
}

// Needs the menu that Open_Main_Window creates and is meant to run once, since a second call would
// insert the further tools again.
void Build_Tools_Menu() {
  if (Settings.tools.empty()) {
    gk::WMenuSetState(cmd_no_tools, gk::ItemEnabled, 0);
    gk::InfoError(1);  // no item of that number: "Empty" stays
    return;
  }
  for (std::size_t k = 0; k < Settings.tools.size(); ++k) {
    // Held by reference because the number given here must stay in Settings.tools, where
    // run_user_tools looks for it.
    User_Tool& tool = Settings.tools[k];
    if (k == 0) {
      tool.command = cmd_first_tool;
      gk::WMenuSetString(cmd_first_tool, tool.text);
    } else {
      // The first tool takes over an existing menu item and the others are inserted with numbers
      // of their own: the second (k = 1) gets cmd_further_tools, the third one more.
      tool.command = cmd_further_tools + static_cast<int>(k) - 1;
      gk::WMenuItemInsert(cmd_first_tool, tool.command, tool.text);
    }
  }
}

// An entry is enabled only while a file with its extension is found for the current stem, so this
// has to be called again when files may have appeared, as after a run of the engine.
void Update_Editor_Menu() {
  for (const Editor_Item& item : editor_items)
    gk::WMenuSetState(item.command, gk::ItemEnabled,
                      Find_Code_File(Editor.Pcr_File_Stem, item.extension).empty() ? 0 : 1);
}

void About_Editor() {
  gk::WDialogLoad(about_dialog);
  gk::WDialogSelect(about_dialog);
  gk::WDialogPutString(1351, std::string(about_version));
  gk::WDialogPutString(1312, std::string(about_date));
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  // Unloading follows the modal showing, which returns when the box is closed; the main dialog is
  // then selected again for the calls that come after.
  gk::WDialogUnload(about_dialog);
  gk::WDialogSelect(main_dialog);
}

// The summary is refreshed after the pattern and phase dialogs because it shows their counts.
// Whatever was served, the main dialog is selected again at the end; an unknown button does
// nothing else.
void Serve_Button(int button) {
  switch (button) {
    case button_general:
      General_Dialog();
      break;
    case button_patterns:
      Patterns_Dialog();
      Show_Pcr_Summary();
      break;
    case button_phases:
      Phases_Dialog();
      Show_Pcr_Summary();
      break;
    case button_refinement:
      Refinement_Dialog();
      break;
    case button_constraints:
      Constraints_Dialog();
      break;
    case button_restraints:
      Restraints_Dialog();
      break;
    case button_output:
      Output_Dialog();
      break;
    case help_command:
      help_page("dialog_main.htm");
      break;
    default:
      break;
  }
  gk::WDialogSelect(main_dialog);
}

// Returns false only for the two exit commands, and this merely asks for the exit: Exit_Editor can
// still refuse it. A number passes through the editor items, the switch and the user tools in
// turn, so the three sets must not share numbers, or one choice would start two actions.
bool Serve_Command(int command) {
  bool go_on = true;
  for (const Editor_Item& item : editor_items)
    if (item.command == command) Edit_Code_File(item.extension);
  switch (command) {
    case cmd_exit_bar:
    case cmd_exit:
      go_on = false;
      break;
    case cmd_new:
      New_Pcr();
      break;
    case cmd_open:
      Open_Pcr();
      break;
    case cmd_save:
      Save_Pcr();
      break;
    case cmd_save_as:
      Save_Pcr_As();
      break;
    case cmd_run_engine:
      Run_Engine_Current();
      // The run may have written files that were not there before, so the entries that open them
      // are enabled anew.
      Update_Editor_Menu();
      break;
    case cmd_cif_import:
    case cmd_shelx_import:
      // The template opens only on a structure read: a cancelled chooser or
      // a refused file leaves the model as it was.
      if (std::optional<Chosen_Structure> structure = Choose_Structure(
              command == cmd_cif_import ? Structure_Format::cif : Structure_Format::shelx))
        if (Template_Dialog(std::move(*structure))) end_import();
      break;
    case cmd_template:
      if (Template_Dialog()) end_import();
      break;
    case cmd_manual:
      if (const std::string page = Manual_Page(); !page.empty())
        gk::WHelpFile(page);
      else
        mb::show_info_box(Manual_Not_Found_Text());
      break;
    case cmd_about:
      About_Editor();
      break;
    case cmd_print:
      Print_Pcr_Files();
      break;
    case cmd_reload:
      Reload_Pcr();
      break;
    case cmd_edit_unsaved:
      Edit_Unsaved_Pcr();
      break;
    case cmd_semrik:
    case cmd_moment:
      mb::show_info_box(under_construction_text);
      break;
    case cmd_quellin:
      Start_Program({"gquellin"});
      break;
    case cmd_close:
      Close_Pcr();
      break;
    case cmd_irf_template:
      Irf_Template_Dialog();
      break;
    case cmd_gorvex:
      Start_Program({"gorvex"});
      break;
    default:
      break;
  }
  // The tools get their numbers at run time and so cannot be cases of the switch; they fall
  // through its default to this call.
  run_user_tools(command);
  return go_on;
}

// A false result from the question about unsaved edits keeps the editor open, with nothing written
// or closed. The settings are written only once leaving is settled.
bool Exit_Editor() {
  if (!Save_Edits_If_Wanted()) return false;
  Write_Editor_Settings();
  gk::WindowClose();
  return true;
}

namespace {

int run_editor(int argc, char** argv) {
  Editor = Editor_State{};
  // The stem is cut before Read_Editor_Settings runs, so with the separator that Settings holds at
  // the start.
  if (argc > 1 && argv[1] != nullptr) Editor.Pcr_File_Stem = Stem_From_Argument(argv[1]);
  Read_Editor_Settings();
  Set_Pcr_Defaults();
  // No pattern and no phase until a file is loaded; the status bar drawn by Open_Main_Window
  // therefore starts with both counts at 0.
  en::Dimension_Limits.NPATT = 0;
  en::Run_Flags.Nph = 0;
  Open_Main_Window();
  Build_Tools_Menu();
  Enable_File_Menus(false);
  Enable_Main_Buttons(false);
  if (Settings.os_code == "UNIX") gk::WHelpBrowser(Settings.browser);
  // Comes after the menus and buttons are switched off, so that whatever the loading enables is
  // not undone.
  Load_Pcr_File();
  gk::WDialogSelect(main_dialog);
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    bool go_on = true;
    switch (kind) {
      case gk::MenuSelect:
        go_on = Serve_Command(message.value1);
        break;
      case gk::PushButton:
        Serve_Button(message.value1);
        break;
      case gk::Expose:
      case gk::Resize:
        Show_Pcr_Summary();
        Show_Code_Picture();
        break;
      case gk::CloseRequest:
        // A close request for another window is ignored here.
        if (message.win == gk::MainWindow) go_on = false;
        break;
      default:
        break;
    }
    // A close of the main window noted while a message was being served counts as an exit now. The
    // flag is cleared before the question about saving, so a refused exit does not come back with
    // the next message.
    if (Editor.Main_Close_Pending) go_on = false;
    Editor.Main_Close_Pending = false;
    if (!go_on && Exit_Editor()) break;
    // Serving a message may leave another window or dialog selected, so the main ones are selected
    // again before the check for changes, which runs after every message.
    gk::WindowSelect(gk::MainWindow);
    gk::WDialogSelect(main_dialog);
    Check_Pcr_Modified();
  }
  return 0;
}

}  // namespace

int morvet_main(int argc, char** argv) {
  // A stop of the engine outside a reading (its arrays that cannot be had)
  // ends the program with its message.
  try {
    return run_editor(argc, argv);
  } catch (const en::Program_Stop& stop) {
    mb::show_error_box(text::stripped(stop.text));
    // The window is closed here because the stop has unwound past Exit_Editor; its question about
    // saving and its writing of the settings do not take place on this way out.
    gk::WindowClose();
    return stop.exit_status;
  }
}

}  // namespace tlvr::editor
