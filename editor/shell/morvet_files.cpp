// The file commands: New, Open, Load, Close, Reload, Save, Save As and
// Print, and the check after every message whether another program has
// rewritten the loaded control file.
#include <algorithm>  // min
#include <array>
#include <string>

#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_kit_graphics.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

std::string pcr_file() { return Editor.Pcr_File_Stem + ".pcr"; }

// The empty model of New and Close.
void empty_model() {
  Start_New_Model();
  tlvr::at1(en::Data_Codes, 1).clear();
  en::Dimension_Limits.NPATT = 0;
  en::Run_Flags.Nph = 0;
  en::Old_Layout = true;
  en::Run_Flags.Pcr = 1;
  en::Run_Flags.Aut = true;
}

// The writer's text of the model as the reference of the exit question.
void take_rendering() {
  std::string why_not;
  Editor.Last_Rendering = Render_Pcr_Model(why_not);
  Editor.Has_Rendering = !Editor.Last_Rendering.empty();
}

// A read that failed: the model holds a part of the file, so nothing may
// write it over the user's file.
void enter_failed_read_state() {
  Editor.Read_Failed = true;
  Editor.Model_Present = false;
  Editor.Has_Rendering = false;
  Enable_File_Menus(false);
  Enable_Main_Buttons(false);
}

// The save chooser, starting from `name` (the last directory when blank):
// the chosen file, or blank when cancelled.
std::string choose_save_file(std::string name = {}) {
  if (name.empty())
    name = Settings.last_directory.empty() ? std::string() : Settings.last_directory + Settings.separator;
  gk::WSelectFile(std::string(pcr_filter), gk::SaveDialog | gk::PromptOn, name, std::string(pcr_chooser_title));
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  return std::string(text::trimmed(name));
}

// The write sequence to stem + ".pcr"; true when the file was written.
bool write_current_file() {
  if (!Write_Pcr_Model(pcr_file())) return false;
  Editor.Pcr_File_Stamp = File_Stamp(pcr_file());
  take_rendering();
  return true;
}

}  // namespace

std::array<int, 7> File_Stamp(const std::string& file) {
  std::array<int, 7> stamp{};
  const long long size = gui_kit::IOsFileSize(file);
  if (size < 0) return stamp;
  stamp[0] = static_cast<int>(std::min<long long>(size, 2147483647LL));
  gui_kit::IOsFileTime(file, stamp[1], stamp[2], stamp[3], stamp[4], stamp[5], stamp[6]);
  return stamp;
}

bool Save_Edits_If_Wanted() {
  if (!Model_Changed_Since_File()) return true;
  // Cancel, Escape and the close box keep the model and its edits; so does a
  // Yes whose save did not write them (refused, or its chooser cancelled).
  mb::ask_yes_no_cancel_box(save_question, "Save");
  if (mb::last_box_button != 1 && mb::last_box_button != 2) return false;
  if (mb::last_box_button == 2) return true;
  Save_Pcr();
  return !Model_Changed_Since_File();
}

void New_Pcr() {
  if (!Save_Edits_If_Wanted()) return;
  Editor.Pcr_Saved = false;
  Editor.Save_Chooser_Pending = false;
  Editor.Pcr_Is_New = true;
  Editor.Pcr_File_Stem.clear();
  Editor.Pcr_File_Stamp = {};
  Editor.Read_Failed = false;
  empty_model();
  en::Pcr_Title = "COMM";  // texts are held without trailing blanks
  Editor.Model_Present = true;
  take_rendering();
  Enable_Main_Buttons(true);
  Enable_File_Menus(true);
  Show_Pcr_Summary();
  Show_Resource_Picture();
}

namespace {

// A read's failure as its box says it: with the file's name when the
// reader's lines do not give it.
std::string failure_naming_file(const std::string& failure, const std::string& file = pcr_file()) {
  if (failure.find(file) != std::string::npos) return failure;
  return "The control file " + file + " could not be read:\n" + failure;
}

// The window after the model of stem + ".pcr" was read: its stamp, the
// file commands and buttons on, the summary and the picture.
void show_loaded_file() {
  Editor.Pcr_Saved = false;
  Editor.Save_Chooser_Pending = false;
  Editor.Pcr_Is_New = false;
  Editor.Pcr_File_Stamp = File_Stamp(pcr_file());
  Editor.Read_Failed = false;
  Editor.Model_Present = true;
  take_rendering();
  Enable_Main_Buttons(true);
  Enable_File_Menus(true);
  Update_Editor_Menu();
  Show_Pcr_Summary();
  Show_Code_Picture();
}

}  // namespace

void Open_Pcr() {
  std::string name = Settings.last_directory.empty() ? std::string("*.pcr")
                                                    : Settings.last_directory + Settings.separator + "*.pcr";
  gk::WSelectFile(std::string(pcr_filter), gk::LoadDialog | gk::PromptOn, name, std::string(pcr_chooser_title));
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  name = std::string(text::trimmed(name));
  if (name.empty()) return;
  Settings.last_directory = Folder_Of(name);
  const std::string stem = Stem_Of_Chosen_File(name);
  // Nothing open to keep (no file, or one whose reading failed): the file
  // is loaded as at start-up.
  if (!Editor.Model_Present || Editor.Read_Failed) {
    Editor.Pcr_File_Stem = stem;
    Load_Pcr_File();
    return;
  }
  // The open model is given up only for a file that reads, and only once
  // its edits are saved or given up by the user.
  const std::string file = stem + ".pcr";
  if (!gk::IOsExists(file)) {
    mb::show_error_box(std::string(missing_file_text) + ": " + file);
    return;
  }
  if (!Save_Edits_If_Wanted()) return;
  Kept_Model kept;
  const std::string failure = Read_Pcr_Model(stem);
  if (!failure.empty()) {
    kept.Put_Back();
    mb::show_error_box(failure_naming_file(failure, file) + "\nThe model open in the editor is kept" +
                       (Editor.Pcr_File_Stem.empty() ? std::string() : " (" + pcr_file() + ")") + ".");
    return;
  }
  Editor.Pcr_File_Stem = stem;
  show_loaded_file();
}

bool Load_Pcr_File() {
  Editor.Pcr_Saved = false;
  Editor.Save_Chooser_Pending = false;
  Editor.Pcr_Is_New = false;
  Editor.Pcr_File_Stamp = {};
  if (Editor.Pcr_File_Stem.empty()) return false;
  if (!gk::IOsExists(pcr_file())) {
    mb::show_error_box(std::string(missing_file_text) + ": " + pcr_file());
    Editor.Pcr_File_Stem.clear();
    Show_Pcr_Summary();
    return false;
  }
  Editor.Pcr_File_Stamp = File_Stamp(pcr_file());
  const std::string failure = Read_Pcr_Model(Editor.Pcr_File_Stem);
  if (!failure.empty()) {
    mb::show_error_box(failure_naming_file(failure));
    enter_failed_read_state();
    Show_Pcr_Summary();
    return false;
  }
  show_loaded_file();
  return true;
}

bool Model_Changed_Since_File() {
  if (!Editor.Model_Present || Editor.Read_Failed || !Editor.Has_Rendering) return false;
  std::string why_not;
  return Render_Pcr_Model(why_not) != Editor.Last_Rendering;
}

bool Model_Needs_Saving() {
  if (!Editor.Model_Present || Editor.Read_Failed) return false;
  return !Editor.Pcr_Saved || Model_Changed_Since_File();
}

void Close_Pcr() {
  // Edits made after a save are saved too: closing would lose them.
  if (Model_Needs_Saving()) Save_Pcr();
  Editor.Pcr_Saved = false;
  Editor.Save_Chooser_Pending = false;
  Editor.Pcr_File_Stem.clear();
  Editor.Pcr_File_Stamp = {};
  Editor.Read_Failed = false;
  Editor.Model_Present = false;
  Editor.Has_Rendering = false;
  empty_model();
  Enable_Main_Buttons(false);
  Enable_File_Menus(false);
  Show_Pcr_Summary();
  Show_Resource_Picture();
}

void Reload_Pcr() {
  Editor.Pcr_Saved = false;
  if (Editor.Pcr_File_Stem.empty()) return;
  // The data-file name is kept as the earlier reading left it.
  const std::string data_code = tlvr::at1(en::Data_Codes, 1);
  const std::string data_extension = tlvr::at1(en::Data_Extensions, 1);
  const std::string failure = Read_Pcr_Model(Editor.Pcr_File_Stem);
  if (!failure.empty()) {
    mb::show_error_box(failure_naming_file(failure));
    enter_failed_read_state();
    Show_Pcr_Summary();
    return;
  }
  if (tlvr::at1(en::Data_Codes, 1).empty()) {
    tlvr::at1(en::Data_Codes, 1) = data_code;
    tlvr::at1(en::Data_Extensions, 1) = data_extension;
  }
  Editor.Read_Failed = false;
  Editor.Model_Present = true;
  take_rendering();
  Enable_File_Menus(true);
  Update_Editor_Menu();
  Show_Pcr_Summary();
}

void Save_Pcr() {
  if (Editor.Read_Failed || !Editor.Model_Present) return;
  if (Editor.Pcr_File_Stem.empty() || Editor.Save_Chooser_Pending) {
    // After an import the stem is the structure's: the user confirms the
    // control file, and is asked before one of that name is replaced.
    const std::string name =
        choose_save_file(Editor.Pcr_File_Stem.empty() ? std::string() : Editor.Pcr_File_Stem + ".pcr");
    if (name.empty()) return;
    Editor.Pcr_File_Stem = Stem_Of_Chosen_File(name);
  }
  Editor.Save_Chooser_Pending = false;
  if (write_current_file()) Editor.Pcr_Saved = true;
  Show_Pcr_Summary();
}

void Save_Pcr_As() {
  if (Editor.Read_Failed || !Editor.Model_Present) return;
  const std::string name = choose_save_file();
  if (!name.empty()) {
    Settings.last_directory = Folder_Of(name);
    Editor.Pcr_File_Stem = Stem_Of_Chosen_File(name);
  }
  if (!Editor.Pcr_File_Stem.empty() && write_current_file()) Editor.Save_Chooser_Pending = false;
  Show_Pcr_Summary();
}

void Print_Pcr_Files() {
  std::string name;
  gk::WSelectFile(std::string(print_filter), gk::LoadDialog, name, std::string(print_chooser_title));
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  name = std::string(text::trimmed(name));
  if (name.empty()) return;
  gk::IGrHardCopyOptions(5, 2);
  gk::IGrHardCopyOptions(101, 85);
  gk::InfoError(1);
  gk::IGrHardCopyTextFile(name);
  // A print that could not be made (no printer, a file that cannot be read)
  // is said, not passed over.
  if (gk::InfoError(1) == gk::ErrHardCopy) mb::show_error_box(gk::InfoHardCopyError());
}

void Check_Pcr_Modified() {
  if (Editor.Pcr_File_Stem.empty()) return;
  const std::array<int, 7> now = File_Stamp(pcr_file());
  const std::array<int, 7>& stored = Editor.Pcr_File_Stamp;
  if (now[0] <= 0 || stored[0] <= 0) return;
  bool changed = false;
  bool decided = false;
  for (std::size_t k = 1; k < 7 && !decided; ++k) {
    if (now[k] == stored[k]) continue;
    decided = true;
    changed = now[k] > stored[k];
  }
  if (!decided) changed = now[0] != stored[0];
  if (!changed) return;
  // The same change is asked about once, whatever the answer.
  Editor.Pcr_File_Stamp = now;
  mb::ask_yes_no_box(std::string(modified_text) + "\n" + std::string(reload_question));
  if (mb::last_box_button == 1) Load_Pcr_File();
  Editor.Pcr_File_Stamp = File_Stamp(pcr_file());
}

}  // namespace tlvr::editor
