// gkelvra's main window and its command loop: start-up with the job named on
// the command line and the viewer's path from the launcher's settings, the
// file commands, the run of kelvra, the result files shown in the editor
// window, the start of the outside structure viewer, and help.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gkelvra.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace gkelvra {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

namespace {

bool file_exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

std::string left_adjusted(std::string_view s) {
  return std::string(tlvr::text::stripped(s));
}

std::string environment(const std::string& name) {
  std::string value;
  gk::IOsVariable(name, value);
  return std::string(trimmed(value));
}

void help(const std::string& page) {
  if (suite_directory.empty()) return;
  const std::string sep(1, directory_separator);
  const std::string name = os_tag == "WIND" ? suite_directory + sep + "Help" + sep + "kelvra.chm"
                                            : suite_directory + sep + "Html" + sep + page;
  gk::WHelpFile(cut_to(name, 150));
}

void run_command() {
  if (Check_Kelvra_Grids()) return;  // the dialog keeps the user's edits
  if (!Write_Kelvra_Qzf()) return;
  Run_Kelvra("kelvra");
  View_Text_File("bvs");
  Read_Kelvra_Qzf();
}

// A file's job taken up by Open or Import CIF (`choose` names the file):
// the job of the file chosen when it reads. A cancelled picker leaves the
// job and the dialog with its edits as they were, and so does a file that
// is not there; a file the reader refuses leaves the job open before it,
// shown again; each in its own directory (the picker moves to the file's),
// so that a later save writes it where it came from.
void take_up_file_job(void (*choose)()) {
  const Kelvra_Job before = job;
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  Clear_Kelvra_Job(Map_Choice::cleared);
  choose();
  const bool named = tlvr::text::trimmed_length(job.code) != 0;
  // The reader shows the job it refuses a file of once the file exists.
  const bool shown_by_reader = named && file_exists(std::string(trimmed(job.input_stem)) + ".qzf");
  if (named && Read_Kelvra_Qzf()) {
    Show_File_Job();
    return;
  }
  job = before;
  if (!error) gk::IOsDirChange(directory.string());
  if (shown_by_reader) Show_Kelvra_Job();
}

void command(int id) {
  switch (id) {
    case command_new:
      Clear_Kelvra_Job();
      Show_Kelvra_Job();
      break;
    case command_open:
      take_up_file_job(Open_Kelvra_Qzf);
      break;
    case command_import_cif:
      take_up_file_job(Import_Cif_To_Qzf);
      break;
    case command_save:
      // A job without a name asks for one.
      if (!Check_Kelvra_Grids()) {
        if (tlvr::text::trimmed_length(job.code) == 0)
          Save_Kelvra_Qzf_As();
        else
          Write_Kelvra_Qzf();
      }
      break;
    case command_save_as:
      if (!Check_Kelvra_Grids()) Save_Kelvra_Qzf_As();
      break;
    case command_run:
      run_command();
      break;
    case command_run_viewer:
      if (!viewer_path.empty()) Run_Vesta_Viewer();
      break;
    case command_bvs_files:
    case command_view_results:
      View_Text_File("bvs");
      break;
    case command_tpcr_files:
      View_Text_File("", "TLVR_Restraints.tpcr");
      break;
    case command_summary:
      View_Text_File("", std::string(trimmed(job.code)) + "_sum.bvs");
      break;
    case command_edit_input:
      View_Text_File("qzf");
      break;
    case command_help:
      help("Kelvra.html");
      break;
    default:
      break;
  }
}

}  // namespace

std::string Read_Viewer_Setting(const std::string& settings_file) {
  std::ifstream in(settings_file);
  if (!in) return {};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = left_adjusted(cut_to(line, 150));
    if (line.empty() || line[0] == '!') continue;
    if (line.compare(0, 5, "VESTA") != 0) continue;
    const auto eq = line.find('=');
    return eq == std::string::npos ? line : left_adjusted(line.substr(eq + 1));
  }
  return {};
}

void Get_Code_From_Command_Line(const std::vector<std::string>& arguments) {
  job.input_stem.clear();
  job.code.clear();
  if (arguments.empty()) return;
  const std::string argument = cut_to(arguments[0], 250);
  const auto dot = argument.find('.');
  if (dot == std::string::npos || dot == 0) return;
  const std::string stem = argument.substr(0, dot);
  const auto sep = stem.rfind(directory_separator);
  if (sep == std::string::npos) {
    job.input_stem = cut_to(stem, code_width);
    job.code = job.input_stem;
    return;
  }
  // A file in another directory: that directory becomes the current one, as
  // Open's picker does, so that the file read is the one named.
  const std::string directory = sep == 0 ? std::string(1, directory_separator) : stem.substr(0, sep);
  job.code = cut_to(stem.substr(sep + 1), code_width);
  std::error_code error;
  const auto absolute = std::filesystem::absolute(directory, error);
  job.input_stem = cut_to(error ? stem : (absolute / job.code).string(), code_width);
  if (std::filesystem::is_directory(directory, error)) gk::IOsDirChange(directory);
}

void Gkelvra_Open_Window(const std::vector<std::string>& arguments) {
  Get_Code_From_Command_Line(arguments);
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, 15, 15, gk::KitDefault, gk::KitDefault, menu_main, "Kelvra GU-Interface", toolbar_main);
  // Parts of 6000 and 3000 units (a tenth of a pixel each) and the remainder.
  gk::WindowStatusBarParts({600, 300, -1});
  gk::WDialogLoad(dialog_job);
  gk::WindowClientDialog(dialog_job);
  // The dialog's own initial state: no map, so that a first run of an
  // imported structure asks for its distances; no ASCII map output.
  gk::WDialogSelect(dialog_job);
  gk::WDialogPutRadioButton(radio_no_map);
  gk::WDialogPutRadioButton(radio_no_output);
  suite_directory = environment("PRADEX");
  const std::string system = gk::InfoOpSystemName();
  os_tag = system == "WIND" ? "WIND" : (system == "LINU" ? "LINU" : "MACO");
  directory_separator = gk::InfoOpSystemSeparator();
  const std::string sep(1, directory_separator);
  std::string settings;
  if (os_tag == "WIND")
    settings = suite_directory.empty() ? "tpx.set" : suite_directory + sep + "tpx.set";
  else
    settings = environment("HOME") + sep + ".pxs" + sep + "tpx.set";
  viewer_path = cut_to(Read_Viewer_Setting(settings), 256);
  // A file named on the command line that the reader refuses is not the
  // job's: the window shows a new job without a name, so that a save asks
  // for one instead of writing the new job over the file.
  const std::string named = std::string(trimmed(job.code)) + ".qzf";
  if (!Read_Kelvra_Qzf() && tlvr::text::trimmed_length(job.code) != 0 && file_exists(named)) {
    job.code.clear();
    job.input_stem.clear();
    Show_Kelvra_Job();
  }
  gk::WMessageEnable(gk::FieldChanged, 1);
}

bool Gkelvra_Dispatch(int kind, const gk::Win_Message& message) {
  if (kind == gk::CloseRequest) return false;
  if (kind == gk::MenuSelect) {
    if (message.value1 == command_quit || message.value1 == command_exit) return false;
    command(message.value1);
  } else if (kind == gk::PushButton) {
    if (message.value1 == button_help)
      help("kelvra.html");
    else
      Select_Working_Directory();
  } else if (kind == gk::FieldChanged) {
    Resize_Kelvra_Grids(message.value1);
  }
  return true;
}

int Gkelvra_Main(const std::vector<std::string>& arguments) {
  Gkelvra_Open_Window(arguments);
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!Gkelvra_Dispatch(kind, message)) break;
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WindowClose();
  return 0;
}

void Run_Kelvra(const std::string& program) {
  std::string code(trimmed(job.code));
  // The stem is a path of up to the stem's own width: cutting it shorter
  // would hand kelvra another file's name.
  if (code.empty()) code = std::string(trimmed(job.input_stem));
  gk::WCursorShape(gk::CursorBusy);
  gk::WindowOutStatusBar(1, "Kelvra Program is running...");
  gk::WDialogLoad(dialog_running);
  gk::WDialogColour(1001, gk::IRGB(255, 0, 0), -1);  // the text in bold red
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  // An argument vector: the code reaches kelvra as one argument whatever it
  // holds; the kit finds the program where a build or an installation puts it.
  const std::string name(trimmed(program));
  gk::IOsCommand({name, code}, gk::ProcHide | gk::ProcBlocked);
  // kelvra's window is hidden: a failure is told with its own last lines.
  const std::string failure = gk::command_failure_text(name);
  gk::WDialogUnload(dialog_running);
  gk::WDialogSelect(dialog_job);
  gk::WCursorShape(gk::CursorArrow);
  gk::WindowOutStatusBar(1, "");
  if (!failure.empty()) mb::show_error_box(failure);
}

void View_Text_File(const std::string& extension, const std::string& file_name) {
  const std::string name =
      file_name.empty() ? std::string(trimmed(job.code)) + "." + std::string(trimmed(extension)) : file_name;
  if (!file_exists(name)) {
    mb::show_info_box("The file " + name + " does not exist!");
    return;
  }
  // Until the editor is closed the main window takes no command (a box says
  // so); a close request of the main window closes the editor only.
  tlvr::front_ends::view_until_closed(name, "Kelvra Text Editor", 800, 600);
}

void Run_Vesta_Viewer() {
  // A path the user wrote in double quotes is one path: the quotes go and it
  // stays one argument; no shell ever sees it.
  std::string path;
  for (const char c : trimmed(viewer_path))
    if (c != '"') path += c;
  const std::string scene = std::string(trimmed(job.code)) + "_str.vesta";
  if (!file_exists(scene)) {
    gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, "The file: " + scene + " does not exist!", "Info_Message");
    return;
  }
  gk::IOsCommand({path, scene}, 0);
}

}  // namespace gkelvra
