// trindle's main window and its command loop: the file commands, the
// pattern calculation with the start of the plotting program, and the
// listing viewer.
#include <filesystem>
#include <optional>
#include <string>

#include "trindle.h"
#include "trindle_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace trindle {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

bool file_exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

// A job read from its file takes the place of the one shown, after the
// question when the form holds edits; a refused file (said in its box) and
// a question cancelled leave the job and the form as they were.
void replace_job(const std::string& file_name, const std::string& code) {
  std::optional<Powder_Pattern_Job> read = Read_Powder_Pattern_Qzf(file_name, code);
  if (!read || !Pattern_Job_May_Be_Left()) return;
  job = std::move(*read);
  Show_Pattern_Dialog();
}

void open_job() {
  std::string dir;
  gk::IOsDirName(dir);
  std::string chosen = std::string(trimmed(dir)) + directory_separator + "*.qzf";
  gk::WSelectFile("Powder Pattern Calculation File|*.qzf;*.cif|", gk::LoadDialog | gk::PromptOn | gk::DirChange, chosen,
                  "Powder Pattern Calculation");
  // A cancelled picker keeps the job shown and the program goes on.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || tlvr::text::trimmed_length(chosen) == 0) return;
  const std::string name = Name_Without_Folder(chosen);
  replace_job(name, Code_Of_Name(name));
}

// The form as Save leaves it counts as unedited.
void save_job() {
  Load_Powder_Pattern_Dialog();
  if (command_state == 0 && Write_Pattern_Qzf()) Settle_Pattern_Dialog();
}

void view_results() {
  const std::string name = std::string(trimmed(job.job_code)) + ".powder";
  if (!file_exists(name)) {
    tlvr::message_boxes::show_info_box("The file " + name + " does not exist!");
    return;
  }
  int viewer = 0;
  gk::WindowOpenChild(viewer, 0, gk::KitDefault, gk::KitDefault, 800, 600, "Trindle Text Editor");
  gk::WEditFile(name, gk::EditReadOnly);
  // Only the viewer is served until a close request arrives.
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (kind == gk::CloseRequest) break;
  }
  gk::WindowCloseChild(viewer);
  gk::WindowSelect(gk::MainWindow);
}

void calculate() {
  Load_Powder_Pattern_Dialog();
  if (command_state != 0) return;
  Calc_Powder_Pattern();
  if (command_state != 0) return;
  Plot_Pattern_File();
}

}  // namespace

void Plot_Pattern_File() {
  const std::string name(trimmed(job.output_data_name));
  if (file_exists(name)) {
    // An argument vector: the name reaches the plotting program as one
    // argument whatever it holds; the kit finds the program where a build or
    // an installation puts it. A plotting program that cannot be started is
    // said, with where it was looked for.
    gk::IOsCommand({"vantor-2006", name}, 0);
    if (const std::string failure = gk::command_failure_text("vantor-2006"); !failure.empty())
      tlvr::message_boxes::show_error_box(failure);
  } else {
    tlvr::message_boxes::show_error_box("Sorry, the file " + name + " was not found");
    command_state = 1;
  }
}

void Trindle_Command(int command) {
  switch (command) {
    case command_open:
      open_job();
      break;
    case command_save:
      save_job();
      break;
    case command_new:
      if (Pattern_Job_May_Be_Left()) Default_Pattern_Data();
      break;
    case command_close:
      Load_Powder_Pattern_Dialog();
      if (command_state != 0) break;
      Write_Pattern_Qzf();
      Default_Pattern_Data();
      Disable_Job_Controls();
      Settle_Pattern_Dialog();
      break;
    case command_save_as: {
      Load_Powder_Pattern_Dialog();
      if (command_state != 0) break;
      // The writer asks for the name; a cancelled picker leaves the code as it was.
      const std::string code = job.job_code;
      job.job_code.clear();
      if (Write_Pattern_Qzf()) Settle_Pattern_Dialog();
      else job.job_code = code;
      break;
    }
    case command_exit:
      if (Pattern_Job_May_Be_Left()) command_state = -1;
      break;
    case command_calculate:
      calculate();
      break;
    case command_view_results:
      view_results();
      break;
    case command_template: {
      // A cancelled picker changes nothing.
      const std::optional<std::string> file = Write_Template_Qzf();
      if (!file) break;
      const std::string name = Name_Without_Folder(*file);
      replace_job(name, name.substr(0, name.find('.')));
      break;
    }
    case command_print:
    case command_about:
    case command_manual:
    default:
      break;
  }
}

void Trindle_Open_Window() {
  gk::WInitialise();
  directory_separator = gk::InfoOpSystemSeparator();
  gk::WindowOpen(0, gk::KitDefault, gk::KitDefault, 900, 760, menu_main, "Powder Pattern Calculator", toolbar_main);
  gk::WDialogLoad(dialog_job);
  gk::WindowClientDialog(dialog_job);
  command_state = 0;
  job = Default_Pattern_Job();
  Disable_Job_Controls();
  Settle_Pattern_Dialog();
  gk::WMessageEnable(gk::FieldChanged, 1);
}

bool Trindle_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message) {
  // The close box ends the program as Exit does, after the same question.
  if (kind == gk::CloseRequest) return !Pattern_Job_May_Be_Left();
  if (kind == gk::MenuSelect) {
    Trindle_Command(message.value1);
    if (command_state == -1) return false;
    if (command_state == 1) command_state = 0;
  } else if (kind == gk::PushButton) {
    if (message.value1 == field_browse) Browse_Work_Directory();
  } else if (kind == gk::FieldChanged) {
    Pattern_Dialog_Field_Changed(message.value1, message.value2);
  }
  return true;
}

void Trindle_Command_Handler() {
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!Trindle_Dispatch(kind, message)) break;
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WindowClose();
}

int Trindle_Main() {
  Trindle_Open_Window();
  Trindle_Command_Handler();
  return 0;
}

}  // namespace trindle
