// Numors of the facility's instruments: loaded by number range or as picked
// files through the library's numor module and turned into profiles, their
// headers listed, and the input line of the retrieval program written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "profile_list.h"
#include "main_window.h"
#include "vantor2006_operations.h"
#include "vantor2006_peaks.h"
#include "vantor2006_profiles.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_numor_data.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
namespace nd = tlvr::numor_data;
using tlvr::message_boxes::show_error_box;
using tlvr::message_boxes::show_info_box;
using tlvr::text::trimmed;

// The width handed to cut_to for instrument names, whether they come from a path or from one of
// the two dialogs.
constexpr std::size_t instrument_width = 4;
// Numor_Range_Of_Directory counts the entries it visits against this limit, numors or not. In a
// larger directory the range found is that of the entries seen first.
constexpr int max_directory_entries = 90000;

std::string trim(std::string_view s) { return std::string(trimmed(s)); }
// The test is case sensitive: "007123.Z" counts as compressed, "007123.z" does not.
bool ends_with_z(const std::string& name) { return name.size() >= 2 && name.compare(name.size() - 2, 2, ".Z") == 0; }

// A path without the configured separator is returned whole.
std::string base_name(const std::string& path) {
  const std::size_t at = path.rfind(Startup_Config.path_sep);
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The next push button of a dialog shown beside the main window; the fields
// it changes go to `changed`. 0 when the main window is to close.
int next_dialog_event(int dialog, int& changed) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // This test comes before the filter on the dialog below, because a close request for the main
    // window carries that window's number and would otherwise be dropped.
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog)) return 0;
    if (m.win != dialog) continue;
    if (kind == gk::PushButton) return m.value1;
    if (kind == gk::FieldChanged) {
      changed = m.value1;
      // -1 keeps a field change apart from 0 (closing) and from button numbers. The retrieval
      // dialog matches it against no button and waits again; the instrument chooser takes it as
      // the sign to refresh its lists.
      return -1;
    }
  }
}

// ---------------------------------------------------------------------------
// A compressed numor: copied into the module's temporary directory and
// extracted there by the configured program, waited for.
struct Numor_Copy {
  std::string read_path;  // the numor to read
  std::string extracted;  // files to delete afterwards
  std::string copied;
};

// On false a message has already been shown and read_path is unset, so the caller skips this
// numor. True says that the copy was made and read_path is filled in; whether the numor can be
// read is left to the loader called next.
bool extract_numor(const std::string& path, Numor_Copy& copy) {
  const std::string temp = trim(nd::Temp_Directory);
  if (temp.empty() || !nd::Temp_Directory_Set) {
    show_info_box("No temporary directory was found in your system");
    return false;
  }
  const std::string name = base_name(path);
  // The two parts are joined without a separator, so Temp_Directory has to end with one.
  copy.copied = temp + name;
  std::error_code error;
  // Overwriting lets a copy left in the temporary directory under the same name be replaced
  // instead of stopping the load.
  fs::copy_file(path, copy.copied, fs::copy_options::overwrite_existing, error);
  if (error) {
    show_error_box("Unable to copy " + path + " to " + temp);
    return false;
  }
  // The program is given the bare file name, so it must run with the temporary directory as its
  // working directory. The old directory is put back after the blocking call, once the program no
  // longer depends on it.
  const fs::path back = fs::current_path(error);
  fs::current_path(temp, error);
  std::vector<std::string> argv = gk::command_line_words(trim(Startup_Config.compress_prog));
  // The name is added as one argument after the command has been split into words, so a blank
  // inside a file name does not break it in two.
  argv.push_back(name);
  if (!argv.front().empty()) gk::IOsCommand(argv, gk::ProcBlocked);
  fs::current_path(back, error);
  // Drops the two characters of ".Z": "007123.Z" becomes "007123". The name must end that way,
  // which both routes into this function see to, through ends_with_z or through Numor_File_Name.
  copy.read_path = temp + name.substr(0, name.size() - 2);
  copy.extracted = copy.read_path;
  return true;
}

// Empty names are passed over, so a Numor_Copy that was never filled, as for an uncompressed
// numor, can be handed in. Errors go into a local code and are ignored: a file that is already
// gone does no harm.
void remove_copies(const Numor_Copy& copy) {
  std::error_code error;
  if (!copy.extracted.empty()) fs::remove(copy.extracted, error);
  if (!copy.copied.empty()) {
    // copy_file carries the permissions of the data file over to the copy, and some systems refuse
    // to delete a file that is write protected.
    fs::permissions(copy.copied, fs::perms::owner_write, fs::perm_options::add, error);
    fs::remove(copy.copied, error);
  }
}

// The profile list starts anew (the numor loaders replace it).
void clear_profile_list() {
  // Slots count from 1. They are emptied before nperfiles is set to 0, since nperfiles bounds this
  // loop.
  for (int slot = 1; slot <= nperfiles && slot <= MAX_PROFILES; ++slot) {
    Reset_Pattern(Profile_Pattern(slot));
    Reset_Profile(Profile_Record(slot));
  }
  nperfiles = 0;
  Plot_State.PrfLoaded = false;
  Plot_State.ProfilePRFactive = 0;
}

// What the loops over numors do next: go_on takes the next numor, stop leaves the loop but still
// runs loaders_end, and abandon returns at once without it.
enum class Next { go_on, stop, abandon };

// A numor just read into the scan becomes the profile of the next slot.
Next add_numor(const nd::Powder_Scan_Type& scan, const std::string& path, const std::string& profile_name) {
  // err_numor is state of the numor module, still set from the Load_Powder_Scan call just before.
  // A numor that cannot be read ends the whole series, while one refused by the checks further
  // down is merely skipped.
  if (nd::err_numor) {
    show_error_box(trim(nd::err_numor_message));
    return Next::abandon;
  }
  // A full list is no error: the profiles loaded so far stay and the series is closed normally.
  if (nperfiles >= MAX_PROFILES) {
    show_info_box("The maximum number of profiles has been attained!");
    return Next::stop;
  }
  // The slot lies one past the count until every check has passed. A refusal can therefore empty
  // it without correcting nperfiles.
  const int slot = nperfiles + 1;
  Powder_Pattern_Type& pattern = Profile_Pattern(slot);
  Profile_Type& profile = Profile_Record(slot);
  const auto give_back = [&](const std::string& message) {
    show_error_box(message);
    Reset_Pattern(pattern);
    Reset_Profile(profile);
    return Next::go_on;
  };
  Reset_Pattern(pattern);
  // A sum over a single scan is used here to turn the scan into a pattern. The call reports
  // through err_numor as well, so the flag is tested again.
  nd::Sum_Powder_Scans(std::span<const nd::Powder_Scan_Type>(&scan, 1), 1, std::vector<bool>{true}, pattern);
  if (nd::err_numor) return give_back(trim(nd::err_numor_message));
  const std::string line(1, message_line_break);
  // Written as a negated less-than so that a NaN limit is refused along with equal or reversed
  // limits.
  if (!(pattern.x_min < pattern.x_max)) return give_back("ERROR Opening file: " + path + line + "xmin value >= xmax value");
  if (pattern.npoints < 1) return give_back("ERROR in file: " + path + line + "npts<1");
  const auto n = static_cast<std::size_t>(pattern.npoints);
  // npoints is at least 1 here, so n - 1 cannot wrap, and the size test comes first so that
  // front() and x[n - 1] exist. With n = 1 the point is compared with itself, so a numor of one
  // point is refused, unlike a pattern file of one point.
  if (pattern.x.size() < n || !(pattern.x.front() < pattern.x[n - 1]))
    return give_back("ERROR Opening file: " + path + line + "x(1)>=x(npts)");
  // A shorter x was refused above, so x can differ here by being too long, while y can differ
  // either way.
  if (pattern.x.size() != n || pattern.y.size() != n) Realloc_Pattern(pattern);
  Reset_Profile(profile);
  profile.kind = "DATA";
  // For a numor this field holds the instrument name; profiles read from pattern files hold the
  // format keyword in it.
  profile.data_format = tlvr::text::cut_to(scan.instrument, nd::instrument_width);
  profile.file_name = tlvr::text::cut_to(profile_name, profile_file_name_width);
  // These members are given default-built values so that they are present in the record, though a
  // numor brings nothing to fill them with.
  profile.nvk.emplace();
  profile.refl_code.emplace();
  profile.refl_vk.emplace();
  profile.refl_phase.emplace();
  profile.refl_pos.emplace();
  profile.refl_label.emplace();
  // Starts as true, so the profile is accepted only if the check clears it.
  bool failed = true;
  std::string message;
  Check_Xspace_NewProfile(slot, failed, message);
  if (failed) return give_back(message);
  // From here on the slot counts as loaded; this must follow the last check that can still give it
  // back.
  nperfiles = slot;
  Push_Recent_File(profile.file_name);
  Update_Recent_Menu();
  return Next::go_on;
}

void loaders_end() {
  // The last profile alone is trimmed, and its slot picks the keyword: slot 20 gives "RIETV", slot
  // 21 gives "DATAS".
  if (nperfiles >= 1) tlvr::powder_patterns::Trim_Powder_Pattern(Profile_Pattern(nperfiles), nperfiles < 21 ? "RIETV" : "DATAS");
  Uniform_Profiles = true;
}

// Reads one numor (extracting it first when compressed) and adds it.
Next load_numor(const std::string& path, const std::string& instrument, bool compressed, bool bare_name) {
  // The order matters: extract, read, add, and then delete the temporary files whatever add_numor
  // answered. A numor that cannot be copied returns go_on, so the rest of the series is still
  // tried.
  Numor_Copy copy;
  std::string read_path = path;
  if (compressed) {
    if (!extract_numor(path, copy)) return Next::go_on;
    read_path = copy.read_path;
  }
  // A new scan for each numor, so nothing of the previous one is carried over.
  nd::Powder_Scan_Type scan;
  nd::Load_Powder_Scan(read_path, instrument, scan);
  // The name is taken from the file actually read: a picked "007123.Z" is listed as "007123".
  const std::string name = bare_name ? base_name(read_path) : read_path;
  const Next next = add_numor(scan, read_path, name);
  remove_copies(copy);
  return next;
}

// The chooser of numors: the directory part and the names chosen.
struct Chosen_Numors {
  std::string dir_text;  // before the first NUL, or the whole single path
  // Without a closing separator, and empty when the chosen path had no directory; joined() relies
  // on both.
  std::string dir;
  std::vector<std::string> names;
};

// The chooser answers in one of two forms, a single path or a directory followed by names with
// NULs between them. Both end up as one directory and a list of names. False covers a cancelled
// chooser as well as an empty answer.
bool choose_numors(Chosen_Numors& chosen) {
  std::string result;
  gk::WSelectFile("Numor Data File |*.*;*.Z|", gk::LoadDialog | gk::MultiFile, result, "Select Numors to open");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  if (!result.empty() && result.back() == '\0') result.pop_back();
  result = trim(result);
  if (result.empty()) return false;
  const std::size_t nul = result.find('\0');
  if (nul == std::string::npos) {
    chosen.dir_text = result;
    // "/data/KW3/007123" with "/" as separator gives the directory "/data/KW3" and the name
    // "007123".
    const std::size_t at = result.rfind(Startup_Config.path_sep);
    chosen.dir = at == std::string::npos ? std::string() : result.substr(0, at);
    chosen.names = {at == std::string::npos ? result : result.substr(at + 1)};
  } else {
    chosen.dir_text = chosen.dir = result.substr(0, nul);
    std::size_t from = nul + 1;
    // "/data/KW3", NUL, "007123", NUL, "007124" gives two names. The search for the next NUL is
    // capped at the end of the text, so the last name needs no NUL after it, and an empty piece
    // between two NULs is skipped.
    while (from <= result.size()) {
      const std::size_t end = std::min(result.find('\0', from), result.size());
      if (end > from) chosen.names.push_back(result.substr(from, end - from));
      from = end + 1;
    }
  }
  return true;
}

// The instrument of the chosen files: from their path, else asked.
std::string numor_instrument(const Chosen_Numors& chosen) {
  // One instrument holds for all the chosen files. The dialog appears only when the path gives
  // none; if it is cancelled the result is empty and the callers load nothing.
  std::string instrument = Instrument_From_Path(chosen.dir_text);
  if (instrument.empty()) Numor_Select_Dialog(instrument);
  return trim(instrument);
}

std::string joined(const std::string& dir, const std::string& name) {
  // With an empty directory the name stands alone: a separator in front of it would point to the
  // root directory.
  return dir.empty() ? name : dir + Startup_Config.path_sep + name;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string Numor_File_Name(long long numor, bool compressed) {
  // Six digits with leading zeros: 7123 gives "007123", or "007123.Z" when compressed.
  return fio::fmt("(I6.6)", static_cast<int>(numor)) + (compressed ? ".Z" : "");
}

// Looks for a directory that marks a data tree and returns the part after it; the first match
// wins. With "/" as separator, "/data/KW3/007123" splits into "", "data", "KW3" and "007123", so
// the result is "KW3". After 30 separators the rest of the path stays in one piece. An empty
// result means that no marker was found.
std::string Instrument_From_Path(std::string_view text) {
  std::vector<std::string> parts;
  std::string part;
  int separators = 0;
  for (char c : text) {
    if (c == Startup_Config.path_sep && separators < 30) {
      parts.push_back(part);
      part.clear();
      ++separators;
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  // The first part, empty for an absolute path, is not tried as a marker. The upper bound makes
  // sure that a part follows the one tested.
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    const std::string& p = parts[i];
    // Three digits above zero also mark a data tree: "061" does, "000" does not. Length and digits
    // are checked before stoi, so the conversion cannot throw.
    bool numbered = p.size() == 3 && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    std::stoi(p) > 0;
    // The comparison takes six characters, so "data-1" and "data-12" both match, while "data-2"
    // does not.
    if (trim(p) == "data" || p.compare(0, 6, "data-1") == 0 || numbered)
      return tlvr::text::cut_to(parts[i + 1], instrument_width);
  }
  return {};
}

// KW3, "/data/KW3", numors 7123 to 7130 and a monitor of 10000 give: -ins KW3 -dir "/data/KW3"
// -num 7123    7130 -nor 10000.00 -fmt 1. The first number is shifted left; the second keeps the
// padding of its eight columns, and those blanks separate the two.
std::string Retrieval_Line(const Retrieval_Options& o) {
  const auto left = [](std::string s) { return s.erase(0, s.find_first_not_of(' ')); };
  std::string line = "-ins " + trim(o.instrument) + " -dir \"" + trim(o.data_dir) + "\"" + " -num " +
                     left(fio::fmt("(I8)", o.first)) + fio::fmt("(I8)", o.last);
  // A monitor of 99 or less leaves the normalisation out of the line.
  if (o.monitor > 99.0f) line += " -nor " + left(fio::fmt("(F12.2)", o.monitor));
  line += o.inst5_format ? " -fmt 2" : " -fmt 1";
  if (o.code_file) line += " -cod \"" + trim(o.code) + "\"";
  if (o.temperature_label) line += " -lab T";
  // The numbers are those set from the radio buttons in Write_Retrieval_Input. Mode 1 adds
  // nothing; mode 3 leaves a blank at the end, which the final trim removes.
  switch (o.add_mode) {
    case 2: line += " -add N " + left(fio::fmt("(I4)", o.block)); break;
    case 3: line += " -add "; break;
    case 4: line += " -add T " + left(fio::fmt("(F8.3)", o.delta_t)); break;
    default: break;
  }
  return trim(line);
}

// Widens the range passed in and does not reset it, so the caller chooses the starting values.
// Starting from 999999 and 0, files 007123 and 007130 give 7123 and 7130; with no numor in the
// directory smallest stays above largest, which the caller tests. A directory that cannot be read
// ends the loop through the error code instead of an exception.
void Numor_Range_Of_Directory(const std::string& directory, int& smallest, int& largest) {
  std::error_code error;
  int entries = 0;
  for (fs::directory_iterator it(directory, error), end; !error && it != end && entries < max_directory_entries;
       it.increment(error), ++entries) {
    // Ten characters at most are looked at, so stoll below gets a number that fits a long long. A
    // name with anything but digits among them, such as "007123.Z", is passed over.
    const std::string name = it->path().filename().string().substr(0, 10);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const long long value = std::stoll(name);
    // Ten digits can exceed an int, so such values are dropped before the casts.
    if (value > 2147483647LL) continue;
    smallest = std::min(smallest, static_cast<int>(value));
    largest = std::max(largest, static_cast<int>(value));
  }
}

void Write_Retrieval_Input(std::string& instrument, std::string& data_dir, int& first, int& last, bool& compressed,
                           bool& only_file) {
  // The outputs are cleared first, so that after Cancel the instrument is empty, which tells
  // Open_Instrm_Numors to leave the loaded profiles alone.
  instrument.clear();
  data_dir.clear();
  first = last = 0;
  compressed = only_file = false;
  int smallest = 999999, largest = 0;
  // Filled by the browse button below. While it is empty, the input file is named without a
  // directory and lands in the working directory.
  std::string save_dir;
  const std::vector<std::string> instruments{"KW3", "KU9", "KV5", "KT2", "KX7", "Brisk"};

  gk::WDialogLoad(dialog_retrieval);
  gk::WDialogSelect(dialog_retrieval);
  gk::WDialogPutMenu(field_ret_instrument, instruments, 1);
  gk::WDialogPutString(field_ret_data_dir, "");
  gk::WDialogPutInteger(field_ret_first, 0);
  gk::WDialogPutInteger(field_ret_last, 0);
  gk::WDialogPutRadioButton(field_ret_uncompressed);
  gk::WDialogPutCheckBox(field_ret_only_file, 0);
  gk::WDialogPutCheckBox(field_ret_save_file, 0);
  gk::WDialogPutString(field_ret_file_name, "odrin.inp");
  gk::WDialogPutString(field_ret_save_dir, "");
  gk::WDialogPutReal(field_ret_monitor, 10000.0f, "(F12.2)");
  gk::WDialogPutRadioButton(field_ret_fmt_xys);
  gk::WDialogPutCheckBox(field_ret_code_file, 0);
  gk::WDialogPutString(field_ret_code, "");
  gk::WDialogPutCheckBox(field_ret_temperature, 0);
  gk::WDialogPutRadioButton(field_ret_add_each);
  gk::WDialogPutInteger(field_ret_block, 0);
  gk::WDialogPutReal(field_ret_delta_t, 0.5f, "(F8.3)");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);

  int button = 0;
  for (;;) {
    int changed = 0;
    button = next_dialog_event(dialog_retrieval, changed);
    gk::WDialogSelect(dialog_retrieval);
    // 0, the main window closing, leaves the loop too and is then treated like Cancel, since only
    // IdOk goes on.
    if (button == 0 || button == gk::IdCancel || button == gk::IdOk) break;
    if (button == field_ret_browse_data) {
      std::string dir;
      gk::WDialogGetString(field_ret_data_dir, dir);
      gk::WSelectDir(0, dir, "Select Data Directory");
      if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) continue;
      // The Put and Get calls name no dialog and act on the selected one, so the dialog is
      // selected again after the directory chooser.
      gk::WDialogSelect(dialog_retrieval);
      dir = trim(dir);
      gk::WDialogPutString(field_ret_data_dir, dir);
      Numor_Range_Of_Directory(dir, smallest, largest);
      // Without a numor in the directory the two number fields keep what the user had typed.
      if (largest >= smallest) {
        gk::WDialogPutInteger(field_ret_first, smallest);
        gk::WDialogPutInteger(field_ret_last, largest);
      }
    } else if (button == field_ret_browse_save) {
      std::string dir;
      gk::WDialogGetString(field_ret_save_dir, dir);
      gk::WSelectDir(0, dir, "Select Directory to store dat files and Odrin input file");
      if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) continue;
      gk::WDialogSelect(dialog_retrieval);
      save_dir = trim(dir);
      gk::WDialogPutString(field_ret_save_dir, save_dir);
    }
  }
  if (button != gk::IdOk) {
    gk::WDialogUnload(dialog_retrieval);
    gk::WindowSelect(gk::MainWindow);
    return;
  }

  Retrieval_Options o;
  int entry = 1;
  gk::WDialogGetMenu(field_ret_instrument, entry);
  // Menu entries count from 1. The clamp keeps the index below valid whatever number the menu
  // returns.
  entry = std::clamp(entry, 1, static_cast<int>(instruments.size()));
  o.instrument = tlvr::text::cut_to(instruments[static_cast<std::size_t>(entry - 1)], instrument_width);
  gk::WDialogGetString(field_ret_data_dir, o.data_dir);
  o.data_dir = tlvr::text::cut_to(o.data_dir, nd::directory_width);
  gk::WDialogGetInteger(field_ret_first, o.first);
  gk::WDialogGetInteger(field_ret_last, o.last);
  instrument = o.instrument;
  data_dir = trim(o.data_dir);
  first = o.first;
  last = o.last;
  // Equal numbers pass and stand for a single numor.
  if (last < first) {
    gk::WDialogUnload(dialog_retrieval);
    gk::WindowSelect(gk::MainWindow);
    show_info_box("No Numors for allocating are present!!!");
    return;
  }
  int radio = 0, check = 0;
  // Called with the first button of a group, this hands back the button chosen in that group.
  gk::WDialogGetRadioButton(field_ret_uncompressed, radio);
  compressed = radio == field_ret_compressed;
  gk::WDialogGetCheckBox(field_ret_only_file, check);
  only_file = check != 0;
  gk::WDialogGetCheckBox(field_ret_save_file, check);
  // Asking for the file alone implies writing it, even if the box for saving is not ticked.
  const bool write = only_file || check != 0;
  std::string file_name;
  gk::WDialogGetString(field_ret_file_name, file_name);
  file_name = trim(file_name);
  if (file_name.empty()) file_name = "odrin.inp";
  gk::WDialogGetReal(field_ret_monitor, o.monitor);
  gk::WDialogGetRadioButton(field_ret_fmt_xys, radio);
  o.inst5_format = radio == field_ret_fmt_inst5;
  gk::WDialogGetCheckBox(field_ret_code_file, check);
  o.code_file = check != 0;
  gk::WDialogGetString(field_ret_code, o.code);
  gk::WDialogGetCheckBox(field_ret_temperature, check);
  o.temperature_label = check != 0;
  gk::WDialogGetRadioButton(field_ret_add_each, radio);
  o.add_mode = radio == field_ret_add_blocks ? 2 : radio == field_ret_add_single ? 3 : radio == field_ret_add_dt ? 4 : 1;
  gk::WDialogGetInteger(field_ret_block, o.block);
  gk::WDialogGetReal(field_ret_delta_t, o.delta_t);
  // The fields have to be read before this point, since the dialog is gone afterwards.
  gk::WDialogUnload(dialog_retrieval);
  gk::WindowSelect(gk::MainWindow);
  // Not an early failure: the outputs are filled, and the caller goes on to load the numors.
  if (!write) return;

  const std::string line = Retrieval_Line(o);
  const std::string file = save_dir.empty() ? file_name : save_dir + Startup_Config.path_sep + file_name;
  if (!tlvr::system_helpers::write_lines_whole(file, {line})) {
    // Nothing is loaded after a retrieval input that could not be written.
    show_error_box("The input file for Odrin could not be created: " + file);
    instrument.clear();
    return;
  }
  const std::string br(1, message_line_break);
  std::string text = "Input File for Odrin: " + file + " has been created " + br;
  if (!save_dir.empty()) text += "The directory to store data files is: " + br + save_dir + br;
  text += "The written command line is: " + br + line;
  show_info_box(text);
}

void Numor_Select_Dialog(std::string& instrument) {
  instrument.clear();
  struct Group {
    const char* name;
    // Two entries, matching the two lists of names below: the first type shows first_names, the
    // second second_names.
    std::vector<std::string> types;
    std::vector<std::string> first_names, second_names;
  };
  static const std::vector<Group> groups = {
      {"Diffraction (DIF)",
       {"Powder Diffractometers", "Single-crystal Diffractometers"},
       {"KX7", "KW3", "KV5", "KT2", "KU9", "Brisk"},
       {"Pelican", "KF6", "KS8", "KR4", "KG4", "KP1", "KL5", "AxisTrain", "Tundra"}},
      {"Large Scale Structures (LSS)",
       {"Large-scale structure Diffractometers", "Reflectometers"},
       {"KN3", "KQ6", "KM7", "Torvo-II"},
       {"Heliotrop", "KH2", "Marlin"}},
      {"Time of Flight (TOF / HR)",
       {"Time of Flight Spectrometers", "High-resolution Spectometers"},
       {"MZ1", "MY2", "MX3", "KJ9", "Frost"},
       {"MQ1", "MJ2", "MD3", "MG6", "MK5"}},
      {"Triple Axis (TAS)", {"Three-axis Spectrometers", " "}, {"MR9", "MW4", "MV5", "MU6", "MT7", "MS8"}, {}},
  };
  std::vector<std::string> group_names;
  for (const auto& g : groups) group_names.emplace_back(g.name);
  int group = 1, type = 1;
  // The list now shown in the name menu. The entry picked at the end is an index into it, so it
  // must change together with that menu.
  std::vector<std::string> names = groups[0].first_names;

  gk::WDialogLoad(dialog_numor_select);
  gk::WDialogSelect(dialog_numor_select);
  gk::WDialogPutMenu(field_sel_group, group_names, 1);
  gk::WDialogPutMenu(field_sel_type, groups[0].types, 1);
  gk::WDialogPutMenu(field_sel_name, names, 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // The lists follow the user's choices while the dialog is up.
  gk::WMessageEnable(gk::FieldChanged, 1);
  int button = 0;
  for (;;) {
    int changed = 0;
    button = next_dialog_event(dialog_numor_select, changed);
    gk::WDialogSelect(dialog_numor_select);
    if (button >= 0) break;
    // The changed field's number is not used; both menus are read back and compared with the last
    // known choice to see which one moved.
    int new_group = group, new_type = type;
    gk::WDialogGetMenu(field_sel_group, new_group);
    gk::WDialogGetMenu(field_sel_type, new_type);
    new_group = std::clamp(new_group, 1, static_cast<int>(groups.size()));
    const Group& g = groups[static_cast<std::size_t>(new_group - 1)];
    if (new_group != group) {
      // Another group: its types, and the names of its first type.
      group = new_group;
      // Kept in step with the refilled menus, so that the next comparison does not take the refill
      // for a choice of the user.
      type = 1;
      names = g.first_names;
      gk::WDialogPutMenu(field_sel_type, g.types, 1);
      gk::WDialogPutMenu(field_sel_name, names, 1);
    } else if (new_type != type && new_type >= 1) {
      const auto& next = new_type == 1 ? g.first_names : g.second_names;
      type = new_type;
      if (!next.empty()) {  // the second type of the last group changes nothing
        names = next;
        gk::WDialogPutMenu(field_sel_name, names, 1);
      }
    }
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  if (button == gk::IdOk) {
    int entry = 1;
    gk::WDialogGetMenu(field_sel_name, entry);
    // An entry outside the list leaves the instrument empty, the same answer as Cancel.
    if (entry >= 1 && entry <= static_cast<int>(names.size()))
      instrument = tlvr::text::cut_to(names[static_cast<std::size_t>(entry - 1)], instrument_width);
  }
  gk::WDialogUnload(dialog_numor_select);
  gk::WindowSelect(gk::MainWindow);
}

void Open_Instrm_Numors() {
  nd::Raw_Data_Directory();
  std::string instrument, data_dir;
  int first = 0, last = 0;
  bool compressed = false, only_file = false;
  Write_Retrieval_Input(instrument, data_dir, first, last, compressed, only_file);
  if (trim(instrument).empty() || only_file) return;
  // The old profiles go only after the dialog has been confirmed, so cancelling keeps them.
  clear_profile_list();
  // The counter is wider than last, so the loop also ends when last is the largest int.
  for (long long n = first; n <= last; ++n) {
    const std::string path = joined(data_dir, Numor_File_Name(n, compressed));
    const Next next = load_numor(path, instrument, compressed, false);
    if (next == Next::abandon) return;
    if (next == Next::stop) break;
  }
  loaders_end();
}

void Open_Numors() {
  nd::Raw_Data_Directory();
  Chosen_Numors chosen;
  if (!choose_numors(chosen)) return;
  const std::string instrument = numor_instrument(chosen);
  if (instrument.empty()) return;
  clear_profile_list();
  for (const std::string& name : chosen.names) {
    // Compression is decided name by name, so plain and compressed numors can be picked together.
    const Next next = load_numor(joined(chosen.dir, name), instrument, ends_with_z(name), true);
    if (next == Next::abandon) return;
    if (next == Next::stop) break;
  }
  loaders_end();
}

void View_Numor_Header() {
  nd::Raw_Data_Directory();
  Chosen_Numors chosen;
  if (!choose_numors(chosen)) return;
  // The comparisons below are with capitals, while a directory in the path may be written in small
  // letters.
  const std::string instrument = tlvr::string_utilities::u_case(numor_instrument(chosen));
  if (instrument.empty()) return;

  constexpr int unit = 913;
  // The print routines write to a unit number. Connected to a string, it gathers the headers of
  // all the files into one text.
  fio::connect_unit_to_string(unit);
  bool failed = false;
  for (const std::string& name : chosen.names) {
    const std::string path = joined(chosen.dir, name);
    Numor_Copy copy;
    std::string read_path = path;
    if (ends_with_z(name)) {
      // A numor that cannot be copied is left out, and the listing goes on with the next one.
      if (!extract_numor(path, copy)) continue;
      read_path = copy.read_path;
    }
    if (instrument == "KW3" || instrument == "KU9" || instrument == "KT2" || instrument == "KX7" ||
        instrument == "KV5") {
      nd::Powder_Scan_Type scan;
      nd::Load_Powder_Scan(read_path, instrument, scan, true);
      if (!nd::err_numor) nd::Print_Powder_Scan(scan, unit);
    } else if (instrument == "KS8" || instrument == "KP1") {
      nd::Crystal_Scan_Type scan;
      nd::Load_Crystal_Scan(read_path, instrument, scan, true);
      if (!nd::err_numor) nd::Print_Crystal_Scan(scan, unit);
    } else {
      // The break below bypasses the usual clean-up, so the temporary files are removed here.
      remove_copies(copy);
      show_info_box("Impossible to read Numor of Instrument " + instrument);
      break;
    }
    // Done before the error test, so that a numor that failed to load leaves no temporary files
    // either.
    remove_copies(copy);
    if (nd::err_numor) {
      show_error_box(trim(nd::err_numor_message));
      failed = true;
      break;
    }
  }
  // The text is fetched before the unit is closed, and the unit is closed before the failure test,
  // so that it is released on both ways out.
  const std::string text = fio::unit_output(unit);
  fio::close_unit(unit);
  if (failed) return;

  std::string dir = trim(Win_Root.numor_dir);
  const std::string listing = dir + "headerinfo.tmp";
  {
    std::ofstream out(listing, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      show_error_box("Unable to write the listing " + listing);
      return;
    }
  }
  Close_Header_Window();
  int handle = -1;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, 600, 400, "Internal Viewer Window");
  gk::WEditFile(listing, gk::EditReadOnly);
  Win_Root.header_window = handle;
  Win_Root.header_listing = listing;
  gk::WindowSelect(gk::MainWindow);
}

void Close_Header_Window() {
  // A negative handle means that no viewer is open, so the call is harmless then. The handle and
  // the listing name are reset after use, which makes a second call do nothing.
  if (Win_Root.header_window < 0) return;
  gk::WindowCloseChild(Win_Root.header_window);
  Win_Root.header_window = -1;
  std::error_code error;
  if (!Win_Root.header_listing.empty()) fs::remove(Win_Root.header_listing, error);
  Win_Root.header_listing.clear();
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace vantor2006
