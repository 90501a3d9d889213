// The input files of a run: what the control file says of the data its run
// reads, the control file and the data file chosen with the file dialogs,
// or the data file found beside the control file; and the split of a path
// at its last separator.
#include <algorithm>  // min, replace
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // u_case, the words and whole numbers of a line

namespace tlvr::engine {

namespace gk = tlvr::gui_kit;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view control_file_filter = "PCR files|*.pcr;*.new|";

void reading_error(const std::string& name) { Error_Message_Box("! Error reading the " + name + " file !"); }

// Copies the refined control file x.new over x.pcr through a temporary file
// beside it, so that a copy that fails never leaves a cut control file.
// False (with an error box) when the copy could not be made.
bool copy_over_control_file(const std::string& from, const std::string& to) {
  const std::string temporary = to + ".tmp_copy";
  std::error_code ec;
  // A name that holds no regular file (a device, a folder) is never replaced.
  if (const fs::file_status held = fs::status(to, ec); fs::exists(held) && !fs::is_regular_file(held)) {
    Error_Message_Box("! Error copying the " + from + " file to " + to + ": " + to + " is no regular file !");
    return false;
  }
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temporary, to, ec);
  if (!ec) return true;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  Error_Message_Box("! Error copying the " + from + " file to " + to + " !");
  return false;
}

}  // namespace

void Split_Path(std::string_view path, std::string& name, std::string& directory) {
  const std::string whole(text::trimmed(path));
  const std::size_t last = whole.rfind(Path_Separator);
  if (last == std::string::npos) {
    directory.clear();
    name = whole;
    return;
  }
  directory = whole.substr(0, last + 1);
  name = whole.substr(last + 1);
}

Control_File_Run_Kind Read_Control_File_Run_Kind(const std::string& name) {
  Control_File_Run_Kind kind;
  std::ifstream file(name);
  if (!file) return kind;
  kind.opened = true;
  std::string line;
  if (!std::getline(file, line)) return kind;  // the title
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines as users type them: indented, by blanks or tabs, as the control
    // file's reader takes them.
    std::replace(line.begin(), line.end(), '\t', ' ');
    line = std::string(text::stripped(line));
    const std::string head = string_utilities::u_case(line.substr(0, std::min<std::size_t>(5, line.size())));
    if (head == "NPATT") {
      kind.multi_pattern = true;
      continue;
    }
    if (line.empty() || line.starts_with('!') || head == "W_PAT") continue;
    // The job line: Job first, Cry the fifteenth value; values a line
    // leaves out at its end read as 0, as the control file's reader reads
    // them.
    const std::vector<std::string> words = string_utilities::keyword_value_words(line);
    const std::optional<int> job = words.empty() ? std::nullopt : string_utilities::keyword_whole_number(words[0]);
    if (!job) return kind;
    kind.job_line_read = true;
    kind.job = *job;
    if (!kind.multi_pattern && words.size() >= cry_position)
      kind.cry = string_utilities::keyword_whole_number(words[cry_position - 1]).value_or(0);
    return kind;
  }
  return kind;
}

bool Find_Data_File_Of_Code(const std::string& code) {
  struct Try {
    const char* suffix;
    const char* extension;
  };
  static constexpr Try tries[] = {{".dat", ".dat"},   {".uxd", ".uxd"}, {".int", ".int"},     {"1.int", ".int"},
                                  {".udf", ".udf"},   {".csv", ".csv"}, {".xrdml", ".xrdml"}, {".xys", ".xys"}};
  for (const Try& t : tries)
    if (gk::IOsExists(code + t.suffix)) {
      at1(Data_Codes, 1) = code;
      at1(Data_Extensions, 1) = t.extension;
      return true;
    }
  return false;
}

bool Choose_Data_File() {
  std::string chosen(text::trimmed(at1(Data_Codes, 1)));
  gk::WSelectFile(std::string(data_file_filter), gk::LoadDialog, chosen, "Select data file");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) {
    at1(Data_Codes, 1).clear();
    at1(Data_Extensions, 1).clear();
    return false;
  }
  std::string name, directory;
  Split_Path(chosen, name, directory);
  at1(Data_Extensions, 1).clear();
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    at1(Data_Extensions, 1) = text::cut_to(name.substr(dot), extension_width);
    name.erase(dot);
  }
  // The run opens its data file by its code from the current directory (that
  // of the control file): a file of another directory keeps its directory.
  std::error_code ec;
  const bool here = directory.empty() || fs::equivalent(directory, fs::current_path(ec), ec);
  at1(Data_Codes, 1) = text::cut_to(here ? name : directory + name, file_name_width);
  if (!directory.empty()) Working_Directory = directory;
  return true;
}

void Select_Input_Files(bool& cancelled) {
  at1(Data_Codes, 1).clear();
  Control_Code = std::string(text::trimmed(Working_Directory));
  cancelled = false;

  std::string chosen = Control_Code;
  gk::WSelectFile(std::string(control_file_filter), gk::LoadDialog, chosen, "Select input PCR file");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) {
    cancelled = true;
    return;
  }
  Split_Path(chosen, Control_Code, Working_Directory);
  if (!text::trimmed(Working_Directory).empty()) gk::IOsDirChange(Working_Directory);

  std::string name = Control_Code;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    const std::string extension = name.substr(dot + 1);
    if (extension.find("new") != std::string::npos || extension.find("NEW") != std::string::npos) {
      const std::string pcr = name.substr(0, dot) + ".pcr";
      if (copy_over_control_file(name, pcr)) name = pcr;
    }
  }

  const Control_File_Run_Kind kind = Read_Control_File_Run_Kind(name);
  if (!kind.opened) Error_Message_Box("! error opening the " + name + " file !");
  if (!kind.job_line_read && !kind.multi_pattern) reading_error(name);
  Multi_Pattern_Run = kind.multi_pattern;
  if (const std::size_t dot = Control_Code.rfind('.'); dot != std::string::npos) Control_Code.erase(dot);

  // A run that reads no data file, or the files its control file names, is
  // asked for none: its data code is the control code, as px2k takes it.
  if (kind.Reads_No_Data_File()) {
    at1(Data_Codes, 1) = Control_Code;
    at1(Data_Extensions, 1).clear();
    return;
  }
  if (Find_Data_File_Of_Code(Control_Code)) return;
  if (!Choose_Data_File()) cancelled = true;
}

}  // namespace tlvr::engine
