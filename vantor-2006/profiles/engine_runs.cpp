// Runs of the engine and of the pair-distribution program.
#include "engine_runs.h"

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "profile_list.h"
#include "profile_operations.h"  // next_push_button
#include "profile_record.h"
#include "main_window.h"
#include "profile_operations_state.h"  // Engine_Control_Path
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fs = std::filesystem;
using tlvr::text::trimmed;

// Runs two external programs, waits for each, and reads the profile file it leaves into the slot
// after nperfiles. It also gathers the arguments of a sequential run from a dialog, without
// starting anything. Both runs refuse to start when the slots are full, and they use bare file
// names relative to the current folder, so the folder has to be right before the program starts
// and its output is looked up. Engine_Control_Path and Engine_Data_Path outlive a call and give
// the engine run's choosers their start names.
void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

// The start name is cut to 256 characters and then overwritten with the choice. Leaving the
// chooser gives an empty string, which callers must test before they use the name.
std::string chosen_file(const std::string& filter, const std::string& start, const std::string& title) {
  std::string name = start.substr(0, 256);
  gk::WSelectFile(filter, gk::LoadDialog | gk::DirChange, name, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  return std::string(trimmed(name));
}

// A path without a separator comes back whole, and one that ends in a separator gives an empty
// string.
std::string after_separator(const std::string& path) {
  const std::size_t at = path.rfind(Startup_Config.path_sep);
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Whether the control file's run needs a data file: not when "NPATT" is in
// its first four lines or a Job of magnitude 2 or 3 follows a "!Job" line
// of its first six. false with a box when the file cannot be scanned.
bool scan_control_file(const std::string& file, bool& needs_data) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; lines.size() < 64 && std::getline(in, line);) lines.push_back(line.substr(0, 256));
  if (!in.is_open() || lines.size() < 4) {
    error_box("Unable to read the control file " + file);
    return false;
  }
  needs_data = true;
  for (std::size_t i = 0; i < 4; ++i)
    if (lines[i].find("NPATT") != std::string::npos) {
      needs_data = false;
      return true;
    }
  // next runs ahead of read: the value line after a "!Job" line is consumed too, but does not
  // count as one of the six. With "!Job" on the fourth line, the fifth is taken as its values and
  // the fifth pass looks at the sixth line.
  std::size_t next = 0;
  for (int read = 0; read < 6; ++read) {
    // Running out of lines here is an error: a five-line file without "!Job" fails on the sixth
    // pass. A "!Job" on the very last line only ends the scan, with needs_data still true.
    if (next >= lines.size()) {
      error_box("Unable to read the control file " + file);
      return false;
    }
    const std::string& line = lines[next++];
    if (line.find("!Job") == std::string::npos) continue;
    if (next >= lines.size()) break;
    std::istringstream values(lines[next++]);
    int job = 0;
    // Only the first integer of the line counts. If none can be read, the test fails and the scan
    // goes on.
    if (values >> job && (job == 2 || job == 3 || job == -2 || job == -3)) {
      needs_data = false;
      return true;
    }
  }
  return true;
}

// Reads the profile file into the next slot; the box and false on failure.
bool read_profile_file(const std::string& prf) {
  if (nperfiles >= MAX_PROFILES) {
    error_box("The maximum number of profiles has been attained!");
    return false;
  }
  // Slots count from 1. nperfiles is raised only after a good read, so a failed one leaves the
  // count as it was.
  const int slot = nperfiles + 1;
  int status = 0;
  std::string message;
  Read_Prf_File(prf, Profile_Pattern(slot), Profile_Record(slot), status, message);
  if (status != 0) {
    // Read_Prf_File starts its message with "ERROR 00" only for a missing file; every other
    // failure gets the second text.
    error_box(message.rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
    // The reader may have filled part of both records before it failed, so they are emptied again.
    Reset_Pattern(Profile_Pattern(slot));
    Reset_Profile(Profile_Record(slot));
    return false;
  }
  nperfiles = slot;
  return true;
}

}  // namespace

void Run_Engine_Pcr(bool& failed, std::string&) {
  // Set first, so that every early return reports failure.
  failed = true;
  if (nperfiles >= MAX_PROFILES) {
    error_box("The maximum number of profiles has been attained!");
    return;
  }
  const std::string chosen = chosen_file("Input PCR File|*.pcr;*.new|", Engine_Control_Path, "Pradex Program");
  if (chosen.empty()) return;
  const std::size_t dot = chosen.rfind('.');
  const std::size_t sep = chosen.rfind(Startup_Config.path_sep);
  // A dot before the last separator belongs to a folder name: in "/a.b/run" the dot is at 2 and
  // the separator at 4, so there is no extension.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) {
    error_box("The control file " + chosen + " has no extension");
    return;
  }
  bool needs_data = true;
  if (!scan_control_file(chosen, needs_data)) return;
  const std::string stem = chosen.substr(0, dot);
  const std::string ext = chosen.substr(dot);
  std::error_code ec;
  // The engine is given the stem without an extension, so the chosen file's content is put under
  // the .pcr name, replacing a file already there.
  if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos)
    fs::copy_file(chosen, stem + ".pcr", fs::copy_options::overwrite_existing, ec);
  std::string data;
  if (needs_data) {
    // A .dat file beside the control file wins over an .int file. Both are passed on as the bare
    // stem, while a file picked in the chooser keeps its extension.
    if (fs::exists(stem + ".dat", ec)) {
      data = stem;
      Engine_Data_Path = stem + ".dat";
    } else if (fs::exists(stem + ".int", ec)) {
      data = stem;
      Engine_Data_Path = stem + ".int";
    } else {
      data = chosen_file("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                         Engine_Data_Path, "Pradex Program");
      if (data.empty()) return;
      Engine_Data_Path = data;
    }
  }
  // The programs run in the control file's folder on bare names.
  if (sep != std::string::npos) fs::current_path(chosen.substr(0, sep), ec);
  const std::string code = after_separator(stem);
  data = after_separator(data);
  Engine_Control_Path = stem + ".pcr";
  const std::string engine(trimmed(exe_name(exe_engine)));
  std::vector<std::string> argv;
  // The program's own name (a setting may give a path) tells the windowed
  // engine by its first letter.
  const std::string engine_name = after_separator(engine);
  if (!engine_name.empty() && engine_name.front() == 'w') {
    argv = {engine, code};
    if (!data.empty()) argv.push_back(data);
  } else {
    // The data argument stays (empty) so that "lprompt" is the third.
    argv = with_console_prefix({engine, code, data, "lprompt"});
  }
  // The call has to block, because the lines below look for the file the program writes.
  Start_Program(argv, gk::ProcBlocked);
  std::string prf = code + ".prf";
  // The second name is not tested here; if it is missing too, read_profile_file shows the box.
  if (!fs::exists(prf, ec)) prf = code + "_1.prf";
  failed = !read_profile_file(prf);
}

void Run_Program_LoadPrf(std::string_view file, bool& failed, std::string&) {
  failed = true;
  if (nperfiles >= MAX_PROFILES) {
    error_box("The maximum number of profiles has been attained!");
    return;
  }
  const std::string given(trimmed(file));
  const std::string name = after_separator(given);
  // A name with a folder runs the program in that folder, where its input is
  // and where it writes the profile file, as a chosen file does (the chooser
  // makes its folder the current one).
  if (name.size() < given.size()) {
    std::error_code moved;
    // The folder keeps its trailing separator: "/data/run.qzf" gives "/data/", and a file directly
    // under the root still gives "/".
    std::filesystem::current_path(given.substr(0, given.size() - name.size()), moved);
    if (moved) {
      error_box("The folder of " + given + " cannot be entered!");
      return;
    }
  }
  const std::size_t dot = name.rfind('.');
  // The name has no folder part by now, so a dot found can only be the file's own: "run.qzf" gives
  // "run.prf", and "run" does as well.
  const std::string prf = (dot == std::string::npos ? name : name.substr(0, dot)) + ".prf";
  Start_Program(with_console_prefix({std::string(trimmed(exe_name(exe_pair_distribution))), name}), gk::ProcBlocked);
  if (!read_profile_file(prf)) return;
  // The present x-space follows the profile file only once it was read.
  Set_Xspace(Profile_Pattern(nperfiles).scattering_variable, "PRF");
  failed = false;
}

void Sequential_Run_Dialog(std::string& arguments, std::vector<std::string>& words, int& status,
                           std::string& message) {
  gk::WDialogLoad(dialog_sequential);
  gk::WDialogSelect(dialog_sequential);
  for (int box : seq_check_boxes) gk::WDialogPutCheckBox(box, 0);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_sequential);
    // Button 0 counts as a cancel. arguments and words are then left as the caller passed them.
    if (button == 0 || button == gk::IdCancel) {
      status = -1;
      message = "Cancelled";
      gk::WDialogUnload(dialog_sequential);
      gk::WindowSelect(gk::MainWindow);
      return;
    }
    if (button == gk::IdOk) break;
    if (button == button_seq_control) {
      const std::string name = chosen_file("Input PCR File (*.pcr)|*.pcr|", "", "Select PCR file");
      // The dialog is selected again after the chooser, so that the field is written to this
      // dialog.
      gk::WDialogSelect(dialog_sequential);
      // The control file keeps its folder and loses its extension; the temperature file below does
      // the opposite.
      if (!name.empty()) gk::WDialogPutString(field_seq_control, name.substr(0, name.rfind('.')));
    } else if (button == button_seq_temperatures) {
      const std::string name = chosen_file("Input temp File |*.*|", "", "Select Temperature file");
      gk::WDialogSelect(dialog_sequential);
      if (!name.empty()) gk::WDialogPutString(field_seq_temperatures, after_separator(name));
    }
  }
  arguments = "cyc";
  words = {"cyc"};
  // The text so far is trimmed before each addition, so an empty field leaves no extra blank in
  // it, and it adds no word either. Padding stays in the text but not in the word: 5 is added as "
  // 5" and becomes the word "5".
  auto append = [&](const std::string& text, bool word) {
    arguments = std::string(trimmed(arguments)) + " " + text;
    if (word && !trimmed(text).empty()) words.emplace_back(tlvr::text::stripped(text));
  };
  for (int field : {field_seq_control, field_seq_code}) {
    std::string text;
    gk::WDialogGetString(field, text);
    append(std::string(trimmed(text)), true);
  }
  for (int field : {field_seq_first, field_seq_last}) {
    int value = 0;
    gk::WDialogGetInteger(field, value);
    char number[16];
    // Six places hold -99999 to 999999; a value outside that range becomes six asterisks, so the
    // column width never changes.
    if (value < -99999 || value > 999999)
      std::snprintf(number, sizeof number, "******");
    else
      std::snprintf(number, sizeof number, "%6d", value);
    append(number, true);
  }
  for (int box : seq_check_boxes) {
    int on = 0;
    gk::WDialogGetCheckBox(box, on);
    append(on != 0 ? "Y" : "N", true);
  }
  std::string temperatures;
  gk::WDialogGetString(field_seq_temperatures, temperatures);
  if (!trimmed(temperatures).empty()) {
    // Passed with false because append would make a single word of the option and its file; the
    // two are added separately below.
    append("-temp " + std::string(trimmed(temperatures)), false);
    words.emplace_back("-temp");
    words.emplace_back(trimmed(temperatures));
  }
  status = 0;
  message = " ";
  gk::WDialogUnload(dialog_sequential);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace vantor2006
