// The shell of gnorlen: start-up with an optional `.red` file, the main
// window with its status bar, menu, toolbar and form, the file commands, the
// run of norlen (started from an argument vector, waited for), the views of
// its files in an editor window, printing, help and the About box.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gnorlen.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::gnorlen {

namespace {

namespace gk = tlvr::gui_kit;
using message_boxes::show_error_box;
using message_boxes::show_info_box;

const std::string red_filter = "Norlen Input Files (*.red) |*.red|";
const std::string reflection_filter = "Reflection Files (*.hkl) |*.hkl|*.int|";
const std::string norlen_program = "norlen";

std::string left_adjust(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(text::trimmed(s.substr(b)));
}

// The code of a file name: its text before the first ".".
std::string code_of(const std::string& name) {
  return text::cut_to(std::string_view(name).substr(0, name.find('.')), 40);
}

// The form as it was shown or saved last; none before.
std::optional<std::vector<std::string>> settled_form;

void settle_form() { settled_form = front_ends::form_contents(form_dialog); }

bool form_edited() { return settled_form && front_ends::form_contents(form_dialog) != *settled_form; }

void show_status() {
  gk::WindowOutStatusBar(2, Working_Directory);
  gk::WindowOutStatusBar(4, Code);
}

// A chosen file: its folder becomes the working directory, its name the
// file name and its stem the code (status-bar parts 2 and 4).
void take_chosen_name(const std::string& chosen) {
  const std::size_t last = chosen.rfind(Separator);
  if (last != std::string::npos) {
    Working_Directory = text::cut_to(left_adjust(chosen.substr(0, last + 1)), 512);
    File_Name = text::cut_to(text::trimmed(chosen.substr(last + 1)), 256);
  } else {
    File_Name = text::cut_to(text::trimmed(chosen), 256);
  }
  Code = code_of(File_Name);
  show_status();
}

void file_commands_state(int enabled) {
  for (int command : {cmd_save, cmd_print, cmd_run}) gk::WMenuSetState(command, gk::ItemEnabled, enabled);
}

bool chooser_confirmed() { return gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK; }

void open_help() {
  const std::string root(text::trimmed(Pradex_Directory));
  if (root.empty()) return;
  const std::string s(1, Separator);
  const std::string page = Os_Code == "WIND" ? root + s + "Help" + s + "norlen.chm"
                                             : root + s + "Html" + s + "norlen.html";
  gk::WHelpFile(text::cut_to(page, 255));
}

void show_about() {
  gk::WDialogLoad(about_dialog);
  gk::WDialogPutString(field::version, "Version: July - 2010");
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  gk::WDialogUnload(about_dialog);
  gk::WDialogSelect(form_dialog);
}

// norlen on the code, in the current directory, its window visible; the
// program waits for its end. A start that fails or a status other than 0
// is reported, naming the program.
void run_norlen() {
  const std::string code(text::trimmed(Code));
  if (code.empty()) {
    show_info_box("The input file passed to Norlen program was empty!");
    return;
  }
  front_ends::run_and_report({norlen_program, code}, gk::ProcBlocked);
  View_Norlen_File("out", std::string(text::trimmed(Red_Data.output_code)) + ".out");
}

// Save: the form checked, the file chosen and written; true when written
// (the form as saved then counts as unedited).
bool save_job() {
  Check_Red_Data();
  if (Command_Status != 0) return false;
  std::string name = text::trimmed(Code).empty() ? std::string() : std::string(text::trimmed(Code)) + ".red";
  gk::WSelectFile(red_filter, gk::SaveDialog | gk::DirChange, name, "Save Norlen Files");
  if (!chooser_confirmed()) return false;
  take_chosen_name(text::cut_to(name, 256));
  if (!Write_Red_File()) return false;
  settle_form();
  return true;
}

// File > Open: the job of the file chosen takes the place of the one shown,
// after the question when the form holds edits. A cancelled picker, a
// refused file and a kept job leave the job, the form, the names and the
// working directory as they were.
void open_job() {
  const front_ends::Kept_Directory directory;
  std::string name;
  gk::WSelectFile(red_filter, gk::LoadDialog | gk::DirChange, name, "Open Norlen Files");
  if (!chooser_confirmed()) return directory.restore();
  const std::string chosen = text::cut_to(name, 255);
  std::optional<Red_Input_Type> read = Read_Red_Job(chosen);
  Command_Status = 0;
  if (!read || !Gnorlen_Job_May_Be_Left()) return directory.restore();
  take_chosen_name(chosen);
  Red_Data = std::move(*read);
  Show_Red_Data();
  file_commands_state(1);
  settle_form();
}

}  // namespace

void Set_Gnorlen_Os_Code() {
  Os_Code = gk::InfoOpSystemName() == "WIND" ? "WIND" : "UNIX";
  Separator = gk::InfoOpSystemSeparator();
}

void Read_Red_Command_Line(const std::vector<std::string>& arguments) {
  Code.clear();
  File_Name.clear();
  Working_Directory.clear();
  gk::IOsDirName(Start_Directory);
  if (!arguments.empty()) {
    File_Name = text::cut_to(arguments.front(), 256);
    const std::size_t last = File_Name.rfind(Separator);
    if (last != std::string::npos) {
      Working_Directory = text::cut_to(left_adjust(File_Name.substr(0, last + 1)), 512);
      File_Name = std::string(text::trimmed(File_Name.substr(last + 1)));
    }
  }
  if (text::trimmed(Working_Directory).empty())
    Working_Directory = Start_Directory;
  else
    gk::IOsDirChange(Working_Directory);
  if (!text::trimmed(File_Name).empty()) Code = code_of(left_adjust(File_Name));
}

void Open_Gnorlen_Window() {
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, 15, 15, gk::KitDefault, gk::KitDefault, main_menu, "GUI Norlen Program",
                 main_toolbar);
  gk::WDialogLoad(form_dialog);
  gk::WindowClientDialog(form_dialog);
  for (int row = 1; row <= 5; ++row) gk::WGridLabelRow(field::domains, row, "Domain " + std::to_string(row));
  gk::WDialogPutCheckBox(field::friedel, 1);
  gk::WDialogPutReal(field::scale, 1.0f, "(F6.4)");
  // The widths in tenths of a pixel: the parts' least widths on the screen.
  gk::WindowStatusBarParts({100, 550, 65, 140, 42, -1});
  gk::WindowOutStatusBar(1, "Work Directory:");
  gk::WindowOutStatusBar(3, "Code File:");
  gk::WindowOutStatusBar(5, "Date:");
  gk::WindowOutStatusBar(6, Date_Text());
  show_status();
}

void View_Norlen_File(const std::string& extension, const std::string& full_name) {
  const std::string name =
      text::cut_to(full_name.empty() ? std::string(text::trimmed(Code)) + "." + extension : full_name, 80);
  if (!gk::IOsExists(name)) {
    show_info_box("The file " + name + " does not exist!");
    return;
  }
  front_ends::view_until_closed(name, "Norlen Text Editor");
}

void Gnorlen_Push_Button(int button) {
  if (button == field::help_button) {
    open_help();
  } else if (button == field::browse) {
    std::string name;
    gk::WSelectFile(reflection_filter, gk::LoadDialog, name, "Select Reflections Files");
    if (!chooser_confirmed()) return;
    gk::WDialogSelect(form_dialog);
    gk::WDialogPutString(field::input_file, text::cut_to(name, 256));
    gk::WMenuSetState(cmd_save, gk::ItemEnabled, 1);
    gk::WMenuSetState(cmd_run, gk::ItemEnabled, 1);
  }
}

bool Gnorlen_Job_May_Be_Left() {
  if (!front_ends::edits_may_be_left(form_edited(), save_job)) return false;
  Command_Status = 0;  // a save that did not write is no error of the program
  return true;
}

void Gnorlen_Command_Handler(int command) {
  switch (command) {
    case cmd_new:
      if (!Gnorlen_Job_May_Be_Left()) return;
      Clear_Red_Data();
      file_commands_state(0);
      show_status();  // the new job has no code yet
      Show_Red_Data();
      settle_form();
      break;
    case cmd_open:
      open_job();
      break;
    case cmd_save:
      save_job();
      break;
    case cmd_print:
      if (!text::trimmed(File_Name).empty()) {
        gk::IGrHardCopyTextFile(std::string(text::trimmed(File_Name)));
        if (const std::string failure = gk::InfoHardCopyError(); !failure.empty()) show_error_box(failure);
      }
      break;
    case cmd_exit:
      if (Gnorlen_Job_May_Be_Left()) Command_Status = -1;
      break;
    case cmd_run:
      run_norlen();
      break;
    case cmd_manual:
      open_help();
      break;
    case cmd_about:
      show_about();
      break;
    case cmd_view_out:
      View_Norlen_File("out", std::string(text::trimmed(Red_Data.output_code)) + ".out");
      break;
    case cmd_view_red:
      View_Norlen_File("red", std::string(text::trimmed(Code)) + ".red");
      break;
    case cmd_view_rej:
      View_Norlen_File("rej", std::string(text::trimmed(Red_Data.output_code)) + ".rej");
      break;
    case cmd_view_int:
      View_Norlen_File("int", std::string(text::trimmed(Red_Data.output_code)) + ".int");
      break;
    default:  // 40001, 40004, 40009: the menus' own ids and the toolbar's view button
      break;
  }
}

void Gnorlen_Message_Loop() {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    switch (kind) {
      case gk::MenuSelect:
        Gnorlen_Command_Handler(m.value1);
        if (Command_Status == -1) {
          gk::WindowClose();
          return;
        }
        Command_Status = 0;
        break;
      case gk::FieldChanged:
        if (m.win == form_dialog) Red_Field_Changed(m.value1, m.value2);
        break;
      case gk::PushButton:
        Gnorlen_Push_Button(m.value1);
        break;
      case gk::CloseRequest:
        if (!Gnorlen_Job_May_Be_Left()) break;
        gk::WindowClose();
        return;
      default:
        break;
    }
  }
}

int Gnorlen_Main(const std::vector<std::string>& arguments) {
  Set_Gnorlen_Os_Code();
  Read_Red_Command_Line(arguments);
  Open_Gnorlen_Window();
  gk::IOsVariable("PRADEX", Pradex_Directory);
  Pradex_Directory = text::cut_to(Pradex_Directory, 150);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Command_Status = 0;
  file_commands_state(0);
  if (!text::trimmed(File_Name).empty()) {
    Read_Red_File();
    if (Command_Status < 0) {
      gk::WindowClose();
      return 1;
    }
    Show_Red_Data();
    file_commands_state(1);
  }
  Show_Red_Data();
  settle_form();
  Gnorlen_Message_Loop();
  return 0;
}

}  // namespace tlvr::gnorlen
