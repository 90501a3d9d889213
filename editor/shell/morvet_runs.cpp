// The engine run on the current control file (the engine of the settings,
// found beside the editor or on the PATH), the text files of the code in a
// text editor, the model as it would be written ("Unsaved Input File"), and
// the outside programs. Every start is an argument vector
// through the kit, never a command line for a shell.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "morvet_shell.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_system_helpers.h"  // executable_directory, suite_program

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace fs = std::filesystem;

namespace {

std::string bare_name(std::string_view path) {
  const std::size_t cut = path.find_last_of(Settings.separator);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool exists(const std::string& name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

void report_start_failure(const std::string& program) {
  const std::string where = gk::command_not_found_text();
  mb::show_error_box("The program " + program + " could not be started: " +
                     (where.empty() ? "is it installed and on the PATH?" : where));
}

// Starts and waits; false (with the error box, the text given or the
// common one) when it could not start.
bool start_and_wait(const std::vector<std::string>& argv, const std::string& failure_text = {}) {
  gk::IOsCommand(argv, gk::ProcBlocked);
  if (gk::InfoOsCommand(gk::CommandStarted) == 1) return true;
  if (failure_text.empty())
    report_start_failure(argv.front());
  else
    mb::show_error_box(failure_text);
  return false;
}

std::string configured_engine() {
  const std::string engine(text::stripped(Settings.engine));
  return engine.empty() ? std::string("px2k") : engine;
}

// A private folder of this run for the temporary files; removed by its
// destructor with what it holds.
class Private_Folder {
 public:
  Private_Folder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "morvet-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Private_Folder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Private_Folder(const Private_Folder&) = delete;
  Private_Folder& operator=(const Private_Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The file in the editor of the settings (waiting for it), or in the
// built-in one.
void open_in_editor(const std::string& file, bool read_only) {
  Refresh_Editor_Settings();
  const std::string editor(text::trimmed(Settings.editor));
  if (editor.empty()) {
    Show_In_Text_Editor(file, read_only);
    return;
  }
  start_and_wait({editor, file});
}

}  // namespace

std::string Engine_Program() { return system_helpers::suite_program(configured_engine()); }

std::string Engine_Not_Found_Text() {
  const std::string engine = configured_engine();
  const std::string beside = system_helpers::executable_directory();
  // The engine's own folder of the build tree that holds the editor's.
  const std::string root = system_helpers::build_tree_root(beside);
  const std::string_view folder = system_helpers::suite_program_folder(engine);
  const std::string in_tree = root.empty() || folder.empty()
                                  ? std::string()
                                  : ", nor in its folder of the build tree (" + root + "/" + std::string(folder) + ")";
  return "The engine " + engine + " was found neither beside the editor" +
         (beside.empty() ? std::string() : " (" + beside + ")") + in_tree +
         ", nor on the PATH. Name it, with its folder, on the line \"  Pradex = \" of the settings file " +
         Settings_File_Name() + ", for instance \"  Pradex = /usr/local/bin/px2k\".";
}

void Start_Program(const std::vector<std::string>& argv) {
  gk::IOsCommand(argv, 0);
  if (gk::InfoOsCommand(gk::CommandStarted) != 1) report_start_failure(argv.front());
}

void Run_Engine_Current() {
  std::string run_name = Editor.Pcr_File_Stem;
  if (run_name.empty()) {
    std::string chosen;
    gk::WSelectFile(std::string(pcr_filter), gk::LoadDialog | gk::PromptOn, chosen, std::string(pcr_chooser_title));
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
    chosen = std::string(text::trimmed(chosen));
    if (chosen.empty()) return;
    run_name = Stem_Of_Chosen_File(chosen);
  }
  // The engine reads the file on disk: the model is written first when it
  // was never saved, or was edited after its last save.
  if (Model_Needs_Saving()) {
    Save_Pcr();
    // A write that failed leaves the file on disk as it was: no run on it.
    if (Model_Needs_Saving() && !Editor.Pcr_File_Stem.empty()) return;
  }
  std::string data_name;
  if (en::Old_Layout) {
    const bool beside = exists(run_name + ".dat") || exists(run_name + ".int") || exists(run_name + ".csv");
    if (!beside && std::abs(en::Pattern_Slot(1).Job) <= 1) {
      std::string chosen;
      gk::WSelectFile(std::string(data_filter), gk::LoadDialog | gk::PromptOn, chosen,
                      std::string(data_chooser_title));
      chosen = std::string(text::trimmed(chosen));
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK && !chosen.empty())
        data_name = Stem_Of_Chosen_File(chosen);
    }
  }
  // The engine as the settings file names it now (the box below tells the
  // user to write it there); a name found neither beside the editor nor on
  // the PATH is tried as it is, and when it does not start, the box says how
  // to name the engine.
  Refresh_Editor_Settings();
  const std::string found = Engine_Program();
  std::vector<std::string> argv = {found.empty() ? configured_engine() : found, bare_name(run_name)};
  if (!data_name.empty()) argv.push_back(bare_name(data_name));
  // The engine runs in the folder of the control file on the bare code.
  const std::string folder = Folder_Of(run_name);
  std::string previous;
  gk::IOsDirName(previous);
  if (!folder.empty()) gk::IOsDirChange(folder);
  const bool started = start_and_wait(argv, found.empty() ? Engine_Not_Found_Text() : std::string());
  if (!folder.empty()) gk::IOsDirChange(previous);
  if (!started) return;
  // A run that failed is told with the engine's own last lines, its error
  // lines, before the control file is offered again.
  const std::string failure = gk::command_failure_text(argv.front());
  if (!failure.empty()) mb::show_error_box(failure);
  mb::ask_yes_no_box(reload_question);
  if (mb::last_box_button == 1) Load_Pcr_File();
}

std::string Find_Code_File(const std::string& stem, std::string_view extension) {
  if (stem.empty()) return {};
  const std::string folder = Folder_Of(stem);
  const std::string base = bare_name(stem);
  const std::string suffix = "." + std::string(extension);
  const std::string prefix = folder.empty() ? std::string() : folder + Settings.separator;
  if (exists(prefix + base + suffix) && fs::is_regular_file(prefix + base + suffix)) return prefix + base + suffix;
  std::vector<std::string> matches;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= base.size() + suffix.size() && name.compare(0, base.size(), base) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      matches.push_back(name);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  return prefix + matches.front();
}

void Show_In_Text_Editor(const std::string& file, bool read_only) {
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, gk::KitDefault, gk::KitDefault,
                      std::string(text_editor_title));
  gk::WEditFile(file, read_only ? gk::EditReadOnly : 0);
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (kind != gk::CloseRequest) continue;  // other messages are dropped meanwhile
    if (message.win == handle) break;
    if (message.win == gk::MainWindow) {
      // The main window's close ends the editor window too; the main loop
      // then takes it.
      Editor.Main_Close_Pending = true;
      break;
    }
  }
  gk::WindowCloseChild(handle);
  gk::WindowSelect(gk::MainWindow);
  gk::WDialogSelect(main_dialog);
}

void Edit_Code_File(std::string_view extension) {
  open_in_editor(Find_Code_File(Editor.Pcr_File_Stem, extension), false);
}

void Edit_Unsaved_Pcr() {
  if (!Editor.Model_Present || Editor.Read_Failed) return;
  std::string why_not;
  const std::string rendered = Render_Pcr_Model(why_not);
  Private_Folder folder;
  if (folder.path().empty()) {
    mb::show_error_box("No temporary folder could be made for " + std::string(unsaved_file_name));
    return;
  }
  const std::string file = (folder.path() / std::string(unsaved_file_name)).string();
  if (!why_not.empty() || !en::Replace_File_Safely(file, rendered)) {
    mb::show_error_box("The file " + std::string(unsaved_file_name) + " could not be written" +
                       (why_not.empty() ? std::string() : ": " + why_not));
    return;
  }
  // What the model would write, shown and then deleted: edits made there
  // are not kept, so the built-in editor shows it read-only.
  open_in_editor(file, true);
}

}  // namespace tlvr::editor
