// Opening profile files, saving buffer files and reopening recent files.
#include "file_commands.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "profile_list.h"
#include "program_stop.h"
#include "vantor2006_operations.h"
#include "vantor2006_peaks.h"
#include "vantor2006_profiles.h"
#include "pattern_loading.h"  // Load_Buffer_File, Open_Pattern_Files
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

constexpr std::size_t work_name_width = 250;
constexpr int box_yes = 1;
constexpr int box_no = 2;

// A Yes/No question; true for Yes.
bool asked_yes(const std::string& question, const std::string& title, int default_button) {
  // Any way of leaving the box other than Yes counts as No.
  gk::WMessageBox(gk::YesNo, gk::QuestionIcon, default_button, question, title);
  return gk::WInfoDialog(gk::ExitButtonCommon) == box_yes;
}

}  // namespace

bool Confirm_Overwrite(const std::string& name, const std::string& title) {
  std::error_code error;
  if (!std::filesystem::exists(name, error)) return true;
  return asked_yes(std::string("The file exist,") + message_line_break + "Do you want overwrite it?", title, box_no);
}

void Choose_Prf_File() {
  std::string name;
  gk::WSelectFile("Input PRF File (*.prf)|*.prf|", gk::LoadDialog, name, "Select PRF files to open");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  Open_Prf_File(name);
}

void Open_Prf_File(std::string_view chosen) {
  std::string name = tlvr::text::cut_to(chosen, work_name_width);
  // A chooser may end the name with two NUL characters.
  const std::size_t nul = name.find('\0');
  // Only a pair of NULs at the very end is dropped: "a.prf" followed by two has its first NUL at 5
  // and size 7, so it is cut back to 5. A NUL left after that means several names were chosen.
  if (nul != std::string::npos && nul + 2 == name.size()) name.resize(nul);
  if (name.find('\0') != std::string::npos) {
    show_error_box("Trying to select more than one file!");
    return;
  }
  if (nperfiles >= MAX_PROFILES) {
    show_error_box("The maximum number of profiles has been attained!");
    return;
  }

  // Slots count from 1, so the raised count is also the new slot's number. Every path that gives
  // the slot up must reset both records and lower the count again.
  ++nperfiles;
  Powder_Pattern_Type& pattern = Profile_Pattern(nperfiles);
  Profile_Type& profile = Profile_Record(nperfiles);
  int status = -1;
  std::string message;
  Read_Prf_File(name, pattern, profile, status, message);
  if (status != 0) {
    show_error_box(message);
    Reset_Pattern(pattern);
    Reset_Profile(profile);
    --nperfiles;
    return;
  }
  // A message that comes with status 0 is a notice, not a failure, and loading goes on.
  if (!message.empty()) tlvr::message_boxes::show_info_box(message);
  Set_Xspace(pattern.scattering_variable, "PRF");

  if (Plot_State.PrfLoaded) {
    const int shown = Plot_State.ProfilePRFactive;
    // The shown profile must sit in a slot before the one just filled; otherwise the copy and the
    // reset below would work on the same slot.
    if (shown < 1 || shown >= nperfiles) Program_Stop("Fault /qvx_io_files/Open_Prf_File/37");
    const std::string breaks(2, message_line_break);
    const std::string question = "The main window contain a PRF profile:" + breaks +
                                 std::string(trimmed(Profile_Record(shown).file_name)) + breaks +
                                 "Do you want overwrite this profile?";
    // On Yes both records are copied over the shown slot, which keeps its number. This has to
    // happen before the new slot is reset, since that slot is the source.
    if (asked_yes(question, "Warning", box_no)) {
      Copy_DiffPattern(pattern, Profile_Pattern(shown));
      Copy_Profile(profile, Profile_Record(shown));
    }
    // Only one profile file is shown: the new slot is given back.
    Reset_Pattern(pattern);
    Reset_Profile(profile);
    --nperfiles;
  }

  // Reached after either answer, so a file that was read but declined still enters the recent
  // list. A failed read has returned earlier and does not.
  Push_Recent_File(name);
  Update_Recent_Menu();
  Plot_State.PrfLoaded = true;
}

void Save_Buffer_File() {
  std::string name;
  gk::WSelectFile("Buffer Data File (*.buf)|*.buf|", gk::SaveDialog, name, "Save Buffer Data File");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  name = std::string(trimmed(name));
  if (name.empty()) return;
  if (!Confirm_Overwrite(name, "Over Write BUF file?")) return;

  // The whole list is built before the file is written. With no "DATA" profile loaded it stays
  // empty, and it is still passed on to be written.
  std::vector<std::string> lines;
  for (int slot = 1; slot <= nperfiles; ++slot) {
    const Profile_Type& profile = Profile_Record(slot);
    // Skips profiles that came from other readers, such as the raw two-axis ones marked "RAW".
    if (trimmed(profile.kind) != "DATA") continue;
    lines.push_back(std::string(trimmed(profile.file_dir)) + Startup_Config.path_sep +
                    std::string(trimmed(profile.file_name)));
  }
  if (!tlvr::system_helpers::write_lines_whole(name, lines)) show_error_box("Unable to write buffer file!");
}

void Open_Recent_File(std::string_view slot_text) {
  const std::string name(trimmed(slot_text));
  if (name.empty()) {
    show_error_box("Bad name: len_trim=0");
    return;
  }
  // The last point decides, so "a.b.prf" gives ".prf". A point in a folder name counts too:
  // "/d.1/run" passes this test with ".1/run" and ends as an unknown extension.
  const std::size_t point = name.rfind('.');
  if (point == std::string::npos) {
    show_error_box("Bad name: without extension");
    return;
  }
  // At most ten characters are kept, the point included. The comparison is exact, so a mixed-case
  // ".Prf" matches no list.
  const std::string extension = name.substr(point, 10);
  const auto is_one_of = [&](std::initializer_list<const char*> list) {
    for (const char* e : list)
      if (extension == e) return true;
    return false;
  };
  if (is_one_of({".buf", ".BUF"})) {
    Load_Buffer_File(name);
  } else if (is_one_of({".dat", ".DAT", ".xy", ".XY", ".xys", ".XYS", ".bac", ".BAC", ".gss", ".GSS"})) {
    Open_Pattern_Files(name);
  } else if (is_one_of({".prf", ".PRF"})) {
    Open_Prf_File(name);
  } else {
    show_error_box("Unknown file extension ");
  }
}

}  // namespace vantor2006

namespace vantor2006 {

namespace {

// The separator is added only when the directory lacks one at its end. An empty start directory
// gives the bare list name, which is then relative to the current folder.
std::string recent_list_path() {
  const auto& c = Startup_Config;
  std::string dir(tlvr::text::trimmed(c.start_dir));
  if (!dir.empty() && dir.back() != c.path_sep) dir += c.path_sep;
  return dir + std::string(tlvr::text::trimmed(c.recent_list_name));
}

}  // namespace

// Line n belongs to slot n, so a blank line empties its slot instead of being skipped. Lines past
// the last slot are ignored, and a carriage return from a Windows file is removed.
void Read_Recent_Files() {
  std::ifstream in(recent_list_path());
  if (!in) return;
  std::string line;
  for (int slot = 1; slot <= recent_file_slots && std::getline(in, line); ++slot) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    recent_file(slot) = std::string(tlvr::text::trimmed(tlvr::text::cut_to(line, recent_file_width)));
  }
}

// Empty slots are written as blank lines, which keeps the later slots in place when
// Read_Recent_Files reads the list back.
void Write_Recent_Files() {
  std::ofstream out(recent_list_path(), std::ios::trunc);
  if (!out) return;
  for (int slot = 1; slot <= recent_file_slots; ++slot) out << tlvr::text::trimmed(recent_file(slot)) << '\n';
}

}  // namespace vantor2006
