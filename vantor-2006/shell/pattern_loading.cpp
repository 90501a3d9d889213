// Pattern files, buffer files and raw two-axis files into the profile list.
#include "pattern_loading.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "profile_list.h"
#include "profile_record.h"
#include "x_space.h"
#include "profile_operations_state.h"  // Uniform_Profiles
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_powder_patterns.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace pp = tlvr::powder_patterns;
using tlvr::text::trimmed;

constexpr const char* full_list = "The maximum number of profiles has been attained!";
// The most patterns taken from one multi-pattern file; it sizes the array and also bounds the
// count that comes back.
constexpr int max_multi_patterns = 7;

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

std::string line_joined(const std::string& a, const std::string& b) { return a + message_line_break + b; }

// Removes blanks and tabs in front as well as trailing blanks; a text of nothing else becomes
// empty, which the buffer reader uses to spot blank lines.
std::string left_adjusted(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string{} : std::string(trimmed(text.substr(start)));
}

// Slot `slot` emptied and the count back to `count`.
void give_back(int slot, int count) {
  // Clears one slot. To undo several, the callers go down from the highest slot, so that the count
  // falls along with the slots.
  Reset_Pattern(Profile_Pattern(slot));
  Reset_Profile(Profile_Record(slot));
  nperfiles = count;
}

// Dialog 104: the format chosen (1 to 14), or 0 after Cancel.
int choose_format() {
  gk::WDialogLoad(dialog_data_format);
  gk::WDialogSelect(dialog_data_format);
  // The button numbers run on from radio_format_first, so format 1 is the first button. The last
  // format used is preselected, clamped in case the stored value is out of range.
  gk::WDialogPutRadioButton(radio_format_first + std::clamp(Data_Format_Index, 1, data_formats) - 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_data_format);
  int chosen = 0;
  gk::WDialogGetRadioButton(radio_format_first, chosen);
  const bool ok = gk::WInfoDialog(gk::ExitButton) != gk::IdCancel;
  gk::WDialogUnload(dialog_data_format);
  gk::WindowSelect(gk::MainWindow);
  // A button outside the group counts as Cancel, and Data_Format_Index then keeps its former
  // value.
  if (!ok || chosen < radio_format_first || chosen >= radio_format_first + data_formats) return 0;
  Data_Format_Index = chosen - radio_format_first + 1;
  return Data_Format_Index;
}

// Expects the extension with its dot and ignores case: ".xye" gives 9. A result of 0 makes the
// caller ask the user.
int format_of_extension(std::string ext) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
  // char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ext == ".CSV" || ext == ".UDF" || ext == ".JCP" || ext == ".XRDML") return 12;
  if (ext == ".XY" || ext == ".XYS" || ext == ".XYE") return 9;
  if (ext == ".UXD") return 8;
  if (ext == ".SIM") return 1;
  return 0;
}

// The pattern just read into `slot` (counted): its range checks; the reason
// of a refusal, empty when it passes.
// A pattern of one point has no range: its x is its first and last.
std::string range_refusal(const Powder_Pattern_Type& p, const std::string& name, bool multi) {
  const bool one_point = p.npoints == 1 && !p.x.empty() && p.x_min == p.x_max;
  // The limits are tested before the number of points, so an empty pattern with both limits 0 is
  // reported as a range error. The negated less-than also catches NaN.
  if (!(p.x_min < p.x_max) && !one_point) return line_joined("ERROR Opening file: " + name, "xmin value >= xmax value");
  if (p.npoints < 1) return line_joined((multi ? "ERROR in file: " : "ERROR Opening file: ") + name, "npts<1");
  const auto n = static_cast<std::size_t>(p.npoints);
  // The size is tested first, so that x[n - 1] exists. A single point skips the comparison, which
  // it could not pass against itself.
  if (p.x.size() < n || (!one_point && !(p.x[n - 1] > p.x.front())))
    return line_joined("ERROR Opening file: " + name, "x(1)>=x(npts)");
  return {};
}

// A pattern read into `slot` becomes a profile: its records completed, the
// x-space check passed, the slot counted; false (the slot given back and the
// reason shown) when the check refuses it.
bool accept_profile(int slot, const std::string& name, const std::string& dir, const std::string& kind,
                    std::string_view keyword, bool recent, const std::string& full_path) {
  // The slot must be nperfiles + 1: a refusal sets the count back to slot - 1, which is then the
  // count from before.
  auto& pattern = Profile_Pattern(slot);
  // A negative npoints is taken as 0; converted directly, it would become a huge size.
  const auto n = static_cast<std::size_t>(std::max(0, pattern.npoints));
  // An array is compared only when its flag says that it is in use, so a pattern without
  // calculated values does not cause a reallocation.
  if ((pattern.alloc_x && pattern.x.size() != n) || (pattern.alloc_y && pattern.y.size() != n) ||
      (pattern.alloc_calc && pattern.calc.size() != n))
    Realloc_Pattern(pattern);
  auto& profile = Profile_Record(slot);
  Reset_Profile(profile);
  profile.file_name = tlvr::text::cut_to(name, profile_file_name_width);
  profile.file_dir = tlvr::text::cut_to(dir, profile_file_name_width);
  profile.kind = kind;
  profile.data_format = tlvr::text::cut_to(keyword, profile_format_width);
  profile.nvk.emplace();
  profile.refl_code.emplace();
  profile.refl_vk.emplace();
  profile.refl_phase.emplace();
  profile.refl_pos.emplace();
  profile.refl_label.emplace();
  // Only 0 is a pass, so a flag left at its starting value refuses the profile.
  int flag = -1;
  std::string message;
  Check_Xspace_NewProfile(pattern, profile, flag, message);
  if (flag != 0) {
    error_box(std::string(trimmed(message)));
    give_back(slot, slot - 1);
    return false;
  }
  nperfiles = slot;
  // Entries of a buffer file come with false here, because the buffer file itself has been put in
  // the recent list instead.
  if (recent) {
    Push_Recent_File(full_path);
    Update_Recent_Menu();
  }
  return true;
}

// "RIETV" for a pattern of slot 1 to 20 with calculated intensities (points
// 2 to 10 summing above 0.0001), else "DATA".
std::string kind_of_pattern(int slot) {
  const auto& p = Profile_Pattern(slot);
  if (slot > 20 || !p.alloc_calc) return "DATA";
  double sum = 0.0;
  // An array shorter than ten points is summed as far as it goes.
  for (std::size_t i = 1; i < 10 && i < p.calc.size(); ++i) sum += p.calc[i];
  return sum > 0.0001 ? "RIETV" : "DATA";
}

// The format counts from 1 and indexes the keyword table, so it must be a valid format number.
// Room for one more profile is checked by the caller; only the branch for several patterns checks
// again.
void read_one(const std::string& dir, const std::string& name, int format) {
  const std::string keyword(data_format_keywords[static_cast<std::size_t>(format - 1)]);
  const std::string path = dir + Startup_Config.path_sep + name;
  if (format != multi_pattern_format) {
    const int slot = nperfiles + 1;
    pp::Load_Powder_Pattern(path, Profile_Pattern(slot), keyword);
    // The points are put in order before range_refusal, which compares the first x with the last.
    if (!pp::Err_Patterns || pp::Err_Patterns_Points_Kept) Order_Profile_Points(Profile_Pattern(slot));
    // A file that holds fewer points than it declares (a GSAS bank cut
    // short) opens with the points it holds; the status bar says so.
    std::string note;
    if (pp::Err_Patterns && pp::Err_Patterns_Points_Kept)
      note = name + ": " + left_adjusted(pp::Err_Patterns_Message);
    // What the reader took in place of a value of the file (a sigma of 0)
    // is said there too.
    const std::string taken = pp::Err_Patterns ? std::string() : pp::Patterns_Note;
    std::string refusal;
    // A note means that an error left usable points, so the pattern goes on to the range checks
    // instead of being refused.
    if (pp::Err_Patterns && note.empty())
      refusal = line_joined("ERROR in file: " + name, std::string(trimmed(pp::Err_Patterns_Message)));
    else
      refusal = range_refusal(Profile_Pattern(slot), name, false);
    if (!refusal.empty()) {
      give_back(slot, slot - 1);
      error_box(refusal);
      return;
    }
    const std::string kind = kind_of_pattern(slot);
    if (!accept_profile(slot, name, dir, kind, keyword, true, path)) return;
    // The flags count from 0 and the slots from 1.
    if (kind == "RIETV") Plot_State.ProfileShowCalc[static_cast<std::size_t>(slot - 1)] = true;
    // At most one of the two texts is set: taken is filled when there was no error, note when
    // there was one.
    if (!note.empty() || !taken.empty()) {
      gk::WindowSelect(gk::MainWindow);
      gk::WindowOutStatusBar(1, note.empty() ? name + ": " + taken : note);
    }
    return;
  }
  std::vector<Powder_Pattern_Type> patterns(max_multi_patterns);
  // Passed in as the room available, and used afterwards as the number of patterns read.
  int count = max_multi_patterns;
  pp::Load_Powder_Patterns_Multi(path, patterns, count, "ISIS");
  if (pp::Err_Patterns) {
    error_box(line_joined("ERROR in file: " + name, std::string(trimmed(pp::Err_Patterns_Message))));
    return;
  }
  count = std::clamp(count, 0, max_multi_patterns);
  for (int j = 0; j < count; ++j) {
    // Tested for each pattern, because one file can fill several slots. Those accepted before the
    // list is full stay.
    if (nperfiles + 1 > MAX_PROFILES) {
      error_box(full_list);
      return;
    }
    const int slot = nperfiles + 1;
    Profile_Pattern(slot) = std::move(patterns[static_cast<std::size_t>(j)]);
    Order_Profile_Points(Profile_Pattern(slot));
    const std::string refusal = range_refusal(Profile_Pattern(slot), name, true);
    if (!refusal.empty()) {
      give_back(slot, slot - 1);
      error_box(refusal);
      // Just this pattern is dropped; the next one of the file takes the same slot.
      continue;
    }
    accept_profile(slot, name, dir, "DATA", keyword, true, path);
  }
}

// The arrays a profile does not need are freed; its variances stay, so that
// what is saved of it, and what is made of it, keeps its sigmas.
void end_of_series(int before) {
  if (nperfiles >= 1) pp::Trim_Powder_Pattern(Profile_Pattern(nperfiles), nperfiles <= 20 ? "RIETV" : "DATAS");
  // The profiles count as uniform when the list was empty at the start and now holds two or more.
  // Three files opened into an empty list give true; the same three added to an existing profile
  // give false.
  Uniform_Profiles = before == 0 && nperfiles >= 2;
}

}  // namespace

// ---------------------------------------------------------------------------

void Open_Pattern_Files(std::string_view names_in) {
  std::string text(names_in);
  const int before = nperfiles;
  // Without names the user is asked; names passed in use the same forms as the answer of the
  // chooser, so both run through the code below.
  if (trimmed(text).empty()) {
    text.clear();
    std::string filter = "Input Data File |";
    for (std::string_view extension : pattern_file_extensions)
      filter += (extension == pattern_file_extensions.front() ? "*." : ";*.") + std::string(extension);
    gk::WSelectFile(filter + "|", gk::LoadDialog | gk::MultiFile, text, "Select data files to open");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || text.empty()) return;
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  text = std::string(trimmed(text));
  if (text.empty()) return;
  // One form for both answers of the chooser: a directory and its names.
  std::string dir;
  std::vector<std::string> names;
  const char sep = Startup_Config.path_sep;
  // A NUL inside the text means a directory followed by names: "/data", NUL, "a.xy", NUL, "b.xy"
  // gives "/data" and two names. Empty names are skipped.
  if (text.find('\0') != std::string::npos) {
    std::size_t at = text.find('\0');
    dir = text.substr(0, at);
    while (at != std::string::npos) {
      const std::size_t next = text.find('\0', at + 1);
      const std::string name = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      if (!name.empty()) names.push_back(name);
      at = next;
    }
  } else if (const std::size_t at = text.rfind(sep); at != std::string::npos) {
    dir = text.substr(0, at);
    names.push_back(text.substr(at + 1));
  } else {
    // read_one puts a separator between directory and name, so a bare name needs a real directory
    // here.
    dir = std::filesystem::current_path().string();
    names.push_back(text);
  }
  if (names.empty()) return;
  // The last name's extension sets the format of all of them.
  const std::string& last = names.back();
  // "run.xye" yields ".xye" and so format 9. A name without a dot, or with an unknown extension,
  // leads to the dialog.
  const std::size_t dot = last.rfind('.');
  int format = dot == std::string::npos ? 0 : format_of_extension(last.substr(dot, 10));
  if (format == 0) {
    format = choose_format();
    if (format == 0) return;
  } else {
    // Remembered so that the format dialog opens on this format next time.
    Data_Format_Index = format;
  }
  // The names are read from last to first: a, b and c opened into an empty list give slot 1 to c
  // and slot 3 to a.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (nperfiles + 1 > MAX_PROFILES) {
      error_box(full_list);
      break;
    }
    read_one(dir, *name, format);
  }
  end_of_series(before);
}

void Load_Buffer_File(std::string_view name_in) {
  std::string name(trimmed(name_in));
  if (name.empty()) {
    gk::WSelectFile("Buffer Data File (*.buf)|*.buf|", gk::LoadDialog, name, "Load Buffer Data File");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
    name = std::string(trimmed(name));
    if (name.empty()) return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    gk::WMessageBox(gk::OKCancel, gk::ExclamationIcon, 1, "File doesn't exist...", "File doesn't exist");
    if (gk::WInfoDialog(gk::ExitButtonCommon) != 1) return;
  }
  Push_Recent_File(name);
  Update_Recent_Menu();
  // One format serves every entry of the buffer file, whatever the extensions are.
  const int format = choose_format();
  if (format == 0) return;
  const char sep = Startup_Config.path_sep;
  const std::size_t at = name.rfind(sep);
  const std::string buffer_dir = at == std::string::npos ? std::string{} : name.substr(0, at);
  std::ifstream in(name);
  if (!in) {
    error_box("Unable to read buffer file " + name);
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a file with Windows line ends, and it would become
    // part of the file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, 256));
  }
  // Header lines: comments, COMMENT and TITLE.
  std::size_t first = 0;
  // Stops at the first line that is no header and leaves first on it, where the list of files
  // begins. From there on "!" and "#" have no special meaning.
  for (; first < lines.size(); ++first) {
    const std::string line = left_adjusted(lines[first]);
    if (line.empty()) break;
    if (line[0] == '!' || line[0] == '#') continue;
    if (line.rfind("COMMENT", 0) == 0) {
      // Skips the seven letters and one separator: "COMMENT my run" gives "my run", cut to 50
      // characters. A later COMMENT or TITLE line replaces the title.
      Buffer_Title = left_adjusted(line.size() > 8 ? line.substr(8) : "").substr(0, 50);
      continue;
    }
    if (line.rfind("TITLE", 0) == 0) {
      Buffer_Title = left_adjusted(line.size() > 6 ? line.substr(6) : "").substr(0, 50);
      continue;
    }
    break;
  }
  const int before = nperfiles;
  const std::string keyword(data_format_keywords[static_cast<std::size_t>(format - 1)]);
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string line = left_adjusted(lines[i]);
    // A blank line ends the list, even if more lines follow.
    if (line.empty()) break;
    if (nperfiles + 1 > MAX_PROFILES) {
      error_box(full_list);
      return;
    }
    const std::size_t cut = line.rfind(sep);
    const std::string entry_dir = cut == std::string::npos ? std::string{} : line.substr(0, cut);
    const std::string entry_name = cut == std::string::npos ? line : left_adjusted(line.substr(cut + 1));
    // An entry without a directory is looked for beside the buffer file: "run1.dat" listed in
    // "/data/list.buf" is read as "/data/run1.dat". An entry with a directory is used as written.
    const std::string path = entry_dir.empty() ? buffer_dir + sep + entry_name : line;
    std::cout << " Reading file: " << path << '\n';
    const int slot = nperfiles + 1;
    pp::Load_Powder_Pattern(path, Profile_Pattern(slot), keyword);
    // Stricter than read_one: an error ends the series even if some points were kept. With 2
    // profiles before and 4 counted when the fifth fails, slots 5, 4 and 3 are given back and the
    // count returns to 2.
    if (pp::Err_Patterns) {
      error_box(line_joined("ERROR Opening file: " + entry_name, std::string(trimmed(pp::Err_Patterns_Message))));
      // The profiles of this buffer file are given back; those loaded
      // before it stay.
      for (int k = nperfiles + 1; k > before; --k) give_back(k, k - 1);
      nperfiles = before;
      break;
    }
    // What the reader took in place of a value of the file (a sigma of 0),
    // said in the status bar as for a file opened alone.
    const std::string taken = pp::Patterns_Note;
    Order_Profile_Points(Profile_Pattern(slot));
    pp::Trim_Powder_Pattern(Profile_Pattern(slot), "DATAS");
    // An entry refused by the x-space check is left out, and the list goes on with the next one.
    if (accept_profile(slot, entry_name, entry_dir, "DATA", keyword, false, path) && !taken.empty()) {
      gk::WindowSelect(gk::MainWindow);
      gk::WindowOutStatusBar(1, entry_name + ": " + taken);
    }
  }
  Uniform_Profiles = before == 0 && nperfiles >= 2;
}

void Open_Raw_TwoAxis(std::string_view name_in) {
  std::string name(name_in.substr(0, 250));
  while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
  // Closing NULs have been removed already, so one still inside the text separates several names.
  if (name.find('\0') != std::string::npos) {
    error_box("Trying to select more than one file!");
    return;
  }
  gk::WDialogLoad(dialog_raw_efficiency);
  gk::WDialogSelect(dialog_raw_efficiency);
  gk::WDialogPutRadioButton(radio_efficiency_on);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_raw_efficiency);
  int chosen = 0;
  gk::WDialogGetRadioButton(radio_efficiency_on, chosen);
  gk::WDialogUnload(dialog_raw_efficiency);
  gk::WindowSelect(gk::MainWindow);
  if (chosen == radio_efficiency_on) Plot_State.raw_two_axis_option = true;
  // The code depends on the name, and the tests are case sensitive: ".hj2" gives 70, ".he3o" gives
  // 20, anything else stays at 50. The later test wins if both occur.
  int code = 50;
  if (name.find(".hj2") != std::string::npos) code = 70;
  if (name.find(".he3o") != std::string::npos) code = 20;
  const int before = nperfiles;
  // The reader works on this copy of the count, so nperfiles stays as it was until the new
  // profiles have passed.
  int count = nperfiles;
  bool failed = true;
  std::string message;
  Read_Raw_TwoAxis(name, code, count, failed, message);
  if (!failed) {
    // All or nothing: the first profile refused ends the checks, and the new slots are then given
    // back from the top down to the old count.
    for (int k = before + 1; k <= count && !failed; ++k) {
      int flag = -1;
      Check_Xspace_NewProfile(Profile_Pattern(k), Profile_Record(k), flag, message);
      failed = flag != 0;
    }
    if (!failed) {
      nperfiles = count;
      return;
    }
    for (int k = count; k > before; --k) give_back(k, k - 1);
  }
  // Reached after a failed read as well as after a refused check; the message comes from whichever
  // failed.
  error_box(std::string(trimmed(message)));
  nperfiles = before;
}

}  // namespace vantor2006
