// The main window's commands that leave the program: the starts of the
// suite's and outside programs (always as argument vectors: a file name is
// one argument whatever it holds), the runs of the engine and of the
// pair-distribution program whose profile file is then loaded, the peak
// lists for the indexing programs, the help pages, the About box and the
// exit sequence.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "pelvan_input.h"
#include "preferences.h"
#include "profile_list.h"
#include "main_window.h"
#include "vantor2006_operations.h"
#include "vantor2006_peaks.h"
#include "vantor2006_profiles.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

std::string under_inst(std::string_view name) {
  const std::string inst(trimmed(Startup_Config.install_dir));
  if (inst.empty()) return std::string(trimmed(name));
  return inst + Startup_Config.path_sep + std::string(trimmed(name));
}

std::string in_docs(std::string_view name) {
  const std::string sep(1, Startup_Config.path_sep);
  return std::string(trimmed(Startup_Config.install_dir)) + sep + "docs" + sep + std::string(name);
}

void Start_Program(const std::vector<std::string>& argv, int flags) {
  if (argv.empty() || trimmed(argv.front()).empty()) {
    tlvr::message_boxes::show_error_box("No program is set for this command.");
    return;
  }
  gk::InfoError(1);
  gk::IOsCommand(argv, flags);
  if (gk::InfoError(1) != gk::ErrCommand && gk::InfoOsCommand(gk::CommandStarted) != 0) return;
  const std::string where = gk::command_not_found_text();
  tlvr::message_boxes::show_error_box("The program " + argv.front() + " could not be started" +
                                      (where.empty() ? std::string() : ": " + where) + ".");
}

std::vector<std::string> with_console_prefix(std::vector<std::string> argv) {
  std::vector<std::string> words = gk::command_line_words(trimmed(Startup_Config.console_prefix));
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

std::string companion_file(std::string_view ending) {
  const std::string control(trimmed(Startup_Config.last_file));
  const auto dot = control.rfind('.');
  if (control.empty() || dot == std::string::npos) return {};
  const std::string file = control.substr(0, dot) + std::string(ending);
  return gk::IOsExists(file) ? file : std::string();
}

namespace {

// The program, then the file as one argument when there is one.
std::vector<std::string> program_and_file(const std::string& program, const std::string& file) {
  std::vector<std::string> argv{program};
  if (!trimmed(file).empty()) argv.emplace_back(trimmed(file));
  return argv;
}

// A setting of 200 characters names a program; its trailing blanks go.
std::string setting(const std::string& value) { return std::string(trimmed(value)); }

std::string choose(const std::string& filter, const std::string& title) {
  std::string name;
  gk::WSelectFile(filter, gk::LoadDialog | gk::PromptOn, name, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  return std::string(trimmed(name));
}

void open_editor_window(const std::string& file) {
  int handle = 0;
  gk::WindowOpenChild(handle, gk::StatusBar, gk::KitDefault, gk::KitDefault, 600, 400, "Vantor text editor");
  Win_Root.editor_window = handle;
  gk::WEditFile(file, 0);
}

void text_editor(const std::string& file) {
  if (Startup_Config.use_internal_editor) {
    open_editor_window(file);
  } else {
    Start_Program(program_and_file(setting(Startup_Config.text_editor), file));
  }
}

// The engine's or the pair-distribution program's run, its profile file read
// into the next slot, checked against the present x-space, and the plot
// rebuilt.
void run_and_load(int command) {
  std::string file;
  if (command == 40207) {
    file = choose("Select a QZF file (*.qzf)|*.qzf|", "Run Pelvan program");
    if (file.empty()) return;
  } else if (command == 40213) {
    bool ok = false;
    Prepare_Pdf_Input(file, ok);
    if (!ok) return;
  }
  bool error = true;
  std::string message;
  const int before = nperfiles;
  Set_Calc_SubMode(0);
  if (command == 40135)
    Run_Engine_Pcr(error, message);
  else
    Run_Program_LoadPrf(file, error, message);
  if (error) {
    tlvr::message_boxes::show_error_box("Error loading PRF file ...");
  } else {
    Set_Mode_Single();
    Plot_State.PrfLoaded = true;
    // The profile just read is checked (not profile 1); one the check
    // refuses is dropped as every loader drops it.
    const int slot = nperfiles > before ? nperfiles : 1;
    bool refused = false;
    std::string why;
    Check_Xspace_NewProfile(slot, refused, why);
    if (refused) {
      if (!trimmed(why).empty()) tlvr::message_boxes::show_error_box(std::string(trimmed(why)));
      if (nperfiles > before) {
        Reset_Pattern(Profile_Pattern(slot));
        Reset_Profile(Profile_Record(slot));
        nperfiles = before;
      }
      Set_Calc_SubMode(0);
      Plot_State.PrfLoaded = false;
    }
  }
  if (nperfiles == 0) Set_Mode_None();
  Plot_ReMake();
}

// A peak list saved for an indexing program, which runs when the user wants.
void peaks_for_indexing(int command) {
  struct Row {
    int command;
    const char* keyword;
    const char* question;
    const char* caption;
  };
  static const Row rows[] = {
      {40098, "DicvolFormat", "Do you want to run DICVOL06?", "Running DICVOL06"},
      {40160, "ItoFormat", "Do you want to run ITO15?", "Running ITO15"},
      {40191, "TreorFormat", "Do you want to run TREOR90?", "Running TREOR90"},
      {40177, "dravikFormat", "Do you want to run Dravik?", "Running Dravik"},
  };
  const Row* row = nullptr;
  for (const auto& r : rows)
    if (r.command == command) row = &r;
  if (!row) return;
  int ierr = -1;
  std::string message, file;
  Save_Peaks_File(row->keyword, ierr, message, &file);
  if (ierr != 0) {
    if (trimmed(message) != "Cancelled") tlvr::message_boxes::show_error_box(std::string(trimmed(message)));
    return;
  }
  gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, row->question, row->caption);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != 1) return;
  file = std::string(trimmed(file));
  switch (command) {
    case 40098: Start_Program({setting(exe_name(exe_dicvol)), file}, gk::ProcBlocked); break;
    case 40160: {
      // The program reads its fixed input name in the current folder.
      gk::InfoError(1);
      gk::IOsCopyFile(file, "ito_inp.dat");
      if (gk::InfoError(1) != 0) {
        tlvr::message_boxes::show_error_box("Unable to copy " + file + " to ito_inp.dat");
        return;
      }
      Start_Program({setting(exe_name(exe_ito)), "ito_inp.dat"}, gk::ProcBlocked);
      break;
    }
    case 40191: Start_Program({setting(exe_name(exe_treor)), file}, gk::ProcBlocked); break;
    default: Start_Program(with_console_prefix({setting(exe_name(exe_propagation)), file})); break;
  }
}

void help_page(const std::string& viewer, const std::string& page) { Start_Program({setting(viewer), page}); }

}  // namespace

bool Program_Start_Command(int command) {
  const auto& c = Startup_Config;
  const std::string control(trimmed(c.last_file));
  switch (command) {
    case 40128: Start_Program({setting(c.terminal_prog)}); return true;
    case 40132: Start_Program(gk::command_line_words(trimmed(c.file_explorer))); return true;
    case 40107: text_editor(""); return true;
    case 40104: text_editor(control); return true;
    case 40117: Start_Program(program_and_file(under_inst(exe_name(exe_editor)), control)); return true;
    case 40129:
      Start_Program(program_and_file(under_inst(exe_name(exe_bond_valence)), companion_file(".qzf")));
      return true;
    case 40134:
      Start_Program(program_and_file(under_inst(exe_name(exe_fourier)), companion_file(".inp")));
      return true;
    case 40108:
      Start_Program(program_and_file(under_inst(exe_name(exe_viewer)), companion_file("1.pxt")));
      return true;
    case 40142: Start_Program({under_inst(exe_name(exe_representations))}); return true;
    case 40188: {
      const std::string file = choose("Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program");
      if (!file.empty()) Start_Program({under_inst(exe_name(exe_dicvol)), file});
      return true;
    }
    case 40192: {
      const std::string file = choose("Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program");
      if (!file.empty()) {
        gk::IOsCopyFile(file, "ito_inp.dat");
        Start_Program({under_inst(exe_name(exe_ito)), "ito_inp.dat"});
      }
      return true;
    }
    case 40193: {
      const std::string file = choose("Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program");
      if (!file.empty()) Start_Program({under_inst(exe_name(exe_treor)), file});
      return true;
    }
    case 40178: {
      const std::string file = choose("Select Dravik file (*.sat)|*.sat;*.qzf|", "Run DRAVIK program");
      if (!file.empty()) Start_Program(with_console_prefix({under_inst(exe_name(exe_propagation)), file}));
      return true;
    }
    case 40197: {
      const std::string file = choose("Select Odrin file (*.inp)|*.inp|", "Run Odrin program");
      if (!file.empty()) Start_Program(with_console_prefix({under_inst(exe_name(exe_retrieval)), "-fil", file}));
      return true;
    }
    case 40161: {
      std::string arguments;
      std::vector<std::string> words;
      int status = 0;
      std::string message;
      Sequential_Run_Dialog(arguments, words, status, message);
      if (status != 0) {
        if (trimmed(message) != "Cancelled") tlvr::message_boxes::show_error_box(std::string(trimmed(message)));
        return true;
      }
      std::vector<std::string> argv{under_inst(exe_name(exe_engine))};
      argv.insert(argv.end(), words.begin(), words.end());
      Start_Program(argv, gk::ProcBlocked);
      return true;
    }
    case 40135: case 40207: case 40213: run_and_load(command); return true;
    case 40098: case 40160: case 40191: case 40177: peaks_for_indexing(command); return true;
    case 40082: help_page(c.text_editor, in_docs("pradex.ins")); return true;
    case 40085: help_page(c.pdf_reader, in_docs("Pradex_Manual.pdf")); return true;
    case 40084: help_page(c.web_browser, in_docs("px_frame.htm")); return true;
    case 40086: help_page(c.pdf_reader, in_docs("Manual_Pradex_Studio.pdf")); return true;
    case 40076: help_page(c.text_editor, in_docs("vantor-2006_news.txt")); return true;
    case 40121: help_page(c.text_editor, in_docs("px2k.inf")); return true;
    case 40156: help_page(c.web_browser, in_docs("Pradex_News.htm")); return true;
    case 40130: help_page(c.web_browser, c.about.web_site); return true;
    case 40080: case 40079: help_page(c.web_browser, c.about.download_page); return true;
    case 40018: About_Box(); return true;
    default: return false;
  }
}

void About_Box() {
  const auto& a = Startup_Config.about;
  gk::WDialogLoad(dialog_about);
  gk::WDialogPutString(1230, std::string(trimmed(a.program)));
  gk::WDialogPutString(1231, std::string(trimmed(a.version)) + " " + std::string(trimmed(a.date)));
  gk::WDialogPutImage(picture_about, about_picture);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modal);
  gk::WDialogUnload(dialog_about);
  gk::InfoError(1);
}

void Exit_Program() {
  auto& c = Startup_Config;
  std::string current;
  gk::IOsDirName(current);
  c.last_dir = std::string(trimmed(current));
  // The working directory for the next start; with no installation directory
  // nothing is written (never at the file-system root). A failure is silent.
  if (!trimmed(c.install_dir).empty()) {
    std::ofstream out(under_inst("vantor.dir"), std::ios::trunc);
    if (out) out << c.last_dir << '\n';
  }
  if (c.confirm_exit) {
    gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "Are you sure?", "Exit");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != 1) return;
  }
  Write_Recent_Files();
  gk::WindowClose();
  Win_Root.program_ended = true;
}

}  // namespace vantor2006
